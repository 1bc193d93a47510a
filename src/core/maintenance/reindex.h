#pragma once
// Reindexing: the three tables regist, post and pol, each taken for exclusive use with its
// index file and every index in it rebuilt from the table's records.

#include "data/database.h"

#include <QStringList>

namespace maintenance {

// The tables reindexed, in their order.
const QStringList& reindexedTables();

// Takes the table for exclusive use (refused, naming the table, while a window of the
// program holds it or another program has it open) and rebuilds its index file. The lease
// keeps the table open for exclusive use.
data::Result<data::TableLease> reindexTable(data::Database& db, const QString& name);

}  // namespace maintenance
