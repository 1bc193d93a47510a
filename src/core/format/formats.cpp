#include "format/formats.h"

#include <QLocale>
#include <QRegularExpression>

#include <cstdlib>

namespace format {
namespace {

// The locale setting that governs dates: LC_ALL, then LC_TIME, then LANG.
QString dateLocaleSetting() {
    for (const char* name : {"LC_ALL", "LC_TIME", "LANG"}) {
        // An empty variable counts as unset. With LC_ALL empty, LC_TIME=de_DE.UTF-8 and LANG=C the
        // answer is de_DE.UTF-8.
        const QByteArray value = qgetenv(name);
        if (!value.isEmpty()) return QString::fromLocal8Bit(value);
    }
    return {};
}

// Also decides for money, in moneySeparators(), so dates and amounts fall back together.
bool systemSetsNoDateForm() {
    if (QLocale::system().language() == QLocale::C) return true;
    const QString name = QLocale::system().name();
    if (name == QLatin1String("C") || name == QLatin1String("POSIX")) return true;
    const QString setting = dateLocaleSetting();
    // No setting at all counts as no form, and the prefix test catches names such as C.UTF-8.
    return setting.isEmpty() || setting == QLatin1String("C") || setting == QLatin1String("POSIX") ||
           setting.startsWith(QLatin1String("C."));
}

// The year always with four digits: "yy" alone becomes "yyyy".
QString withFullYear(QString format) {
    // The look-around matches only a pair with no further y beside it: dd.MM.yy becomes
    // dd.MM.yyyy, while yyyy stays as it is.
    static const QRegularExpression shortYear(QStringLiteral("(?<!y)yy(?!y)"));
    format.replace(shortYear, QStringLiteral("yyyy"));
    return format;
}

// A format that also reads single-digit days and months.
QString relaxed(QString format) {
    // dd.MM.yyyy becomes d.M.yyyy, which reads 5.3.2024 as well as 05.03.2024.
    format.replace(QStringLiteral("dd"), QStringLiteral("d"));
    format.replace(QStringLiteral("MM"), QStringLiteral("M"));
    return format;
}

// The form's day, month and year as eight digits without separators, in the form's order:
// "ddMMyyyy" for "dd.MM.yyyy", "MMddyyyy" for "M/d/yyyy".
QString digitsOnly(const QString& format) {
    QString digits;
    for (QChar c : format) {
        if (c != QLatin1Char('d') && c != QLatin1Char('M') && c != QLatin1Char('y')) continue;
        if (!digits.isEmpty() && digits.back() == c) continue;
        digits += c == QLatin1Char('y') ? QStringLiteral("yyyy") : QString(2, c);
    }
    return digits;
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
    // Typed as the digits alone, as a date picker takes them: "31052012".
    static const QRegularExpression eightDigits(QStringLiteral("^[0-9]{8}$"));
    if (!date.isValid() && eightDigits.match(trimmed).hasMatch()) date = QDate::fromString(trimmed, digitsOnly(format));
    return date;
}

// Makes a hint for the user, letter by letter, with separators kept: dd.MM.yyyy becomes
// ДД.ММ.ГГГГ.
QString readableDateFormat(const QString& format) {
    QString readable;
    for (QChar c : format) {
        if (c == QLatin1Char('d')) readable += QChar(0x0414);       // Д
        else if (c == QLatin1Char('M')) readable += QChar(0x041C);  // М
        else if (c == QLatin1Char('y')) readable += QChar(0x0413);  // Г
        else readable += c;
    }
    return readable;
}

MoneySeparators moneySeparatorsOf(const QLocale& locale) {
    MoneySeparators separators;
    const QString group = locale.groupSeparator();
    const QString decimal = locale.decimalPoint();
    // Each separator is a single character, so a locale with a longer or empty one keeps the
    // default.
    if (group.size() == 1) separators.group = group.at(0);
    if (decimal.size() == 1) separators.decimal = decimal.at(0);
    // With one character for both, a grouped amount could not be read back, so both return to the
    // defaults.
    if (separators.group == separators.decimal) return {};
    return separators;
}

MoneySeparators moneySeparators() {
    // QLocale() is the system's locale unless the program set another default.
    const QLocale locale;
    if (locale.language() == QLocale::C) return {};
    if (locale == QLocale::system() && systemSetsNoDateForm()) return {};
    return moneySeparatorsOf(locale);
}

QString formatMoney(const data::Decimal& value, const QString& mask) {
    return formatMoney(value, mask, moneySeparators());
}

// The mask sets the width and the number of decimals. With "### ###.##", a blank as group and a
// comma as decimal separator, 1234.5 gives "  1 234,50".
QString formatMoney(const data::Decimal& value, const QString& mask, const MoneySeparators& separators) {
    const data::Decimal rounded = value.rescaled(2);
    const int point = int(mask.indexOf(QLatin1Char('.')));
    const QString integerMask = point < 0 ? mask : mask.left(point);
    const int decimals = point < 0 ? 0 : int(mask.size()) - point - 1;
    const data::Decimal shown = rounded.rescaled(decimals);

    // Digits of the magnitude, without sign.
    std::int64_t units = shown.units();
    const bool negative = units < 0;
    // Negated as unsigned, because the smallest 64-bit value has no positive counterpart and
    // negating it signed would overflow.
    std::uint64_t magnitude = negative ? std::uint64_t(0) - std::uint64_t(units) : std::uint64_t(units);
    std::uint64_t scale = 1;
    for (int i = 0; i < decimals; ++i) scale *= 10;
    const QString whole = QString::number(magnitude / scale);
    // Padding keeps leading zeros: five hundredths become 05, not 5.
    const QString fraction = QString::number(magnitude % scale).rightJustified(decimals, QLatin1Char('0'));

    // Fill the integer mask from the right: each '#' takes a digit, every other character
    // of the mask stands, as the group separator, between digits and is a blank before them.
    QString integerPart(integerMask.size(), QLatin1Char(' '));
    int digit = int(whole.size()) - 1;
    int firstDigit = int(integerMask.size());
    // Stops once the digits run out, so no separator appears before the first digit.
    for (int i = int(integerMask.size()) - 1; i >= 0 && digit >= 0; --i) {
        if (integerMask[i] == QLatin1Char('#')) {
            integerPart[i] = whole[digit--];
            firstDigit = i;
        } else {
            integerPart[i] = integerMask[i] == QLatin1Char(' ') ? separators.group : integerMask[i];
        }
    }
    if (digit >= 0) {  // too wide for the mask
        // Stars replace the decimals too, so no part of a cut amount can be taken for the whole:
        // 1234.50 in "###.##" shows as "***.**".
        QString stars = mask;
        stars.replace(QLatin1Char('#'), QLatin1Char('*'));
        return stars;
    }
    if (negative) {
        // The cell left of the first digit is still blank here, so the minus keeps the width. With
        // a full mask it goes in front and the text is one character longer than the mask.
        if (firstDigit > 0) {
            integerPart[firstDigit - 1] = QLatin1Char('-');
        } else {
            integerPart.prepend(QLatin1Char('-'));
        }
    }
    if (decimals == 0) return integerPart;
    return integerPart + separators.decimal + fraction;
}

std::optional<data::Decimal> parseMoney(const QString& text) { return parseMoney(text, moneySeparators()); }

namespace {

// A typed figure with blanks and group separators taken out and its decimal separator made
// a point: blanks of every kind and the regional group separator stand between groups; the
// regional decimal separator, a point and a comma (where neither groups) before the
// decimals. Where `pointsGroup` is false a point and a comma are always decimal separators.
// Empty for a text with two decimal separators.
std::optional<QString> plainFigure(const QString& text, const MoneySeparators& separators, bool pointsGroup = true) {
    const bool groupIsPoint = separators.group == QLatin1Char('.') || separators.group == QLatin1Char(',');
    const bool skipGroup = separators.group != separators.decimal && (pointsGroup || !groupIsPoint);
    QString plain;
    for (QChar c : text) {
        if (c.isSpace() || c == QChar(0x00A0) || c == QChar(0x202F)) continue;
        if (c == separators.group && skipGroup) continue;
        if (c == separators.decimal || c == QLatin1Char(',')) c = QLatin1Char('.');
        if (c == QLatin1Char('.') && plain.contains(c)) return std::nullopt;
        plain += c;
    }
    return plain;
}

}  // namespace

QString formatNumber(const data::Decimal& value) { return formatNumber(value, moneySeparators()); }

QString formatNumber(const data::Decimal& value, const MoneySeparators& separators) {
    QString text = value.toQString();
    text.replace(QLatin1Char('.'), separators.decimal);
    return text;
}

std::optional<data::Decimal> parseNumber(const QString& text) { return parseNumber(text, moneySeparators()); }

std::optional<data::Decimal> parseNumber(const QString& text, const MoneySeparators& separators) {
    // Shown without groups: a point and a comma are read as the decimal separator whatever
    // the regional groups.
    const std::optional<QString> plain = plainFigure(text, separators, false);
    if (!plain) return std::nullopt;
    if (plain->isEmpty()) return data::Decimal(0, 0);
    for (QChar c : *plain) {
        if (!c.isDigit() && c != QLatin1Char('.') && c != QLatin1Char('-') && c != QLatin1Char('+')) return std::nullopt;
    }
    return data::Decimal::parse(*plain);
}

std::optional<data::Decimal> parseMoney(const QString& text, const MoneySeparators& separators) {
    QString digits = text.trimmed();
    if (digits.isEmpty()) return data::Decimal(0, 2);
    int sign = 1;
    if (digits.startsWith(QLatin1Char('-')) || digits.startsWith(QLatin1Char('+'))) {
        if (digits.startsWith(QLatin1Char('-'))) sign = -1;
        digits.remove(0, 1);
    }
    const std::optional<QString> figure = plainFigure(digits, separators);
    if (!figure) return std::nullopt;
    const QString& plain = *figure;
    const qsizetype point = plain.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? plain : plain.left(point);
    const QString fraction = point < 0 ? QString() : plain.mid(point + 1);
    if (whole.isEmpty() && fraction.isEmpty()) return std::nullopt;
    if (whole.size() > 12 || fraction.size() > 2) return std::nullopt;
    for (QChar c : whole + fraction) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    }
    std::int64_t units = 0;
    for (QChar c : whole) units = units * 10 + (c.unicode() - '0');
    const QString cents = (fraction + QStringLiteral("00")).left(2);
    for (QChar c : cents) units = units * 10 + (c.unicode() - '0');
    const data::Decimal money(units, 2);
    return sign < 0 ? -money : money;
}

QString withCaption(QString message, const QString& field, const QString& caption) {
    if (field.isEmpty() || caption.isEmpty()) return message;
    const QRegularExpression named(QStringLiteral("(поле|Поле|ПОЛЕ) %1(?![A-Za-z0-9_])").arg(QRegularExpression::escape(field)),
                                   QRegularExpression::CaseInsensitiveOption);
    message.replace(named, QStringLiteral("\\1 «%1»").arg(caption));
    return message;
}

QString badMoneyMessage(const QString& caption, const QString& text) {
    const bool comma = moneySeparators().decimal == QLatin1Char(',');
    return QStringLiteral("Неверная сумма в поле «%1»: «%2». Допускается до 12 цифр до %3 и 2 после; значение не записано.")
        .arg(caption, text.trimmed(), comma ? QStringLiteral("запятой") : QStringLiteral("точки"));
}

}  // namespace format
