#include "directories/directory_search.h"

#include "data/codepage.h"
#include "tables/order_tag.h"

#include <algorithm>
#include <cstring>

namespace directories {

QString searchText(const QString& boxContent) {
    qsizetype begin = 0;
    qsizetype end = boxContent.size();
    while (begin < end && boxContent.at(begin) == QLatin1Char(' ')) ++begin;
    while (end > begin && boxContent.at(end - 1) == QLatin1Char(' ')) --end;
    return boxContent.mid(begin, end - begin);
}

bool startsWithText(std::string_view stored, std::string_view text) {
    std::size_t begin = 0;
    while (begin < stored.size() && stored[begin] == ' ') ++begin;
    stored.remove_prefix(begin);
    // The text has no trailing blank, so a prefix of the left-trimmed field is a prefix of
    // the trimmed one; a field shorter than the text fails on its blanks or its length.
    return stored.size() >= text.size() && std::memcmp(stored.data(), text.data(), text.size()) == 0;
}

bool search(data::Table& table, const char* orderTag, const char* field, const QString& text) {
    const int order = tables::orderNumber(table, orderTag);
    if (order > 0 && table.order() != order) table.setOrder(order);
    table.first();
    const int fieldIndex = table.requireField(QLatin1String(field));
    QString lost;
    const QByteArray bytes = table.header().codepage().encode(text, &lost);
    // A character the code page cannot hold is in no stored field.
    if (fieldIndex < 0 || !lost.isEmpty()) {
        table.go(0);
        return false;
    }
    const std::string_view wanted(bytes.constData(), std::size_t(bytes.size()));
    const int rows = table.visibleCount();
    const auto fieldAt = [&](int row) { return table.record(table.visibleAt(row)).raw(fieldIndex); };
    const auto found = [&](int row) {
        table.go(table.visibleAt(row));
        return true;
    };
    // Ordered by the field itself, the rows are sorted by the field's bytes: the fields
    // that begin with a blank (or are empty) come first and are tried one by one; among the
    // others the fields that begin with the text are together, from the first row whose
    // bytes are not below the text's. The index keys hold at most the first
    // kSortedBytes bytes in order; beyond them rows with equal keys stand in storage order.
    const bool sortedByField = order > 0 && table.order() == order &&
                               QLatin1String(table.orderDefinition(order).field) == QLatin1String(field);
    int row = 0;
    if (sortedByField && !wanted.empty()) {
        for (; row < rows; ++row) {
            const std::string_view stored = fieldAt(row);
            if (stored.empty() || std::uint8_t(stored.front()) > std::uint8_t(' ')) break;
            if (startsWithText(stored, wanted)) return found(row);
        }
        constexpr std::size_t kSortedBytes = 8;
        const std::size_t compared = std::min(wanted.size(), kSortedBytes);
        const auto head = [compared](std::string_view s) { return s.substr(0, std::min(s.size(), compared)); };
        const std::string_view wantedHead = wanted.substr(0, compared);
        int low = row, high = rows;
        while (low < high) {
            const int middle = low + (high - low) / 2;
            if (std::string_view(head(fieldAt(middle))) < wantedHead) low = middle + 1;
            else high = middle;
        }
        for (row = low; row < rows && head(fieldAt(row)) == wantedHead; ++row) {
            if (startsWithText(fieldAt(row), wanted)) return found(row);
        }
        table.go(0);
        return false;
    }
    for (; row < rows; ++row) {
        if (startsWithText(fieldAt(row), wanted)) return found(row);
    }
    table.go(0);
    return false;
}

}  // namespace directories
