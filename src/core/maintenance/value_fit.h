#pragma once
// Whether the values of a loaded table are those of the folder's table: for each field that
// the two share by name and whose values might not fit (a shorter text, another code page,
// other decimals or width, another kind), the values that came out otherwise are counted.

#include "maintenance/load.h"

#include "data/dbf_format.h"

#include <QString>

#include <vector>

namespace data {
class MemoFile;
}

namespace maintenance {

// Compares each record of the folder's table with the record it became, as the load
// converts them one after the other. Fields that cannot change on the way are not read.
class ValueFit {
public:
    // Records of `from` (long texts in `fromMemo`) loaded as records of `to`; the headers
    // and the memo file outlive the check.
    ValueFit(const data::DbfHeader& from, const data::MemoFile* fromMemo, const data::DbfHeader& to);
    // False when no value can change on the way: check() may then be skipped.
    bool needed() const { return !pairs_.empty(); }
    // A live record of the folder's table and the record it became.
    void check(const char* from, const char* to);
    // The fields with changed values, in the loaded table's field order.
    std::vector<FieldChange> changes() const;

private:
    struct Pair {
        int from;
        int to;
        FieldChange change;
    };
    const data::DbfHeader& from_;
    const data::MemoFile* fromMemo_;
    const data::DbfHeader& to_;
    std::vector<Pair> pairs_;
};

}  // namespace maintenance
