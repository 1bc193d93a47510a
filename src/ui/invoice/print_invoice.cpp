#include "invoice/print_invoice.h"

#include "data/table.h"
#include "invoice/invoice_print_layout.h"
#include "invoice/invoice_printing.h"
#include "report/report_engine.h"
#include "widgets/error_handler.h"

#include <QPointer>
#include <QWidget>

namespace invoice {

namespace {

data::TableLease openTable(AppState& state, QWidget* parent, const char* name) {
    if (!state.database) {
        ui::err(parent, QStringLiteral("База данных journal не открыта."));
        return {};
    }
    QString error;
    data::TableLease table = state.database->table(QString::fromLatin1(name), &error);
    if (!table) ui::err(parent, error.isEmpty() ? QStringLiteral("Не удалось открыть таблицу %1.").arg(QLatin1String(name)) : error);
    return table;
}

}  // namespace

void printInvoice(AppState& state, QWidget* parent, bool preview, const ui::ScreenLayout& layout,
                  const ReopenInvoiceWindow& reopenInvoiceWindow) {
    const data::TableLease regist = openTable(state, parent, "regist");
    const data::TableLease scheta = regist ? openTable(state, parent, "scheta") : data::TableLease();
    if (!regist || !scheta) return;

    auto prepared = prepareInvoicePrint(state, *regist, *scheta);
    if (!prepared) {
        ui::err(parent, prepared.message());
        return;
    }
    const InvoicePrintLayout form(prepared->layout, std::move(prepared->form));

    if (preview) {
        report::preview(form, parent);
        endInvoicePreview(state, *regist);
        return;
    }

    report::print(form, parent);
    // The window that printed gives its place to a new one on the same invoice. The layout
    // is copied first: it may belong to the window that closes.
    const ui::ScreenLayout sameLayout = layout;
    QPointer<QWidget> window = parent ? parent->window() : nullptr;
    if (window) window->close();
    QWidget* messagesParent = window && window->isVisible() ? window.data() : nullptr;
    ui::guard(messagesParent, [&] {
        ui::check(messagesParent, returnToPrintedInvoice(state, *regist));
    });
    ui::guard(messagesParent, [&] {
        if (reopenInvoiceWindow) reopenInvoiceWindow(sameLayout);
    });
}

}  // namespace invoice
