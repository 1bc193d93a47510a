#include "format/formats.h"

#include <QLocale>
#include <QRegularExpression>

#include <cstdlib>

namespace ui {
namespace {

// The locale setting that governs dates: LC_ALL, then LC_TIME, then LANG.
QString dateLocaleSetting() {
    for (const char* name : {"LC_ALL", "LC_TIME", "LANG"}) {
        const QByteArray value = qgetenv(name);
        if (!value.isEmpty()) return QString::fromLocal8Bit(value);
    }
    return {};
}

bool systemSetsNoDateForm() {
    if (QLocale::system().language() == QLocale::C) return true;
    const QString name = QLocale::system().name();
    if (name == QLatin1String("C") || name == QLatin1String("POSIX")) return true;
    const QString setting = dateLocaleSetting();
    return setting.isEmpty() || setting == QLatin1String("C") || setting == QLatin1String("POSIX") ||
           setting.startsWith(QLatin1String("C."));
}

// The year always with four digits: "yy" alone becomes "yyyy".
QString withFullYear(QString format) {
    static const QRegularExpression shortYear(QStringLiteral("(?<!y)yy(?!y)"));
    format.replace(shortYear, QStringLiteral("yyyy"));
    return format;
}

// A format that also reads single-digit days and months.
QString relaxed(QString format) {
    format.replace(QStringLiteral("dd"), QStringLiteral("d"));
    format.replace(QStringLiteral("MM"), QStringLiteral("M"));
    return format;
}

}  // namespace

QString shortDateFormat() {
    if (systemSetsNoDateForm()) return QStringLiteral("dd.MM.yyyy");
    return shortDateFormatOf(QLocale::system());
}

QString shortDateFormatOf(const QLocale& locale) {
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    if (format.isEmpty()) return QStringLiteral("dd.MM.yyyy");
    return withFullYear(format);
}

QString formatDate(const QDate& date) {
    if (!date.isValid()) return {};
    return date.toString(shortDateFormat());
}

QDate parseDate(const QString& text) {
    const QString trimmed = text.trimmed();
    // An empty date, also as the bare separators of a date mask.
    bool anyDigit = false;
    for (QChar c : trimmed) anyDigit = anyDigit || c.isDigit();
    if (!anyDigit) return {};
    const QString format = shortDateFormat();
    QDate date = QDate::fromString(trimmed, format);
    if (!date.isValid()) date = QDate::fromString(trimmed, relaxed(format));
    return date;
}

QString formatMoney(const data::Decimal& value, const QString& mask) {
    const data::Decimal rounded = value.rescaled(2);
    const int point = int(mask.indexOf(QLatin1Char('.')));
    const QString integerMask = point < 0 ? mask : mask.left(point);
    const int decimals = point < 0 ? 0 : int(mask.size()) - point - 1;
    const data::Decimal shown = rounded.rescaled(decimals);

    // Digits of the magnitude, without sign.
    std::int64_t units = shown.units();
    const bool negative = units < 0;
    std::uint64_t magnitude = negative ? std::uint64_t(0) - std::uint64_t(units) : std::uint64_t(units);
    std::uint64_t scale = 1;
    for (int i = 0; i < decimals; ++i) scale *= 10;
    const QString whole = QString::number(magnitude / scale);
    const QString fraction = QString::number(magnitude % scale).rightJustified(decimals, QLatin1Char('0'));

    // Fill the integer mask from the right: each '#' takes a digit (then the sign), every
    // other character of the mask stands as it is between digits and is a blank before them.
    QString integerPart(integerMask.size(), QLatin1Char(' '));
    int digit = int(whole.size()) - 1;
    bool signPlaced = !negative;
    for (int i = int(integerMask.size()) - 1; i >= 0; --i) {
        if (integerMask[i] == QLatin1Char('#')) {
            if (digit >= 0) {
                integerPart[i] = whole[digit--];
            } else if (!signPlaced) {
                integerPart[i] = QLatin1Char('-');
                signPlaced = true;
            }
        } else if (digit >= 0) {
            integerPart[i] = integerMask[i];
        }
    }
    if (digit >= 0 || !signPlaced) {  // too wide for the mask
        QString stars = mask;
        stars.replace(QLatin1Char('#'), QLatin1Char('*'));
        return stars;
    }
    if (decimals == 0) return integerPart;
    return integerPart + QLatin1Char('.') + fraction;
}

}  // namespace ui
