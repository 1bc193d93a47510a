/*
 * Builds the date parts and the amount in words from plain values, without tables or application
 * state. Both date routines get an empty month name, so an invalid date yields none, and dddd
 * takes only the correction date.
 */
#include "invoice/print_texts.h"

#include "invoice/amount_words.h"
#include "invoice/date_words.h"

namespace invoice {

PrintTexts printTexts(const QDate& dats, const QDate& dats1, const data::Decimal& chislo) {
    PrintTexts t;
    const InvoiceDateParts invoiceDate = mes(dats, QString());
    t.nday = invoiceDate.nday;
    t.nmes = invoiceDate.nmes;
    t.nyear = invoiceDate.nyear;
    const CorrectionDateParts correction = mes111(dats1, QString());
    t.dddd = correction.dddd;
    t.nday1 = correction.nday1;
    t.nmes1 = correction.nmes1;
    t.nyear1 = correction.nyear1;
    const AmountInWords words = retrans(chislo);
    t.itog = words.itog;
    t.itog1 = words.itog1;
    t.kop = words.kop;
    t.minuss = words.minuss;
    return t;
}

}  // namespace invoice
