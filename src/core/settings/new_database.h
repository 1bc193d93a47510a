#pragma once
// What a new database of the program holds beyond its empty tables: the first record of
// `nast` (no splash switch, the password login off because there are no users yet, the
// highlight colour "Зеленый"), the help text in `help`, and the splash picture beside the
// tables. The program and journal-tool open the database with it.

#include "data/database.h"

namespace settings {

data::NewContent newDatabaseContent();

// The help text a new database gets.
QString defaultHelpText();

}  // namespace settings
