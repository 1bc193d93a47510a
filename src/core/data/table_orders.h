#pragma once
// The orders and seeks of an open table: the sorted lists and keys of its orders, the
// active order and restriction, the visible records in that order, the search for a key,
// and the lookup of the records that hold a number. A Table holds one Orders object and
// forwards its own order, restriction, search and visible-row calls to it; the table
// moves the cursor and tells its observers.
//
// Orders are kept in memory as sorted lists of storage positions, taken from the compound
// index file's keys when the table opens and the file is in step (else built while the
// records are read in), and kept up to date by the table's writes (insert, remove,
// rebuild). Nothing here touches a file: the compound index file follows these lists
// (data/table_maintenance.h). Records marked deleted are never visible.

#include "data/dbf_format.h"
#include "data/decimal.h"
#include "data/record.h"
#include "data/result.h"
#include "data/value.h"

#include <QAnyStringView>
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

namespace data {

class Table;

// An order: a tag of the compound index that sorts ascending by one field; ties in storage
// order. Numbered from 1 in the order of the list.
struct OrderDefinition {
    const char* tag;    // upper case, at most 10 characters
    const char* field;  // lower case
};

// The stretch of an order's keys (low and high inclusive, values of the order's field)
// outside which no record passes a restriction. With it the table tests only the records
// inside the stretch, found by binary search, instead of every record. Order 0: none.
// Only orders on number and date fields use it.
struct KeyRange {
    int order = 0;
    Value low;
    Value high;
};

class Orders {
public:
    // The orders of `table`, which holds this object and outlives it.
    explicit Orders(const Table& table) : table_(table) {}
    Orders(const Orders&) = delete;
    Orders& operator=(const Orders&) = delete;

    // ---- the orders, numbered from 1; "indexes" below count from 0
    // The orders the table has (set before it opens).
    void define(const std::vector<OrderDefinition>& definitions);
    // Finds each order's field among the table's fields; a missing one fails.
    Status resolveFields();
    int count() const { return int(orders_.size()); }
    bool empty() const { return orders_.empty(); }
    const OrderDefinition& definition(int number) const { return orders_[std::size_t(number - 1)].definition; }
    // The index of the field an order sorts by.
    int field(int number) const { return orders_[std::size_t(number - 1)].field; }
    // The order with this tag (any letter case); an unknown tag is reported as a name fault
    // (data/name_fault.h) and gives -1.
    int numberOf(QAnyStringView tag) const;
    // The order that sorts by the field of this index, or 0.
    int numberOnField(int field) const;
    // The indexes of every order, and of those that sort by one of `fields`.
    std::vector<int> all() const;
    std::vector<int> onFields(const std::vector<int>& fields) const;
    // The sorted positions of an order (all records, marked ones included).
    const std::vector<std::uint32_t>& positions(int number) const { return orders_[std::size_t(number - 1)].sorted; }
    // The key bytes of an order's tag for a record, as the compound index holds them.
    QByteArray indexKey(int number, std::uint32_t position) const;
    // The same from a record's bytes, for a field of `header`: what indexKey() gives for
    // an order on that field.
    static QByteArray indexKeyOf(const DbfHeader& header, const Field& field, const char* record);
    // The same into `out` (the field's key length of bytes).
    static void indexKeyInto(const DbfHeader& header, const Field& field, const char* record, char* out);
    // The key a number or date order sorts a record by (ties in storage order); a text
    // order sorts by the bytes of its index key.
    static std::uint64_t numericSortKeyOf(const DbfHeader& header, const Field& field, const char* record);

    // ---- building, and following the table's writes
    // Builds every order while the records are read, piece by piece: `read(at, count,
    // scratch, records)` reads the bytes [at, at + count) of the records (whole records)
    // into the table's memory or into `scratch`, and points `records` at them (pieces of a
    // large table are read on a few threads at once, over stretches that never overlap),
    // and each piece's keys are taken while it is fresh in the cache. The visible records
    // are then those not marked, in storage order. Without `build` the records are only
    // read and their marks taken (the orders were taken from the index file).
    using PieceReader = std::function<Status(std::size_t at, std::size_t count, std::vector<char>& scratch, const char*& records)>;
    Status buildWhileReading(std::size_t bytes, bool build, const PieceReader& read);
    // Takes an order's sorted list from the keys of its index tag instead of the records:
    // `walk(each)` hands every key (the order's key length of bytes) and its record in
    // walk order, and each record's sort key is made from its index key. Otherwise the
    // order is to be built from the records: Unfit when the keys are not one for each
    // record or not sorted as the order sorts (the file is out of step), Unsupported when
    // the field is of a kind whose sort key its index key does not give exactly. Orders on
    // different numbers may be taken on threads of their own.
    enum class Taken { Yes, Unfit, Unsupported };
    using KeyWalk = std::function<Status(const std::function<void(const char* key, std::uint32_t record)>& each)>;
    Taken takeFromIndex(int number, const KeyWalk& walk);
    // Builds every order from the records in memory (on a thread each for a large table).
    void buildAll();
    // Builds again the orders that sort by the field of this index.
    void buildOnField(int field);
    // Puts a record into the lists of the orders with these indexes under its present key,
    // or takes it out of them (under the key it had when it went in).
    void insert(std::uint32_t position, const std::vector<int>& indexes);
    void remove(std::uint32_t position, const std::vector<int>& indexes);

