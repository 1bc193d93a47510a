#pragma once
// An open table with its one cursor: the current record, the active order and the active
// restriction, shared by every screen that uses the table.
//
// The records are read where they lie: the table file is mapped for reading (shared, read
// only: data/file_mapping.h), so they stay in the operating system's page cache and are not
// copied into the process; a file that cannot be mapped is read into memory instead. Every
// write goes to the file before the call returns (pwrite: nothing is buffered in the
// process), and the mapping shows it at once. Records marked
// deleted are hidden from every traversal, search, sum and count of visible records, but
// go() reaches them by position.
//
// Table is the one handle the program uses; its work is in three parts, each with its own
// header:
// - records and fields (here and table.cpp): open and create, the cursor, the values,
//   the writes, the observers; a Record is one record's view (data/record.h);
// - orders and seeks (data/table_orders.h, an Orders object the table holds): the sorted
//   lists and keys, the restriction, find and findKey, the visible rows, the number lookup;
// - maintenance (data/table_maintenance.h): pack, append from a file, reindex, and the
//   compound index file, which follows the orders page by page at every write that changes
//   a key and is rebuilt from them at open when it does not agree with the table.

#include "data/dbf_format.h"
#include "data/file_io.h"
#include "data/file_mapping.h"
#include "data/record.h"
#include "data/record_buffer.h"
#include "data/result.h"
#include "data/table_maintenance.h"
#include "data/table_orders.h"
#include "data/value.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace data {

class CdxFile;
class MemoFile;

enum class OpenMode { Shared, Exclusive };

// Durability of single writes: Sync makes each write durable (fdatasync) before the call
// returns; Flush only hands it to the operating system, which survives the process being
// killed but not a power cut. Batch operations sync once at their end in both modes.
enum class Durability { Sync, Flush };

// What observers hear about: a record's fields changed, a record was appended, records
// were marked deleted, the set or order of visible records changed (order, restriction,
// pack, append from a file), or the cursor moved.
struct TableChange {
    enum Kind { RecordChanged, RecordAppended, RecordsDeleted, VisibleRowsReset, CursorMoved };
    Kind kind;
    std::uint32_t position = 0;  // the record concerned, 0 for many
};

// A subscription to a table's changes (Table::subscribe): the observer is called until the
// subscription is reset or destroyed, and never after. It holds no pointer to the table:
// it may outlive the table, and then going does nothing. Unsubscribing from within the
// observer itself is allowed; a change being reported then reaches it no more.
class Subscription {
public:
    struct Slot;  // the observer and whether it is still wanted, shared with the table

    Subscription() = default;
    ~Subscription() { reset(); }
    Subscription(Subscription&& other) noexcept = default;
    Subscription& operator=(Subscription&& other) noexcept;
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;

    // Stops the observer (nothing when it is stopped or its table has gone).
    void reset();
    // True while the observer is called: subscribed, and its table still there.
    bool active() const;

private:
    friend class Table;
    explicit Subscription(std::weak_ptr<Slot> slot) : slot_(std::move(slot)) {}
    std::weak_ptr<Slot> slot_;
};

class Table {
public:
    struct Options {
        OpenMode mode = OpenMode::Shared;
        Durability durability = Durability::Sync;
        std::vector<OrderDefinition> orders;  // the orders this table has; empty: none
        FileSystem* fs = nullptr;       // nullptr: the real file system
        // Opened for reading only: every write fails, and closing writes no index file.
        bool readOnly = false;
        // Fields the file must have (the schema's): a missing one fails the open, so the
        // names the program uses are known to exist from then on.
        std::vector<FieldDeclaration> fields = {};
        // A memo file that cannot be opened leaves the table open without its long texts
        // (they read as empty, writing one fails) and memoFault() says why.
        bool tolerateMemoFault = false;
        // The records are not read into memory at open (tools that stream a table): only
        // the header, the fields, the memo file and readStoredRecords() may be used then,
        // and the table is open for reading only.
        bool streamRecords = false;
        // False: the records are read into memory at open, as for a file that cannot be
        // mapped, instead of being read from a shared mapping of the file.
        bool mapRecords = true;
    };

