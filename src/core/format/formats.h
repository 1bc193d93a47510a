#pragma once
// Dates in the system's short date form (dd.MM.yyyy where the system sets none) and money
// through the mask "### ### ### ###.##".

#include "data/decimal.h"

#include <QDate>
#include <QLocale>
#include <QString>

#include <optional>

namespace format {

// The date format of the system's locale; "dd.MM.yyyy" under the C or POSIX locale.
QString shortDateFormat();
// A locale's short date form with a four-digit year ("M/d/yy" becomes "M/d/yyyy").
QString shortDateFormatOf(const QLocale& locale);
QString formatDate(const QDate& date);  // empty text for the empty date
// A typed date: in the short form, with one-digit days and months, or as the form's eight
// digits without separators ("31052012"). Invalid for empty or bad text.
QDate parseDate(const QString& text);

// The date form as a bookkeeper reads it: "ДД.ММ.ГГГГ" for "dd.MM.yyyy".
QString readableDateFormat(const QString& format);

// The characters between digit groups and before the decimals, for every number the user
// sees or types (money, quantities, prices). The regional number format (QLocale's
// default, which is the system's unless the program sets another) decides them; under the
// C or POSIX locale, and where the system sets no regional form, a blank and a point.
struct MoneySeparators {
    QChar group = QLatin1Char(' ');
    QChar decimal = QLatin1Char('.');
};
MoneySeparators moneySeparators();
MoneySeparators moneySeparatorsOf(const QLocale& locale);

// "### ### ### ###.##": blanks between groups of three digits, two decimals, right-aligned
// to the mask's width. `mask` may also be "# ### ### ###.##". The minus sign stands right
// before the first digit; when the mask has no place left for it, it goes in front of the
// mask. A value with more digits than the mask holds shows as the mask in stars.
QString formatMoney(const data::Decimal& value, const QString& mask = QStringLiteral("### ### ### ###.##"));
QString formatMoney(const data::Decimal& value, const QString& mask, const MoneySeparators& separators);

// The money mask read back: group separators (blanks, the regional one) allowed, a sign,
// at most twelve digits before the decimal separator (a point or a comma) and two after.
// Empty text is zero.
std::optional<data::Decimal> parseMoney(const QString& text);
std::optional<data::Decimal> parseMoney(const QString& text, const MoneySeparators& separators);

// A number as its field holds it (a quantity, a price), without groups, with the regional
// decimal separator: "1,500" under ru_RU, "1.500" under C.
QString formatNumber(const data::Decimal& value);
QString formatNumber(const data::Decimal& value, const MoneySeparators& separators);
// A typed number read back: blanks skipped, a point or a comma before the decimals (under
// every locale: numbers are shown without groups), a sign. Empty text is zero.
std::optional<data::Decimal> parseNumber(const QString& text);
std::optional<data::Decimal> parseNumber(const QString& text, const MoneySeparators& separators);

// The store's messages name a field by its name ("поле cena"); the user knows it by the
// caption of its box or column. The message with every "поле <field>" (any letter case)
// naming «caption» instead.
QString withCaption(QString message, const QString& field, const QString& caption);
// An amount that does not read as money, for the box or column `caption`.
QString badMoneyMessage(const QString& caption, const QString& text);

}  // namespace format
