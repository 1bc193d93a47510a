#pragma once
// A field or order tag that the code names and the table does not have is a fault of the
// program, never of the data: the tables are checked against the schema when they open.
// Such a name is reported here, loudly, instead of reading as an empty value. The default
// handler logs the message as critical; the program routes it to its error handler, and
// the tests install one that fails the running test.

#include <QString>

#include <functional>

namespace data {

using NameFaultHandler = std::function<void(const QString& message)>;

// Installs `handler` (an empty one restores the default) and returns the previous one.
NameFaultHandler setNameFaultHandler(NameFaultHandler handler);

// Reports an unknown name: "<table>: нет поля <name>" and the like.
void reportNameFault(const QString& message);

}  // namespace data
