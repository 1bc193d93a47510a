#pragma once
// Where the cursor goes after "Удалить" in a list (the journal, the invoice's lines, a
// directory), whatever the answer: the next visible record, or the last one when that
// passes the end of a list that is not empty.

#include "data/table.h"

namespace tables {

void moveAfterDelete(data::Table& table);

}  // namespace tables
