#pragma once
// The database of a working folder opened as the program opens it, for the commands that
// write it: the folder's lock is taken, so they are refused while the program runs there.

#include "data/database.h"

#include <QString>

#include <memory>

namespace tool {

// The open database, or nullptr with the reason on the standard error stream and the exit
// code in `exitCode`: kExitUsage when the folder holds no database, kExitFaults when it
// cannot be opened (held by the program, damaged). The container is taken for exclusive
// use as well, as the program takes it.
std::unique_ptr<data::Database> openDatabaseForWriting(const QString& workingFolder, int& exitCode);

}  // namespace tool
