#pragma once
// "Документ" of the invoice window: the invoice printed in the form of its period, or shown
// in the preview when "Просмотр" is checked. These are the printing steps of the invoice
// sequence (app/invoice_sequence.h); which window comes after them is the sequence's
// business, not theirs.

#include "data/table_lease.h"
#include "invoice/print_values.h"
#include "state/app_state.h"

class QWidget;

namespace invoice {

// The slices of the program state printing works with: the session (the database), the
// journal's place (`poz1`, `regnomer`) and the print values it leaves.
struct PrintSlices {
    PrintSlices(state::Session& sessionSlice, state::JournalPlace& journalSlice, PrintValues& printSlice)
        : session(sessionSlice), journal(journalSlice), print(printSlice) {}
    PrintSlices(AppState& state) : PrintSlices(state.session, state.journal, state.print) {}  // NOLINT: implicit on purpose
    state::Session& session;
    state::JournalPlace& journal;
    PrintValues& print;
};

// The preview of the form over `parent`; when it closes, the invoice table is no longer
// restricted to the invoice and the record at `poz1` is current. A failure goes to err().
void previewInvoice(PrintSlices state, QWidget* parent);

// The form through the printer dialog over `parent` (whatever the user does there,
// printing goes on). Returns the invoice table, still restricted to the invoice, for the
// step after it; an empty lease when printing could not start (the failure told by err()).
data::TableLease printOnPrinter(PrintSlices state, QWidget* parent);

}  // namespace invoice
