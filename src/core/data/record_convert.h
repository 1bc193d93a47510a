#pragma once
// The conversion of records of one table file into the layout of another, field by field
// where the names agree (other fields stay blank). The map from the one layout to the other
// is made once: each field pair is a plain byte copy where the kind, the width and the code
// page agree, a byte-for-byte recoding of a text from another code page, the plain text of
// a number of the same decimals, or else a decode and encode of its value. Tables of the very
// same layout are copied record for record.

#include "data/dbf_format.h"

#include <QString>

#include <array>
#include <vector>

namespace data {

class MemoFile;

class RecordConverter {
public:
    // From records of `from` (long texts read from `fromMemo`) to records of `to` (long texts
    // written to `toMemo`); both headers and memo files outlive the converter.
    RecordConverter(const DbfHeader& from, const MemoFile* fromMemo, const DbfHeader& to, MemoFile* toMemo);

    // One record `in` of the source layout into `out` of the target layout (in and out may be
    // the same bytes only when identical()). A value that does not fit its field leaves the
    // field empty and is counted in `problems`, the first one's message kept in `first`.
    void convert(const char* in, char* out, int& problems, QString& first) const;

    // The two layouts are the same: a record is its bytes, with the deletion flag cleared.
    bool identical() const { return identical_; }
    // A long-text field is read or written on the way (the memo files are not for threads).
    bool longTexts() const { return longTexts_; }

private:
    struct Mapping {
        int from;
        int to;
        bool copyBytes;
        bool recode = false;       // text from another code page: byte for byte through `recoded_`
        bool plainNumber = false;  // a number of the same decimals: its text when written plainly
    };

    const DbfHeader& from_;
    const MemoFile* fromMemo_;
    const DbfHeader& to_;
    MemoFile* toMemo_;
    std::vector<Mapping> map_;
    // The source code page's bytes as the target's code page writes them ('?' for what it
    // cannot hold, as when the text is encoded).
    std::array<char, 256> recoded_{};
    QByteArray blank_;
    bool identical_ = false;
    bool longTexts_ = false;
};

}  // namespace data
