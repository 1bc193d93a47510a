#pragma once
// journal-tool's maintenance commands: backup DIR, load DIR and reindex, with the rules
// and reports of the program's own backup, load and reindexing. They take the database's
// lock file, so they refuse while the program runs on the same folder.

#include <QString>

namespace tool {

// `command` is "backup", "load" or "reindex"; `argument` the folder for the first two.
// Returns the exit code: 0 all done, 1 a failure (reported on the error stream), 2 no
// database in the folder.
int runMaintenance(const QString& workingFolder, const QString& command, const QString& argument);

}  // namespace tool
