/*
 * Turns the raw bytes of an xBase table into a header description and typed values, and back
 * again. parseHeader checks a header and yields a DbfHeader with the offsets, widths and flag bits
 * of its fields; makeHeader builds the same description from declarations, and buildHeader writes
 * it out as bytes. blankRecord, decode and encode then work on one record buffer at a time and
 * find each field through that description, so the buffer must be recordLength bytes long and
 * belong to the same header. Memo kinds keep a block number in the record and go through MemoFile
 * for their contents. Nothing here keeps state between calls.
 */
#include "data/dbf_format.h"

#include "data/memo_file.h"

#include <QTime>

#include <algorithm>
#include <cstring>
#include <string>

namespace data {
namespace {

// The bytes go through uint8_t because char may be signed: a byte of 0x80 would otherwise be
// extended with ones and spoil the higher byte.
std::uint16_t le16(const char* p) { return std::uint16_t(std::uint8_t(p[0]) | (std::uint8_t(p[1]) << 8)); }
std::uint32_t le32(const char* p) {
    return std::uint32_t(std::uint8_t(p[0])) | (std::uint32_t(std::uint8_t(p[1])) << 8) |
           (std::uint32_t(std::uint8_t(p[2])) << 16) | (std::uint32_t(std::uint8_t(p[3])) << 24);
}
void put16(char* p, std::uint16_t v) { p[0] = char(v & 0xFF); p[1] = char(v >> 8); }
void put32(char* p, std::uint32_t v) { for (int i = 0; i < 4; ++i) p[i] = char((v >> (8 * i)) & 0xFF); }
std::int64_t le64(const char* p) {
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | std::uint8_t(p[i]);
    return std::int64_t(v);
}
void put64(char* p, std::int64_t value) {
    auto v = std::uint64_t(value);
    for (int i = 0; i < 8; ++i) { p[i] = char(v & 0xFF); v >>= 8; }
}


bool knownType(char t) {
    switch (t) {
    case 'C': case 'N': case 'F': case 'D': case 'L': case 'M': case 'G': case 'P': case 'W':
    case 'I': case 'B': case 'Y': case 'T': case 'V': case 'Q': case '0':
        return true;
    default:
        return false;
    }
}

// The width a kind must have, or 0 when any width from 1 up is allowed.
int fixedWidth(char t) {
    // makeHeader lets this width override the declared one, and parseHeader refuses a file whose
    // field differs from it, apart from the ten-byte M of the older dialects.
    switch (t) {
    case 'D': return 8;
    case 'L': return 1;
    case 'M': case 'G': case 'P': case 'W': case 'I': return 4;
    case 'B': case 'Y': case 'T': return 8;
    default: return 0;
    }
}

// The note of a text written with characters the table's code page cannot hold.
Status lostCharacters(const DbfHeader& h, const Field& f, const QString& lost) {
    // Lost characters do not fail the write: the status is a success that carries a note, so a
    // caller testing for failure alone goes on with the record.
    if (lost.isEmpty()) return {};
    return Status::succeededWithNote(QStringLiteral("Поле %1: символы «%2» не входят в кодовую страницу %3 и записаны как «?»")
                                         .arg(f.name, lost).arg(int(h.codepage().id())));
}

QString failText(const QString& file, const QString& what) { return QStringLiteral("%1: %2").arg(file, what); }

// Bits are counted from the lowest bit of the first byte of the flags field: bit 10 is bit 2 of
// its second byte. A field without a bit, a table without a flags field and a bit beyond the
// field's width all read as not set.
bool nullFlagSet(const DbfHeader& h, const char* record, int bit) {
    if (bit < 0 || h.nullFlagsField < 0) return false;
    const Field& nf = h.fields[std::size_t(h.nullFlagsField)];
    if (bit / 8 >= nf.length) return false;
    return (std::uint8_t(record[nf.offset + bit / 8]) >> (bit % 8)) & 1;
}

}  // namespace

int DbfHeader::fieldIndex(QAnyStringView name) const {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (QAnyStringView::compare(fields[i].name, name, Qt::CaseInsensitive) == 0) return int(i);
    }
    return -1;
}

