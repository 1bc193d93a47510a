#pragma once
// `journal-tool check`: every table of the database against its file size and the
// program's layout, every index file against its table, and the container's list of
// tables. One line per fault; nothing is written to the database's files.

#include <QString>

#include <cstdio>

namespace tool {

enum ExitCode { kExitOk = 0, kExitFaults = 1, kExitUsage = 2 };

int runCheck(const QString& workingFolder, std::FILE* out);

}  // namespace tool
