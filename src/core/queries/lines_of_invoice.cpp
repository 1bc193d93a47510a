#include "queries/lines_of_invoice.h"

#include <string_view>

namespace queries {

namespace {

// The whole number a numeric field's bytes hold, when they are plain: blanks, an optional
// minus, digits, and optionally a point with zeros. Anything else is left to the full parse.
bool plainWhole(std::string_view raw, std::int64_t* out) {
    std::size_t i = 0;
    while (i < raw.size() && raw[i] == ' ') ++i;
    bool negative = false;
    if (i < raw.size() && raw[i] == '-') {
        negative = true;
        ++i;
    }
    std::int64_t n = 0;
    std::size_t digits = 0;
    for (; i < raw.size() && raw[i] >= '0' && raw[i] <= '9'; ++i, ++digits) {
        if (digits >= 18) return false;
        n = n * 10 + (raw[i] - '0');
    }
    if (i < raw.size() && raw[i] == '.') {
        for (++i; i < raw.size() && raw[i] == '0'; ++i) {
        }
    }
    if (i != raw.size()) return false;
    *out = negative ? -n : n;
    return true;
}

}  // namespace

bool isLineOf(const data::Record& line, int schfaktField, const data::Decimal& nomer) {
    std::int64_t whole = 0;
    if (nomer.scale() == 0 && plainWhole(line.raw(schfaktField), &whole)) return whole == nomer.units();
    const data::Value value = line.value(schfaktField);
    const auto* stored = std::get_if<data::Decimal>(&value);
    return stored && *stored == nomer;
}

std::vector<std::uint32_t> liveLinesOf(const data::Table& scheta, const data::Decimal& nomer) {
    const int field = scheta.requireField(u"schfakt");
    std::vector<std::uint32_t> lines;
    for (std::uint32_t p : scheta.positionsOfNumber(field, nomer)) {
        const data::Record line = scheta.record(p);
        if (!line.isDeleted() && isLineOf(line, field, nomer)) lines.push_back(p);
    }
    return lines;
}

}  // namespace queries
