#include "queries/invoices_of_period.h"

#include "data/value.h"

namespace queries {

bool inPeriod(const QDate& date, const QDate& ddd1, const QDate& ddd2) {
    return date.isValid() && ddd1.isValid() && ddd2.isValid() && ddd1 <= date && date <= ddd2;
}

// The date is read from the raw bytes as the date order reads them, so the restriction and
// its stretch agree on every record (bytes that name no day are the empty date).
data::Predicate periodRestriction(int dateField, const QDate& ddd1, const QDate& ddd2) {
    return [dateField, ddd1, ddd2](const data::Record& record) {
        const std::string_view raw = record.raw(dateField);
        if (raw.size() < 8) return false;
        return inPeriod(data::dateFromDbf(raw.data()), ddd1, ddd2);
    };
}

data::KeyRange periodRange(int dateOrder, const QDate& ddd1, const QDate& ddd2) {
    if (!ddd1.isValid() || !ddd2.isValid()) return {};
    return {dateOrder, ddd1, ddd2};
}

std::vector<std::uint32_t> invoicesOfPeriod(const data::Table& regist, const QDate& ddd1, const QDate& ddd2, int order) {
    std::vector<std::uint32_t> invoices;
    if (!ddd1.isValid() || !ddd2.isValid() || ddd2 < ddd1) return invoices;
    const int dateField = regist.requireField(u"dats");
    if (dateField < 0) return invoices;
    const data::Predicate belongs = periodRestriction(dateField, ddd1, ddd2);
    const auto take = [&](std::uint32_t position) {
        const data::Record record = regist.record(position);
        if (!record.isDeleted() && belongs(record)) invoices.push_back(position);
    };
    if (order >= 1 && order <= regist.orderCount()) {
        for (std::uint32_t position : regist.orderPositions(order)) take(position);
    } else {
        for (std::uint32_t position = 1; position <= regist.recordCount(); ++position) take(position);
    }
    return invoices;
}

}  // namespace queries
