/*
 * Limits the invoice list to a period by a test on the date field, narrowed to a key range where
 * the table has an order on that field.
 */
#include "journal/period.h"

#include "queries/invoices_of_period.h"

#include <cstring>

namespace journal {

namespace {

// The number of the table's order on `field`, 0 when it has none.
int orderOn(const data::Table& table, const char* field) {
    // Orders are numbered from 1, which leaves 0 free for "none"; the first match wins.
    for (int number = 1; number <= table.orderCount(); ++number) {
        if (std::strcmp(table.orderDefinition(number).field, field) == 0) return number;
    }
    return 0;
}

}  // namespace

bool applyPeriod(data::Table& invoices, const QDate& ddd1, const QDate& ddd2) {
    const int dateField = invoices.fieldIndex(u"dats");
    if (dateField < 0) return false;
    const int dateOrder = orderOn(invoices, "dats");
    // Without a date order the range stays empty and the restriction alone selects the invoices.
    invoices.setRestriction(queries::periodRestriction(dateField, ddd1, ddd2),
                            dateOrder ? queries::periodRange(dateOrder, ddd1, ddd2) : data::KeyRange{});
    return true;
}

}  // namespace journal
