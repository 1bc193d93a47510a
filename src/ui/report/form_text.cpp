/*
 * Turns single values into the strings a form prints and tells whether a text is such a figure.
 * Money and dates go straight to the format functions; quantities are shortened here but take the
 * money format's decimal separator. No state is kept between calls.
 */
#include "report/form_text.h"

#include "format/formats.h"

namespace report {

QString moneyText(const data::Decimal& value) { return format::formatMoney(value).trimmed(); }

QString quantityText(const data::Decimal& value) {
    QString text = value.toQString();
    // Zeros are cut only behind a point: 2.500 becomes 2.5 and 3.000 becomes 3, while 100 stays
    // 100.
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0'))) text.chop(1);
        if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    }
    // A value such as -0.00 has shrunk to this by now.
    if (text == QLatin1String("-0")) return QStringLiteral("0");
    // The separator of the amounts beside it (a comma under ru_RU).
    return text.replace(QLatin1Char('.'), format::moneySeparators().decimal);
}

QString dateText(const QDate& date) { return format::formatDate(date); }

QString longDateText(int day, const QString& monthGenitive, int year) {
    if (year == 0) return {};
    return QStringLiteral("%1 %2 %3 г.").arg(day).arg(monthGenitive).arg(year);
}

bool isAmountText(const QString& text) {
    const QString t = text.trimmed();
    const format::MoneySeparators separators = format::moneySeparators();
    bool digit = false, decimal = false;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        // Grouping is tested first, so a comma that groups is not taken for the decimal separator.
        const bool group = c == separators.group || c.isSpace();
        const bool point = !group && (c == separators.decimal || c == QLatin1Char('.') || c == QLatin1Char(','));
        if (c.isDigit()) digit = true;
        else if (group && digit && !decimal) continue;
        else if (point && digit && !decimal) decimal = true;
        else if (!(c == QLatin1Char('-') && i == 0)) return false;
    }
    return digit;
}

QString pairText(const QString& a, const QString& b, const QString& separator) {
    const QString x = a.trimmed(), y = b.trimmed();
    if (x.isEmpty() && y.isEmpty()) return {};
    // Only the slash survives a missing half, giving "a/" or "/b".
    if (y.isEmpty() && separator != QLatin1String("/")) return x;
    if (x.isEmpty() && separator != QLatin1String("/")) return y;
    return x + separator + y;
}

}  // namespace report
