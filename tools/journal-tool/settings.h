#pragma once
// `settings`: the program's settings in `nast`; `settings current-law on|off` switches the
// setting "Ставки НДС и бланки по действующему закону" (law/current_law.h). Showing reads
// the table without locking the database; switching opens the database as the program
// does (its lock file: refused while the program runs on the folder) and is the one
// command that writes a file of the database.

#include <QString>

#include <cstdio>

namespace tool {

// The settings, one per line. 0; 2 when there is no database or `nast` cannot be read.
int runSettings(const QString& workingFolder, std::FILE* out);
// `value` "on" or "off" (anything else: usage, 2). 0 when stored; 1 when the database is in
// use or the table could not be written, with a Russian message.
int runSetCurrentLaw(const QString& workingFolder, const QString& value, std::FILE* out);

}  // namespace tool
