#pragma once
// A lease on an open table of the database: a counted handle. The table stays alive as long
// as a lease on it does, and the database refuses to close it, or to open it again in
// another mode, while a lease other than its own is held (Database::holders). Every window,
// model, dialog and tool that keeps a table keeps a lease; a plain pointer or reference to
// the table is for the length of one call.

#include <memory>

namespace data {

class Table;

class TableLease {
public:
    TableLease() = default;
    explicit TableLease(std::shared_ptr<Table> table) : table_(std::move(table)) {}

    Table* get() const { return table_.get(); }
    Table* operator->() const { return table_.get(); }
    Table& operator*() const { return *table_; }
    explicit operator bool() const { return bool(table_); }
    // Lets go of the table (the lease is empty afterwards).
    void reset() { table_.reset(); }

    friend bool operator==(const TableLease& a, const TableLease& b) { return a.table_ == b.table_; }

private:
    std::shared_ptr<Table> table_;
};

}  // namespace data
