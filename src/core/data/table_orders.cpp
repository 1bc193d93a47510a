// The orders of a table: sortable keys per record and position lists sorted by them.
#include "data/table.h"

#include "data/name_fault.h"
#include "data/parallel.h"
#include "data/table_detail.h"

#include <algorithm>
#include <array>
#include <utility>
#include <cstring>
#include <numeric>
#include <thread>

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

namespace {

constexpr std::uint64_t kSignBit = 1ull << 63;

// The sortable key of a number field's text when it is written plainly (blanks, an optional
// minus, digits, a point and at most `decimals` digits after it, blanks): its units at the
// field's decimals with the sign bit flipped. False for anything else, which the caller
// decodes the slow way.
bool plainNumberKey(const char* b, int length, int decimals, std::uint64_t* key) {
    int i = 0;
    while (i < length && b[i] == ' ') ++i;
    bool negative = false;
    if (i < length && b[i] == '-') {
        negative = true;
        ++i;
    }
    std::int64_t units = 0;
    int digits = 0, fraction = -1;
    for (; i < length; ++i) {
        const char c = b[i];
        if (c >= '0' && c <= '9') {
            if (++digits > 18) return false;
            units = units * 10 + (c - '0');
            if (fraction >= 0) ++fraction;
        } else if (c == '.' && fraction < 0) {
            fraction = 0;
        } else {
            break;
        }
    }
    while (i < length && b[i] == ' ') ++i;
    if (i != length || digits == 0) return false;
    if (fraction < 0) fraction = 0;
    if (fraction > decimals || digits - fraction + decimals > 18) return false;
    for (int k = fraction; k < decimals; ++k) units *= 10;
    *key = std::uint64_t(negative ? -units : units) ^ kSignBit;
    return true;
}

std::uint64_t prefixKey(const char* b, int n) {
    // The first eight bytes of the text, big-endian, so that they compare as the bytes do.
    std::uint64_t k = 0;
    for (int i = 0; i < 8; ++i) k = (k << 8) | (i < n ? std::uint8_t(b[i]) : 0u);
    return k;
}

std::uint64_t hashBytes(const char* b, std::size_t n) {
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
    std::size_t i = 0;
    // Four words at a time in four independent lanes, so that the multiplications overlap
    // (text keys are up to 240 bytes, and every record's key is hashed when orders are built).
    if (n >= 32) {
        std::uint64_t lane[4] = {h, h ^ 0xC2B2AE3D27D4EB4Full, h ^ 0x165667B19E3779F9ull, h ^ 0x27D4EB2F165667C5ull};
        for (; i + 32 <= n; i += 32) {
            for (int k = 0; k < 4; ++k) {
                std::uint64_t w;
                std::memcpy(&w, b + i + 8 * k, 8);
                lane[k] = (lane[k] ^ w) * 0xFF51AFD7ED558CCDull;
                lane[k] ^= lane[k] >> 32;
            }
        }
        h = lane[0] ^ (lane[1] * 0x9E3779B97F4A7C15ull) ^ (lane[2] * 0xC4CEB9FE1A85EC53ull) ^ (lane[3] * 0xBF58476D1CE4E5B9ull);
    }
    for (; i + 8 <= n; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, b + i, 8);
        h = (h ^ w) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
    }
    if (i < n) {
        std::uint64_t w = 0;
        std::memcpy(&w, b + i, n - i);
        h = (h ^ w) * 0xC4CEB9FE1A85EC53ull;
    }
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    return h ^ (h >> 32);
}

// Sorts positions 1..n by their keys, ties in storage order: a least-significant-digit
// radix sort over the bytes in which the keys differ.
void radixSort(const std::vector<std::uint64_t>& keys, std::vector<std::uint32_t>& sorted) {
    const std::size_t n = keys.size();
    sorted.resize(n);
    std::iota(sorted.begin(), sorted.end(), 1u);
    if (std::is_sorted(keys.begin(), keys.end())) return;
    std::vector<std::array<std::uint32_t, 256>> counts(8);
    for (auto& c : counts) c.fill(0);
    for (const std::uint64_t k : keys) {
        for (int d = 0; d < 8; ++d) ++counts[std::size_t(d)][(k >> (8 * d)) & 0xFF];
    }
    std::vector<std::uint32_t> other(n);
    for (int d = 0; d < 8; ++d) {
        auto& c = counts[std::size_t(d)];
        if (std::find(c.begin(), c.end(), std::uint32_t(n)) != c.end()) continue;  // one value only
        std::uint32_t total = 0;
        for (auto& x : c) total += std::exchange(x, total);
        for (const std::uint32_t p : sorted) other[c[(keys[p - 1] >> (8 * d)) & 0xFF]++] = p;
        sorted.swap(other);
    }
}

}  // namespace

