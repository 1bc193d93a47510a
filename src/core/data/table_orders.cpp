// The orders of a table: sortable keys per record and position lists sorted by them.
#include "data/table.h"

#include "data/name_fault.h"
#include "data/table_detail.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace data {

using namespace table_detail;
// ---------------------------------------------------------------- orders

std::uint64_t Table::sortKeyOfValue(const Order& order, const Value& value) const {
    const Field& f = header_.fields[std::size_t(order.field)];
    constexpr std::uint64_t kSign = 1ull << 63;
    if (f.type == 'D') {
        const QDate d = value.toDate();
        return d.isValid() ? std::uint64_t(d.toJulianDay()) + kSign : kSign;
    }
    std::int64_t units = 0;
    if (const auto* dbl = std::get_if<double>(&value)) units = Decimal::fromDouble(*dbl, 4).units();
    else units = value.toDecimal(f.type == 'Y' ? 4 : (f.type == 'B' ? 4 : f.decimals)).units();
    return std::uint64_t(units) ^ kSign;
}

std::uint64_t Table::sortKey(const Order& order, std::uint32_t position) const {
    const Field& f = header_.fields[std::size_t(order.field)];
    const char* rec = recordBytes(position);
    if (!order.numeric) {
        // The first eight bytes of the text, big-endian, so that they compare as the bytes do.
        std::uint64_t k = 0;
        const int n = std::min(8, keyLengthOf(f));
        for (int i = 0; i < 8; ++i) k = (k << 8) | (i < n ? std::uint8_t(rec[f.offset + i]) : 0u);
        return k;
    }
    if (f.type == 'D') {
        const QDate d = dateFromDbf(rec + f.offset);
        return d.isValid() ? std::uint64_t(d.toJulianDay()) + (1ull << 63) : (1ull << 63);
    }
    return sortKeyOfValue(order, dbf::decode(header_, f, rec, nullptr));
}

bool Table::keyLess(const Order& order, std::uint32_t a, std::uint32_t b) const {
    const std::uint64_t ka = order.keys[a - 1];
    const std::uint64_t kb = order.keys[b - 1];
    if (ka != kb) return ka < kb;
    if (!order.numeric) {
        const Field& f = header_.fields[std::size_t(order.field)];
        const int n = keyLengthOf(f);
        if (n > 8) {
            const int c = std::memcmp(recordBytes(a) + f.offset + 8, recordBytes(b) + f.offset + 8, std::size_t(n - 8));
            if (c != 0) return c < 0;
        }
    }
    return a < b;
}

void Table::buildOrder(Order& order) {
    const std::uint32_t n = header_.recordCount;
    const Field& f = header_.fields[std::size_t(order.field)];
    order.numeric = numericKind(f.type);
    order.keys.resize(n);
    for (std::uint32_t p = 1; p <= n; ++p) order.keys[p - 1] = sortKey(order, p);
    order.sorted.resize(n);
    std::iota(order.sorted.begin(), order.sorted.end(), 1u);
    const int keyLength = keyLengthOf(f);
    if (order.numeric || keyLength <= 8) {
        std::sort(order.sorted.begin(), order.sorted.end(), [&](std::uint32_t a, std::uint32_t b) { return keyLess(order, a, b); });
        return;
    }
    // Text keys: the rest of each key is copied side by side first, so that ties on the
    // prefix compare memory that is close together rather than records kilobytes apart.
    const std::size_t rest = std::size_t(keyLength - 8);
    std::vector<char> tails(std::size_t(n) * rest);
    for (std::uint32_t p = 1; p <= n; ++p) std::memcpy(tails.data() + std::size_t(p - 1) * rest, recordBytes(p) + f.offset + 8, rest);
    std::sort(order.sorted.begin(), order.sorted.end(), [&](std::uint32_t a, std::uint32_t b) {
        const std::uint64_t ka = order.keys[a - 1];
        const std::uint64_t kb = order.keys[b - 1];
        if (ka != kb) return ka < kb;
        const int c = std::memcmp(tails.data() + std::size_t(a - 1) * rest, tails.data() + std::size_t(b - 1) * rest, rest);
        if (c != 0) return c < 0;
        return a < b;
    });
}

void Table::removeFromOrders(std::uint32_t position, const std::vector<int>& orderIndexes) {
    for (int i : orderIndexes) {
        Order& o = orders_[std::size_t(i)];
        auto it = std::lower_bound(o.sorted.begin(), o.sorted.end(), position,
                                   [&](std::uint32_t a, std::uint32_t b) { return keyLess(o, a, b); });
        if (it != o.sorted.end() && *it == position) o.sorted.erase(it);
    }
}

void Table::insertIntoOrders(std::uint32_t position, const std::vector<int>& orderIndexes) {
    for (int i : orderIndexes) {
        Order& o = orders_[std::size_t(i)];
        if (o.keys.size() < position) o.keys.resize(position);
        o.keys[position - 1] = sortKey(o, position);
        auto it = std::lower_bound(o.sorted.begin(), o.sorted.end(), position,
                                   [&](std::uint32_t a, std::uint32_t b) { return keyLess(o, a, b); });
        o.sorted.insert(it, position);
    }
}

void Table::setOrder(int number) {
    if (number < 0 || number > orderCount() || number == activeOrder_) {
        if (number == activeOrder_) notify(TableChange::VisibleRowsReset);
        return;
    }
    activeOrder_ = number;
    rebuildVisible();
    notify(TableChange::VisibleRowsReset);
}

int Table::orderNumber(QAnyStringView tag) const {
    for (std::size_t i = 0; i < orders_.size(); ++i) {
        if (QAnyStringView::compare(tag, QLatin1String(orders_[i].definition.tag), Qt::CaseInsensitive) == 0)
            return int(i) + 1;
    }
    reportNameFault(QStringLiteral("%1: нет тега %2").arg(fileNameOf(path_), tag.toString()));
    return -1;
}

void Table::setOrder(QAnyStringView tag) {
    const int number = orderNumber(tag);
    if (number > 0) setOrder(number);
}

QString Table::orderTag() const {
    return activeOrder_ > 0 ? QString::fromLatin1(orders_[std::size_t(activeOrder_ - 1)].definition.tag) : QString();
}

void Table::setRestriction(Predicate predicate, KeyRange range) {
    restriction_ = std::move(predicate);
    restrictionRange_ = restriction_ ? std::move(range) : KeyRange{};
    rebuildVisible();
    notify(TableChange::VisibleRowsReset);
}

void Table::setRestriction(Predicate predicate, const std::vector<std::uint32_t>& candidates) {
    restriction_ = std::move(predicate);
    restrictionRange_ = KeyRange{};
    if (!restriction_) {
        rebuildVisible();
    } else {
        visible_.clear();
        for (std::uint32_t p : candidates) {
            if (p >= 1 && p <= header_.recordCount && isVisible(p)) visible_.push_back(p);
        }
        if (activeOrder_ != 0) {
            const Order& active = orders_[std::size_t(activeOrder_ - 1)];
            std::sort(visible_.begin(), visible_.end(), [&](std::uint32_t a, std::uint32_t b) { return keyLess(active, a, b); });
        }
    }
    notify(TableChange::VisibleRowsReset);
}

void Table::clearRestriction() {
    restriction_ = nullptr;
    restrictionRange_ = KeyRange{};
    rebuildVisible();
    notify(TableChange::VisibleRowsReset);
}

}  // namespace data
