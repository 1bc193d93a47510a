#pragma once
// The query of an invoice's lines: the records of `scheta` whose `schfakt` is the invoice's
// `nomer` and that are not marked deleted, found through the line table's lookup by
// number. Deleting an invoice, numbering under a number given again, the invoice totals,
// the printed form and the invoice window's line list all ask it here.

#include "data/decimal.h"
#include "data/table.h"

#include <cstdint>
#include <vector>

namespace queries {

// True for a `scheta` record whose field `schfaktField` (its index) holds `nomer`; the
// deletion mark is not looked at. Reads the field's bytes without building a value, so
// that testing every line of a large table stays cheap.
bool isLineOf(const data::Record& line, int schfaktField, const data::Decimal& nomer);

// The storage positions of the lines of the invoice `nomer` not marked deleted, ascending
// (the order the lines were added). The table's cursor, order and restriction are neither
// used nor changed.
std::vector<std::uint32_t> liveLinesOf(const data::Table& scheta, const data::Decimal& nomer);

}  // namespace queries