    // Opens `path` (a .dbf). Reads and checks the header and the records; builds the
    // orders. An index file that is missing or does not agree with the table (its tags,
    // its key counts, a sample of its keys, a write cut short) is rebuilt, and the rebuild
    // goes to the store log.
    static Result<std::unique_ptr<Table>> open(const QString& path, const Options& options);
    // Creates a new, empty table file (and its memo and index files) at `path`.
    static Status create(const QString& path, const std::vector<FieldDeclaration>& fields, const std::vector<OrderDefinition>& orders,
                         const QByteArray& backlink, FileSystem* fs = nullptr);

    ~Table();
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    // Rebuilds the index file when an update of it failed, and syncs; the destructor does the same
    // but cannot report a failure.
    Status close();

    QString name() const;  // file name without extension, lower case
    const QString& path() const { return path_; }
    const DbfHeader& header() const { return header_; }
    const std::vector<Field>& fields() const { return header_.fields; }
    // Index of the field with this name (any letter case), or -1: for asking whether a
    // file has a field.
    int fieldIndex(QAnyStringView name) const { return header_.fieldIndex(name); }
    // Index of a field the program names: an unknown name is reported as a name fault
    // (data/name_fault.h) and gives -1, which reads as the empty value and fails a write.
    int requireField(QAnyStringView name) const;
    OpenMode mode() const { return mode_; }
    bool readOnly() const { return readOnly_; }

    // ---- orders and restriction (data/table_orders.h does the work)
    int orderCount() const { return orders_.count(); }
    const OrderDefinition& orderDefinition(int number) const { return orders_.definition(number); }
    // 0 selects storage order; 1..orderCount() the numbered orders. Others are ignored.
    void setOrder(int number);
    int order() const { return orders_.active(); }
    // Orders by their tag names (data/schema.h names them), any letter case. An unknown
    // tag is reported as a name fault (data/name_fault.h): orderNumber() gives -1 then and
    // setOrder() changes nothing.
    int orderNumber(QAnyStringView tag) const { return orders_.numberOf(tag); }
    void setOrder(QAnyStringView tag);
    // The active order's tag; empty in storage order.
    QString orderTag() const { return orders_.activeTag(); }
    // A restriction changes only what is visible; it does not move the cursor.
    void setRestriction(Predicate predicate, KeyRange range = {});
    // The same, when the caller knows (ascending) every record that can pass: only those
    // are tested now. Later rebuilds of the visible records test every record again.
    void setRestriction(Predicate predicate, const std::vector<std::uint32_t>& candidates);
    // Every record (marked ones included), ascending, whose numeric field `field` may hold
    // `value`: those that hold it and those whose bytes hold no plain number. An in-memory
    // lookup for one field, built on first use and kept up to date on every write; it
    // writes no file.
    std::vector<std::uint32_t> positionsOfNumber(int field, const Decimal& value) const {
        return orders_.positionsOfNumber(field, value);
    }
    void clearRestriction();
    bool hasRestriction() const { return orders_.hasRestriction(); }

    // ---- the cursor
    void first();
    void last();
    void next();
    void previous();
    // Moves to a storage position whatever its mark or the restriction; a position
    // outside 1..recordCount() puts the cursor at the end.
    void go(std::uint32_t position);
    bool atEnd() const { return atEnd_; }
    bool atBeginning() const { return atBeginning_; }
    // The current storage position; 0 at the end (and in an empty table).
    std::uint32_t position() const { return atEnd_ ? 0 : position_; }
    // All records in the file, marked ones included.
    std::uint32_t recordCount() const { return header_.recordCount; }

    // The current record's fields; at the end every field reads as its empty value.
    bool isDeleted() const;
    Value value(QAnyStringView field) const;
    QString text(QAnyStringView field) const;
    Decimal number(QAnyStringView field) const;
    QDate date(QAnyStringView field) const;
    bool logical(QAnyStringView field) const;
    Record current() const { return Record(this, position()); }
    Record record(std::uint32_t position) const { return Record(this, position); }

    // The first visible record, in the active order, that satisfies the condition becomes
    // current; when none does the cursor is at the end and false is returned.
    bool find(const Predicate& predicate);
    // The same for the condition "the field equals `key`": the first visible record whose
    // field holds the key (in storage order among several) becomes current. Answered by
    // binary search in the order on that field; a field without an order is scanned in the
    // active order, as find() does. A key the field cannot hold matches nothing.
    bool findKey(QAnyStringView field, const Value& key);
    // The number of the order that sorts by `field`, or 0 when none does.
    int orderOf(QAnyStringView field) const { return orders_.numberOnField(header_.fieldIndex(field)); }

