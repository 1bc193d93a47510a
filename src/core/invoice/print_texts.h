#pragma once
// The values "Документ" prepares for the invoice layouts from the invoice's date, correction
// date and stored total with VAT: the date parts with the month names emptied first, so
// that an empty date prints no month, and the total in words. Member names are those the
// application state keeps them under.

#include "data/decimal.h"

#include <QDate>
#include <QString>

namespace invoice {

struct PrintTexts {
    QDate dddd;  // the correction date: the last of the two dates split
    int nday = 0;
    QString nmes;
    int nyear = 0;
    int nday1 = 0;
    QString nmes1;
    int nyear1 = 0;
    QString itog;
    QString itog1;
    QString kop;
    QString minuss;
};

PrintTexts printTexts(const QDate& dats, const QDate& dats1, const data::Decimal& chislo);

}  // namespace invoice
