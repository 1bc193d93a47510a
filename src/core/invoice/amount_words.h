#pragma once
// A money amount in Russian words, as the printed invoice writes it: the roubles in words,
// the kopecks in figures with their word ("Сто четыре рубля 03 копейки").

#include "data/decimal.h"

#include <QString>

namespace invoice {

// The texts that printing keeps in the application state under these names.
struct AmountInWords {
    QString itog;    // as composed: a leading blank (none after "Минус"), first letter not raised
    QString itog1;   // the finished text: no leading blank, first letter raised
    QString kop;     // the kopeck figure without leading zero, a blank, the kopeck word
    QString minuss;  // "Минус" for a negative amount, else empty
};

// The amount is first rounded to whole kopecks, half away from zero. Every amount a
// Decimal holds is written in full: past 9 999 999 999 roubles the thousand millions take
// their tens and hundreds, and trillions and larger follow in the same pattern.
AmountInWords retrans(const data::Decimal& chislo);

}  // namespace invoice