    // ---- visible rows, in the active order (the grids use these)
    int visibleCount() const { return int(orders_.visible().size()); }
    std::uint32_t visibleAt(int row) const { return orders_.visible()[std::size_t(row)]; }
    // The row of a storage position among the visible records, or -1.
    int rowOf(std::uint32_t position) const { return orders_.rowOf(position); }

    // Reads in the records that another program appended to the file since the table read
    // it (under the header lock, as an append does), so that a search, such as the test for
    // a number in use, sees them. A table open for reading only is left as it is.
    Status takeInOtherAppends();

    // ---- writes
    // Appends a record holding `values` (the other fields blank), which becomes current. The
    // record goes to the file with its values in one write, before the header's record
    // count: a crash leaves either no new record or the whole of it. A value that does not
    // fit its field appends nothing.
    Status append(const std::vector<std::pair<QString, Value>>& values = {});
    // Writes fields of the current record (nothing at the end: an error).
    Status setValue(QAnyStringView field, const Value& value);
    Status setValues(const std::vector<std::pair<QString, Value>>& values);
    Status markDeleted();
    // Takes the deletion mark off the current record again (undoes markDeleted).
    Status recall();
    // Marks every record that satisfies the condition, whatever the restriction; returns
    // how many were marked. Syncs once.
    Result<int> markDeletedWhere(const Predicate& predicate);
    // Sets a field on every record not marked deleted (or on those of them that satisfy
    // the condition), whatever the restriction; returns how many. Syncs once.
    Result<int> replaceAll(QAnyStringView field, const Value& value, const Predicate& predicate = {});
    // The sum over the visible records, exact; empty when it does not fit 64 bits.
    std::optional<Decimal> sum(QAnyStringView field) const;

    // ---- maintenance (the table should be open for exclusive use; data/table_maintenance.h
    // does the work and tells more)
    // Removes the marked records for good; positions are renumbered. Rebuilds the index.
    Status pack() { return TableMaintenance::pack(*this); }
    // Appends every record of another table file that is not marked deleted there; returns
    // the count appended, and in `warning` how many values did not fit.
    Result<int> appendFrom(const QString& otherPath, QString* warning = nullptr) {
        return TableMaintenance::appendFrom(*this, otherPath, warning);
    }
    // Rebuilds the orders from the records and writes the index file.
    Status reindex() { return TableMaintenance::reindex(*this); }
    // Writes the index file from the orders in memory.
    Status writeIndex() { return TableMaintenance::writeIndex(*this); }
    bool indexDirty() const { return indexDirty_; }
    // The key bytes of an order's tag for a record, as the compound index holds them.
    QByteArray indexKey(int order, std::uint32_t position) const { return orders_.indexKey(order, position); }
    // The sorted positions of an order (all records, marked ones included).
    const std::vector<std::uint32_t>& orderPositions(int order) const { return orders_.positions(order); }

    // ---- observers
    // Calls `observer` after every change until the subscription goes.
    [[nodiscard]] Subscription subscribe(std::function<void(const TableChange&)> observer);

    // Raw record bytes (for Record and tools), valid until the table changes.
    const char* recordBytes(std::uint32_t position) const {
        return (mapping_.mapped() ? mappedRecords_ : data_.data()) + std::size_t(position - 1) * header_.recordLength;
    }
    // Calls `each(first, count, records)` for the records 1..recordCount() in storage order,
    // a piece at a time (`records` holds `count` records from position `first` on): read
    // into a small buffer when the records are mapped, so that a pass over every record
    // leaves the process holding none of their pages. A piece that cannot be read ends the
    // pass with its failure.
    Status scanRecords(const std::function<void(std::uint32_t first, std::uint32_t count, const char* records)>& each) const;
    // Whether the record carries the deletion mark. Mapped records' marks are kept apart
    // from the mapping (a bit each, read at open and kept up to date on every write), so that
    // testing them does not touch every page of the file.
    bool markedDeleted(std::uint32_t position) const {
        return mapping_.mapped() ? bool(marks_[position - 1]) : recordBytes(position)[0] == '*';
    }
    // True while the records are read from a shared mapping of the file, false when they
    // were read into memory.
    bool recordsMapped() const { return mapping_.mapped(); }
    // After a long read of mapped records (a report): the process lets go of the pages it
    // read, which stay in the system's cache. Nothing else changes.
    void releaseReadPages() const { mapping_.releasePages(); }
    // Whether the file still holds the records the table counts: another program may have
    // shortened it since the table opened. The failure says so as the open of such a file
    // does; the records past the new end then read as empty.
    Status checkFile() const;
    const MemoFile* memo() const { return memo_.get(); }
    // Why the memo file was left out at open (Options::tolerateMemoFault), or empty.
    const QString& memoFault() const { return memoFault_; }
    // Why writing to the table is refused (records the header's count does not reach), or
    // empty.
    const QString& writeRefusal() const { return tailFault_; }
    // The whole records the file holds past the header's count (a count made too low, or
    // records another program appended without counting them); 0 when writeRefusal() is
    // empty.
    std::uint32_t recordsPastCount() const { return pastCount_; }
    // Reads `count` records from position `first` on, as the file holds them, into `out`
    // (count × recordLength bytes); the records past the count may be read too. For tables
    // opened with streamRecords. A record that starts with neither a blank nor the deletion
    // mark is refused, as at open.
    Status readStoredRecords(std::uint32_t first, std::uint32_t count, char* out) const;

private:
    friend class TableMaintenance;

