#pragma once
// The journal's month view and year view: which invoices the list shows for the chosen
// year `g` and month `m`. Both test the invoice date as text: the year of `dats` written as
// decimal digits passes when it begins with `g` (so "20" takes every year 2000..2099 while
// a year is being typed), the month passes when its digits begin with `m` and are just as
// long (so "10".."12" never pass for "1"). An empty date has year 0 and month 0.

#include "data/table.h"

#include <QString>
#include <QStringList>

#include <string_view>

namespace journal {

// "январь" … "декабрь", in calendar order.
const QStringList& monthNames();

// The month number of a month-list text: trimmed, 1..12 for the text that begins with the
// month's name, 1 for anything else.
int monthNumber(const QString& text);

// The tests on the raw bytes of a date field ("YYYYMMDD", or blanks for the empty date).
bool yearPasses(std::string_view rawDate, std::string_view g);
bool monthPasses(std::string_view rawDate, std::string_view g, std::string_view m);

// The year and month of a date's raw bytes as the tests see them ("0" for the empty date).
std::string_view yearText(std::string_view rawDate);
std::string_view monthText(std::string_view rawDate);

// Restrictions for the invoice table, testing the date field `dateField` (its index).
data::Predicate monthView(int dateField, const QString& g, const QString& m);
data::Predicate yearView(int dateField, const QString& g);
// The stretch of dates on the date order `dateOrder` outside which nothing passes the
// view, so the table need test only the invoices inside it; none (order 0) when the year
// is not four plain digits (a prefix such as "20" passes years 20, 200-209, 2000-2099).
data::KeyRange monthViewRange(int dateOrder, const QString& g, const QString& m);
data::KeyRange yearViewRange(int dateOrder, const QString& g);

}  // namespace journal
