#pragma once
// The query of a period's invoices. An invoice record of `regist` belongs to the period
// from `ddd1` to `ddd2` (both days included) when it is not marked deleted, its date `dats`
// is not empty and ddd1 <= dats <= ddd2. The two days are not compared: a period whose last
// day comes before its first holds no invoice, and neither does a period with an invalid
// bound (one never chosen). The period dialog's restriction, the registration journal and
// the sales book all take the period from here.

#include "data/table.h"

#include <QDate>

#include <cstdint>
#include <vector>

namespace queries {

// The rule on one date; an invalid `date` is the empty date.
bool inPeriod(const QDate& date, const QDate& ddd1, const QDate& ddd2);

// The rule as a restriction on the invoice table, testing the date field `dateField` (its
// index) as the date order reads it, and the stretch of the date order `dateOrder` it lies
// in (none when a bound is invalid). Deleted records are left to the table, which hides
// them anyway.
data::Predicate periodRestriction(int dateField, const QDate& ddd1, const QDate& ddd2);
data::KeyRange periodRange(int dateOrder, const QDate& ddd1, const QDate& ddd2);

// The storage positions of the invoices of the period, in the table's order `order` (0 or
// a number the table has no order for: storage order; ties in storage order). The table's
// cursor and restriction are neither used nor changed.
std::vector<std::uint32_t> invoicesOfPeriod(const data::Table& regist, const QDate& ddd1, const QDate& ddd2,
                                            int order = 0);

}  // namespace queries