    Table() = default;
    Status load();
    void moveToEdge(bool front);  // first() or last()
    // The cursor at `position` after a search; 0: at the end. True when found.
    bool settle(std::uint32_t position);
    Status readHeader(std::int64_t* size);
    Status reserveRecords(std::size_t bytes);
    // `refused`: the memory was asked for and not given.
    Status refuseTooBig(std::size_t bytes, bool refused = false) const;
    Status inspectTail(std::int64_t size, bool repair);
    Status refreshCount();
    Status appendLocked(const std::vector<std::pair<QString, Value>>& values);
    // Encodes `values` into the record bytes `record`; the code page's notes go to `notes`,
    // the fields written to `fields`. Nothing is written to the file but the long texts;
    // `replacesMemos` when `record` is a record of this table whose long texts are replaced.
    Status encodeValues(const std::vector<std::pair<QString, Value>>& values, char* record, QStringList& notes,
                        std::vector<int>* fields = nullptr, bool replacesMemos = false) const;
    Status readRecords(std::size_t bytes, bool buildOrders);
    Status refuseReadOnly() const;
    // Writes a record's bytes to the file (and to the records in memory, when they are
    // held there); a failure leaves the record as it was where it can.
    Status putRecord(std::uint32_t position, const char* bytes, bool durable);
    Status writeRecord(std::uint32_t position, const char* bytes, bool durable);
    // The record bytes held in memory (records not mapped) of a position, for changing.
    char* heldRecord(std::uint32_t position) { return data_.data() + std::size_t(position - 1) * header_.recordLength; }
    // Maps the records (the first `bytes` bytes past the header); false when not possible.
    bool mapRecords(std::size_t bytes);
    // Makes the records up to the header's count reachable after the file grew.
    Status coverRecords();
    // Reads the mapped records into memory and drops the mapping, for work that builds
    // records in memory (the append from another table file).
    Status holdRecords();
    Status refuseCut() const;
    Status writeHeaderCount(bool durable);
    Status syncAll();
    void notify(TableChange::Kind kind, std::uint32_t position = 0);

    QString path_;
    OpenMode mode_ = OpenMode::Shared;
    bool readOnly_ = false;
    bool loadRecords_ = true;  // false: only the header is read at open
    Durability durability_ = Durability::Sync;
    FileSystem* fs_ = nullptr;
    std::unique_ptr<File> file_;
    std::unique_ptr<MemoFile> memo_;
    std::unique_ptr<CdxFile> index_;  // open while it is in step with the orders
    DbfHeader header_;
    QByteArray headerBytes_;
    RecordBytes data_;  // the records, when they are not mapped
    FileMapping mapping_;
    const char* mappedRecords_ = nullptr;  // the first record in the mapping
    bool mapWanted_ = true;
    std::vector<bool> marks_;  // the deletion marks of the mapped records
    std::vector<FieldDeclaration> declaredFields_;
    Orders orders_{*this};
    std::uint32_t position_ = 0;
    bool atEnd_ = true;
    bool atBeginning_ = true;
    bool indexDirty_ = false;
    bool dateStamped_ = false;
    bool tolerateMemoFault_ = false;
    QString memoFault_;
    QString tailFault_;
    std::uint32_t pastCount_ = 0;
    std::vector<std::shared_ptr<Subscription::Slot>> observers_;
};

}  // namespace data
