/*
 * Steps past the current record, then backs up if it overran.
 */
#include "tables/after_delete.h"

namespace tables {

void moveAfterDelete(data::Table& table) {
    table.next();
    if (table.atEnd() && table.visibleCount() > 0) table.last();
}

}  // namespace tables
