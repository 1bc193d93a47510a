#pragma once
// The window-free part of printing an invoice ("Документ"): the print values in their slice
// of the program state, the invoice table restricted to the invoice, the stored totals, the
// date parts and the amount in words, and the form of the invoice's period. The window
// part (preview or printer dialog) and the invoice sequence (the window reopened) bind to
// these.

#include "data/result.h"
#include "invoice/invoice_form.h"
#include "state/app_state.h"

namespace data {
class Table;
}

namespace invoice {

struct PreparedPrint {
    InvoiceForm form;     // what the form draws, its print values those left in `print`
    InvoiceLayout layout; // `fak`, `fak1` or `fak1new`, by the invoice date
};

// Runs the steps before the form is shown, in this order: the date parts are cleared
// (`nday`, `nyear`, `nday1`, `nyear1` 0, `nmes`, `nmes1` empty); `regist` is restricted to
// the records whose `nomer` is `regnomer`, and the record at `poz1` stays current; `chislo`
// and `nads` take the invoice's stored `summands` and `nds` (nothing is recalculated);
// the date parts of `dats` and of `dats1` (`dddd` left at the correction date) and the
// amount in words are put into `print` (computed once, by printValues(), and given to the
// form as they are); the layout is chosen by `dats`. `regnomer` and `poz1` are read from
// `journal`. A `poz1` outside the table is a failure with a Russian message; the state and
// the table are then as they were.
// With `currentLaw` the layout is the current-law setting's choice (formLayoutFor).
data::Result<PreparedPrint> prepareInvoicePrint(const state::JournalPlace& journal, PrintValues& print, data::Table& regist,
                                                const data::Table& scheta, bool currentLaw = false);

// After a preview: the restriction to the invoice is lifted and the record at `poz1` is
// current again.
void endInvoicePreview(const state::JournalPlace& journal, data::Table& regist);

// After the printer dialog, before the invoice window is opened again: the record at `poz1`
// is current and `regnomer` takes its `nomer`. The restriction to the invoice stays. A
// `poz1` outside the table is a failure with a Russian message and `regnomer` is unchanged.
data::Status returnToPrintedInvoice(state::JournalPlace& journal, data::Table& regist);

}  // namespace invoice
