#pragma once
// Orders named by their tag ("NOMER", "DATS" …) instead of their number. The one place
// where a tag name turns into the table's order number: screens and column lists name
// orders by tag and call this.

#include "data/table.h"

#include <string_view>

namespace tables {

// The number of the table's order with the tag `tag`; 0 for an empty tag, and for a tag
// the table lacks (which the store also reports as a name fault).
int orderNumber(const data::Table& table, std::string_view tag);

}  // namespace tables
