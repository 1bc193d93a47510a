#pragma once
// The arguments that name invoices on the command line: the two days of a period (`journal
// FROM TO`, `salesbook FROM TO`, `einvoice FROM TO`), written dd.MM.yyyy, and an invoice's
// number (`print NOMER`, `einvoice NOMER`).

#include <QDate>
#include <QString>

#include "data/decimal.h"

namespace tool {

// dd.MM.yyyy with a real calendar day; anything else is no date.
QDate parseDay(const QString& text);

// Both days read into `ddd1` and `ddd2`; false, with the Russian message for the first
// one that is no date printed, when either is not.
bool readPeriod(const QString& from, const QString& to, QDate& ddd1, QDate& ddd2);

// A whole number of up to ten digits into `nomer`; false, with the Russian message printed,
// when `text` is none.
bool readInvoiceNumber(const QString& text, data::Decimal& nomer);

}  // namespace tool
