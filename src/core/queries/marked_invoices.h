#pragma once
// The view `reggi` of the sales book: the invoices not marked deleted whose sales-book mark
// `kkll` is set, by invoice date (the empty date first, as in the date order), then number.

#include "data/database.h"
#include "data/record.h"
#include "data/result.h"
#include "data/table_lease.h"

#include <cstdint>
#include <vector>

namespace queries {

class ReggiView {
public:
    int count() const { return int(rows_.size()); }
    // Row 1..count(); the invoice record of the row.
    std::uint32_t positionOf(int row) const { return rows_[std::size_t(row - 1)]; }
    data::Record row(int row) const { return table_->record(positionOf(row)); }

private:
    friend data::Result<ReggiView> openReggi(data::Database& database);
// The same among the records at `candidates` alone (storage positions), which are the only
// ones read: the sales book passes the invoices of its period, the only ones it marked.
data::Result<ReggiView> openReggi(data::Database& database, const std::vector<std::uint32_t>& candidates);
    friend data::Result<ReggiView> openReggi(data::Database& database, const std::vector<std::uint32_t>& candidates);
    data::TableLease table_;
    std::vector<std::uint32_t> rows_;
};

// The view, evaluated anew at each call (the invoice table's cursor and restriction are
// neither used nor changed).
data::Result<ReggiView> openReggi(data::Database& database);
// The same among the records at `candidates` alone (storage positions), which are the only
// ones read: the sales book passes the invoices of its period, the only ones it marked.
data::Result<ReggiView> openReggi(data::Database& database, const std::vector<std::uint32_t>& candidates);

}  // namespace queries
