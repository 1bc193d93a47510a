#pragma once
// The invoice sequence: what happens from the moment the journal opens an invoice until the
// journal goes on, as one loop of steps at the application level. No step opens the next
// window itself; each hands back what comes next:
//
//   Window   the invoice window on `poz1`; it closes (Done) or asks for printing
//   Preview  the form in the preview over the window; then the same window again, as it
//            was ("Просмотр" still checked)
//   Print    the printer dialog over the window; then the window closes, the printed
//            invoice is made current with `regnomer` its number, and a new invoice window
//            opens on it in the layout of the one that printed, normal or wide ("Просмотр"
//            unchecked)
//
// A printing that cannot start (the invoice not found) is told and the window stays.

#include "invoice/invoice_window.h"
#include "state/app_state.h"
#include "widgets/screen_layout.h"

class QWidget;

namespace app {

// Runs the sequence from a new invoice window in `layout` over `parent` and returns when the
// last invoice window has closed. `hooks` connect every window of the sequence to the
// directories.
void runInvoiceSequence(AppState& state, const ui::ScreenLayout& layout, const invoice::InvoiceHooks& hooks, QWidget* parent);

}  // namespace app
