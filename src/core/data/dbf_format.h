#pragma once
// The xBase table file of the dialect with a database container (version byte 0x30):
// the 32-byte header, 32-byte field descriptors, the 0x0D terminator, the 263-byte
// backlink to the container, then fixed-length records (deletion flag first) and a final
// 0x1A. This file turns header bytes into a description and record bytes into values and
// back; it does no file access of its own.

#include "data/codepage.h"
#include "data/result.h"
#include "data/value.h"

#include <QByteArray>
#include <QDate>
#include <QAnyStringView>
#include <QString>

#include <cstdint>
#include <string_view>
#include <vector>

namespace data {

class MemoFile;

// A field as the program declares it when it creates a table.
struct FieldDeclaration {
    const char* name;  // lower case, at most 10 characters
    char type;         // 'C', 'N', 'D', 'L', 'M' (and 'I', 'B', 'Y', 'T', 'F' for tests)
    int length;
    int decimals = 0;
    std::uint8_t flags = 0;
};

struct Field {
    QString name;          // lower case
    char type = 'C';
    int length = 0;
    int decimals = 0;
    std::uint8_t flags = 0;
    int offset = 0;        // in the record; the deletion flag is byte 0
    int nullBit = -1;      // bit in the null-flags field, or -1
    int varLengthBit = -1; // for V/Q fields, or -1

    bool isSystem() const { return (flags & 0x01) != 0; }
    bool isBinary() const { return (flags & 0x04) != 0; }
    bool isMemo() const { return type == 'M' || type == 'G' || type == 'W' || type == 'P'; }
};

struct DbfHeader {
    static constexpr int kBacklinkSize = 263;
    static constexpr std::uint8_t kFlagCdx = 0x01;
    static constexpr std::uint8_t kFlagMemo = 0x02;
    static constexpr std::uint8_t kFlagContainer = 0x04;

    std::uint8_t version = 0x30;
    QDate lastUpdate;
    std::uint32_t recordCount = 0;
    std::uint16_t headerLength = 0;
    std::uint16_t recordLength = 0;
    std::uint8_t tableFlags = 0;
    std::uint8_t codePageMark = 0xC9;
    std::vector<Field> fields;  // the hidden null-flags field included, at the end
    QByteArray backlink;        // the container's relative path, or empty for a free table
    int nullFlagsField = -1;    // index into fields, or -1

    bool hasCdx() const { return (tableFlags & kFlagCdx) != 0; }
    bool hasMemo() const { return (tableFlags & kFlagMemo) != 0; }
    const Codepage& codepage() const { return Codepage::fromMark(codePageMark); }
    std::int64_t dataOffset(std::uint32_t position) const {  // position is 1-based
        return std::int64_t(headerLength) + std::int64_t(position - 1) * recordLength;
    }
    // Index of the field with this name (any letter case), or -1.
    int fieldIndex(QAnyStringView name) const;
};

namespace dbf {

// Builds the description of a new table: offsets, record and header length. The table
// gets the 1251 mark, the given flags (a memo field adds kFlagMemo) and the backlink.
DbfHeader makeHeader(const std::vector<FieldDeclaration>& fields, std::uint8_t tableFlags, const QByteArray& backlink,
                     Codepage::Id codepage = Codepage::Cp1251);

// Parses and checks a header: `bytes` holds at least the first 32 bytes of the file (the
// whole header when the file has one), `fileSize` is the file's size. Everything that
// contradicts the file size, an unknown field kind, overlapping or out-of-record fields
// gives an error that names `fileName` and what is wrong.
Result<DbfHeader> parseHeader(const QByteArray& bytes, std::int64_t fileSize, const QString& fileName);
// How many bytes parseHeader needs: the header length from bytes 8-9 (at least 32).
std::uint16_t headerLengthOf(const QByteArray& first32);

// Every record of `count` (each `recordLength` bytes, the first at `position`) starts with
// a blank or the deletion mark '*'; any other first byte means the records are not where
// the header puts them (a header or record length that is off), and the table is refused
// with a message naming `fileName` and the record.
Status checkRecordStarts(const char* records, std::uint32_t count, std::size_t recordLength, std::uint32_t position,
                         const QString& fileName);

// The header bytes (headerLength of them) for the description.
QByteArray buildHeader(const DbfHeader& header);
// Writes the record count and last-update date into an existing header image.
void patchCount(char* header32, std::uint32_t recordCount, const QDate& lastUpdate);

// A record with every field holding the empty value of its kind, written as every xBase
// reader takes it the same way: blanks for text and the empty date (8 blanks), a zero
// right-aligned in the field's width and decimals ("0", "0.00") for numbers, 'F' for a
// logical, zeros for binary kinds. (A blank number or logical reads as 0 and false here,
// but as NULL in readers that map the table to SQL.)
QByteArray blankRecord(const DbfHeader& header);
// The same record as older versions of the program wrote it: blanks for numbers and
// logicals too (an append cut short may have left one).
QByteArray blankRecordWithBlankNumbers(const DbfHeader& header);

// The value of a field in the record bytes. A memo field needs `memo` (else it reads as
// empty). Unparsable numbers read as zero, undecodable dates as the empty date.
Value decode(const DbfHeader& header, const Field& field, const char* record, const MemoFile* memo);

// Writes the value into the record bytes. A number that does not fit the field, a text
// for a number field that is no number and a memo field without memo file are errors;
// nothing is changed then. With `replacesMemo`, a memo field's text takes the place of the
// memo the record points to now (see MemoFile::write); only for a record of this table.
Status encode(const DbfHeader& header, const Field& field, const Value& value, char* record, MemoFile* memo,
              bool replacesMemo = false);

// The text of a number field when it is written plainly: blanks, an optional minus, digits
// without a needless leading zero, a point and exactly `decimals` digits when the field has
// decimals, not minus zero, at most 18 digits. That text is what the field's value prints
// as; for any other writing (a blank field included) the view is empty.
std::string_view plainNumberText(const char* field, int length, int decimals);

// The empty value of a field's kind: blank text, zero, the empty date, false.
Value emptyValue(const Field& field);

}  // namespace dbf
}  // namespace data
