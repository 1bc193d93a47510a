#include "tables/order_tag.h"

#include <QLatin1StringView>

namespace tables {

int orderNumber(const data::Table& table, std::string_view tag) {
    if (tag.empty()) return 0;
    // An unknown tag is a name fault the store reports; here it means no order.
    const int number = table.orderNumber(QLatin1StringView(tag.data(), qsizetype(tag.size())));
    return number > 0 ? number : 0;
}

}  // namespace tables
