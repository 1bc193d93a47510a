// The orders and seeks of a table: sortable keys per record, position lists sorted by them,
// the visible records, the search for a key and the number lookup.
#include "data/table_orders.h"

#include "data/cdx_file.h"
#include "data/name_fault.h"
#include "data/parallel.h"
#include "data/table.h"
#include "data/table_detail.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <new>
#include <numeric>
#include <string>
#include <thread>
#include <utility>

namespace data {

using namespace table_detail;

namespace {

// Flipping this bit turns the order of signed 64-bit numbers into the order of unsigned ones: -1
// becomes 0x7FFFFFFFFFFFFFFF, 0 becomes 0x8000000000000000 and 1 follows it. Numbers and dates can
// then share one unsigned key list and one radix sort.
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
            // Eighteen decimal digits still fit a signed 64-bit count, so the multiplication below
            // cannot overflow. Leading zeros count as digits too.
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
    // A blank field or a lone minus has no digit and is refused here, as is text with anything
    // left after the number. What such a field means is left to the decoder.
    if (i != length || digits == 0) return false;
    if (fraction < 0) fraction = 0;
    // Digits beyond the field's decimals are not cut off here, and the second test keeps the
    // scaling below within 18 digits.
    if (fraction > decimals || digits - fraction + decimals > 18) return false;
    // For "-12.5" at two decimals, units is 125 and fraction 1, so one step makes 1250; the key is
    // then -1250 with its sign bit flipped.
    for (int k = fraction; k < decimals; ++k) units *= 10;
    *key = std::uint64_t(negative ? -units : units) ^ kSignBit;
    return true;
}

std::uint64_t prefixKey(const char* b, int n) {
    // The first eight bytes of the text, big-endian, so that they compare as the bytes do.
    std::uint64_t k = 0;
    // A text shorter than eight bytes is filled with zero bytes at the low end: "ABC" gives
    // 0x4142430000000000. The cast to an unsigned byte keeps characters from 0x80 up from being
    // sign-extended over the bytes already taken.
    for (int i = 0; i < 8; ++i) k = (k << 8) | (i < n ? std::uint8_t(b[i]) : 0u);
    return k;
}

std::uint64_t hashBytes(const char* b, std::size_t n) {
    // The length goes into the seed because the last partial word is padded with zeros, and the
    // padding alone would not tell a short text from a longer one that ends in zero bytes.
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
    std::size_t i = 0;
    // Four words at a time in four independent lanes, so that the multiplications overlap
    // (text keys are up to 240 bytes, and every record's key is hashed when orders are built).
    if (n >= 32) {
        std::uint64_t lane[4] = {h, h ^ 0xC2B2AE3D27D4EB4Full, h ^ 0x165667B19E3779F9ull, h ^ 0x27D4EB2F165667C5ull};
        for (; i + 32 <= n; i += 32) {
            for (int k = 0; k < 4; ++k) {
                std::uint64_t w;
                // The copy through memcpy allows any alignment: a field may begin at any byte of a
                // record.
                std::memcpy(&w, b + i + 8 * k, 8);
                lane[k] = (lane[k] ^ w) * 0xFF51AFD7ED558CCDull;
                lane[k] ^= lane[k] >> 32;
            }
        }
        // Each lane but the first gets a multiplier of its own, so that lanes holding equal values
        // do not cancel out in the exclusive or.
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
    // The dictionary picks its bucket from the low bits of the hash, so the high bits are folded
    // down into them at the end.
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
    // Keys already ascending in storage order need no pass: positions 1..n are the answer, ties
    // included. An empty table leaves here too.
    if (std::is_sorted(keys.begin(), keys.end())) return;
    std::vector<std::array<std::uint32_t, 256>> counts(8);
    for (auto& c : counts) c.fill(0);
    for (const std::uint64_t k : keys) {
        // All eight histograms are taken in one read of the keys. They stay valid through the
        // later passes, since how often a byte value occurs does not depend on the order of the
        // positions.
        for (int d = 0; d < 8; ++d) ++counts[std::size_t(d)][(k >> (8 * d)) & 0xFF];
    }
    std::vector<std::uint32_t> other(n);
    for (int d = 0; d < 8; ++d) {
        auto& c = counts[std::size_t(d)];
        // When all n keys share this byte, the pass would move nothing. Small numbers of one sign
        // differ in a few low bytes, so most passes drop out here.
        if (std::find(c.begin(), c.end(), std::uint32_t(n)) != c.end()) continue;  // one value only
        std::uint32_t total = 0;
        // Turns counts into first slots: 3, 0, 2 becomes 0, 3, 3. The exchange stores the running
        // total and hands back the old count to be added to it.
        for (auto& x : c) total += std::exchange(x, total);
        // The positions are walked in the order the lower bytes gave them, and equal bytes take
        // ascending slots. This stability is what keeps the earlier passes' work and leaves ties
        // in storage order.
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
struct Orders::TextIds {
    std::vector<std::uint32_t> holders;  // per id, a record holding the text
    std::vector<std::uint64_t> hashes;   // per id
    // The size stays a power of two, as the hash is reduced by a mask. Zero marks a free bucket,
    // hence the id is stored plus one.
    std::vector<std::uint32_t> buckets = std::vector<std::uint32_t>(1024, 0);  // id + 1, or 0

    // The id of the text `key` (of `length` bytes at `offset` in a record) that record `p`
    // holds; a text not met before gets the next id.
    std::uint32_t idOf(const Table& t, const char* key, int offset, std::size_t length, std::uint32_t p) {
        // Open addressing with linear probing. The dictionary keeps no copy of a text, only the
        // position of a record that holds it, so that record must be in place in the table before
        // a later record is compared with it.
        const std::uint64_t h = hashBytes(key, length);
        std::size_t mask = buckets.size() - 1;
        std::size_t s = h & mask;
        for (;; s = (s + 1) & mask) {
            const std::uint32_t b = buckets[s];
            if (b == 0) break;
            // The stored hash is compared first, so the holder's record, probably far away in
            // memory, is read just when the texts are likely to be equal; the byte comparison then
            // decides.
            if (hashes[b - 1] == h && std::memcmp(t.recordBytes(holders[b - 1]) + offset, key, length) == 0) return b - 1;
        }
        const auto id = std::uint32_t(holders.size());
        holders.push_back(p);
        hashes.push_back(h);
        buckets[s] = id + 1;
        // At most half the buckets are in use, so a probe soon meets a free one and the loop above
        // ends. With 1024 buckets the 513th text doubles the table.
        if (holders.size() * 2 > buckets.size()) {
            buckets.assign(buckets.size() * 2, 0);
            mask = buckets.size() - 1;
            for (std::uint32_t k = 0; k < holders.size(); ++k) {
                // The texts are known to differ, so refilling needs the stored hashes and a free
                // bucket, but no look at the records.
                std::size_t at = hashes[k] & mask;
                while (buckets[at] != 0) at = (at + 1) & mask;
                buckets[at] = k + 1;
            }
        }
        return id;
    }
};

struct Orders::OrderBuild {
    // Points into orders_, which must not grow or shrink while a build is under way.
    Order* order = nullptr;
    int offset = 0;
    int keyLength = 0;
    bool text = false;
    std::vector<std::uint32_t> ids;  // text: per record, the id of its text
    TextIds dictionary;              // text: the ids
};


// ---------------------------------------------------------------- the orders

void Orders::define(const std::vector<OrderDefinition>& definitions) {
    // The new orders have no keys and no resolved field yet: resolveFields() and then a build or
    // takeFromIndex() must follow before they can be searched.
    orders_.clear();
    for (const OrderDefinition& definition : definitions) {
        Order o;
        o.definition = definition;
        orders_.push_back(std::move(o));
    }
}

Status Orders::resolveFields() {
    for (Order& o : orders_) {
        // The position of the field in the header is kept, and all key functions index the
        // header's fields with it unchecked. The first tag without a field ends the loop, leaving
        // later orders unresolved.
        o.field = table_.header().fieldIndex(QString::fromLatin1(o.definition.field));
        if (o.field < 0)
            return Status::failure(QStringLiteral("%1: нет поля %2, по которому упорядочивается тег %3")
                                       .arg(fileNameOf(table_.path()), QLatin1String(o.definition.field), QLatin1String(o.definition.tag)));
    }
    return {};
}

// Order numbers start at 1, since 0 stands for storage order in setActive(). An unknown tag gives
// -1, which setActive() refuses, and is reported as well.
int Orders::numberOf(QAnyStringView tag) const {
    for (std::size_t i = 0; i < orders_.size(); ++i) {
        if (QAnyStringView::compare(tag, QLatin1String(orders_[i].definition.tag), Qt::CaseInsensitive) == 0)
            return int(i) + 1;
    }
    reportNameFault(QStringLiteral("%1: нет тега %2").arg(fileNameOf(table_.path()), tag.toString()));
    return -1;
}

int Orders::numberOnField(int field) const {
    if (field < 0) return 0;
    for (std::size_t i = 0; i < orders_.size(); ++i) {
        // With several orders on one field, the first defined is taken.
        if (orders_[i].field == field) return int(i) + 1;
    }
    return 0;
}

std::vector<int> Orders::all() const {
    std::vector<int> out(orders_.size());
    // These are indexes from 0 into orders_, as remove(), insert() and startBuilds() want them,
    // not the order numbers from 1 that numberOf() gives.
    std::iota(out.begin(), out.end(), 0);
    return out;
}

std::vector<int> Orders::onFields(const std::vector<int>& fields) const {
    std::vector<int> out;
    for (std::size_t i = 0; i < orders_.size(); ++i) {
        // Tells a write which orders its changed fields touch, so that the other orders are left
        // alone.
        if (std::find(fields.begin(), fields.end(), orders_[i].field) != fields.end()) out.push_back(int(i));
    }
    return out;
}

// Makes the key as the index file holds it, which is not the 64-bit sort key of the lists in
// memory; takeFromIndex() turns the one into the other.
QByteArray Orders::indexKey(int number, std::uint32_t position) const {
    const Order& o = orders_[std::size_t(number - 1)];
    const DbfHeader& header = table_.header();
    return indexKeyOf(header, header.fields[std::size_t(o.field)], table_.recordBytes(position));
}

QByteArray Orders::indexKeyOf(const DbfHeader& header, const Field& f, const char* rec) {
    // The bytes start out undefined, so each branch of indexKeyInto() has to fill the full
    // keyLengthOf() of its field type.
    QByteArray key(keyLengthOf(f), Qt::Uninitialized);
    indexKeyInto(header, f, rec, key.data());
    return key;
}

void Orders::indexKeyInto(const DbfHeader& header, const Field& f, const char* rec, char* out) {
    const auto put = [out](const QByteArray& key) { std::memcpy(out, key.constData(), std::size_t(key.size())); };
    switch (f.type) {
    case 'C': std::memcpy(out, rec + f.offset, std::size_t(keyLengthOf(f))); return;
    case 'L': *out = dbf::decode(header, f, rec, nullptr).toBool() ? 'T' : 'F'; return;
    case 'D': {
        const QDate d = dateFromDbf(rec + f.offset);
        // A date that is blank or invalid gets day 0, which sorts ahead of real dates;
        // takeFromIndex() maps day 0 back to the key of an invalid date.
        put(cdx::dateKey(d.isValid() ? int(d.toJulianDay()) : 0));
        return;
    }
    case 'I': put(cdx::integerKey(std::int32_t(dbf::decode(header, f, rec, nullptr).toDecimal(0).units()))); return;
    default: {
        const Value v = dbf::decode(header, f, rec, nullptr);
        // A value held as a double goes into the key as it is; the others pass through a decimal
        // at the field's scale, four places for type Y.
        if (const auto* dbl = std::get_if<double>(&v)) put(cdx::numericKey(*dbl));
        else put(cdx::numericKey(v.toDecimal(f.type == 'Y' ? 4 : f.decimals).toDouble()));
        return;
    }
    }
}

namespace {

std::uint64_t sortKeyOfFieldValue(const Field& f, const Value& value) {
    if (f.type == 'D') {
        const QDate d = value.toDate();
        // The Julian day is added above the sign bit, so an invalid date, with the bare bit, sorts
        // before the valid days of positive number.
        return d.isValid() ? std::uint64_t(d.toJulianDay()) + kSignBit : kSignBit;
    }
    std::int64_t units = 0;
    // Doubles are taken to four decimals: two that round to the same count of units share a key
    // and then stand in storage order.
    if (const auto* dbl = std::get_if<double>(&value)) units = Decimal::fromDouble(*dbl, 4).units();
    else units = value.toDecimal(f.type == 'Y' ? 4 : (f.type == 'B' ? 4 : f.decimals)).units();
    return std::uint64_t(units) ^ kSignBit;
}

}  // namespace

// The value is brought to the field's own scale, so the result can be compared directly with the
// stored keys; rebuildVisible() does so with the ends of a key range.
std::uint64_t Orders::sortKeyOfValue(const Order& order, const Value& value) const {
    return sortKeyOfFieldValue(table_.header().fields[std::size_t(order.field)], value);
}

std::uint64_t Orders::numericSortKeyOf(const DbfHeader& header, const Field& f, const char* rec) {
    if (f.type == 'D') {
        const QDate d = dateFromDbf(rec + f.offset);
        return d.isValid() ? std::uint64_t(d.toJulianDay()) + kSignBit : kSignBit;
    }
    std::uint64_t key = 0;
    // The quick way must give the same key as the decoder's, or records written differently would
    // sort apart: "5" and "5.00" at two decimals both give 500 units. A field that can be null
    // goes to the decoder, since its text does not show the null.
    if ((f.type == 'N' || f.type == 'F') && f.nullBit < 0 && plainNumberKey(rec + f.offset, f.length, f.decimals, &key))
        return key;
    return sortKeyOfFieldValue(f, dbf::decode(header, f, rec, nullptr));
}

std::uint64_t Orders::keyOfRecord(const Order& order, const char* rec) const {
    const DbfHeader& header = table_.header();
    const Field& f = header.fields[std::size_t(order.field)];
    // For text this is just the first eight bytes; keyLess() and findKey() read the rest from the
    // record when these are equal.
    if (!order.numeric) return prefixKey(rec + f.offset, std::min(8, keyLengthOf(f)));
    return numericSortKeyOf(header, f, rec);
}

// Gives a strict total order, position being the last tie-break, so a binary search lands on
// exactly one record. Both keys must already be in order.keys, and the text past byte eight is
// read from the records as they are now.
bool Orders::keyLess(const Order& order, std::uint32_t a, std::uint32_t b) const {
    const std::uint64_t ka = order.keys[a - 1];
    const std::uint64_t kb = order.keys[b - 1];
    if (ka != kb) return ka < kb;
    if (!order.numeric) {
        const Field& f = table_.header().fields[std::size_t(order.field)];
        const int n = keyLengthOf(f);
        if (n > 8) {
            // The first eight bytes are known to be equal from the keys, so the comparison starts
            // at the ninth.
            const int c = std::memcmp(table_.recordBytes(a) + f.offset + 8, table_.recordBytes(b) + f.offset + 8, std::size_t(n - 8));
            if (c != 0) return c < 0;
        }
    }
    return a < b;
}

// ---------------------------------------------------------------- building

std::vector<Orders::OrderBuild> Orders::startBuilds(const std::vector<int>& indexes) {
    std::vector<OrderBuild> builds;
    const DbfHeader& header = table_.header();
    const std::uint32_t n = header.recordCount;
    for (int i : indexes) {
        Order& o = orders_[std::size_t(i)];
        const Field& f = header.fields[std::size_t(o.field)];
        o.numeric = numericKind(f.type);
        // The lists get their full size before any record is read. Threads can then write their
        // own stretches without a reallocation moving the list under them.
        o.keys.assign(n, 0);
        OrderBuild b;
        b.order = &o;
        b.offset = f.offset;
        b.keyLength = keyLengthOf(f);
        // A text of up to eight bytes is wholly contained in its key and is sorted by radix like a
        // number; longer ones need the dictionary.
        b.text = !o.numeric && b.keyLength > 8;
        if (b.text) b.ids.resize(n);
        builds.push_back(std::move(b));
    }
    return builds;
}

// Handles positions from `from` up to but not including `to`. A given `records` points at the
// record `from`, not at the first of the table; null reads through the table. dictionaries[i]
// serves builds[i], and each thread must bring its own.
void Orders::extractKeys(std::vector<OrderBuild>& builds, std::vector<TextIds*> dictionaries, std::uint32_t from,
                         std::uint32_t to, const char* records) const {
    const std::size_t length = table_.header().recordLength;
    for (std::size_t i = 0; i < builds.size(); ++i) {
        OrderBuild& b = builds[i];
        Order& o = *b.order;
        for (std::uint32_t p = from; p < to; ++p) {
            const char* rec = records ? records + std::size_t(p - from) * length : table_.recordBytes(p);
            o.keys[p - 1] = keyOfRecord(o, rec);
            if (b.text) b.ids[p - 1] = dictionaries[i]->idOf(table_, rec + b.offset, b.offset, std::size_t(b.keyLength), p);
        }
    }
}

void Orders::finishBuilds(std::vector<OrderBuild>& builds) {
    for (OrderBuild& b : builds) {
        Order& o = *b.order;
        if (!b.text) {
            radixSort(o.keys, o.sorted);
            continue;
        }
        // The distinct texts in byte order give each its rank.
        const std::size_t distinct = b.dictionary.holders.size();
        // Ids were given in the order the texts were met, which says nothing of how they sort.
        // Only the distinct texts are compared here, through one holder each.
        std::vector<std::uint32_t> byText(distinct);
        std::iota(byText.begin(), byText.end(), 0u);
        const std::size_t length = std::size_t(b.keyLength);
        std::sort(byText.begin(), byText.end(), [&](std::uint32_t x, std::uint32_t y) {
            return std::memcmp(table_.recordBytes(b.dictionary.holders[x]) + b.offset,
                               table_.recordBytes(b.dictionary.holders[y]) + b.offset, length) < 0;
        });
        // One slot longer than the ranks: the count of rank r goes to r + 1, so after the running
        // sum start[r] is the first slot of rank r. Texts B, A, B, A give counts 0, 2, 2, starts
        // 0, 2, 4 and the sorted list 2, 4, 1, 3.
        std::vector<std::uint32_t> start(distinct + 1, 0);
        std::vector<std::uint32_t> rank(distinct);
        for (std::uint32_t r = 0; r < distinct; ++r) rank[byText[r]] = r;
        for (const std::uint32_t id : b.ids) ++start[rank[id] + 1];
        for (std::size_t r = 1; r <= distinct; ++r) start[r] += start[r - 1];
        o.sorted.resize(b.ids.size());
        // Positions are dealt out in ascending order, so equal texts end in storage order, as
        // keyLess() demands.
        for (std::uint32_t p = 1; p <= b.ids.size(); ++p) o.sorted[start[rank[b.ids[p - 1]]]++] = p;
    }
}

std::vector<Orders::TextIds*> Orders::dictionariesOf(std::vector<OrderBuild>& builds) {
    std::vector<TextIds*> out;
    // The pointers lead into `builds`, which must keep its size and place while they are in use.
    for (OrderBuild& b : builds) out.push_back(&b.dictionary);
    return out;
}

namespace {

// The number an 8-byte number or date index key was made from (cdx::numericKey).
double doubleOfIndexKey(const char* key) {
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits = (bits << 8) | std::uint8_t(key[i]);
    // A set top bit marks a number that is not negative, whose sign bit alone was flipped;
    // otherwise all bits were inverted. So 1.0 is stored as BF F0 00.. and -1.0 as 40 0F FF...
    bits = (bits & kSignBit) ? bits ^ kSignBit : ~bits;
    return std::bit_cast<double>(bits);
}

// Counts of units below this come back whole from a double by rounding.
constexpr double kExactUnits = 4.0e15;

}  // namespace

// Unsupported means the keys cannot give this order's sort keys; Unfit means they disagree with
// the table. In both cases the order keeps what it had, since the lists are filled locally and
// moved in at the end.
Orders::Taken Orders::takeFromIndex(int number, const KeyWalk& walk) {
    Order& o = orders_[std::size_t(number - 1)];
    const Field& f = table_.header().fields[std::size_t(o.field)];
    const char type = f.type;
    if (type != 'C' && type != 'N' && type != 'F' && type != 'Y' && type != 'B' && type != 'D' && !(type == 'I' && f.decimals == 0))
        return Taken::Unsupported;
    const bool numeric = numericKind(type);
    const int length = keyLengthOf(f);
    const int scale = type == 'Y' || type == 'B' ? 4 : f.decimals;
    // The power of ten that turns a value into units: 10000 at four decimals.
    double unitsPerOne = 1;
    for (int i = 0; i < scale; ++i) unitsPerOne *= 10;
    const std::uint32_t n = table_.recordCount();
    try {
        std::vector<std::uint32_t> sorted;
        sorted.reserve(n);
        std::vector<std::uint64_t> keys(n, 0);
        // No record may come twice. Together with the final count of n this proves that the list
        // names each record exactly once.
        std::vector<bool> seen(n, false);
        std::string previous(std::size_t(length), '\0');
        std::uint64_t previousKey = 0;
        std::uint32_t previousRecord = 0;
        bool fits = true;
        bool exact = true;
        const Status walked = walk([&](const char* key, std::uint32_t record) {
            // The callback has no way to stop the walk, so after the first misfit the remaining
            // keys are passed over.
            if (!fits) return;
            if (record < 1 || record > n || seen[record - 1]) {
                fits = false;
                return;
            }
            seen[record - 1] = true;
            std::uint64_t k = 0;
            if (!numeric) {
                k = prefixKey(key, std::min(8, length));
            } else if (type == 'I') {
                std::uint32_t v = 0;
                for (int i = 0; i < 4; ++i) v = (v << 8) | std::uint8_t(key[i]);
                // The four bytes are big-endian with the sign bit flipped. 7F FF FF FF gives -1
                // once flipped back, and the step through a signed 32-bit type widens it as -1
                // rather than 4294967295.
                k = std::uint64_t(std::int64_t(std::int32_t(v ^ 0x80000000u))) ^ kSignBit;
            } else if (type == 'D') {
                const double day = doubleOfIndexKey(key);
                // Written as a negation so that a NaN fails too. The range is tested before the
                // cast, which is undefined for a double too large for the integer.
                if (!(day >= 0 && day < 1e8) || day != double(std::int64_t(day))) {
                    fits = false;
                    return;
                }
                k = day == 0 ? kSignBit : std::uint64_t(day) + kSignBit;
            } else {
                const double value = doubleOfIndexKey(key);
                // Beyond this bound rounding may miss the true count of units. That does not show
                // the file to be wrong, so `exact` makes the answer Unsupported instead of Unfit.
                if (!(value * unitsPerOne < kExactUnits && value * unitsPerOne > -kExactUnits)) {
                    fits = false;
                    exact = false;
                    return;
                }
                // A key made from a count of units at the field's decimals gives it back by
                // rounding; a free double goes the way the record's value does.
                const std::int64_t units = type == 'B' ? Decimal::fromDouble(value, scale).units() : std::llround(value * unitsPerOne);
                // A key of 12.34 at two decimals may multiply to slightly off 1234, and rounding
                // restores 1234, the count that the record's own text gives.
                k = std::uint64_t(units) ^ kSignBit;
            }
            if (!sorted.empty()) {
                // Strictly after the key before it, as keyLess() compares.
                int c = k < previousKey ? -1 : (k > previousKey ? 1 : 0);
                // Equal first eight bytes do not settle a longer text, so the rest is compared
                // with the key before it.
                if (c == 0 && !numeric && length > 8) c = std::memcmp(key + 8, previous.data() + 8, std::size_t(length - 8));
                // Equal keys must come in ascending record order, the same tie-break as in
                // keyLess(); otherwise later binary searches over the list would miss records.
                if (c < 0 || (c == 0 && record <= previousRecord)) {
                    fits = false;
                    return;
                }
            }
            // The previous key is copied, so nothing depends on its bytes outliving the call that
            // delivered them.
            if (!numeric) std::memcpy(previous.data(), key, std::size_t(length));
            previousKey = k;
            previousRecord = record;
            keys[record - 1] = k;
            sorted.push_back(record);
        });
        // Tested first, because an inexact key clears `fits` as well and would otherwise be
        // reported as Unfit.
        if (!exact) return Taken::Unsupported;
        // A walk that failed, or one that gave fewer keys than there are records, is no base for
        // an order.
        if (!walked || !fits || sorted.size() != n) return Taken::Unfit;
        o.numeric = numeric;
        o.sorted = std::move(sorted);
        o.keys = std::move(keys);
        return Taken::Yes;
    } catch (const std::bad_alloc&) {
        // Short memory is no fault of the index file, so it is not answered with Unfit.
        return Taken::Unsupported;
    }
}

void Orders::build(Order& order) {
    // The index comes from the address, so `order` must be an element of orders_ and not a copy.
    std::vector<OrderBuild> builds = startBuilds({int(&order - orders_.data())});
    extractKeys(builds, dictionariesOf(builds), 1, table_.recordCount() + 1);
    finishBuilds(builds);
}

void Orders::buildAll() {
    // A large table builds each order on a thread of its own: an order reads only its
    // field's bytes of each record and writes only its own lists.
    if (orders_.size() > 1 && table_.recordCount() >= kThreadedOrderRecords) {
        // Each thread goes through all records for its one order; below the threshold, one pass
        // takes the keys of all orders together.
        parallel::runEach(orders_.size(), true, [this](std::size_t i) { build(orders_[i]); });
        return;
    }
    std::vector<OrderBuild> builds = startBuilds(all());
    extractKeys(builds, dictionariesOf(builds), 1, table_.recordCount() + 1);
    finishBuilds(builds);
}

void Orders::buildOnField(int field) {
    for (Order& o : orders_) {
        if (o.field == field) build(o);
    }
}

Status Orders::buildWhileReading(std::size_t bytes, bool build, const PieceReader& read) {
    // With `build` false there are no builds, and the pass just reads the records and collects the
    // visible ones; the orders stay untouched.
    std::vector<OrderBuild> builds = startBuilds(build ? all() : std::vector<int>{});
    const std::uint32_t n = table_.recordCount();
    const std::size_t length = table_.header().recordLength;
    // A large table is read in a few slices at once: a single reader spends most of its time
    // on the first touch of the new memory, which the slices share out. Each slice takes its
    // records' keys with text ids of its own, made one afterwards; nothing else is shared
    // but disjoint stretches of the records and of the key lists, and every slice is joined
    // before the table is used.
    constexpr std::size_t kSliceBytes = std::size_t(8) << 20;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    // One slice for each full 8 MiB, at least one and at most four or the number of cores: 20 MiB
    // gives two slices, 100 MiB on eight cores four.
    const auto sliceCount = std::uint32_t(std::clamp<std::size_t>(bytes / kSliceBytes, 1, std::min(4u, cores)));
    struct Slice {
        std::uint32_t from = 1, to = 1;  // positions [from, to)
        std::vector<TextIds> dictionaries;
        std::vector<std::uint32_t> visible;
        Status status;
    };
    std::vector<Slice> slices(sliceCount);
    for (std::uint32_t k = 0; k < sliceCount; ++k) {
        // Neighbouring slices share their boundary, so no record is missed or read twice: ten
        // records in three slices give [1,4), [4,7) and [7,11). The product is taken in 64 bits,
        // as n * k may pass 32.
        slices[k].from = std::uint32_t(std::uint64_t(n) * k / sliceCount) + 1;
        slices[k].to = std::uint32_t(std::uint64_t(n) * (k + 1) / sliceCount) + 1;
    }
    const auto readSlice = [&](Slice& slice, std::vector<TextIds*> dictionaries) {
        // An exception leaving a thread's function would end the program, so lack of memory is
        // turned into the slice's status here.
        try {
            // Pieces of whole records, small enough to stay in the cache while their records'
            // keys are taken.
            constexpr std::size_t kPiece = std::size_t(256) << 10;
            // A record longer than a whole piece still makes a piece of one, or the loop would not
            // advance.
            const auto perPiece = std::uint32_t(std::max<std::size_t>(1, kPiece / length));
            slice.visible.reserve(slice.to - slice.from);
            std::vector<char> scratch;
            for (std::uint32_t done = slice.from; done < slice.to;) {
                const std::uint32_t complete = std::min(slice.to, done + perPiece);
                const char* records = nullptr;
                // The offset counts from the first record, so position p begins at (p - 1) *
                // length. The reader sets `records` to where the bytes are, and `scratch` is a
                // buffer it can reuse between the pieces of one slice.
                if (Status s = read(std::size_t(done - 1) * length, std::size_t(complete - done) * length, scratch, records); !s) {
                    slice.status = s;
                    return;
                }
                extractKeys(builds, dictionaries, done, complete, records);
                for (std::uint32_t p = done; p < complete; ++p) {
                    if (records[std::size_t(p - done) * length] != kDeletedMark) slice.visible.push_back(p);
                }
                done = complete;
            }
        } catch (const std::bad_alloc&) {
            slice.status = Status::failure(QStringLiteral("%1: недостаточно памяти, чтобы открыть таблицу").arg(fileNameOf(table_.path())));
        }
    };
    if (sliceCount == 1) {
        readSlice(slices[0], dictionariesOf(builds));
    } else {
        std::vector<std::thread> threads;
        for (Slice& slice : slices) {
            // Sized before the pointers below are taken, since growing the vector later would
            // leave them dangling.
            slice.dictionaries.resize(builds.size());
            std::vector<TextIds*> own;
            for (TextIds& d : slice.dictionaries) own.push_back(&d);
            threads.emplace_back(readSlice, std::ref(slice), std::move(own));
        }
        // All threads are joined before a status is looked at: they use `slices` and `builds`,
        // which an early return would destroy.
        for (std::thread& t : threads) t.join();
    }
    for (const Slice& slice : slices) {
        // The first failed slice in storage order gives the error. By then the key lists have been
        // reset, but the sorted lists and visible_ have not been remade, so the orders are not
        // usable.
        if (!slice.status) return slice.status;
    }
    if (sliceCount > 1) {
        // The slices' text ids become ids of one dictionary per order.
        for (std::size_t i = 0; i < builds.size(); ++i) {
            OrderBuild& b = builds[i];
            if (!b.text) continue;
            for (Slice& slice : slices) {
                const TextIds& local = slice.dictionaries[i];
                // Maps a slice's ids to the common ones. Each distinct text is looked up once per
                // slice, and the records are then renumbered by a plain table access. With a
                // single slice the common dictionary was filled directly.
                std::vector<std::uint32_t> global(local.holders.size());
                for (std::size_t id = 0; id < local.holders.size(); ++id) {
                    const std::uint32_t holder = local.holders[id];
                    global[id] = b.dictionary.idOf(table_, table_.recordBytes(holder) + b.offset, b.offset, std::size_t(b.keyLength), holder);
                }
                for (std::uint32_t p = slice.from; p < slice.to; ++p) b.ids[p - 1] = global[b.ids[p - 1]];
            }
        }
    }
    finishBuilds(builds);
    // Right after opening, the visible records are those not marked, in storage order.
    visible_.clear();
    visible_.reserve(n);
    // The slices follow one another in storage order, so joining their lists keeps the positions
    // ascending.
    for (const Slice& slice : slices) visible_.insert(visible_.end(), slice.visible.begin(), slice.visible.end());
    return {};
}

// Must run before the record's bytes change: the search uses the stored key and, for long texts,
// the text in the record, and would look in the wrong place after the write.
void Orders::remove(std::uint32_t position, const std::vector<int>& indexes) {
    for (int i : indexes) {
        Order& o = orders_[std::size_t(i)];
        auto it = std::lower_bound(o.sorted.begin(), o.sorted.end(), position,
                                   [&](std::uint32_t a, std::uint32_t b) { return keyLess(o, a, b); });
        // A position that is not in the list is passed over.
        if (it != o.sorted.end() && *it == position) o.sorted.erase(it);
    }
}

// The counterpart of remove(), for when the record holds its new bytes: the key is taken from them
// first, as keyLess() needs it to find the place.
void Orders::insert(std::uint32_t position, const std::vector<int>& indexes) {
    for (int i : indexes) {
        Order& o = orders_[std::size_t(i)];
        if (o.keys.size() < position) o.keys.resize(position);
        o.keys[position - 1] = keyOfRecord(o, table_.recordBytes(position));
        auto it = std::lower_bound(o.sorted.begin(), o.sorted.end(), position,
                                   [&](std::uint32_t a, std::uint32_t b) { return keyLess(o, a, b); });
        // Shifts all later entries, so the cost grows with the table; many new records are better
        // served by a build.
        o.sorted.insert(it, position);
    }
}

// ---------------------------------------------------------------- the active order and the restriction

bool Orders::setActive(int number) {
    if (number < 0 || number > count()) return false;
    // Choosing the order that is already active keeps the visible rows as they are, without a new
    // pass over the records.
    if (number != active_) {
        active_ = number;
        rebuildVisible();
    }
    return true;
}

QString Orders::activeTag() const {
    return active_ > 0 ? QString::fromLatin1(orders_[std::size_t(active_ - 1)].definition.tag) : QString();
}

void Orders::setRestriction(Predicate predicate, KeyRange range) {
    restriction_ = std::move(predicate);
    // A range without a predicate is dropped: it narrows down where to look but filters nothing by
    // itself.
    restrictionRange_ = restriction_ ? std::move(range) : KeyRange{};
    rebuildVisible();
}

void Orders::setRestriction(Predicate predicate, const std::vector<std::uint32_t>& candidates) {
    restriction_ = std::move(predicate);
    restrictionRange_ = KeyRange{};
    if (!restriction_) {
        rebuildVisible();
        return;
    }
    visible_.clear();
    // Records outside the candidates are never tested, so the list must hold every record that can
    // pass. It may hold more, as each is checked here.
    for (std::uint32_t p : candidates) {
        if (p >= 1 && p <= table_.recordCount() && isVisible(p)) visible_.push_back(p);
    }
    // With no active order the list is left in the order given. Candidates must then come
    // ascending and without repeats, as positionsOfNumber() returns them, because
    // lowerBoundVisible() searches by position.
    if (active_ != 0) {
        const Order& o = orders_[std::size_t(active_ - 1)];
        std::sort(visible_.begin(), visible_.end(), [&](std::uint32_t a, std::uint32_t b) { return keyLess(o, a, b); });
    }
}

void Orders::clearRestriction() {
    restriction_ = nullptr;
    restrictionRange_ = KeyRange{};
    rebuildVisible();
}

// ---------------------------------------------------------------- visible rows

bool Orders::isVisible(std::uint32_t position) const {
    // The mark is tested first, so the predicate is not called for a deleted record.
    if (table_.markedDeleted(position)) return false;
    return !restriction_ || restriction_(Record(&table_, position));
}

void Orders::rebuildVisible() {
    visible_.clear();
    const std::uint32_t n = table_.recordCount();
    const int hinted = restrictionRange_.order;
    // The range helps for numeric keys alone; a text order or a number out of range falls through
    // to the full pass, which gives the same rows.
    if (restriction_ && hinted >= 1 && hinted <= count() && orders_[std::size_t(hinted - 1)].numeric) {
        // Only the records inside the key stretch can pass: find them by binary search.
        const Order& o = orders_[std::size_t(hinted - 1)];
        const std::uint64_t low = sortKeyOfValue(o, restrictionRange_.low);
        const std::uint64_t high = sortKeyOfValue(o, restrictionRange_.high);
        auto from = std::lower_bound(o.sorted.begin(), o.sorted.end(), low,
                                     [&](std::uint32_t p, std::uint64_t k) { return o.keys[p - 1] < k; });
        // Both ends of the stretch are inclusive. Starting the search at `from` gives an empty
        // stretch when the low end lies above the high one.
        auto to = std::upper_bound(from, o.sorted.end(), high,
                                   [&](std::uint64_t k, std::uint32_t p) { return k < o.keys[p - 1]; });
        for (auto it = from; it != to; ++it) {
            // The predicate still decides, so the range may be wider than it but must not be
            // narrower: passing records outside the stretch would be lost.
            if (isVisible(*it)) visible_.push_back(*it);
        }
        // The rows were found in the hinted order's sequence and have to be put into that of the
        // active one, or into storage order.
        if (active_ == 0) {
            std::sort(visible_.begin(), visible_.end());
        } else if (active_ != hinted) {
            const Order& a = orders_[std::size_t(active_ - 1)];
            std::sort(visible_.begin(), visible_.end(), [&](std::uint32_t x, std::uint32_t y) { return keyLess(a, x, y); });
        }
        return;
    }
    visible_.reserve(n);
    // Each test reads a record far from the last one: the records a few steps ahead are
    // asked for early, so that the memory works on them while these are tested.
    constexpr std::uint32_t kAhead = 16;
    if (active_ == 0) {
        for (std::uint32_t p = 1; p <= n; ++p) {
            if (p + kAhead <= n) __builtin_prefetch(table_.recordBytes(p + kAhead));
            if (isVisible(p)) visible_.push_back(p);
        }
    } else {
        const std::vector<std::uint32_t>& sorted = orders_[std::size_t(active_ - 1)].sorted;
        for (std::size_t i = 0; i < sorted.size(); ++i) {
            if (i + kAhead < sorted.size()) __builtin_prefetch(table_.recordBytes(sorted[i + kAhead]));
            if (isVisible(sorted[i])) visible_.push_back(sorted[i]);
        }
    }
}

std::vector<std::uint32_t>::const_iterator Orders::lowerBoundVisible(std::uint32_t position) const {
    // visible_ is kept sorted by the active order, or by position without one; the row searches
    // depend on it.
    if (active_ == 0) return std::lower_bound(visible_.begin(), visible_.end(), position);
    const Order& o = orders_[std::size_t(active_ - 1)];
    return std::lower_bound(visible_.begin(), visible_.end(), position,
                            [&](std::uint32_t a, std::uint32_t b) { return keyLess(o, a, b); });
}

int Orders::rowOf(std::uint32_t position) const {
    // Guards the key list and the records against a position they do not have; -1 means no visible
    // row.
    if (position == 0 || position > table_.recordCount()) return -1;
    auto it = lowerBoundVisible(position);
    if (it != visible_.end() && *it == position) return int(it - visible_.begin());
    return -1;
}

void Orders::updateVisibility(std::uint32_t position) {
    // This only adds a row. One that no longer passes must be taken out with hide(), and that
    // before its key in the active order changes, since rowOf() searches by the key.
    if (!isVisible(position)) return;
    auto it = lowerBoundVisible(position);
    if (it != visible_.end() && *it == position) return;
    visible_.insert(visible_.begin() + (it - visible_.begin()), position);
}

void Orders::hide(std::uint32_t position) {
    const int row = rowOf(position);
    if (row >= 0) visible_.erase(visible_.begin() + row);
}

// ---------------------------------------------------------------- seeks

std::uint32_t Orders::find(const Predicate& predicate) const {
    // Goes through the visible rows in their current order, so the active order decides which of
    // several matches comes first. 0 means none, as positions start at 1.
    for (std::uint32_t p : visible_) {
        if (predicate(Record(&table_, p))) return p;
    }
    return 0;
}

std::uint32_t Orders::findKey(int field, const Value& key) const {
    const DbfHeader& header = table_.header();
    if (field < 0 || std::size_t(field) >= header.fields.size()) return 0;
    const Field& f = header.fields[std::size_t(field)];
    // The key as the field would hold it.
    QByteArray probe = dbf::blankRecord(header);
    // A value the field cannot hold is in no record, so a failed encoding is answered as not
    // found.
    if (!dbf::encode(header, f, key, probe.data(), nullptr)) return 0;
    const int number = numberOnField(field);
    if (number == 0) {
        const Value wanted = dbf::decode(header, f, probe.data(), nullptr);
        // Without an order on the field the visible rows are compared one by one with the value as
        // decoded from the probe, so both sides have been through the same field format.
        return find([&](const Record& r) { return static_cast<const ValueBase&>(r.value(field)) == wanted; });
    }
    const Order& o = orders_[std::size_t(number - 1)];
    const std::uint64_t k = keyOfRecord(o, probe.data());
    // The number of text bytes beyond the eight in the key; zero means that the key alone decides.
    const int tail = o.numeric ? 0 : std::max(0, keyLengthOf(f) - 8);
    // Below zero: the record's key sorts before the probe; zero: the same key.
    const auto compare = [&](std::uint32_t p) {
        const std::uint64_t kp = o.keys[p - 1];
        if (kp != k) return kp < k ? -1 : 1;
        if (tail == 0) return 0;
        return std::memcmp(table_.recordBytes(p) + f.offset + 8, probe.data() + f.offset + 8, std::size_t(tail));
    };
    auto it = std::lower_bound(o.sorted.begin(), o.sorted.end(), 0, [&](std::uint32_t p, int) { return compare(p) < 0; });
    for (; it != o.sorted.end() && compare(*it) == 0; ++it) {
        // The sorted list also holds deleted and filtered-out records, so equal keys are walked
        // until one is visible. Among these the lowest position comes first, whatever order is
        // active.
        if (isVisible(*it)) return *it;
    }
    return 0;
}

// ---------------------------------------------------------------- the number lookup

std::int64_t Orders::lookupKey(std::uint32_t position) const { return lookupKeyOf(table_.recordBytes(position)); }

std::int64_t Orders::lookupKeyOf(const char* record) const {
    const Value value = dbf::decode(table_.header(), table_.fields()[std::size_t(lookup_.field)], record, table_.memo());
    const auto* number = std::get_if<Decimal>(&value);
    if (!number) return kOdd;
    const std::optional<Decimal> scaled = number->tryRescaled(table_.fields()[std::size_t(lookup_.field)].decimals);
    // kOdd marks what cannot be stated exactly in units at the field's decimals, and also a count
    // that happens to equal kOdd itself. A 5 at two decimals gives 500.
    if (!scaled || *scaled != *number || scaled->units() == kOdd) return kOdd;
    return scaled->units();
}

void Orders::lookupInsert(std::uint32_t position) const {
    const std::int64_t key = lookupKey(position);
    lookup_.keyOf[position - 1] = key;
    std::vector<std::uint32_t>& list = key == kOdd ? lookup_.odd : lookup_.byUnits[key];
    // The lists stay ascending, for the binary search in lookupUpdate() and the merge in
    // positionsOfNumber().
    list.insert(std::lower_bound(list.begin(), list.end(), position), position);
}

void Orders::lookupUpdate(std::uint32_t position) {
    const std::uint32_t n = table_.recordCount();
    // Without a lookup made so far there is nothing to follow; the next positionsOfNumber() makes
    // it from the records.
    if (lookup_.field < 0 || position == 0 || position > n) return;
    if (position > lookup_.keyOf.size()) {
        // A record past the end of the lookup is new and has no old entry to take out of a list.
        lookup_.keyOf.resize(n, kOdd);
    } else {
        // The old key comes from keyOf and not from the record, whose bytes may already be the new
        // ones.
        const std::int64_t old = lookup_.keyOf[position - 1];
        std::vector<std::uint32_t>& list = old == kOdd ? lookup_.odd : lookup_.byUnits[old];
        const auto it = std::lower_bound(list.begin(), list.end(), position);
        if (it != list.end() && *it == position) list.erase(it);
    }
    lookupInsert(position);
}

// Returns candidates in ascending order, not proven matches: records with an odd value are always
// among them, so the caller has to test each, as setRestriction() with candidates does.
std::vector<std::uint32_t> Orders::positionsOfNumber(int field, const Decimal& value) const {
    const std::vector<Field>& fields = table_.fields();
    const std::uint32_t n = table_.recordCount();
    if (field < 0 || std::size_t(field) >= fields.size()) return {};
    // The lookup serves one field at a time and is made anew for another field or when the number
    // of records no longer agrees.
    if (lookup_.field != field || lookup_.keyOf.size() != n) {
        lookup_ = NumberLookup{};
        lookup_.field = field;
        lookup_.keyOf.assign(n, kOdd);
        const std::size_t length = table_.header().recordLength;
        const Status read = table_.scanRecords([&](std::uint32_t first, std::uint32_t count, const char* records) {
            for (std::uint32_t i = 0; i < count; ++i) {
                const std::uint32_t p = first + i;
                const std::int64_t key = lookupKeyOf(records + std::size_t(i) * length);
                lookup_.keyOf[p - 1] = key;
                (key == kOdd ? lookup_.odd : lookup_.byUnits[key]).push_back(p);
            }
        });
        if (!read) {
            // Unread records may hold the value: every record is a candidate then.
            lookup_ = NumberLookup{};
            std::vector<std::uint32_t> all(n);
            std::iota(all.begin(), all.end(), 1u);
            return all;
        }
    }
    std::vector<std::uint32_t> out;
    const std::optional<Decimal> scaled = value.tryRescaled(fields[std::size_t(field)].decimals);
    // A value with more decimals than the field, such as 1.005 at two, equals no count of units;
    // then just the odd records remain as candidates.
    if (scaled && *scaled == value) {
        const auto it = lookup_.byUnits.find(scaled->units());
        if (it != lookup_.byUnits.end()) out = it->second;
    }
    if (!lookup_.odd.empty()) {
        std::vector<std::uint32_t> merged;
        // Both lists are ascending and share no record, as a record is filed either by units or as
        // odd, so the merge yields no repeats.
        std::merge(out.begin(), out.end(), lookup_.odd.begin(), lookup_.odd.end(), std::back_inserter(merged));
        out = std::move(merged);
    }
    return out;
}

}  // namespace data
