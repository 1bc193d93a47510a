#pragma once
// The index file of a table that is written record by record, as a replacement built from
// a stream of records is: the keys of its orders are collected from each record as it is
// written, and the file's image is made from them at the end, sorted as the table's orders
// sort them (so that the table, once opened, finds the file in step and does not rebuild
// it). Nothing here touches a file.

#include "data/dbf_format.h"
#include "data/result.h"
#include "data/table_orders.h"

#include <QByteArray>

#include <cstdint>
#include <string>
#include <vector>

namespace data {

class IndexKeys {
public:
    // The orders of a table with this header (their fields must be in it); `expected` is
    // how many records are likely to come, for the memory to be reserved once.
    static Result<IndexKeys> start(const DbfHeader& header, const std::vector<OrderDefinition>& orders, std::uint32_t expected = 0);

    bool empty() const { return tags_.empty(); }
    // The keys of the next record (positions count from 1 in the order of the calls).
    void add(const char* record);
    std::uint32_t count() const { return count_; }
    // The index file's image with every record added so far.
    QByteArray image() const;

private:
    struct Tag {
        QByteArray name;  // the tag's
        Field field;
        int keyLength = 0;
        bool numeric = false;  // sorted by the order's number key, else by the key's bytes
        bool rawKey = true;    // the index key is the field's bytes
        std::string sortBytes;               // per record: the field's first keyLength bytes
        std::string keyBytes;                // per record: the index key, when not rawKey
        std::vector<std::uint64_t> sortKeys;  // per record: the number key, when numeric
    };

    IndexKeys() = default;

    const DbfHeader* header_ = nullptr;
    std::vector<Tag> tags_;
    std::uint32_t count_ = 0;
};

}  // namespace data
