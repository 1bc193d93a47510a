#include "directories/directory_search.h"

#include "data/codepage.h"
#include "tables/order_tag.h"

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
    for (int row = 0; row < rows; ++row) {
        const std::uint32_t position = table.visibleAt(row);
        if (startsWithText(table.record(position).raw(fieldIndex), wanted)) {
            table.go(position);
            return true;
        }
    }
    table.go(0);
    return false;
}

void moveAfterDelete(data::Table& table) {
    table.next();
    if (table.atEnd() && table.visibleCount() > 0) table.last();
}

}  // namespace directories
