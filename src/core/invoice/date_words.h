#pragma once
// The invoice date and the correction date in parts for the printed form: day, the month's
// name in the genitive, year. An empty date gives day 0 and year 0 and keeps the month name
// it is handed.

#include <QDate>
#include <QString>

namespace invoice {

// "января" … "декабря"; empty for a number outside 1 to 12.
QString genitiveMonth(int month);

// The parts of the invoice date (`dats`) under the names printing keeps them by.
struct InvoiceDateParts {
    QDate dddd;  // the date itself (invalid: empty)
    int nday = 0;
    QString nmes;
    int nyear = 0;
};

// The parts of the correction date (`dats1`).
struct CorrectionDateParts {
    QDate dddd;
    int nday1 = 0;
    QString nmes1;
    int nyear1 = 0;
};

// `nmes` and `nmes1` are the month names held before: an empty date leaves them as they are.
InvoiceDateParts mes(const QDate& dats, const QString& nmes);
CorrectionDateParts mes111(const QDate& dats1, const QString& nmes1);

}  // namespace invoice
