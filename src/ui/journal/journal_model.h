#pragma once
// The journal list's column list: what each column of the shared grid shows, whether it
// can be edited, its width per layout, and which order (by tag) a click or right-click on
// its header selects.

#include "widgets/grid.h"

#include <vector>

namespace journal {

using JournalModel = ui::GridModel;

// The five columns of the journal list, in display order.
const std::vector<ui::GridColumn>& journalColumns();

}  // namespace journal
