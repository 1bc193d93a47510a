#include "queries/invoices_of_period.h"

#include "data/value.h"

#include <algorithm>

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

namespace {

// The invoices of the period found through the order on the invoice date: the stretch of
// that order between the two days, by binary search, so that only the period's records and
// a few others are read. Ties in storage order, as the order keeps them.
std::vector<std::uint32_t> stretchOfDateOrder(const data::Table& regist, int dateOrder, int dateField, const QDate& ddd1,
                                              const QDate& ddd2) {
    const std::vector<std::uint32_t>& sorted = regist.orderPositions(dateOrder);
    // The date as the order sorts it: the empty date (bytes that name no day) first.
    const auto dateOf = [&](std::uint32_t position) {
        const std::string_view raw = regist.record(position).raw(dateField);
        return raw.size() < 8 ? QDate() : data::dateFromDbf(raw.data());
    };
    const auto first = std::partition_point(sorted.begin(), sorted.end(), [&](std::uint32_t p) {
        const QDate d = dateOf(p);
        return !d.isValid() || d < ddd1;
    });
    const auto last = std::partition_point(first, sorted.end(), [&](std::uint32_t p) { return dateOf(p) <= ddd2; });
    std::vector<std::uint32_t> invoices;
    for (auto it = first; it != last; ++it)
        if (!regist.record(*it).isDeleted()) invoices.push_back(*it);
    return invoices;
}

}  // namespace

std::vector<std::uint32_t> invoicesOfPeriod(const data::Table& regist, const QDate& ddd1, const QDate& ddd2, int order) {
    std::vector<std::uint32_t> invoices;
    if (!ddd1.isValid() || !ddd2.isValid() || ddd2 < ddd1) return invoices;
    const int dateField = regist.requireField(u"dats");
    if (dateField < 0) return invoices;
    const bool ordered = order >= 1 && order <= regist.orderCount();
    const int dateOrder = regist.orderOf(u"dats");
    const data::Field& date = regist.fields()[std::size_t(dateField)];
    if (dateOrder >= 1 && date.type == 'D' && date.length >= 8) {
        invoices = stretchOfDateOrder(regist, dateOrder, dateField, ddd1, ddd2);
        if (ordered && order == dateOrder) return invoices;
        if (!ordered) {
            std::sort(invoices.begin(), invoices.end());
            return invoices;
        }
        // Another order: its positions walked once, keeping those of the period.
        std::vector<bool> inPeriod(std::size_t(regist.recordCount()) + 1, false);
        for (std::uint32_t p : invoices) inPeriod[p] = true;
        invoices.clear();
        for (std::uint32_t p : regist.orderPositions(order))
            if (p < inPeriod.size() && inPeriod[p]) invoices.push_back(p);
        return invoices;
    }
    const data::Predicate belongs = periodRestriction(dateField, ddd1, ddd2);
    const auto take = [&](std::uint32_t position) {
        const data::Record record = regist.record(position);
        if (!record.isDeleted() && belongs(record)) invoices.push_back(position);
    };
    if (ordered) {
        for (std::uint32_t position : regist.orderPositions(order)) take(position);
    } else {
        for (std::uint32_t position = 1; position <= regist.recordCount(); ++position) take(position);
    }
    return invoices;
}

}  // namespace queries
