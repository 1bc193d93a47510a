#pragma once
// Dates in the system's short date form (dd.MM.yyyy where the system sets none) and money
// through the mask "### ### ### ###.##".

#include "data/decimal.h"

#include <QDate>
#include <QLocale>
#include <QString>

namespace ui {

// The date format of the system's locale; "dd.MM.yyyy" under the C or POSIX locale.
QString shortDateFormat();
// A locale's short date form with a four-digit year ("M/d/yy" becomes "M/d/yyyy").
QString shortDateFormatOf(const QLocale& locale);
QString formatDate(const QDate& date);  // empty text for the empty date
QDate parseDate(const QString& text);    // invalid for empty or bad text

// "### ### ### ###.##": blanks between groups of three digits, two decimals, right-aligned
// to the mask's width. `mask` may also be "# ### ### ###.##".
QString formatMoney(const data::Decimal& value, const QString& mask = QStringLiteral("### ### ### ###.##"));

}  // namespace ui
