#pragma once
// Whether the values of a loaded table are those of the folder's table: for each field that
// the two share by name and whose values might not fit (a shorter text, another code page,
// other decimals or width, another kind), the values that came out otherwise are counted.
// A number, date or logical value of the folder's table that cannot be read at all (letters
// in a number, a month 13) is counted apart and loaded as the empty value of its field. A
// code-page mark the store does not know, and a user's hash text that no login would check,
// are named.

#include "maintenance/load.h"

#include "data/dbf_format.h"

#include <QString>
#include <QStringList>

#include <cstdint>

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
    bool needed() const { return !pairs_.empty() || !reads_.empty() || hashField_ >= 0; }
    // A live record of the folder's table (its position there) and the record it became;
    // an unreadable value is made empty in `to`.
    void check(std::uint32_t position, const char* from, char* to);
    // The fields with changed values, in the loaded table's field order.
    std::vector<FieldChange> changes() const;
    // The fields with unreadable values, in the loaded table's field order.
    std::vector<FieldChange> unreadable() const;
    // Other findings, a Russian phrase each.
    QStringList notes() const;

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
    std::vector<Pair> reads_;  // fields whose stored text must be readable
    int hashField_ = -1;       // the users' pwhash in the folder's table
    QStringList hashFaults_;
    QString codepageNote_;
};

}  // namespace maintenance
