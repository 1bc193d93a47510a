/*
 * Picks the printed layout for an invoice date and copies table records into the plain structs
 * that the forms draw. loadInvoiceForm checks the position, reads the header through headerFrom
 * and then uses the number found there to gather the lines through linesOf, so the header has to
 * come first. Both tables are taken const and records are read by position.
 */
#include "invoice/invoice_form.h"

#include "law/form_editions.h"
#include "queries/lines_of_invoice.h"

namespace invoice {

InvoiceLayout formLayoutFor(const QDate& dats, bool currentLaw) {
    if (currentLaw) {
        // A date for which editionFor finds no edition falls through to the period forms below.
        if (const std::optional<law::Edition> e = law::editionFor(dats)) {
            switch (*e) {
            case law::Edition::Ed981: return InvoiceLayout::Fak981;
            case law::Edition::Ed534: return InvoiceLayout::Fak534;
            case law::Edition::Ed1096: return InvoiceLayout::Fak1096;
            case law::Edition::Ed2026: return InvoiceLayout::Fak2026;
            }
        }
    }
    // Tested first because Qt orders a null QDate before every valid one, so the next comparison
    // would otherwise answer Fak.
    if (!dats.isValid()) return InvoiceLayout::Fak1New;
    // Each bound is the first day of the next form: 29.05.2006 gives Fak, 30.05.2006 and
    // 23.01.2012 give Fak1, 24.01.2012 gives Fak1New.
    if (dats < QDate(2006, 5, 30)) return InvoiceLayout::Fak;
    if (dats < QDate(2012, 1, 24)) return InvoiceLayout::Fak1;
    return InvoiceLayout::Fak1New;
}

const char* layoutName(InvoiceLayout layout) {
    switch (layout) {
    case InvoiceLayout::Fak: return "fak";
    case InvoiceLayout::Fak1: return "fak1";
    case InvoiceLayout::Fak1New: return "fak1new";
    case InvoiceLayout::Fak981: return "fak981";
    case InvoiceLayout::Fak534: return "fak534";
    case InvoiceLayout::Fak1096: return "fak1096";
    case InvoiceLayout::Fak2026: return "fak2026";
    }
    // Reached only by a value outside the enumeration; without a default case, compilers can warn
    // when a new layout has no name.
    return "fak1new";
}

// Tested by exclusion, so a layout added to the enumeration counts as numbered unless it is named
// here.
bool isNumberedForm(InvoiceLayout layout) { return layout != InvoiceLayout::Fak && layout != InvoiceLayout::Fak1; }

InvoiceHeader headerFrom(const data::Record& r) {
    InvoiceHeader h;
    h.nomer = r.number(u"nomer");
    h.dats = r.date(u"dats");
    h.postav = r.text(u"postav");
    h.adpost = r.text(u"adpost");
    h.innpost = r.text(u"innpost");
    h.kpppost = r.text(u"kpppost");
    h.dir = r.text(u"dir");
    h.bux = r.text(u"bux");
    h.grusoot = r.text(u"grusoot");
    h.adgrusoot = r.text(u"adgrusoot");
    h.grusopol = r.text(u"grusopol");
    h.adgrusopol = r.text(u"adgrusopol");
    h.pokup = r.text(u"pokup");
    h.adpokup = r.text(u"adpokup");
    h.innpokup = r.text(u"innpokup");
    h.kpppokup = r.text(u"kpppokup");
    h.kdok = r.text(u"kdok");
    h.datkdok = r.date(u"datkdok");
    h.dopoln = r.text(u"dopoln");
    h.valnam = r.text(u"valnam");
    h.valkod = r.text(u"valkod");
    h.avans = r.logical(u"avans");
    h.summas = r.number(u"summas");
    h.nds = r.number(u"nds");
    h.summands = r.number(u"summands");
    h.nomer1 = r.text(u"nomer1");
    h.dats1 = r.date(u"dats1");
    return h;
}

std::vector<InvoiceLine> linesOf(const data::Table& scheta, const data::Decimal& nomer) {
    std::vector<InvoiceLine> lines;
    for (std::uint32_t p : queries::liveLinesOf(scheta, nomer)) {
        const data::Record r = scheta.record(p);
        InvoiceLine l;
        l.tovar = r.text(u"tovar");
        l.kod1 = r.text(u"kod1");
        l.edizm = r.text(u"edizm");
        l.kolvo = r.number(u"kolvo");
        l.cena = r.number(u"cena");
        l.stoim = r.number(u"stoim");
        l.akciz = r.number(u"akciz");
        l.stnds = r.text(u"stnds");
        l.sumnalog = r.number(u"sumnalog");
        l.stoimnds = r.number(u"stoimnds");
        l.kod2 = r.text(u"kod2");
        l.strana = r.text(u"strana");
        l.nomtam = r.text(u"nomtam");
        lines.push_back(std::move(l));
    }
    return lines;
}

data::Result<InvoiceForm> loadInvoiceForm(const data::Table& regist, const data::Table& scheta, std::uint32_t position) {
    // Storage positions count from 1: 0 is refused, and recordCount() itself is the last one
    // accepted.
    if (position < 1 || position > regist.recordCount()) {
        return data::Status::failure(
            QStringLiteral("Счет-фактура для печати не найден: в таблице %1 нет записи %2.").arg(regist.name()).arg(position));
    }
    InvoiceForm form;
    form.header = headerFrom(regist.record(position));
    form.lines = linesOf(scheta, form.header.nomer);
    // Starting values only: prepareInvoicePrint replaces the whole set with the result of
    // printValues.
    form.values.regnomer = form.header.nomer;
    form.values.chislo = form.header.summands;
    form.values.nads = form.header.nds;
    return form;
}

}  // namespace invoice
