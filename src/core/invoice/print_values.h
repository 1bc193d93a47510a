#pragma once
// The print values: what "Документ" leaves in the program state for the invoice forms. One
// function computes them from the invoice, for the invoice window's printing and for
// journal-tool alike: the stored totals, the date parts with the month names emptied first
// (an empty date prints no month) and the total in words. Member names are those the
// program keeps them under.

#include "data/decimal.h"

#include <QDate>
#include <QString>

namespace invoice {

struct InvoiceHeader;

struct PrintValues {
    data::Decimal regnomer;   // the number of the invoice printed
    data::Decimal chislo;     // the total with VAT (`summands` as stored), the amount written in words
    data::Decimal nads;       // the VAT total (`nds` as stored)
    QDate dddd;               // the correction date: the last of the two dates split
    int nday = 0;             // day, genitive month name and year of the invoice date
    QString nmes;             // (0, empty, 0 for an empty date)
    int nyear = 0;
    int nday1 = 0;            // the same for the correction date
    QString nmes1;
    int nyear1 = 0;
    QString itog;             // the amount in words as composed (leading blank, first letter small)
    QString itog1;            // the amount in words, finished
    QString kop;              // the kopeck figure without leading zero and the kopeck word
    QString minuss;           // "Минус" for a negative amount, else empty
};

// The print values of invoice `regnomer` with the header `header`: `chislo` and `nads` its
// stored `summands` and `nds` (nothing is recalculated), the parts of `dats` and then of
// `dats1`, and `chislo` in words.
PrintValues printValues(const data::Decimal& regnomer, const InvoiceHeader& header);

}  // namespace invoice
