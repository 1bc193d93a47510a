/*
 * Prepares an invoice for printing and puts the table back in place afterwards.
 * prepareInvoicePrint restricts the table, loads the form, runs the date and amount routines,
 * stores their results in the application state and copies that state into the form. The later
 * calls rely on the same poz1: one ends a preview, the other returns from the printer dialog and
 * refreshes regnomer.
 */
#include "invoice/invoice_printing.h"

#include "data/schema.h"
#include "data/table.h"
#include "invoice/amount_words.h"
#include "invoice/date_words.h"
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

data::Result<PreparedPrint> prepareInvoicePrint(AppState& state, data::Table& regist, const data::Table& scheta) {
    // Tested before anything is written, so a bad position leaves state and table untouched.
    if (!inTable(regist, state.poz1)) return missingInvoice(regist, state.poz1);

    // The month names have to be emptied before mes and mes111 run, since both keep the given name
    // for an empty date; the previous invoice's month would otherwise be printed.
    state.nday = 0;
    state.nyear = 0;
    state.nmes.clear();
    state.nday1 = 0;
    state.nyear1 = 0;
    state.nmes1.clear();

    const data::Decimal regnomer = state.regnomer;
    const int numberOrder = tables::orderNumber(regist, data::schema::regist::kByNumber);
    data::KeyRange range;
    // With an order by number the key range runs from regnomer to regnomer. Without one the range
    // stays at its default and the record test alone selects.
    if (numberOrder > 0) range = {numberOrder, regnomer, regnomer};
    regist.setRestriction([regnomer](const data::Record& r) { return r.number(u"nomer") == regnomer; }, range);
    regist.go(state.poz1);

    auto loaded = loadInvoiceForm(regist, scheta, state.poz1);
    if (!loaded) return loaded.status();
    PreparedPrint prepared{std::move(*loaded), InvoiceLayout::Fak1New};
    // Refers into prepared, so it is taken only after the loaded form has been moved there.
    const InvoiceHeader& h = prepared.form.header;

    state.chislo = h.summands;
    state.nads = h.nds;

    const InvoiceDateParts date = mes(h.dats, state.nmes);
    state.dddd = date.dddd;
    state.nday = date.nday;
    state.nmes = date.nmes;
    state.nyear = date.nyear;
    const CorrectionDateParts correction = mes111(h.dats1, state.nmes1);
    // Replaces the invoice date set above; swapping the two date blocks would leave the wrong date
    // in dddd.
    state.dddd = correction.dddd;
    state.nday1 = correction.nday1;
    state.nmes1 = correction.nmes1;
    state.nyear1 = correction.nyear1;
    // Reads the total from the state, so chislo must have been assigned by now.
    const AmountInWords words = retrans(state.chislo);
    state.itog = words.itog;
    state.itog1 = words.itog1;
    state.kop = words.kop;
    state.minuss = words.minuss;

    prepared.layout = layoutFor(h.dats);

    // Copied last, when the state is complete. This overwrites the values loadInvoiceForm seeded,
    // and regnomer now comes from the state instead of the header.
    PrintValues& v = prepared.form.values;
    v.regnomer = state.regnomer;
    v.chislo = state.chislo;
    v.nads = state.nads;
    v.dddd = state.dddd;
    v.nday = state.nday;
    v.nmes = state.nmes;
    v.nyear = state.nyear;
    v.nday1 = state.nday1;
    v.nmes1 = state.nmes1;
    v.nyear1 = state.nyear1;
    v.itog = state.itog;
    v.itog1 = state.itog1;
    v.kop = state.kop;
    v.minuss = state.minuss;
    return prepared;
}

void endInvoicePreview(const AppState& state, data::Table& regist) {
    // Lifted first, so that the move to poz1 runs on the unrestricted table.
    regist.clearRestriction();
    regist.go(state.poz1);
}

data::Status returnToPrintedInvoice(AppState& state, data::Table& regist) {
    if (!inTable(regist, state.poz1)) return missingInvoice(regist, state.poz1);
    regist.go(state.poz1);
    // Read after the move, because the number comes from the current record.
    state.regnomer = regist.number(u"nomer");
    return {};
}

}  // namespace invoice
