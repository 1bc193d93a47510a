#pragma once
// A read-only view of one record of an open table (data/table.h), and the conditions that
// searches and restrictions test records with.

#include "data/decimal.h"
#include "data/value.h"

#include <QAnyStringView>
#include <QDate>
#include <QString>

#include <cstdint>
#include <functional>
#include <string_view>

namespace data {

class Table;

// A read-only view of one record, valid until the table changes.
class Record {
public:
    Record(const Table* table, std::uint32_t position) : table_(table), position_(position) {}
    std::uint32_t position() const { return position_; }
    bool isDeleted() const;
    Value value(int field) const;
    Value value(QAnyStringView field) const;
    QString text(QAnyStringView field) const;       // right blanks trimmed
    Decimal number(QAnyStringView field) const;
    QDate date(QAnyStringView field) const;         // invalid: the empty date
    bool logical(QAnyStringView field) const;
    // The field's raw bytes in the file's code page (fast tests on dates and codes).
    std::string_view raw(int field) const;

private:
    const Table* table_;
    std::uint32_t position_;
};

using Predicate = std::function<bool(const Record&)>;

}  // namespace data
