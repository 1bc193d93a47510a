#pragma once
// The tables a screen works on: it opens those not open yet and closes, when it closes, the
// ones it was the first to open.

#include "state/app_state.h"

#include <QString>

namespace state {

// The table `name` of the program's database, opened if it is not open yet; `openedHere`
// tells whether this call opened it. Null, with a Russian `error`, when there is no
// database or the table cannot be opened.
data::Table* openScreenTable(AppState& state, const QString& name, QString& error, bool& openedHere);

// What the screen that opened a table tells the user once when the table's file can only
// be read: the file and what can still be done with its records.
QString readOnlyNotice(const data::Table& table);

}  // namespace state
