#pragma once
// Orders named by their tag ("NOMER", "DATS" …) instead of their number. The one place
// where a tag name turns into the table's order number: screens and column lists name
// orders by tag and call this.

#include "data/table.h"

#include <string_view>

namespace tables {

// The number of the table's order with the tag `tag` (letter case ignored); 0 when the
// table has no such order.
int orderNumber(const data::Table& table, std::string_view tag);

}  // namespace tables
