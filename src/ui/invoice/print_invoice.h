#pragma once
// "Документ" of the invoice window: the invoice printed in the form of its period, or shown
// in the preview when "Просмотр" is checked.
//
// With the preview, the window stays open on the same invoice; afterwards the invoice table
// is no longer restricted to the invoice. Without it, the printer dialog runs (whatever the
// user does there, printing goes on), then the window that printed (`parent`'s window)
// closes, the invoice at `poz1` becomes current with `regnomer` its number, and
// `reopenInvoiceWindow` is called with `layout` to open a new invoice window on it in the
// same layout; it returns when that window has closed. The invoice table stays restricted
// to the invoice until the journal window brings back its month view.

#include "state/app_state.h"
#include "widgets/screen_layout.h"

#include <functional>

class QWidget;

namespace invoice {

using ReopenInvoiceWindow = std::function<void(const ui::ScreenLayout& layout)>;

void printInvoice(AppState& state, QWidget* parent, bool preview, const ui::ScreenLayout& layout,
                  const ReopenInvoiceWindow& reopenInvoiceWindow);

}  // namespace invoice
