#pragma once
// The period of the period reports: an invoice belongs to the period from `ddd1` to `ddd2`
// (both days included) when its date `dats` is not empty and ddd1 <= dats <= ddd2. The two
// days are not compared: a period whose last day comes before its first holds no invoice.
// An invalid bound (a period never chosen) holds no invoice either.

#include "data/decimal.h"
#include "data/table.h"

#include <QDate>

namespace journal {

// The rule on one date; an invalid `date` is the empty date.
bool inPeriod(const QDate& date, const QDate& ddd1, const QDate& ddd2);

// The restriction on the invoice table, testing the date field `dateField` (its index),
// and the stretch of the date order `dateOrder` it lies in (none when a bound is invalid).
data::Predicate periodRestriction(int dateField, const QDate& ddd1, const QDate& ddd2);
data::KeyRange periodRange(int dateOrder, const QDate& ddd1, const QDate& ddd2);

// Puts the period restriction on the invoice table, in place of whatever restriction it had,
// using its order on `dats` for the stretch when it has one. The cursor does not move.
// False (and the table unchanged) when the table has no field `dats`.
bool applyPeriod(data::Table& invoices, const QDate& ddd1, const QDate& ddd2);

// The period's totals over the invoices of the period not marked deleted, whatever the
// table's restriction: `jjj` the sum of `summands` (total with VAT), `iii` the sum of `nds`
// (VAT, whatever its sign); exact, with the fields' decimals. `count` is how many invoices.
struct PeriodTotals {
    data::Decimal jjj;
    data::Decimal iii;
    int count = 0;
};
PeriodTotals periodTotals(const data::Table& invoices, const QDate& ddd1, const QDate& ddd2);

}  // namespace journal
