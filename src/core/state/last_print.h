#pragma once
// The print values that "Документ" leaves in the program state for the invoice forms
// (computed by invoice::printValues, invoice/print_values.h). Member names are those the
// program keeps them under.

#include "data/decimal.h"

#include <QDate>
#include <QString>

namespace state {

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

}  // namespace state
