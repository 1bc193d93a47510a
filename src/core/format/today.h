#pragma once
// Today's date for every screen that starts from it (the journal's month, a new invoice's
// date, the period dialog's pickers). It is the system date unless a test has set a day of
// its own, so no test depends on the day it runs.

#include <QDate>

namespace format {

QDate today();
// Makes today() answer `day`; an invalid date gives the system date back.
void setToday(const QDate& day);

}  // namespace format
