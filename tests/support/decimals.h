#pragma once
// A decimal written out in a test ("118.00", "-2.5", "0,5"); a text that is no number is a
// mistake in the test and ends the run.

#include "data/decimal.h"

#include <QString>
#include <QtGlobal>

namespace testing_support {

inline data::Decimal dec(const QString& text) {
    const auto d = data::Decimal::parse(text);
    if (!d) qFatal("bad decimal in the test: %s", qPrintable(text));
    return *d;
}
inline data::Decimal dec(const char* text) { return dec(QString::fromUtf8(text)); }

}  // namespace testing_support