// The building of orders: the keys of every order are taken from each stretch of records
// while it is fresh in the cache (when a table opens, right after each piece is read), and
// sorted at the end. Text keys are not compared record against record: each distinct text
// gets an id through a hash table as it is met, the few distinct texts are sorted, and the
// records are then laid out by the rank of their text in one counting pass.
struct Table::TextIds {
    std::vector<std::uint32_t> holders;  // per id, a record holding the text
    std::vector<std::uint64_t> hashes;   // per id
    std::vector<std::uint32_t> buckets = std::vector<std::uint32_t>(1024, 0);  // id + 1, or 0

    // The id of the text `key` (of `length` bytes at `offset` in a record) that record `p`
    // holds; a text not met before gets the next id.
    std::uint32_t idOf(const Table& t, const char* key, int offset, std::size_t length, std::uint32_t p) {
        const std::uint64_t h = hashBytes(key, length);
        std::size_t mask = buckets.size() - 1;
        std::size_t s = h & mask;
        for (;; s = (s + 1) & mask) {
            const std::uint32_t b = buckets[s];
            if (b == 0) break;
            if (hashes[b - 1] == h && std::memcmp(t.recordBytes(holders[b - 1]) + offset, key, length) == 0) return b - 1;
        }
        const auto id = std::uint32_t(holders.size());
        holders.push_back(p);
        hashes.push_back(h);
        buckets[s] = id + 1;
        if (holders.size() * 2 > buckets.size()) {
            buckets.assign(buckets.size() * 2, 0);
            mask = buckets.size() - 1;
            for (std::uint32_t k = 0; k < holders.size(); ++k) {
                std::size_t at = hashes[k] & mask;
                while (buckets[at] != 0) at = (at + 1) & mask;
                buckets[at] = k + 1;
            }
        }
        return id;
    }
};

struct Table::OrderBuild {
    Order* order = nullptr;
    int offset = 0;
    int keyLength = 0;
    bool text = false;
    std::vector<std::uint32_t> ids;  // text: per record, the id of its text
    TextIds dictionary;              // text: the ids
};

std::uint64_t Table::keyOfRecord(const Order& order, const char* rec) const {
    const Field& f = header_.fields[std::size_t(order.field)];
    if (!order.numeric) return prefixKey(rec + f.offset, std::min(8, keyLengthOf(f)));
    if (f.type == 'D') {
        const QDate d = dateFromDbf(rec + f.offset);
        return d.isValid() ? std::uint64_t(d.toJulianDay()) + kSignBit : kSignBit;
    }
    std::uint64_t key = 0;
    if ((f.type == 'N' || f.type == 'F') && f.nullBit < 0 && plainNumberKey(rec + f.offset, f.length, f.decimals, &key))
        return key;
    return sortKeyOfValue(order, dbf::decode(header_, f, rec, nullptr));
}

