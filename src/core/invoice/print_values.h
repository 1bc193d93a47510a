#pragma once
// The print values: what "Документ" leaves in the program state for the invoice forms. One
// function computes them from the invoice, for the invoice window's printing and for
// journal-tool alike: the stored totals, the date parts with the month names emptied first
// (an empty date prints no month) and the total in words. Member names are those the
// program keeps them under.

#include "data/decimal.h"
#include "state/last_print.h"

#include <QDate>
#include <QString>

namespace invoice {

struct InvoiceHeader;

// The values themselves live in the program state (state/last_print.h).
using PrintValues = state::PrintValues;

// The print values of invoice `regnomer` with the header `header`: `chislo` and `nads` its
// stored `summands` and `nds` (nothing is recalculated), the parts of `dats` and then of
// `dats1`, and `chislo` in words.
PrintValues printValues(const data::Decimal& regnomer, const InvoiceHeader& header);

}  // namespace invoice
