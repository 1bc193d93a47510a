#include "app/invoice_sequence.h"

#include "data/table.h"
#include "invoice/invoice_printing.h"
#include "invoice/print_invoice.h"
#include "widgets/error_handler.h"

#include <memory>

namespace app {
namespace {

enum class InvoiceStep { Window, Preview, Print, Done };

// The step after the invoice window handed back `request`.
InvoiceStep stepAfter(invoice::InvoiceRequest request) {
    switch (request) {
    case invoice::InvoiceRequest::Preview: return InvoiceStep::Preview;
    case invoice::InvoiceRequest::Print: return InvoiceStep::Print;
    case invoice::InvoiceRequest::Closed: break;
    }
    return InvoiceStep::Done;
}

}  // namespace

void runInvoiceSequence(AppState& state, const ui::ScreenLayout& layout, const invoice::InvoiceHooks& hooks, QWidget* parent) {
    // Copied: the layout given may belong to a window that goes during the sequence.
    const ui::ScreenLayout windowLayout = layout;
    const auto newWindow = [&] { return std::make_unique<invoice::InvoiceWindow>(state, windowLayout, hooks, parent); };

    std::unique_ptr<invoice::InvoiceWindow> window;
    ui::guard(parent, [&] { window = newWindow(); });
    InvoiceStep step = window ? InvoiceStep::Window : InvoiceStep::Done;
    while (step != InvoiceStep::Done) {
        switch (step) {
        case InvoiceStep::Window: {
            invoice::InvoiceRequest request = invoice::InvoiceRequest::Closed;
            ui::guard(window.get(), [&] { request = window->awaitRequest(); });
            step = stepAfter(request);
            break;
        }
        case InvoiceStep::Preview:
            ui::guard(window.get(), [&] { invoice::previewInvoice(state, window.get()); });
            if (window->isVisible()) window->reactivate();
            step = InvoiceStep::Window;
            break;
        case InvoiceStep::Print: {
            data::TableLease regist;
            ui::guard(window.get(), [&] { regist = invoice::printOnPrinter(state, window.get()); });
            if (!regist) {
                if (window->isVisible()) window->reactivate();
                step = InvoiceStep::Window;
                break;
            }
            // The window that printed closes; the printed invoice becomes current and a new
            // window in the same layout takes its place. The closed window and the printing's
            // lease go once the new window holds its own tables.
            const std::unique_ptr<invoice::InvoiceWindow> closed = std::move(window);
            closed->close();
            ui::guard(nullptr, [&] { ui::check(nullptr, invoice::returnToPrintedInvoice(state.journal, *regist)); });
            ui::guard(nullptr, [&] { window = newWindow(); });
            step = window ? InvoiceStep::Window : InvoiceStep::Done;
            break;
        }
        case InvoiceStep::Done: break;
        }
    }
}

}  // namespace app
