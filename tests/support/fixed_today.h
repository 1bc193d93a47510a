#pragma once
// Sets the day the windows take for today for as long as it lives, so a test never depends
// on the day it runs.

#include "format/today.h"

#include <QDate>

namespace testing_support {

class FixedToday {
public:
    explicit FixedToday(const QDate& day) { format::setToday(day); }
    ~FixedToday() { format::setToday(QDate()); }
    FixedToday(const FixedToday&) = delete;
    FixedToday& operator=(const FixedToday&) = delete;
};

}  // namespace testing_support