namespace dbf {

// Lays the fields out one after another from offset 1, since byte 0 of a record is its deletion
// mark. A C(10) followed by a D gets offsets 1 and 11 and a record length of 19; the header then
// takes 32 + 64 + 1 bytes plus the backlink.
DbfHeader makeHeader(const std::vector<FieldDeclaration>& declared, std::uint8_t tableFlags, const QByteArray& backlink,
                     Codepage::Id codepage) {
    DbfHeader h;
    h.version = 0x30;
    h.lastUpdate = QDate::currentDate();
    h.codePageMark = Codepage::markOf(codepage);
    h.backlink = backlink.left(DbfHeader::kBacklinkSize);
    int offset = 1;
    for (const FieldDeclaration& s : declared) {
        Field f;
        f.name = QString::fromLatin1(s.name).toLower();
        f.type = s.type;
        f.length = fixedWidth(s.type) ? fixedWidth(s.type) : s.length;
        f.decimals = s.decimals;
        f.flags = s.flags;
        f.offset = offset;
        offset += f.length;
        // The memo flag of the table follows from its fields, so a caller need not pass it in
        // tableFlags.
        if (f.isMemo()) tableFlags |= DbfHeader::kFlagMemo;
        h.fields.push_back(f);
    }
    h.tableFlags = tableFlags;
    // After the loop the offset is one past the last field, which is the record length because the
    // deletion mark is already counted.
    h.recordLength = std::uint16_t(offset);
    h.headerLength = std::uint16_t(32 + 32 * h.fields.size() + 1 + DbfHeader::kBacklinkSize);
    return h;
}

// Tells from the first 32 bytes how many bytes parseHeader needs to see. The result is at least
// 32, even for a short buffer or a smaller stored length.
std::uint16_t headerLengthOf(const QByteArray& first32) {
    if (first32.size() < 32) return 32;
    return std::max<std::uint16_t>(32, le16(first32.constData() + 8));
}

// Reads the header in stages, each relying on the one before: the fixed 32 bytes, the descriptors,
// the agreement of lengths, then the record count and the flag bits. `bytes` may be just the
// beginning of the file; fileSize is the size of the whole, used to check the lengths stored in
// it.
Result<DbfHeader> parseHeader(const QByteArray& bytes, std::int64_t fileSize, const QString& fileName) {
    if (fileSize < 32 || bytes.size() < 32)
        return Status::failure(failText(fileName, QStringLiteral("файл короче заголовка таблицы")));
    const char* p = bytes.constData();
    DbfHeader h;
    h.version = std::uint8_t(p[0]);
    const std::uint8_t v = h.version;
    if (v != 0x30 && v != 0x31 && v != 0x32 && v != 0x03 && v != 0x83 && v != 0xF5 && v != 0x8B && v != 0x04)
        return Status::failure(failText(fileName, QStringLiteral("неизвестный тип таблицы (байт версии 0x%1)").arg(v, 2, 16, QLatin1Char('0'))));
    const bool containerDialect = v == 0x30 || v == 0x31 || v == 0x32;
    {
        const int yy = std::uint8_t(p[1]);
        // The container dialect keeps the last two digits, so both 24 and 124 give 2024. The
        // others count from 1900: 124 gives 2024. A month or day out of range leaves an invalid
        // date and does not stop the table from opening.
        const int year = containerDialect ? 2000 + yy % 100 : 1900 + yy;
        h.lastUpdate = QDate(year, std::uint8_t(p[2]), std::uint8_t(p[3]));
    }
    h.recordCount = le32(p + 4);
    h.headerLength = le16(p + 8);
    h.recordLength = le16(p + 10);
    h.tableFlags = std::uint8_t(p[28]);
    h.codePageMark = std::uint8_t(p[29]);
    // 33 is the smallest possible header: 32 fixed bytes and the terminator.
    if (h.headerLength < 33 || std::int64_t(h.headerLength) > fileSize)
        return Status::failure(failText(fileName, QStringLiteral("длина заголовка (%1) не согласуется с размером файла (%2)").arg(h.headerLength).arg(fileSize)));
    // The descriptor loop indexes up to headerLength, so the buffer must reach that far before it
    // starts.
    if (bytes.size() < h.headerLength)
        return Status::failure(failText(fileName, QStringLiteral("заголовок прочитан не полностью")));
    if (h.recordLength < 1)
        return Status::failure(failText(fileName, QStringLiteral("длина записи равна нулю")));
    // Field descriptors up to the 0x0D terminator.
    int pos = 32;
    int nextOffset = 1;
    bool terminated = false;
    int nullableBits = 0;
    // The bits cannot be given out until it is known whether the table has a flags field, which
    // may come after the fields that need it.
    std::vector<std::pair<int, bool>> pendingBits;  // per field: (nullable, var-length)
    // In the container dialect the terminator is followed by the backlink: a descriptor
    // that makes no sense where only the backlink fits means the terminator is missing
    // (the backlink was read as a descriptor).
    const int descriptorsEnd = containerDialect ? h.headerLength - 1 - DbfHeader::kBacklinkSize : h.headerLength;
    const auto noTerminator = [&] {
        return Status::failure(failText(fileName, QStringLiteral("нет признака конца описаний полей (байт 0x0D после описания поля %1)").arg(h.fields.size())));
    };
    while (pos < h.headerLength) {
        if (p[pos] == 0x0D) { terminated = true; break; }
        // A descriptor whose 32 bytes run past the place left for descriptors is reading the
        // backlink. Whatever is then found wrong with it is reported as a missing terminator
        // instead of as a bad field.
        const bool inBacklink = containerDialect && pos + 32 > descriptorsEnd;
        const auto bad = [&](const QString& what) { return inBacklink ? noTerminator() : Status::failure(failText(fileName, what)); };
        if (pos + 32 > h.headerLength)
            return bad(QStringLiteral("описание поля выходит за конец заголовка"));
        const char* d = p + pos;
        Field f;
        // A name may fill all 11 bytes without a closing zero, so the search for its end is
        // bounded.
        const int nameLen = int(strnlen(d, 11));
        f.name = QString::fromLatin1(d, nameLen).toLower();
        f.type = d[11];
        // Raised to upper case before the checks, because they and the switches in decode and
        // encode compare with capital letters.
        if (f.type >= 'a' && f.type <= 'z') f.type = char(f.type - 'a' + 'A');
        f.length = std::uint8_t(d[16]);
        f.decimals = std::uint8_t(d[17]);
        f.flags = std::uint8_t(d[18]);
        if (!knownType(f.type))
            return bad(QStringLiteral("поле %1 неизвестного типа '%2'").arg(f.name, QString::fromLatin1(&d[11], 1)));
        if (f.name.isEmpty())
            return bad(QStringLiteral("поле без имени в описании %1").arg((pos - 32) / 32 + 1));
        // Outside the container dialect the decimals byte of a character field is the high byte of
        // its length: bytes 44 and 1 mean 44 + 256 = 300 characters. This must come before the
        // zero-length check, since a length of 256 has a low byte of 0.
        if (f.type == 'C' && !containerDialect) f.length += 256 * f.decimals, f.decimals = 0;
        if (f.length < 1)
            return bad(QStringLiteral("поле %1 нулевой длины").arg(f.name));
        // The exception is a memo field that keeps its block number as ten characters of text,
        // which decode reads as a number.
        if (fixedWidth(f.type) && f.length != fixedWidth(f.type) && !(f.type == 'M' && f.length == 10 && !containerDialect))
            return bad(QStringLiteral("поле %1 типа %2 имеет недопустимую длину %3").arg(f.name, QString(QLatin1Char(f.type))).arg(f.length));
        if ((f.type == 'N' || f.type == 'F') && (f.length > 20 || f.decimals >= f.length))
            return bad(QStringLiteral("числовое поле %1 с недопустимым размером %2,%3").arg(f.name).arg(f.length).arg(f.decimals));
        const std::uint32_t storedOffset = le32(d + 12);
        // A stored offset of zero means the writer left it out, and the field then follows the
        // previous one. Other dialects get the running offset whatever those four bytes hold.
        f.offset = (containerDialect && storedOffset != 0) ? int(storedOffset) : nextOffset;
        // Offset 0 belongs to the deletion mark. This bound is what lets decode and encode index
        // the record without checking again.
        if (f.offset < 1 || f.offset + f.length > h.recordLength)
            return bad(QStringLiteral("поле %1 выходит за пределы записи").arg(f.name));
        nextOffset = f.offset + f.length;
        if (f.type == '0') {
            h.nullFlagsField = int(h.fields.size());
        } else {
            // The flags field itself gets no entry here, so the loop that hands out the bits has
            // to skip it too, or the later fields would take each other's flags.
            pendingBits.push_back({(f.flags & 0x02) ? 1 : 0, f.type == 'V' || f.type == 'Q'});
        }
        h.fields.push_back(f);
        pos += 32;
    }
    if (!terminated)
        return noTerminator();
    // The records start right after the descriptors: the terminator and, in the container
    // dialect, the backlink. Other dialects' writers may leave one more byte after the
    // terminator. A header length that says otherwise would read every record shifted.
    {
        // At the terminator pos is 32 plus 32 per field. With two fields it is 96, so a table
        // without a backlink must have a header of 97 or 98 bytes.
        const int expected = pos + 1 + (containerDialect ? DbfHeader::kBacklinkSize : 0);
        const bool agrees = containerDialect ? h.headerLength == expected : (h.headerLength == expected || h.headerLength == expected + 1);
        if (!agrees)
            return Status::failure(failText(fileName, QStringLiteral("длина заголовка (%1 байт) не согласуется с описаниями полей "
                                                                     "(полей: %2, заголовок должен занимать %3 байт): записи "
                                                                     "читались бы со сдвигом, таблица не открыта")
                                                          .arg(h.headerLength).arg(h.fields.size()).arg(expected)));
    }
    // Only a header that agrees with itself says how many records the file must hold.
    const std::int64_t need = std::int64_t(h.headerLength) + std::int64_t(h.recordCount) * h.recordLength;
    // Computed in 64 bits, as a 32-bit count times the record length can exceed 32 bits. A file
    // longer than needed is accepted; a shorter one is refused with the number of whole records
    // that fit.
    if (need > fileSize)
        return Status::failure(failText(fileName, QStringLiteral("в заголовке %1 записей, а файл вмещает только %2 (файл усечён или заголовок повреждён)")
                                                      .arg(h.recordCount)
                                                      .arg((fileSize - h.headerLength) / h.recordLength)));
    if (h.fields.empty())
        return Status::failure(failText(fileName, QStringLiteral("в таблице нет полей")));
    // Fields must not overlap.
    {
        // Once sorted by start, comparing neighbours is enough. Spans 1 to 11 and 11 to 19 merely
        // touch and pass; a second span starting at 10 fails. Gaps between fields are allowed.
        std::vector<std::pair<int, int>> spans;
        for (const Field& f : h.fields) spans.push_back({f.offset, f.offset + f.length});
        std::sort(spans.begin(), spans.end());
        for (std::size_t i = 1; i < spans.size(); ++i) {
            if (spans[i].first < spans[i - 1].second)
                return Status::failure(failText(fileName, QStringLiteral("поля записи перекрываются")));
        }
    }
    // Null-flag bits handed out in field order: the var-length bit first, then the null bit.
    int bit = 0;
    std::size_t k = 0;
    for (Field& f : h.fields) {
        if (f.type == '0') continue;
        const auto [nullable, variable] = pendingBits[k++];
        // A nullable V followed by a nullable C gives the V bit 0 for its length and bit 1 for
        // null, and the C bit 2. Changing this order would read the flags of other fields.
        if (variable) f.varLengthBit = bit++;
        if (nullable) f.nullBit = bit++;
    }
    nullableBits = bit;
    // With nowhere to keep the flags, the bits are withdrawn: nothing reads as null, V and Q
    // fields use their full width, and encode accepts a V.
    if (nullableBits > 0 && h.nullFlagsField < 0) {
        for (Field& f : h.fields) f.nullBit = f.varLengthBit = -1;
    }
    const int backlinkStart = pos + 1;
    if (containerDialect && backlinkStart + DbfHeader::kBacklinkSize <= h.headerLength) {
        QByteArray link(p + backlinkStart, DbfHeader::kBacklinkSize);
        // The backlink area has a fixed size padded with zeros, so the text ends at the first
        // zero, or fills the area when there is none.
        const int end = link.indexOf('\0');
        h.backlink = end < 0 ? link : link.left(end);
    }
    return h;
}

// Catches a header that is consistent in itself but points at the wrong place: read with a shift,
// a record would soon begin with something other than a deletion mark. `records` is a run of
// consecutive records and `position` the number of its first, used for the message. An empty run
// passes.
Status checkRecordStarts(const char* records, std::uint32_t count, std::size_t recordLength, std::uint32_t position,
                         const QString& fileName) {
    for (std::uint32_t i = 0; i < count; ++i) {
        const char c = records[std::size_t(i) * recordLength];
        if (c == ' ' || c == '*') continue;
        return Status::failure(failText(fileName, QStringLiteral("запись %1 начинается с байта 0x%2, а не с пробела или «*»: "
                                                                 "записи лежат не там, где их указывает заголовок (длина заголовка "
                                                                 "или записи неверна), таблица не открыта")
                                                      .arg(position + i)
                                                      .arg(std::uint8_t(c), 2, 16, QLatin1Char('0'))));
    }
    return {};
}

// Nothing is measured here: headerLength must already cover the descriptors, the terminator and
// the backlink, as makeHeader and parseHeader see to. The buffer starts as zeros, so bytes not set
// below, such as the padding of names, stay zero.
QByteArray buildHeader(const DbfHeader& h) {
    QByteArray out(h.headerLength, '\0');
    char* p = out.data();
    p[0] = char(h.version);
    patchCount(p, h.recordCount, h.lastUpdate);
    put16(p + 8, h.headerLength);
    put16(p + 10, h.recordLength);
    p[28] = char(h.tableFlags);
    p[29] = char(h.codePageMark);
    int pos = 32;
    for (const Field& f : h.fields) {
        char* d = p + pos;
        // Ten characters at most, so that the eleventh byte of the name stays zero and ends it.
        const QByteArray name = f.name.toUpper().toLatin1().left(10);
        std::memcpy(d, name.constData(), std::size_t(name.size()));
        d[11] = f.type;
        put32(d + 12, std::uint32_t(f.offset));
        d[16] = char(f.length & 0xFF);
        d[17] = char(f.decimals);
        d[18] = char(f.flags);
        pos += 32;
    }
    p[pos] = 0x0D;
    const int linkAt = pos + 1;
    std::memcpy(p + linkAt, h.backlink.constData(), std::size_t(std::min<qsizetype>(h.backlink.size(), DbfHeader::kBacklinkSize)));
    return out;
}

// Touches bytes 1 to 7 alone, so the count and date of an existing header can be brought up to
// date without rebuilding its descriptors. An invalid date is replaced by today's.
void patchCount(char* p, std::uint32_t recordCount, const QDate& lastUpdate) {
    const QDate d = lastUpdate.isValid() ? lastUpdate : QDate::currentDate();
    p[1] = char(d.year() % 100);
    p[2] = char(d.month());
    p[3] = char(d.day());
    put32(p + 4, recordCount);
}

QByteArray blankRecordWithBlankNumbers(const DbfHeader& h) {
    QByteArray r(h.recordLength, ' ');
    for (const Field& f : h.fields) {
        switch (f.type) {
        case 'M': case 'G': case 'P': case 'W': case 'I': case 'B': case 'Y': case 'T': case '0':
            std::memset(r.data() + f.offset, 0, std::size_t(f.length));
            break;
        default:
            break;
        }
    }
    return r;
}

// Differs from the record above in that numbers hold a written zero and logical fields an F. An
// N(5,2) becomes " 0.00", and an N(3,2) ".00".
QByteArray blankRecord(const DbfHeader& h) {
    QByteArray r = blankRecordWithBlankNumbers(h);
    for (const Field& f : h.fields) {
        char* b = r.data() + f.offset;
        if (f.type == 'L') {
            b[0] = 'F';
        } else if (f.type == 'N' || f.type == 'F') {
            // "0.00" in an N(n,2); a field too narrow for the leading zero gets ".00".
            std::string zero = f.decimals > 0 ? "0." + std::string(std::size_t(f.decimals), '0') : std::string("0");
            if (int(zero.size()) > f.length) zero.erase(0, 1);
            if (int(zero.size()) <= f.length) std::memcpy(b + f.length - int(zero.size()), zero.data(), zero.size());
        }
    }
    return r;
}

// The value decode gives for a null field or a memo without contents. Its type and decimals match
// what a filled field would give, so callers need no separate case.
Value emptyValue(const Field& f) {
    switch (f.type) {
    case 'N': case 'F': case 'I': case 'Y': return Decimal(0, f.type == 'Y' ? 4 : (f.type == 'I' ? 0 : f.decimals));
    case 'B': return 0.0;
    case 'D': return QDate();
    case 'T': return QDateTime();
    case 'L': return false;
    case 'G': case 'P': case 'W': case 'Q': return QByteArray();
    case 'M': return f.isBinary() ? Value(QByteArray()) : Value(QString());
    default: return QString();
    }
}

// Returns the number without its padding, but only when it is written in one strict form with
// exactly `decimals` digits after the point; otherwise the result is empty. With two decimals "
// 12.50" gives "12.50", while ".50", "1.5", "012.50" and "-0.00" give nothing. Empty therefore
// covers both a blank field and one in another form. The view points into the caller's buffer and
// lasts no longer than it.
std::string_view plainNumberText(const char* b, int length, int decimals) {
    const auto n = std::size_t(std::max(0, length));
    std::size_t i = 0;
    while (i < n && b[i] == ' ') ++i;
    std::size_t end = n;
    while (end > i && b[end - 1] == ' ') --end;
    if (i == end) return {};
    const std::size_t start = i;
    if (b[i] == '-') ++i;
    const std::size_t wholeStart = i;
    bool nonZero = false;
    while (i < end && b[i] >= '0' && b[i] <= '9') nonZero |= b[i++] != '0';
    const std::size_t whole = i - wholeStart;
    if (whole == 0 || (whole > 1 && b[wholeStart] == '0')) return {};
    if (decimals > 0) {
        if (i >= end || b[i] != '.') return {};
        ++i;
        const std::size_t fractionStart = i;
        while (i < end && b[i] >= '0' && b[i] <= '9') nonZero |= b[i++] != '0';
        if (i - fractionStart != std::size_t(decimals)) return {};
    }
    // Anything left over, such as a space or letter inside the number, disqualifies it. So do more
    // than 18 digits in all; any 18-digit number fits in 64 bits.
    if (i != end || whole + std::size_t(std::max(0, decimals)) > 18) return {};
    if (b[start] == '-' && !nonZero) return {};
    return std::string_view(b + start, end - start);
}

// Reports no errors: a value that cannot be read comes back as an empty or zero one of the field's
// kind. The null flag is looked at first, since the bytes of a null field say nothing.
Value decode(const DbfHeader& h, const Field& f, const char* record, const MemoFile* memo) {
    const char* b = record + f.offset;
    if (f.nullBit >= 0 && nullFlagSet(h, record, f.nullBit)) return emptyValue(f);
    switch (f.type) {
    case 'C': {
        int n = f.length;
        while (n > 0 && (b[n - 1] == ' ' || b[n - 1] == '\0')) --n;
        if (f.isBinary()) return QString::fromLatin1(b, n);  // no code-page translation
        return h.codepage().decode(std::string_view(b, std::size_t(n)));
    }
    case 'V': case 'Q': {
        int n = f.length;
        // With its bit set the field is not full, and its last byte holds the length in use: a
        // V(10) whose last byte is 4 has four characters. The length is capped at the width less
        // that byte, so a damaged one cannot read past the field. With the bit clear all ten bytes
        // are data.
        if (f.varLengthBit >= 0 && nullFlagSet(h, record, f.varLengthBit)) n = std::min<int>(std::uint8_t(b[f.length - 1]), f.length - 1);
        // Returned before the trimming below, because trailing spaces in binary data belong to it.
        if (f.type == 'Q') return QByteArray(b, n);
        while (n > 0 && b[n - 1] == ' ') --n;
        return h.codepage().decode(std::string_view(b, std::size_t(n)));
    }
    case 'N': case 'F': {
        const auto parsed = Decimal::parse(std::string_view(b, std::size_t(f.length)));
        if (!parsed) return Decimal(0, f.decimals);
        // A value with more digits than 64 bits hold at the field's decimals keeps fewer.
        const auto scaled = parsed->tryRescaled(f.decimals);
        return scaled ? *scaled : *parsed;
    }
    case 'I': return Decimal(std::int32_t(le32(b)), 0);
    case 'Y': return Decimal(le64(b), 4);
    case 'B': {
        double d;
        std::uint64_t u = std::uint64_t(le64(b));
        std::memcpy(&d, &u, sizeof d);
        return d;
    }
    case 'D': return dateFromDbf(b);
    case 'T': {
        const std::uint32_t jd = le32(b);
        const std::uint32_t ms = le32(b + 4);
        // Day 0 is the empty date and time, as blankRecord and encode write it. A time of 86400000
        // ms or more lies beyond the day and also gives an empty value.
        if (jd == 0) return QDateTime();
        const QDate date = QDate::fromJulianDay(jd);
        if (!date.isValid() || ms >= 86400000u) return QDateTime();
        return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(ms)));
    }
    case 'L': {
        const char c = b[0];
        return c == 'T' || c == 't' || c == 'Y' || c == 'y';
    }
    case 'M': case 'G': case 'P': case 'W': {
        std::uint32_t block = 0;
        if (f.length == 4) {
            block = le32(b);
        } else {
            const auto parsed = Decimal::parse(std::string_view(b, std::size_t(f.length)));
            block = parsed ? std::uint32_t(parsed->wholePart()) : 0;
        }
        // Block 0 means that nothing was ever stored. A missing memo file and a failed read give
        // the same empty value, so a caller cannot tell these cases apart.
        if (!memo || block == 0) return emptyValue(f);
        auto bytes = memo->read(block);
        if (!bytes) return emptyValue(f);
        if (f.type == 'M' && !f.isBinary()) return h.codepage().decode(std::string_view(bytes->constData(), std::size_t(bytes->size())));
        return *bytes;
    }
    default:
        return emptyValue(f);
    }
}

