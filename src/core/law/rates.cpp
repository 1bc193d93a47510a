/*
 * Works out VAT from an invoice date and a rate text. generalRate feeds both the text for a new
 * line and the notice, while parseRate turns a text into the Rate that vatOf calculates with and
 * rateNotice checks.
 */
#include "law/rates.h"

#include <QRegularExpression>

namespace law {

int generalRate(const QDate& dats, const QDate& today) {
    const QDate d = dats.isValid() ? dats : today;
    // The first test that holds decides, so the dates must stay ascending. Each is the first day
    // of the next rate: 31.12.2018 gives 18, 01.01.2019 gives 20.
    if (d < QDate(2004, 1, 1)) return 20;
    if (d < QDate(2019, 1, 1)) return 18;
    if (d < QDate(2026, 1, 1)) return 20;
    return 22;
}

QString newLineRate(const QDate& dats, bool advance, const QDate& today) {
    const int n = generalRate(dats, today);
    // Both forms can be read back by parseRate: 22 gives "22/122" or "22.00".
    return advance ? QStringLiteral("%1/%2").arg(n).arg(100 + n) : QStringLiteral("%1.00").arg(n);
}

Rate parseRate(const QString& stnds) {
    const QString text = stnds.trimmed();
    if (text.compare(QStringLiteral("без НДС"), Qt::CaseInsensitive) == 0) return {Rate::Kind::Exempt, data::Decimal(0, 2)};
    static const QRegularExpression onTop(QStringLiteral("^(\\d{1,2})(?:[.,](\\d{1,2}))?(?:\\s?%)?$"));
    static const QRegularExpression included(QStringLiteral("^(\\d{1,2})/(\\d{3})$"));
    if (const QRegularExpressionMatch m = onTop.match(text); m.hasMatch()) {
        QString number = m.captured(1);
        if (m.hasCaptured(2)) number += QLatin1Char('.') + m.captured(2);
        const std::optional<data::Decimal> n = data::Decimal::parse(number);
        if (n) return {Rate::Kind::OnTop, n->tryRescaled(2).value_or(*n)};
    }
    if (const QRegularExpressionMatch m = included.match(text); m.hasMatch()) {
        const int n = m.captured(1).toInt();
        // The denominator must match: "22/122" passes, "22/120" ends as no rate.
        if (m.captured(2).toInt() == 100 + n) return {Rate::Kind::Included, data::Decimal::fromInt(n)};
    }
    return {};
}

std::optional<data::Decimal> vatOf(const data::Decimal& stoim, const Rate& rate, int decimals) {
    if (!rate.computes()) return std::nullopt;
    if (rate.isZero()) return data::Decimal(0, decimals);
    // The summed scale keeps every digit of the product until the division. For 1220.00 at 22/122:
    // 26840 / 122 = 220.
    const auto product = data::Decimal::multiply(stoim, rate.percent, stoim.scale() + rate.percent.scale());
    if (!product) return std::nullopt;
    const std::optional<data::Decimal> base =
        rate.kind == Rate::Kind::Included ? rate.percent + data::Decimal::fromInt(100) : data::Decimal::fromInt(100);
    if (!base) return std::nullopt;
    return data::Decimal::divide(*product, *base, decimals);
}

QString rateNotice(const QString& stnds, const QDate& dats, const QDate& today) {
    const Rate rate = parseRate(stnds);
    if (!rate.computes() || rate.isZero()) return {};
    for (int reduced : {10, 7, 5}) {
        if (rate.percent == data::Decimal::fromInt(reduced)) return {};
    }
    const int general = generalRate(dats, today);
    // Only the percent is compared, so "22/122" counts as 22 just like "22.00".
    if (rate.percent == data::Decimal::fromInt(general)) return {};
    // Short, so that the notice fits over the invoice window.
    const QString when = dats.isValid() ? QStringLiteral("на %1").arg(dats.toString(QStringLiteral("dd.MM.yyyy")))
                                        : QStringLiteral("на сегодня");
    return QStringLiteral("Ставка НДС «%1» не равна общей ставке %2 % %3.").arg(stnds.trimmed(), QString::number(general), when);
}

}  // namespace law
