#include "queries/marked_invoices.h"

#include <algorithm>
#include <string_view>

namespace queries {

data::Result<ReggiView> openReggi(data::Database& database) {
    QString error;
    const data::TableLease regist = database.table(u"regist", &error);
    if (!regist) return data::Status::failure(error);
    ReggiView view;
    view.table_ = regist;
    const int kkll = regist->fieldIndex(u"kkll");
    const int dats = regist->fieldIndex(u"dats");
    const int nomer = regist->fieldIndex(u"nomer");
    struct Row {
        std::string_view date;
        data::Decimal number;
        std::uint32_t position;
    };
    std::vector<Row> rows;
    const std::uint32_t n = regist->recordCount();
    const int markOffset = kkll >= 0 ? regist->fields()[std::size_t(kkll)].offset : 0;
    for (std::uint32_t p = 1; p <= n; ++p) {
        // The records are far apart: the marks of one a few steps ahead are asked for early.
        if (p + 16 <= n) {
            __builtin_prefetch(regist->recordBytes(p + 16));
            __builtin_prefetch(regist->recordBytes(p + 16) + markOffset);
        }
        const data::Record r = regist->record(p);
        if (r.isDeleted()) continue;
        const std::string_view mark = r.raw(kkll);
        if (mark.empty() || (mark[0] != 'T' && mark[0] != 't' && mark[0] != 'Y' && mark[0] != 'y')) continue;
        rows.push_back({r.raw(dats), r.value(nomer).toDecimal(0), p});
    }
    // By invoice date (the empty date first, as in the date order), then number.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        if (a.date != b.date) return a.date < b.date;
        if (a.number != b.number) return a.number < b.number;
        return a.position < b.position;
    });
    for (const Row& r : rows) view.rows_.push_back(r.position);
    return view;
}

}  // namespace queries
