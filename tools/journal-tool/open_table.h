#pragma once
// A table of the database opened for reading only, for the commands that print or write
// files from it (print, journal, einvoice).

#include "readonly_fs.h"

#include "data/table.h"

#include <QString>

#include <initializer_list>
#include <memory>

namespace tool {

// The table `name` of the database in `workingFolder`, with those of its orders that are
// named (building an order the command does not use is time lost at every run), read
// through `fs`. Null when it cannot be opened; the reason is printed unless the table is not
// `required`.
std::unique_ptr<data::Table> openReadOnlyTable(const QString& workingFolder, const char* name, ReadOnlyFileSystem& fs,
                                               std::initializer_list<const char*> orders, bool required = true);

}  // namespace tool
