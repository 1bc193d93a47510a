/*
 * Restricts the invoice table to a period with both end days included, and totals the invoices
 * inside it. One date test serves both jobs: applyPeriod installs it on the table, with a stretch
 * of the date order when there is one, while periodTotals applies it to every stored record itself
 * and so does not depend on the restriction in force.
 */
#include "journal/period.h"

#include "data/value.h"

#include <cstring>

namespace journal {

bool inPeriod(const QDate& date, const QDate& ddd1, const QDate& ddd2) {
    // An invalid QDate compares as earlier than any valid one, so without the checks an invalid
    // ddd1 would admit every date up to ddd2.
    return date.isValid() && ddd1.isValid() && ddd2.isValid() && ddd1 <= date && date <= ddd2;
}

// The date is read from the raw bytes as the date order reads them, so the restriction and
// its stretch agree on every record (bytes that name no day are the empty date).
data::Predicate periodRestriction(int dateField, const QDate& ddd1, const QDate& ddd2) {
    return [dateField, ddd1, ddd2](const data::Record& record) {
        const std::string_view raw = record.raw(dateField);
        // dateFromDbf gets a bare pointer without a length, so the eight bytes must be known to
        // exist first.
        if (raw.size() < 8) return false;
        return inPeriod(data::dateFromDbf(raw.data()), ddd1, ddd2);
    };
}

data::KeyRange periodRange(int dateOrder, const QDate& ddd1, const QDate& ddd2) {
    if (!ddd1.isValid() || !ddd2.isValid()) return {};
    return {dateOrder, ddd1, ddd2};
}

namespace {

// The number of the table's order on `field`, 0 when it has none.
int orderOn(const data::Table& table, const char* field) {
    for (int number = 1; number <= table.orderCount(); ++number) {
        if (std::strcmp(table.orderDefinition(number).field, field) == 0) return number;
    }
    // Orders are numbered from 1, which leaves 0 free to mean none.
    return 0;
}

}  // namespace

bool applyPeriod(data::Table& invoices, const QDate& ddd1, const QDate& ddd2) {
    const int dateField = invoices.fieldIndex(u"dats");
    if (dateField < 0) return false;
    const int dateOrder = orderOn(invoices, "dats");
    // Without a date order the range stays empty and the predicate alone decides.
    invoices.setRestriction(periodRestriction(dateField, ddd1, ddd2),
                            dateOrder ? periodRange(dateOrder, ddd1, ddd2) : data::KeyRange{});
    return true;
}

PeriodTotals periodTotals(const data::Table& invoices, const QDate& ddd1, const QDate& ddd2) {
    PeriodTotals totals;
    const int dateField = invoices.fieldIndex(u"dats");
    const int totalField = invoices.fieldIndex(u"summands");
    const int vatField = invoices.fieldIndex(u"nds");
    // The sum starts with the field's own decimals, and each value is converted to that scale
    // before it is added.
    if (totalField >= 0) totals.jjj = data::Decimal(0, invoices.fields()[std::size_t(totalField)].decimals);
    if (vatField >= 0) totals.iii = data::Decimal(0, invoices.fields()[std::size_t(vatField)].decimals);
    if (dateField < 0) return totals;
    const data::Predicate belongs = periodRestriction(dateField, ddd1, ddd2);
    for (std::uint32_t p = 1; p <= invoices.recordCount(); ++p) {
        const data::Record record = invoices.record(p);
        if (record.isDeleted() || !belongs(record)) continue;
        const auto add = [&](data::Decimal& sum, int field) {
            // A missing field counts as added, so the other total is still summed.
            if (field < 0) return true;
            const auto next = sum + record.value(field).toDecimal(sum.scale());
            if (next) sum = *next;
            return next.has_value();
        };
        // When only the second sum overflows, jjj already includes this record but count does not.
        if (!add(totals.jjj, totalField) || !add(totals.iii, vatField)) {
            totals.tooLarge = true;
            return totals;
        }
        ++totals.count;
    }
    return totals;
}

}  // namespace journal
