#pragma once
// `journal-tool login on|off`: switches the password login of the program on or off
// (`kl1` of the first record of `nast`: off is true), for a user locked out of a database
// whose login is on. It takes the database for exclusive use (refused while the program
// runs on the folder) and writes what it did to the program's log journal.log.

#include <QString>

#include <cstdio>

namespace tool {

int runLoginSwitch(const QString& workingFolder, const QString& onOrOff, std::FILE* out);

}  // namespace tool
