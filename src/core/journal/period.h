#pragma once
// The period dialog's effect on the journal: the invoice list limited to the invoices of
// the chosen period (the rule and the query are in queries/invoices_of_period.h).

#include "data/table.h"

#include <QDate>

namespace journal {

// Puts the period restriction on the invoice table, in place of whatever restriction it had,
// using its order on `dats` for the stretch when it has one. The cursor does not move.
// False (and the table unchanged) when the table has no field `dats`.
bool applyPeriod(data::Table& invoices, const QDate& ddd1, const QDate& ddd2);

}  // namespace journal