// Writes one value into its place in the record buffer; a failure leaves the field's bytes as they
// were, because each kind is checked before it is stored. The null flags are not touched.
// `replacesMemo` says that the block the field names now may be handed to the memo file for
// replacement.
Status encode(const DbfHeader& h, const Field& f, const Value& value, char* record, MemoFile* memo, bool replacesMemo) {
    char* b = record + f.offset;
    auto tooWide = [&] {
        return Status::failure(QStringLiteral("Число %1 не помещается в поле %2").arg(value.toText(), f.name));
    };
    switch (f.type) {
    case 'C': case 'V': {
        // Storing a shorter text would also mean keeping the length byte and its flag, which is
        // not done here, so such fields are refused. Without a flag bit a V is written padded like
        // a C.
        if (f.type == 'V' && f.varLengthBit >= 0) return Status::failure(QStringLiteral("Поле %1 не поддерживается для записи").arg(f.name));
        QString lost;
        h.codepage().encodePadded(value.toText(), b, std::size_t(f.length), &lost);
        return lostCharacters(h, f, lost);
    }
    case 'N': case 'F': {
        // Text that is no number is refused here instead of being left to the conversion below.
        // Blank text passes on to it.
        if (const auto* s = std::get_if<QString>(&value); s && !s->trimmed().isEmpty() && !Decimal::parse(*s))
            return Status::failure(QStringLiteral("«%1» не является числом (поле %2)").arg(*s, f.name));
        std::optional<Decimal> d;
        if (const auto* exact = std::get_if<Decimal>(&value)) d = exact->tryRescaled(f.decimals);
        else d = value.toDecimal(f.decimals);
        if (!d) return tooWide();
        const std::string text = d->toString();
        // The width counts the sign and the point: 1234.5 in an N(6,2) becomes "1234.50", seven
        // characters, and is refused rather than cut.
        if (int(text.size()) > f.length) return tooWide();
        std::memset(b, ' ', std::size_t(f.length));
        std::memcpy(b + f.length - int(text.size()), text.data(), text.size());
        return {};
    }
    case 'I': {
        const Decimal d = value.toDecimal(0);
        if (d.units() > INT32_MAX || d.units() < INT32_MIN) return tooWide();
        put32(b, std::uint32_t(std::int32_t(d.units())));
        return {};
    }
    // Stored as a whole number of ten-thousandths: 12.5 is written as 125000.
    case 'Y': put64(b, value.toDecimal(4).units()); return {};
    case 'B': {
        double d = 0;
        // A double keeps its exact bits; other values pass through a decimal with nine places.
        if (const auto* f64 = std::get_if<double>(&value)) d = *f64; else d = value.toDecimal(9).toDouble();
        std::uint64_t u;
        std::memcpy(&u, &d, sizeof u);
        put64(b, std::int64_t(u));
        return {};
    }
    case 'D': {
        const QByteArray s = dateToDbf(value.toDate());
        std::memcpy(b, s.constData(), 8);
        return {};
    }
    case 'T': {
        const QDateTime t = value.toDateTime();
        // Eight zero bytes are what decode takes for an empty value.
        if (!t.isValid()) { std::memset(b, 0, 8); return {}; }
        put32(b, std::uint32_t(t.date().toJulianDay()));
        put32(b + 4, std::uint32_t(t.time().msecsSinceStartOfDay()));
        return {};
    }
    case 'L': b[0] = value.toBool() ? 'T' : 'F'; return {};
    case 'M': case 'G': case 'P': case 'W': {
        if (!memo) return Status::failure(QStringLiteral("Для поля %1 нет файла примечаний").arg(f.name));
        QByteArray bytes;
        QString lost;
        // Raw bytes go in untouched; anything else is turned into text in the table's code page,
        // which may lose characters.
        if (const auto* raw = std::get_if<QByteArray>(&value)) bytes = *raw;
        else bytes = h.codepage().encode(value.toText(), &lost);
        // Has to be read before the new number overwrites it. Zero tells the memo file that there
        // is no block to replace.
        const std::uint32_t replacing = replacesMemo && f.length == 4 ? le32(b) : 0;
        auto block = memo->write(bytes, f.type == 'M' ? MemoFile::kTextType : MemoFile::kPictureType, replacing);
        // The contents are written first and the record gets the block number after that, so a
        // failed write leaves the field pointing at its old block.
        if (!block) return block.status();
        put32(b, *block);
        return lostCharacters(h, f, lost);
    }
    default:
        return Status::failure(QStringLiteral("Поле %1 типа %2 не поддерживается для записи").arg(f.name, QString(QLatin1Char(f.type))));
    }
}

}  // namespace dbf
}  // namespace data
