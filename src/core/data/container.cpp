/*
 * Writes and reads a database container: a table of objects (.dbc) with its memo (.dct) and
 * structural index (.dcx). Each object is a record that names its parent by id, so tables hang
 * under object 1, and fields and indexes hang under their table. Creating a container builds all
 * the rows in memory, encodes them, and derives the index from the same rows; replacing a table's
 * fields edits an open container record by record, then regenerates the whole index from the live
 * records. Both go through one index builder, so key layout and sort order are the same either
 * way. Listing the tables reads the .dbc image directly and needs no index.
 */
#include "data/container.h"

#include "data/cdx_file.h"
#include "data/memo_file.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace data {
namespace {

// The fields of the container table, in their file order.
const std::vector<FieldDeclaration>& containerFields() {
    // The widths 10 and 128 of objecttype and objectname are repeated in the index keys of
    // containerIndex, so they must change together.
    static const std::vector<FieldDeclaration> fields = {
        {"objectid", 'I', 4, 0, 0x04},   {"parentid", 'I', 4, 0, 0x04}, {"objecttype", 'C', 10, 0, 0},
        {"objectname", 'C', 128, 0, 0},  {"property", 'M', 4, 0, 0x04}, {"code", 'M', 4, 0, 0x04},
        {"riinfo", 'C', 6, 0, 0},        {"user", 'M', 4, 0, 0},
    };
    return fields;
}
// Subscripts into containerFields(), used by create to pick a field of the header; the order must
// match that list exactly.
enum Column { ObjectId, ParentId, ObjectType, ObjectName, Property, Code, RiInfo, User };

constexpr std::uint8_t kPropPath = 1;
constexpr std::uint8_t kPropSubType = 2;
constexpr std::uint8_t kPropPrimCand = 17;

// One property record: [uint32 LE total length][uint16 LE 1][uint8 id][value].
QByteArray property(std::uint8_t id, const QByteArray& value) {
    // The total counts its own 4 bytes, the 2-byte 1 and the id byte: 4 + 2 + 1 = 7. A one-byte
    // value 0 under id 17 gives total 8 and the bytes 08 00 00 00 01 00 11 00.
    const std::uint32_t total = std::uint32_t(7 + value.size());
    QByteArray r;
    r.reserve(qsizetype(total));
    for (int i = 0; i < 4; ++i) r.append(char((total >> (8 * i)) & 0xFF));
    r.append(char(1)).append(char(0)).append(char(id)).append(value);
    return r;
}
QByteArray byteValue(std::uint8_t v) { return QByteArray(1, char(v)); }

// One object of the container, in memory. The properties are filled only when a container is
// created; rows read back from a table leave them empty, as the index does not need them.
struct Row {
    std::int32_t id;
    std::int32_t parent;
    QString type;
    QString name;
    QByteArray properties;
};

// The path of a file that shares the container's folder and base name. Only the last suffix is
// replaced, so "a.b.dbc" gives "a.b.dct". An all-capitals suffix gives a capital extension
// ("BASE.DBC" to "BASE.DCT"), which matters where file names are case-sensitive; a mixed-case
// suffix gives the lower-case one.
QString sibling(const QString& path, const char* extension) {
    const QFileInfo info(path);
    const QString suffix = info.suffix();
    const bool upper = !suffix.isEmpty() && suffix == suffix.toUpper();
    const QString ext = upper ? QString::fromLatin1(extension).toUpper() : QString::fromLatin1(extension);
    return info.path() + QLatin1Char('/') + info.completeBaseName() + QLatin1Char('.') + ext;
}

// STR(n): the number right-aligned in 10 characters.
QByteArray str10(std::int32_t n) { return QByteArray::number(n).rightJustified(10, ' '); }

// Exactly `width` bytes in code page 1251: longer text is cut, shorter text is padded with blanks,
// and characters outside the code page become '?'. Index keys rely on this constant length.
QByteArray fixedText(const QString& text, int width) {
    QByteArray out(width, ' ');
    Codepage::get(Codepage::Cp1251).encodePadded(text, out.data(), std::size_t(width));
    return out;
}

// The structural index (.dcx) of the container: two tags, FOR .NOT.DELETED(), over the
// rows given with their storage positions (the rows not marked deleted).
QByteArray containerIndex(const std::vector<std::pair<const Row*, std::uint32_t>>& live) {
    CdxTag byName;
    byName.name = "OBJECTNAME";
    byName.expression = "STR(parentid)+objecttype+LOWER(objectname)";
    byName.forExpression = ".NOT.DELETED()";
    // 10 characters of STR(parentid), 10 of objecttype and 128 of objectname. The second tag below
    // uses only the first two parts, hence its 20.
    byName.keyLength = 148;
    CdxTag byType;
    byType.name = "OBJECTTYPE";
    byType.expression = "STR(parentid)+objecttype";
    byType.forExpression = ".NOT.DELETED()";
    byType.keyLength = 20;
    for (const auto& [row, position] : live) {
        // For a field of table 6 the prefix is nine blanks and "6", then "Field" and five blanks.
        const QByteArray prefix = str10(row->parent) + fixedText(row->type, 10);
        byName.keys.emplace_back(prefix + fixedText(row->name.toLower(), 128), position);
        byType.keys.emplace_back(prefix, position);
    }
    // Keys must reach cdx::build in walk order. Comparing pairs sorts by key bytes first and
    // record number second; the second part decides in the type tag, where all fields of one table
    // share the same key.
    std::sort(byName.keys.begin(), byName.keys.end());
    std::sort(byType.keys.begin(), byType.keys.end());
    return cdx::build({byName, byType});
}

bool sameName(const QString& a, const char* b) { return a.trimmed().compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

}  // namespace

namespace container {

// Builds the container from nothing for the given tables. The rows are laid out first, because the
// memo blocks, the records and the index all derive from them.
Status create(FileSystem& fs, const QString& folder, const QString& name, const std::vector<ContainerTable>& tables) {
    const QString base = QDir(folder).filePath(name);
    const QString dbcPath = base + QStringLiteral(".dbc");
    const QString dctPath = base + QStringLiteral(".dct");
    const QString dcxPath = base + QStringLiteral(".dcx");

    std::vector<Row> rows;
    // Version 10 of the database object; the other four rows carry no properties.
    rows.push_back({1, 1, QStringLiteral("Database"), QStringLiteral("Database"), QByteArray::fromHex("0b0000000100180000000a")});
    rows.push_back({2, 1, QStringLiteral("Database"), QStringLiteral("TransactionLog"), {}});
    rows.push_back({3, 1, QStringLiteral("Database"), QStringLiteral("StoredProceduresSource"), {}});
    rows.push_back({4, 1, QStringLiteral("Database"), QStringLiteral("StoredProceduresObject"), {}});
    rows.push_back({5, 1, QStringLiteral("Database"), QStringLiteral("StoredProceduresDependencies"), {}});
    for (const ContainerTable& table : tables) {
        // An id is the row's place in the list counted from 1, so in a new container it equals the
        // record number. The five fixed rows take 1 to 5; a first table with three fields and one
        // order takes 6, its fields 7 to 9, the order 10, and the next table starts at 11.
        const std::int32_t tableId = std::int32_t(rows.size()) + 1;
        const QString tableName = table.name.toLower();
        // The path value carries its terminating NUL, and that byte is counted in the property's
        // length.
        const QByteArray path = (tableName + QStringLiteral(".dbf")).toLatin1() + QByteArray(1, '\0');
        rows.push_back({tableId, 1, QStringLiteral("Table"), tableName,
                        property(kPropSubType, byteValue(1)) + property(kPropPath, path)});
        for (const FieldDeclaration& field : table.fields)
            rows.push_back({std::int32_t(rows.size()) + 1, tableId, QStringLiteral("Field"),
                            QString::fromLatin1(field.name).toLower(), {}});
        for (const OrderDefinition& order : table.orders)
            rows.push_back({std::int32_t(rows.size()) + 1, tableId, QStringLiteral("Index"),
                            QString::fromLatin1(order.tag).toLower(), property(kPropPrimCand, byteValue(0))});
    }

    // The memo file first (it hands out the blocks the records point to), under a
    // temporary name; the three files replace the old ones only when all are complete.
    const QString dctTemp = uniqueTemporaryName(dctPath);
    const QString dcxTemp = uniqueTemporaryName(dcxPath);
    const QString dbcTemp = uniqueTemporaryName(dbcPath);
    DbfHeader header = dbf::makeHeader(containerFields(), DbfHeader::kFlagCdx | DbfHeader::kFlagMemo | DbfHeader::kFlagContainer, {});
    header.recordCount = std::uint32_t(rows.size());
    QByteArray records;
    {
        auto memo = MemoFile::create(fs, dctTemp, MemoFile::kDefaultBlockSize);
        if (!memo) return memo.status();
        // One byte more than the records take, for the 0x1A end mark appended after the last one.
        records.reserve(qsizetype(rows.size()) * header.recordLength + 1);
        for (const Row& row : rows) {
            QByteArray record = dbf::blankRecord(header);
            // Encodes one value into the current record. The memo file is passed along because the
            // property column is a memo field, whose contents go there. Columns not put here stay
            // as blankRecord made them.
            auto put = [&](Column column, const Value& value) {
                return dbf::encode(header, header.fields[column], value, record.data(), memo->get());
            };
            // Each step runs only if the one before succeeded, so `s` ends up holding the first
            // failure.
            Status s = put(ObjectId, Decimal(row.id, 0));
            if (s) s = put(ParentId, Decimal(row.parent, 0));
            if (s) s = put(ObjectType, row.type);
            if (s) s = put(ObjectName, row.name);
            if (s) s = put(Property, row.properties);
            if (!s) {
                fs.remove(dctTemp);
                return s;
            }
            records.append(record);
        }
        if (Status s = (*memo)->sync(); !s) {
            fs.remove(dctTemp);
            return s;
        }
    }
    records.append(char(0x1A));

    // The structural index over every row (none is deleted).
    std::vector<std::pair<const Row*, std::uint32_t>> live;
    // Pointers into `rows` are taken only now that the list is complete: a later push_back could
    // move the rows and leave the pointers dangling.
    for (std::size_t i = 0; i < rows.size(); ++i) live.emplace_back(&rows[i], std::uint32_t(i + 1));
    if (Status s = replaceFileAtomically(fs, dcxTemp, containerIndex(live)); !s) {
        fs.remove(dctTemp);
        return s;
    }
    if (Status s = replaceFileAtomically(fs, dbcTemp, dbf::buildHeader(header) + records); !s) {
        fs.remove(dctTemp);
        fs.remove(dcxTemp);
        return s;
    }
    // The .dbc goes last, so a new table file appears only once the memo and the index that belong
    // to it are in place.
    for (const auto& [from, to] : {std::pair{dctTemp, dctPath}, std::pair{dcxTemp, dcxPath},
                                   std::pair{dbcTemp, dbcPath}}) {
        if (Status s = fs.rename(from, to); !s) return s;
    }
    return {};
}

// Returns the names of the tables not marked deleted, in lower case and in record order. The file
// is taken whole into memory, which is why its size is limited first; exactly 64 MiB is still
// accepted.
Result<QStringList> listTables(FileSystem& fs, const QString& dbcPath) {
    const QString fileName = QFileInfo(dbcPath).fileName();
    QByteArray image;
    {
        auto file = fs.open(dbcPath, FileSystem::Access::ReadOnly);
        if (!file) return file.status();
        auto size = (*file)->size();
        if (!size) return size.status();
        if (*size > 64 * 1024 * 1024)
            return Status::failure(QStringLiteral("%1: файл контейнера слишком велик").arg(fileName));
        image = QByteArray(qsizetype(*size), Qt::Uninitialized);
        if (*size > 0) {
            if (Status s = (*file)->readAt(0, image.data(), std::size_t(*size)); !s) return s;
        }
    }
    auto header = dbf::parseHeader(image, image.size(), fileName);
    if (!header) return header.status();
    const int typeField = header->fieldIndex(u"objecttype");
    const int nameField = header->fieldIndex(u"objectname");
    // Both columns must be character fields: they are decoded below without a memo file.
    if (typeField < 0 || nameField < 0 || header->fields[std::size_t(typeField)].type != 'C' ||
        header->fields[std::size_t(nameField)].type != 'C')
        return Status::failure(QStringLiteral("%1: это не контейнер базы данных (нет полей OBJECTTYPE и OBJECTNAME)").arg(fileName));

    // Opened only for the outcome: nothing below reads from it, but a container whose memo does
    // not open is reported as an error instead of being listed.
    auto memo = MemoFile::open(fs, sibling(dbcPath, "dct"), false);
    if (!memo) return memo.status();

    QStringList names;
    for (std::uint32_t position = 1; position <= header->recordCount; ++position) {
        const std::int64_t at = header->dataOffset(position);
        if (at + header->recordLength > image.size()) break;  // parseHeader has checked this
        const char* record = image.constData() + at;
        if (record[0] == '*') continue;
        const Value type = dbf::decode(*header, header->fields[std::size_t(typeField)], record, nullptr);
        if (type.toText().trimmed().compare(QStringLiteral("Table"), Qt::CaseInsensitive) != 0) continue;
        names << dbf::decode(*header, header->fields[std::size_t(nameField)], record, nullptr).toText().trimmed().toLower();
    }
    return names;
}

// Makes the field rows of one table match `fields`, in that order. New rows are appended and the
// old ones marked deleted, so existing records keep their positions; the index is then written
// anew.
Status replaceFields(FileSystem& fs, Table& dbc, const QString& table, const QStringList& fields) {
    const QString fileName = QFileInfo(dbc.path()).fileName();
    const int idField = dbc.fieldIndex(u"objectid");
    const int parentField = dbc.fieldIndex(u"parentid");
    const int typeField = dbc.fieldIndex(u"objecttype");
    const int nameField = dbc.fieldIndex(u"objectname");
    if (idField < 0 || parentField < 0 || typeField < 0 || nameField < 0)
        return Status::failure(QStringLiteral("%1: это не контейнер базы данных (нет полей OBJECTID, PARENTID, OBJECTTYPE, OBJECTNAME)").arg(fileName));
    // Must come before the scans: the largest id and the set of existing rows are taken from the
    // records as they stand after this call.
    if (Status s = dbc.takeInOtherAppends(); !s) return s;

    const auto rowAt = [&](std::uint32_t position) {
        const Record r = dbc.record(position);
        return Row{std::int32_t(r.value(idField).toDecimal(0).units()), std::int32_t(r.value(parentField).toDecimal(0).units()),
                   r.value(typeField).toText().trimmed(), r.value(nameField).toText().trimmed(), {}};
    };
    // Ids start at 1, so 0 means the table was not found. The largest id is taken over deleted
    // rows too, so that a new row never repeats the id of a deleted one.
    std::int32_t tableId = 0;
    std::int32_t lastId = 0;
    for (std::uint32_t p = 1; p <= dbc.recordCount(); ++p) {
        const Row row = rowAt(p);
        lastId = std::max(lastId, row.id);
        if (!dbc.record(p).isDeleted() && row.parent == 1 && sameName(row.type, "Table") &&
            row.name.compare(table, Qt::CaseInsensitive) == 0)
            tableId = row.id;
    }
    if (tableId == 0) return Status::failure(QStringLiteral("%1: в контейнере нет таблицы %2").arg(fileName, table));
    std::vector<std::uint32_t> old;
    QStringList described;
    for (std::uint32_t p = 1; p <= dbc.recordCount(); ++p) {
        const Row row = rowAt(p);
        if (dbc.record(p).isDeleted() || row.parent != tableId || !sameName(row.type, "Field")) continue;
        old.push_back(p);
        described << row.name.toLower();
    }
    QStringList wanted;
    for (const QString& f : fields) wanted << f.toLower();
    // The comparison includes order: the same names in another sequence count as a change. When
    // the lists are equal nothing is written, the index included.
    if (described == wanted) return {};

    // The new rows first, then the old ones marked: a write cut short leaves the table
    // described twice rather than not at all.
    const std::uint32_t current = dbc.position();
    for (const QString& name : wanted) {
        // The id is raised before use: with 12 as the largest, two new fields get 13 and 14.
        if (Status s = dbc.append({{QStringLiteral("objectid"), ++lastId},
                                   {QStringLiteral("parentid"), tableId},
                                   {QStringLiteral("objecttype"), QStringLiteral("Field")},
                                   {QStringLiteral("objectname"), name}});
            !s)
            return s;
    }
    for (std::uint32_t p : old) {
        dbc.go(p);
        if (Status s = dbc.markDeleted(); !s) return s;
    }
    dbc.go(current);

    std::vector<Row> rows;
    std::vector<std::uint32_t> positions;
    // The record count is read afresh, so the rows just appended are included and those just
    // marked are left out. Positions are kept beside the rows because deleted records leave gaps:
    // here, unlike in create, a row's place in the list need not be its record number.
    for (std::uint32_t p = 1; p <= dbc.recordCount(); ++p) {
        if (dbc.record(p).isDeleted()) continue;
        rows.push_back(rowAt(p));
        positions.push_back(p);
    }
    std::vector<std::pair<const Row*, std::uint32_t>> live;
    // As in create, the addresses are taken only after `rows` has stopped growing.
    for (std::size_t i = 0; i < rows.size(); ++i) live.emplace_back(&rows[i], positions[i]);
    return replaceFileAtomically(fs, sibling(dbc.path(), "dcx"), containerIndex(live));
}

}  // namespace container
}  // namespace data
