/*
 * Fills the print values in one pass from the stored header: the sums are copied, both dates are
 * split into parts, and the amount in words is made last, from the sum already placed in the
 * result.
 */
#include "invoice/print_values.h"

#include "invoice/amount_words.h"
#include "invoice/date_words.h"
#include "invoice/invoice_form.h"

namespace invoice {

PrintValues printValues(const data::Decimal& regnomer, const InvoiceHeader& header) {
    PrintValues v;
    v.regnomer = regnomer;
    v.chislo = header.summands;
    v.nads = header.nds;
    // The month names start empty: an empty date leaves them so.
    const InvoiceDateParts invoiceDate = mes(header.dats, QString());
    v.dddd = invoiceDate.dddd;
    v.nday = invoiceDate.nday;
    v.nmes = invoiceDate.nmes;
    v.nyear = invoiceDate.nyear;
    const CorrectionDateParts correction = mes111(header.dats1, QString());
    // Replaces the invoice date set above, so the correction date has to be split second.
    v.dddd = correction.dddd;
    v.nday1 = correction.nday1;
    v.nmes1 = correction.nmes1;
    v.nyear1 = correction.nyear1;
    const AmountInWords words = retrans(v.chislo);
    v.itog = words.itog;
    v.itog1 = words.itog1;
    v.kop = words.kop;
    v.minuss = words.minuss;
    return v;
}

}  // namespace invoice
