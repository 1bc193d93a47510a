#pragma once
// Collects the name faults (data/name_fault.h) reported while it lives, in place of the
// tests' handler that fails the test: for tests of the program's own reaction to them.

#include "data/name_fault.h"

#include <QStringList>

#include <utility>

namespace testing_support {

class NameFaults {
public:
    NameFaults() : previous_(data::setNameFaultHandler([this](const QString& m) { messages << m; })) {}
    ~NameFaults() { data::setNameFaultHandler(std::move(previous_)); }
    NameFaults(const NameFaults&) = delete;
    NameFaults& operator=(const NameFaults&) = delete;

    QStringList messages;

private:
    data::NameFaultHandler previous_;
};

}  // namespace testing_support
