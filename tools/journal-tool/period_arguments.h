#pragma once
// The two days of a period given on the command line (`journal FROM TO`, `salesbook FROM
// TO`), written dd.MM.yyyy.

#include <QDate>
#include <QString>

namespace tool {

// dd.MM.yyyy with a real calendar day; anything else is no date.
QDate parseDay(const QString& text);

// Both days read into `ddd1` and `ddd2`; false, with the Russian message for the first
// one that is no date printed, when either is not.
bool readPeriod(const QString& from, const QString& to, QDate& ddd1, QDate& ddd2);

}  // namespace tool
