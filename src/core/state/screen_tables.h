#pragma once
// The tables a screen works on: it opens those not open yet and closes, when it closes, the
// ones it was the first to open. A screen keeps a lease on each table it uses and lets go
// of its leases before it closes a table; a table another screen still holds stays open
// for that screen.

#include "data/table_lease.h"
#include "state/app_state.h"

#include <QString>

namespace state {

// A lease on the table `name` of the program's database, opened if it is not open yet;
// `openedHere` tells whether this call opened it. Empty, with a Russian `error`, when there
// is no database or the table cannot be opened.
data::TableLease openScreenTable(Session& session, const QString& name, QString& error, bool& openedHere);

// Closes the table a screen was the first to open, once the screen has let go of its own
// leases. A table that someone else still holds is left open (that is no fault); a table
// not open is nothing to do. A failure is a close that went wrong.
data::Status closeScreenTable(Session& session, const QString& name);

// What the screen that opened a table tells the user once when the table's file can only
// be read: the file and what can still be done with its records.
QString readOnlyNotice(const data::Table& table);

}  // namespace state
