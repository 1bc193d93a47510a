#pragma once
// What the printed invoice forms draw: the invoice's header fields, its lines, the stored
// totals, the correction number and date, and the print values (invoice/print_values.h).
// The words and the date parts are filled by the caller through printValues(); everything
// else is read from the tables here.

#include "data/decimal.h"
#include "data/result.h"
#include "data/table.h"
#include "invoice/print_values.h"

#include <QDate>
#include <QString>

#include <cstdint>
#include <vector>

namespace invoice {

// The fields of an invoice record (`regist`) that the forms show.
struct InvoiceHeader {
    data::Decimal nomer;
    QDate dats;
    QString postav, adpost, innpost, kpppost;   // seller
    QString dir, bux;                           // the seller's director and chief accountant
    QString grusoot, adgrusoot;                 // consignor
    QString grusopol, adgrusopol;               // consignee
    QString pokup, adpokup, innpokup, kpppokup; // buyer
    QString kdok;                               // payment document
    QDate datkdok;
    QString dopoln;
    QString valnam, valkod;                     // currency
    bool avans = false;
    data::Decimal summas, nds, summands;        // the stored totals
    QString nomer1;                             // correction number
    QDate dats1;                                // correction date
};

// One invoice line (`scheta`).
struct InvoiceLine {
    QString tovar;
    QString kod1, edizm;      // unit: code and short name
    data::Decimal kolvo, cena, stoim, akciz;
    QString stnds;            // the VAT rate as stored
    data::Decimal sumnalog, stoimnds;
    QString kod2, strana;     // country of origin: code and name
    QString nomtam;           // customs declaration number
};

struct InvoiceForm {
    InvoiceHeader header;
    std::vector<InvoiceLine> lines;
    PrintValues values;
};

// The three forms of the invoice's period, and with the current-law setting the editions
// of the 1137 form (law/form_editions.h) from 01.10.2017.
enum class InvoiceLayout { Fak, Fak1, Fak1New, Fak981, Fak534, Fak1096, Fak2026 };

// The form of the invoice's period: before 30.05.2006 `fak`; before 24.01.2012 `fak1`;
// from then on, and for an invoice without a date, `fak1new`. With `currentLaw`, an
// invoice dated from 01.10.2017 gets the edition of its date.
InvoiceLayout formLayoutFor(const QDate& dats, bool currentLaw = false);
// The 1137 form or one of its editions: the forms with numbered lines.
bool isNumberedForm(InvoiceLayout layout);
const char* layoutName(InvoiceLayout layout);

InvoiceHeader headerFrom(const data::Record& record);
// The lines of invoice `nomer`: records of `scheta` with `schfakt` = `nomer`, not marked
// deleted, in storage order (queries::liveLinesOf). The table's cursor, order and
// restriction are left alone.
std::vector<InvoiceLine> linesOf(const data::Table& scheta, const data::Decimal& nomer);

// The form data of the invoice at storage position `position` of `regist`, with the
// printing values as printing starts them: `regnomer` the invoice's number, `chislo` and
// `nads` its stored totals, the date parts zero and empty, no words yet. A position
// outside the table is a failure with a Russian message.
data::Result<InvoiceForm> loadInvoiceForm(const data::Table& regist, const data::Table& scheta, std::uint32_t position);

}  // namespace invoice
