#pragma once
// Whether the values of a loaded table are those of the folder's table: for each field that
// the two share by name and whose values might not fit (a shorter text, another code page,
// other decimals or width, another kind), the values that came out otherwise are counted.

#include "maintenance/load.h"

#include "data/table.h"

#include <QString>

#include <vector>

namespace maintenance {

// Compares the live records of the table file `sourcePath`, in their order, with the
// records 1.. of `loaded`. Fields that cannot change on the way are not read.
data::Result<std::vector<FieldChange>> changedValues(const QString& sourcePath, const data::Table& loaded);

}  // namespace maintenance
