#include "queries/marked_invoices.h"

#include <algorithm>
#include <string_view>

namespace queries {

namespace {

bool marked(std::string_view mark) {
    return !mark.empty() && (mark[0] == 'T' || mark[0] == 't' || mark[0] == 'Y' || mark[0] == 'y');
}

// The view over the records at `positions` (ascending storage positions, or every record
// when null): only those are read.
data::Status reggiOf(data::Database& database, const std::vector<std::uint32_t>* positions, data::TableLease& regist,
                     std::vector<std::uint32_t>& out) {
    QString error;
    regist = database.table(u"regist", &error);
    if (!regist) return data::Status::failure(error);
    const int kkll = regist->fieldIndex(u"kkll");
    const int dats = regist->fieldIndex(u"dats");
    const int nomer = regist->fieldIndex(u"nomer");
    struct Row {
        std::string_view date;
        data::Decimal number;
        std::uint32_t position;
    };
    std::vector<Row> rows;
    const std::uint32_t n = positions ? std::uint32_t(positions->size()) : regist->recordCount();
    const auto at = [&](std::uint32_t i) { return positions ? (*positions)[i - 1] : i; };
    const int markOffset = kkll >= 0 ? regist->fields()[std::size_t(kkll)].offset : 0;
    for (std::uint32_t i = 1; i <= n; ++i) {
        const std::uint32_t p = at(i);
        if (p < 1 || p > regist->recordCount()) continue;
        // The records are far apart: the marks of one a few steps ahead are asked for early.
        if (i + 16 <= n && at(i + 16) >= 1 && at(i + 16) <= regist->recordCount()) {
            __builtin_prefetch(regist->recordBytes(at(i + 16)));
            __builtin_prefetch(regist->recordBytes(at(i + 16)) + markOffset);
        }
        const data::Record r = regist->record(p);
        if (r.isDeleted() || !marked(r.raw(kkll))) continue;
        rows.push_back({r.raw(dats), r.value(nomer).toDecimal(0), p});
    }
    // By invoice date (the empty date first, as in the date order), then number.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        if (a.date != b.date) return a.date < b.date;
        if (a.number != b.number) return a.number < b.number;
        return a.position < b.position;
    });
    out.reserve(rows.size());
    for (const Row& r : rows) out.push_back(r.position);
    return {};
}

}  // namespace

data::Result<ReggiView> openReggi(data::Database& database) {
    ReggiView view;
    if (data::Status failed = reggiOf(database, nullptr, view.table_, view.rows_); !failed) return failed;
    return view;
}

data::Result<ReggiView> openReggi(data::Database& database, const std::vector<std::uint32_t>& candidates) {
    ReggiView view;
    if (data::Status failed = reggiOf(database, &candidates, view.table_, view.rows_); !failed) return failed;
    return view;
}

}  // namespace queries
