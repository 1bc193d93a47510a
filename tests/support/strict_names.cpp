// Linked into every test: a field or order tag that the program names and a table lacks
// fails the running test (data/name_fault.h), where the program would report an error.
#include "data/name_fault.h"

#include <QtTest>

namespace {

const bool strictNames = [] {
    data::setNameFaultHandler([](const QString& message) { QTest::qFail(qPrintable(message), __FILE__, __LINE__); });
    return true;
}();

}  // namespace