    // ---- the active order and the restriction
    // 0: storage order. Setting a number outside 0..count() changes nothing and gives
    // false; any other gives true (the visible records are rebuilt when the order changed).
    int active() const { return active_; }
    bool setActive(int number);
    QString activeTag() const;  // empty in storage order
    void setRestriction(Predicate predicate, KeyRange range);
    // The same, testing now only `candidates` (ascending): every record that can pass.
    void setRestriction(Predicate predicate, const std::vector<std::uint32_t>& candidates);
    void clearRestriction();
    bool hasRestriction() const { return bool(restriction_); }

    // ---- the visible records, in the active order
    const std::vector<std::uint32_t>& visible() const { return visible_; }
    // Not marked deleted, and passing the restriction.
    bool isVisible(std::uint32_t position) const;
    // The row of a storage position among the visible records, or -1.
    int rowOf(std::uint32_t position) const;
    // The first visible record that does not sort before `position` in the active order.
    std::vector<std::uint32_t>::const_iterator lowerBoundVisible(std::uint32_t position) const;
    void rebuildVisible();
    // After a record's key or mark changed, or it was appended: shown where it belongs
    // when it is visible (hide() takes it out first, before its key changes).
    void updateVisibility(std::uint32_t position);
    void hide(std::uint32_t position);

    // ---- seeks
    // The first visible record, in the active order, that satisfies the condition; 0: none.
    std::uint32_t find(const Predicate& predicate) const;
    // The first visible record whose field (an index) holds `key`, in storage order among
    // several: by binary search in the order on that field, else as find(). A key the field
    // cannot hold matches nothing. 0: none.
    std::uint32_t findKey(int field, const Value& key) const;

    // ---- the number lookup
    // Every record (marked ones included), ascending, whose numeric field `field` may hold
    // `value`: those that hold it and those whose bytes hold no plain number. Built on first
    // use and kept up to date through lookupUpdate() and lookupForget().
    std::vector<std::uint32_t> positionsOfNumber(int field, const Decimal& value) const;
    // After one record's fields changed or it was appended.
    void lookupUpdate(std::uint32_t position);
    // After changes to many records (pack, append from a file, replaceAll, reload).
    void lookupForget() { lookup_ = NumberLookup{}; }

private:
    struct Order {
        OrderDefinition definition;
        int field = -1;
        // Number and date orders compare their keys alone; text orders compare the first
        // eight bytes held in keys and, on a tie, the field's bytes in the record.
        bool numeric = false;
        std::vector<std::uint32_t> sorted;  // every record, sorted by (key, position)
        std::vector<std::uint64_t> keys;    // per record: the sortable key or its prefix
    };

    struct TextIds;     // the distinct texts of a text order met so far
    struct OrderBuild;  // the state of building orders in one pass over the records

    void build(Order& order);
    std::vector<OrderBuild> startBuilds(const std::vector<int>& indexes);
    static std::vector<TextIds*> dictionariesOf(std::vector<OrderBuild>& builds);
    // The keys of the records [from, to): read from `records` (record `from` first) or, when
    // it is null, from the table.
    void extractKeys(std::vector<OrderBuild>& builds, std::vector<TextIds*> dictionaries, std::uint32_t from,
                     std::uint32_t to, const char* records = nullptr) const;
    void finishBuilds(std::vector<OrderBuild>& builds);
    std::uint64_t keyOfRecord(const Order& order, const char* record) const;
    bool keyLess(const Order& order, std::uint32_t a, std::uint32_t b) const;
    std::uint64_t sortKeyOfValue(const Order& order, const Value& value) const;

    // The lookup of positionsOfNumber(): by the value in units of the field's decimals.
    struct NumberLookup {
        int field = -1;  // -1: not built
        std::unordered_map<std::int64_t, std::vector<std::uint32_t>> byUnits;
        std::vector<std::uint32_t> odd;    // records whose bytes hold no plain number
        std::vector<std::int64_t> keyOf;   // per record: its key, or kOdd
    };
    static constexpr std::int64_t kOdd = INT64_MIN;
    std::int64_t lookupKey(std::uint32_t position) const;
    std::int64_t lookupKeyOf(const char* record) const;
    void lookupInsert(std::uint32_t position) const;

    const Table& table_;
    std::vector<Order> orders_;
    int active_ = 0;
    Predicate restriction_;
    KeyRange restrictionRange_;
    std::vector<std::uint32_t> visible_;
    mutable NumberLookup lookup_;
};

}  // namespace data
