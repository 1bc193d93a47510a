/*
 * Prepares the two invoice tables and the printed form, then hands the form to the preview or the
 * printer. Both entry points share one preparation that stops at the first failing step and has
 * already shown its message, so they only test whether a form exists. They differ in the regist
 * lease: the preview finishes with it here, while printing hands it to the caller.
 */
#include "invoice/print_invoice.h"

#include "data/table.h"
#include "invoice/invoice_print_layout.h"
#include "invoice/invoice_printing.h"
#include "report/report_engine.h"
#include "widgets/error_handler.h"

#include <QWidget>

#include <optional>

namespace invoice {

namespace {

data::TableLease openTable(state::Session& session, QWidget* parent, const char* name) {
    if (!session.database) {
        ui::err(parent, QStringLiteral("База данных journal не открыта."));
        return {};
    }
    QString error;
    data::TableLease table = session.database->table(QString::fromLatin1(name), &error);
    if (!table) ui::err(parent, error.isEmpty() ? QStringLiteral("Не удалось открыть таблицу %1.").arg(QLatin1String(name)) : error);
    return table;
}

// The tables and the form, prepared; nothing when a step failed (told by err()).
struct Prepared {
    data::TableLease regist;
    data::TableLease scheta;
    std::optional<InvoicePrintLayout> form;
};

Prepared prepare(PrintSlices state, QWidget* parent) {
    Prepared p;
    p.regist = openTable(state.session, parent, "regist");
    // scheta is tried only once regist is open, so a missing database is reported once, not twice.
    p.scheta = p.regist ? openTable(state.session, parent, "scheta") : data::TableLease();
    if (!p.regist || !p.scheta) return p;
    auto prepared = prepareInvoicePrint(state.journal, state.print, *p.regist, *p.scheta, state.session.currentLaw);
    if (!prepared) {
        ui::err(parent, prepared.message());
        return p;
    }
    p.form.emplace(prepared->layout, std::move(prepared->form));
    return p;
}

}  // namespace

void previewInvoice(PrintSlices state, QWidget* parent) {
    Prepared p = prepare(state, parent);
    if (!p.form) return;
    report::preview(*p.form, parent);
    endInvoicePreview(state.journal, *p.regist);
}

data::TableLease printOnPrinter(PrintSlices state, QWidget* parent) {
    Prepared p = prepare(state, parent);
    if (!p.form) return {};
    report::print(*p.form, parent);
    // Only the regist lease leaves with the caller; the scheta lease ends with p.
    return std::move(p.regist);
}

}  // namespace invoice
