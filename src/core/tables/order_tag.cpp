#include "tables/order_tag.h"

#include <QByteArrayView>

namespace tables {

int orderNumber(const data::Table& table, std::string_view tag) {
    if (tag.empty()) return 0;
    const QByteArrayView wanted(tag.data(), qsizetype(tag.size()));
    for (int number = 1; number <= table.orderCount(); ++number) {
        if (wanted.compare(QByteArrayView(table.orderSpec(number).tag), Qt::CaseInsensitive) == 0) return number;
    }
    return 0;
}

}  // namespace tables