std::uint64_t Table::sortKey(const Order& order, std::uint32_t position) const {
    return keyOfRecord(order, recordBytes(position));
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

std::vector<Table::OrderBuild> Table::startOrderBuilds(const std::vector<int>& orderIndexes) {
    std::vector<OrderBuild> builds;
    const std::uint32_t n = header_.recordCount;
    for (int i : orderIndexes) {
        Order& o = orders_[std::size_t(i)];
        const Field& f = header_.fields[std::size_t(o.field)];
        o.numeric = numericKind(f.type);
        o.keys.assign(n, 0);
        OrderBuild b;
        b.order = &o;
        b.offset = f.offset;
        b.keyLength = keyLengthOf(f);
        b.text = !o.numeric && b.keyLength > 8;
        if (b.text) b.ids.resize(n);
        builds.push_back(std::move(b));
    }
    return builds;
}

void Table::extractKeys(std::vector<OrderBuild>& builds, std::vector<TextIds*> dictionaries, std::uint32_t from,
                        std::uint32_t to) const {
    for (std::size_t i = 0; i < builds.size(); ++i) {
        OrderBuild& b = builds[i];
        Order& o = *b.order;
        for (std::uint32_t p = from; p < to; ++p) {
            const char* rec = recordBytes(p);
            o.keys[p - 1] = keyOfRecord(o, rec);
            if (b.text) b.ids[p - 1] = dictionaries[i]->idOf(*this, rec + b.offset, b.offset, std::size_t(b.keyLength), p);
        }
    }
}

void Table::finishOrderBuilds(std::vector<OrderBuild>& builds) {
    for (OrderBuild& b : builds) {
        Order& o = *b.order;
        if (!b.text) {
            radixSort(o.keys, o.sorted);
            continue;
        }
        // The distinct texts in byte order give each its rank.
        const std::size_t distinct = b.dictionary.holders.size();
        std::vector<std::uint32_t> byText(distinct);
        std::iota(byText.begin(), byText.end(), 0u);
        const std::size_t length = std::size_t(b.keyLength);
        std::sort(byText.begin(), byText.end(), [&](std::uint32_t x, std::uint32_t y) {
            return std::memcmp(recordBytes(b.dictionary.holders[x]) + b.offset, recordBytes(b.dictionary.holders[y]) + b.offset, length) < 0;
        });
        std::vector<std::uint32_t> start(distinct + 1, 0);
        std::vector<std::uint32_t> rank(distinct);
        for (std::uint32_t r = 0; r < distinct; ++r) rank[byText[r]] = r;
        for (const std::uint32_t id : b.ids) ++start[rank[id] + 1];
        for (std::size_t r = 1; r <= distinct; ++r) start[r] += start[r - 1];
        o.sorted.resize(b.ids.size());
        for (std::uint32_t p = 1; p <= b.ids.size(); ++p) o.sorted[start[rank[b.ids[p - 1]]]++] = p;
    }
}

std::vector<Table::TextIds*> Table::dictionariesOf(std::vector<OrderBuild>& builds) {
    std::vector<TextIds*> out;
    for (OrderBuild& b : builds) out.push_back(&b.dictionary);
    return out;
}

void Table::buildOrder(Order& order) {
    std::vector<OrderBuild> builds = startOrderBuilds({int(&order - orders_.data())});
    extractKeys(builds, dictionariesOf(builds), 1, header_.recordCount + 1);
    finishOrderBuilds(builds);
}

void Table::buildOrders() {
    // A large table builds each order on a thread of its own: an order reads only its
    // field's bytes of each record and writes only its own lists.
    if (orders_.size() > 1 && header_.recordCount >= kThreadedOrderRecords) {
        parallel::runEach(orders_.size(), true, [this](std::size_t i) { buildOrder(orders_[i]); });
        return;
    }
    std::vector<int> all(orders_.size());
    std::iota(all.begin(), all.end(), 0);
    std::vector<OrderBuild> builds = startOrderBuilds(all);
    extractKeys(builds, dictionariesOf(builds), 1, header_.recordCount + 1);
    finishOrderBuilds(builds);
}

Status Table::readRecords(std::size_t bytes) {
    std::vector<int> all(orders_.size());
    std::iota(all.begin(), all.end(), 0);
    std::vector<OrderBuild> builds = startOrderBuilds(all);
    const std::uint32_t n = header_.recordCount;
    const std::size_t length = header_.recordLength;
    // A large table is read in a few slices at once: a single reader spends most of its time
    // on the first touch of the new memory, which the slices share out. Each slice takes its
    // records' keys with text ids of its own, made one afterwards; nothing else is shared
    // but disjoint stretches of the records and of the key lists, and every slice is joined
    // before the table is used.
    constexpr std::size_t kSliceBytes = std::size_t(8) << 20;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const auto sliceCount = std::uint32_t(std::clamp<std::size_t>(bytes / kSliceBytes, 1, std::min(4u, cores)));
    struct Slice {
        std::uint32_t from = 1, to = 1;  // positions [from, to)
        std::vector<TextIds> dictionaries;
        std::vector<std::uint32_t> visible;
        Status status;
    };
    std::vector<Slice> slices(sliceCount);
    for (std::uint32_t k = 0; k < sliceCount; ++k) {
        slices[k].from = std::uint32_t(std::uint64_t(n) * k / sliceCount) + 1;
        slices[k].to = std::uint32_t(std::uint64_t(n) * (k + 1) / sliceCount) + 1;
    }
    const auto readSlice = [&](Slice& slice, std::vector<TextIds*> dictionaries) {
        try {
            // Pieces small enough to stay in the cache while their records' keys are taken.
            constexpr std::size_t kPiece = std::size_t(256) << 10;
            const std::size_t begin = std::size_t(slice.from - 1) * length;
            const std::size_t end = std::size_t(slice.to - 1) * length;
            slice.visible.reserve(slice.to - slice.from);
            std::uint32_t done = slice.from;
            for (std::size_t at = begin; at < end; at += kPiece) {
                const std::size_t count = std::min(kPiece, end - at);
                if (Status s = file_->readAt(header_.headerLength + std::int64_t(at), data_.data() + at, count); !s) {
                    slice.status = s;
                    return;
                }
                const auto complete = std::uint32_t((at + count) / length) + 1;
                extractKeys(builds, dictionaries, done, complete);
                for (std::uint32_t p = done; p < complete; ++p) {
                    if (recordBytes(p)[0] != kDeletedMark) slice.visible.push_back(p);
                }
                done = complete;
            }
        } catch (const std::bad_alloc&) {
            slice.status = Status::failure(QStringLiteral("%1: недостаточно памяти, чтобы открыть таблицу").arg(fileNameOf(path_)));
        }
    };
    if (sliceCount == 1) {
        readSlice(slices[0], dictionariesOf(builds));
    } else {
        std::vector<std::thread> threads;
        for (Slice& slice : slices) {
            slice.dictionaries.resize(builds.size());
            std::vector<TextIds*> own;
            for (TextIds& d : slice.dictionaries) own.push_back(&d);
            threads.emplace_back(readSlice, std::ref(slice), std::move(own));
        }
        for (std::thread& t : threads) t.join();
    }
    for (const Slice& slice : slices) {
        if (!slice.status) return slice.status;
    }
    if (sliceCount > 1) {
        // The slices' text ids become ids of one dictionary per order.
        for (std::size_t i = 0; i < builds.size(); ++i) {
            OrderBuild& b = builds[i];
            if (!b.text) continue;
            for (Slice& slice : slices) {
                const TextIds& local = slice.dictionaries[i];
                std::vector<std::uint32_t> global(local.holders.size());
                for (std::size_t id = 0; id < local.holders.size(); ++id) {
                    const std::uint32_t holder = local.holders[id];
                    global[id] = b.dictionary.idOf(*this, recordBytes(holder) + b.offset, b.offset, std::size_t(b.keyLength), holder);
                }
                for (std::uint32_t p = slice.from; p < slice.to; ++p) b.ids[p - 1] = global[b.ids[p - 1]];
            }
        }
    }
    finishOrderBuilds(builds);
    // Right after opening, the visible records are those not marked, in storage order.
    visible_.clear();
    visible_.reserve(n);
    for (const Slice& slice : slices) visible_.insert(visible_.end(), slice.visible.begin(), slice.visible.end());
    return {};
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

int Table::orderOf(QAnyStringView field) const {
    const int fi = header_.fieldIndex(field);
    if (fi < 0) return 0;
    for (std::size_t i = 0; i < orders_.size(); ++i) {
        if (orders_[i].field == fi) return int(i) + 1;
    }
    return 0;
}

bool Table::findKey(QAnyStringView field, const Value& key) {
    const int fi = header_.fieldIndex(field);
    const auto notFound = [this] {
        atBeginning_ = false;
        atEnd_ = true;
        position_ = 0;
        notify(TableChange::CursorMoved, 0);
        return false;
    };
    if (fi < 0) return notFound();
    const Field& f = header_.fields[std::size_t(fi)];
    // The key as the field would hold it.
    QByteArray probe = dbf::blankRecord(header_);
    if (!dbf::encode(header_, f, key, probe.data(), nullptr)) return notFound();
    const int number = orderOf(field);
    if (number == 0) {
        const Value wanted = dbf::decode(header_, f, probe.data(), nullptr);
        return find([&](const Record& r) { return static_cast<const ValueBase&>(r.value(fi)) == wanted; });
    }
    const Order& o = orders_[std::size_t(number - 1)];
    const std::uint64_t k = keyOfRecord(o, probe.data());
    const int tail = o.numeric ? 0 : std::max(0, keyLengthOf(f) - 8);
    // Below zero: the record's key sorts before the probe; zero: the same key.
    const auto compare = [&](std::uint32_t p) {
        const std::uint64_t kp = o.keys[p - 1];
        if (kp != k) return kp < k ? -1 : 1;
        if (tail == 0) return 0;
        return std::memcmp(recordBytes(p) + f.offset + 8, probe.data() + f.offset + 8, std::size_t(tail));
    };
    auto it = std::lower_bound(o.sorted.begin(), o.sorted.end(), 0, [&](std::uint32_t p, int) { return compare(p) < 0; });
    for (; it != o.sorted.end() && compare(*it) == 0; ++it) {
        if (!isVisible(*it)) continue;
        atBeginning_ = false;
        atEnd_ = false;
        position_ = *it;
        notify(TableChange::CursorMoved, position_);
        return true;
    }
    return notFound();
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
