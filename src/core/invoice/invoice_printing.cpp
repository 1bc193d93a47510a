/*
 * Takes an invoice from its place in the journal to a printable form and back. prepareInvoicePrint
 * narrows `regist` to the invoice, loads the form and picks its layout; endInvoicePreview lifts
 * the restriction, and returnToPrintedInvoice takes the journal's number afresh from the record.
 * All three find the invoice by `journal.poz1`.
 */
#include "invoice/invoice_printing.h"

#include "data/schema.h"
#include "data/table.h"
#include "invoice/print_values.h"
#include "tables/order_tag.h"

namespace invoice {
namespace {

data::Status missingInvoice(const data::Table& regist, std::uint32_t position) {
    return data::Status::failure(
        QStringLiteral("Счет-фактура для печати не найден: в таблице %1 нет записи %2.").arg(regist.name()).arg(position));
}

bool inTable(const data::Table& regist, std::uint32_t position) {
    return position >= 1 && position <= regist.recordCount();
}

}  // namespace

data::Result<PreparedPrint> prepareInvoicePrint(const state::JournalPlace& journal, PrintValues& print, data::Table& regist,
                                                const data::Table& scheta, bool currentLaw) {
    // Checked before anything changes, so a bad position leaves the print values, the restriction
    // and the cursor as they were.
    if (!inTable(regist, journal.poz1)) return missingInvoice(regist, journal.poz1);

    // If loading fails below, `print` holds empty date parts instead of those of the invoice
    // printed before.
    print.nday = 0;
    print.nyear = 0;
    print.nmes.clear();
    print.nday1 = 0;
    print.nyear1 = 0;
    print.nmes1.clear();

    const data::Decimal regnomer = journal.regnomer;
    const int numberOrder = tables::orderNumber(regist, data::schema::regist::kByNumber);
    data::KeyRange range;
    // With an order by number the range runs from `regnomer` to itself, a single key; otherwise
    // the default range is passed along with the predicate.
    if (numberOrder > 0) range = {numberOrder, regnomer, regnomer};
    regist.setRestriction([regnomer](const data::Record& r) { return r.number(u"nomer") == regnomer; }, range);
    regist.go(journal.poz1);

    auto loaded = loadInvoiceForm(regist, scheta, journal.poz1);
    if (!loaded) return loaded.status();
    PreparedPrint prepared{std::move(*loaded), InvoiceLayout::Fak1New};
    const InvoiceHeader& h = prepared.form.header;

    // The totals as stored, the date parts and the words, computed once; the form draws
    // what the state keeps.
    print = printValues(regnomer, h);
    prepared.form.values = print;
    prepared.layout = formLayoutFor(h.dats, currentLaw);
    return prepared;
}

void endInvoicePreview(const state::JournalPlace& journal, data::Table& regist) {
    regist.clearRestriction();
    regist.go(journal.poz1);
}

data::Status returnToPrintedInvoice(state::JournalPlace& journal, data::Table& regist) {
    if (!inTable(regist, journal.poz1)) return missingInvoice(regist, journal.poz1);
    regist.go(journal.poz1);
    journal.regnomer = regist.number(u"nomer");
    return {};
}

}  // namespace invoice
