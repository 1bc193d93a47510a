/*
 * Examines a journal database folder and prints its findings in Russian without changing a file.
 * runCheck finds the database, then goes through the container and every table of the schema; a
 * table's field layout, file size, memos, user hashes and index are checked in that order. All
 * steps share one Report: a fault decides the exit status, a note does not. A table or container
 * earns its OK line by leaving the fault count unchanged, so a problem must go through Report to
 * be seen.
 */
#include "check.h"

#include "locate.h"
#include "output.h"
#include "readonly_fs.h"

#include "data/cdx_file.h"
#include "data/container.h"
#include "data/interrupted.h"
#include "data/memo_file.h"
#include "data/schema.h"
#include "data/table.h"
#include "users/passwords.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <optional>

namespace tool {
namespace {

// Prints each finding at once and keeps only the counts. ok() counts nothing, which lets the
// closing summary go through it even when it announces faults. The stream is borrowed and is not
// closed here.
class Report {
public:
    explicit Report(std::FILE* out) : out_(out) {}
    void fault(const QString& line) {
        ++faults_;
        printLine(out_, line);
    }
    void note(const QString& file, const QString& what) {
        ++notes_;
        printLine(out_, QStringLiteral("%1: замечание: %2").arg(file, what));
    }
    void ok(const QString& line) { printLine(out_, line); }
    int faults() const { return faults_; }
    int notes() const { return notes_; }

private:
    std::FILE* out_;
    int faults_ = 0;
    int notes_ = 0;
};

QString fileName(const QString& path) { return QFileInfo(path).fileName(); }

// A file that cannot be opened gives nullopt and an empty one an empty array, so callers can tell
// a missing index from a zero-length one.
std::optional<QByteArray> readWhole(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    return f.readAll();
}

// The key as a reader can make sense of it: text keys in the table's code page, other
// keys in hexadecimal.
QString showKey(const QByteArray& key, bool character, const data::Table& table) {
    if (character) return table.header().codepage().decode(std::string_view(key.constData(), std::size_t(key.size()))).trimmed();
    return QString::fromLatin1(key.toHex());
}

// F and N count as one kind, so a numeric field written as F passes for a declared N.
bool sameKind(char a, char b) {
    auto norm = [](char t) { return t == 'F' ? 'N' : t; };
    return norm(a) == norm(b);
}

// The fields the program needs, with their kinds.
void checkLayout(const data::TableSchema& schema, const data::Table& table, Report& report) {
    const QString file = fileName(table.path());
    // The dialect of a database's table: version 0x30 (0x31, 0x32), the container named in
    // the backlink, a Russian code-page mark. Other values are what a foreign writer left.
    const data::DbfHeader& h = table.header();
    if (h.version < 0x30 || h.version > 0x32)
        report.fault(QStringLiteral("%1: таблица не того формата (байт версии 0x%2 вместо 0x30)").arg(file).arg(h.version, 2, 16, QLatin1Char('0')));
    if (h.backlink.compare(QByteArray("journal.dbc"), Qt::CaseInsensitive) != 0)
        report.note(file, QStringLiteral("таблица не ссылается на контейнер journal.dbc"));
    if (h.codePageMark != 0xC9 && h.codePageMark != 0x65 && h.codePageMark != 0x26)
        report.note(file, QStringLiteral("нет отметки кодовой страницы 1251 или 866 (читается как 1251)"));
    for (const data::FieldDeclaration& declared : schema.fields) {
        const int i = table.fieldIndex(QString::fromLatin1(declared.name));
        if (i < 0) {
            report.fault(QStringLiteral("%1: нет поля %2").arg(file, QLatin1String(declared.name)));
            continue;
        }
        const data::Field& f = table.fields()[std::size_t(i)];
        if (!sameKind(f.type, declared.type)) {
            report.fault(QStringLiteral("%1: поле %2 имеет тип %3, а должно иметь тип %4")
                             .arg(file, f.name, QString(QLatin1Char(f.type)), QString(QLatin1Char(declared.type))));
        } else if (declared.type != 'M' && (f.length != declared.length || f.decimals != declared.decimals)) {
            report.note(file, QStringLiteral("поле %1 имеет размер %2,%3 вместо %4,%5")
                                  .arg(f.name).arg(f.length).arg(f.decimals).arg(declared.length).arg(declared.decimals));
        }
    }
}

// The header's record count against the bytes after the header: the records and at most
// the end-of-file mark. A shorter file does not open at all.
void checkSize(const data::Table& table, Report& report) {
    const QString file = fileName(table.path());
    const data::DbfHeader& h = table.header();
    // Widened to 64 bits before multiplying, so a large record count cannot overflow. A header of
    // 296 bytes and 3 records of 50 make 446; a file of 447 may end in the 0x1A mark, and one of
    // 496 has 50 bytes too many.
    const std::int64_t expected = std::int64_t(h.headerLength) + std::int64_t(h.recordCount) * h.recordLength;
    const std::int64_t size = QFileInfo(table.path()).size();
    if (size == expected) return;
    if (size == expected + 1) {
        QFile f(table.path());
        char last = 0;
        if (f.open(QIODevice::ReadOnly) && f.seek(expected) && f.getChar(&last) && last == 0x1A) return;
        report.note(file, QStringLiteral("последний байт файла не является признаком конца файла"));
        return;
    }
    // The table's own reason for refusing writes comes before the note about extra bytes, because
    // that note promises that the program will drop them on opening.
    if (!table.writeRefusal().isEmpty()) {
        report.fault(table.writeRefusal());
        return;
    }
    const std::int64_t extra = size - expected;
    report.note(file, QStringLiteral("после последней записи %1 байт, не учтённых в заголовке: добавление записи, "
                                     "прерванное сбоем; программа отбросит их при следующем открытии таблицы").arg(extra));
}

void checkMemos(const data::Table& table, Report& report) {
    const data::MemoFile* memo = table.memo();
    if (!memo) return;
    const QString file = fileName(memo->path());
    for (const data::Field& f : table.fields()) {
        // Only four-byte block pointers are decoded below. The loop over records has no test for
        // deletion, so the memos of deleted records must be readable too.
        if (!f.isMemo() || f.length != 4) continue;
        for (std::uint32_t p = 1; p <= table.recordCount(); ++p) {
            const auto raw = table.record(p).raw(table.fieldIndex(f.name));
            std::uint32_t block = 0;
            // The pointer is stored low byte first, so the loop runs from byte 3 down: 2C 01 00 00
            // gives 0x12C, block 300. Block 0 means that the record has no memo.
            for (int i = 3; i >= 0; --i) block = (block << 8) | std::uint8_t(raw[std::size_t(i)]);
            if (block == 0) continue;
            if (auto read = memo->read(block); !read) {
                report.fault(QStringLiteral("%1: запись %2, поле %3: %4").arg(file).arg(p).arg(f.name, read.message()));
                // One unreadable memo ends the check of the whole file, so a ruined memo file
                // gives one line and not one for each record.
                return;
            }
        }
    }
}

// The users' hash texts: one that cannot be checked, or whose parameters are beyond the
// bounds a login checks within, keeps its user out. The record is named, its text is not.
void checkPasswords(const data::Table& table, Report& report) {
    const int field = table.fieldIndex(u"pwhash");
    if (field < 0) return;
    for (std::uint32_t p = 1; p <= table.recordCount(); ++p) {
        const data::Record record = table.record(p);
        if (record.isDeleted()) continue;
        const QString pwhash = record.value(field).toText().trimmed();
        if (pwhash.isEmpty()) continue;
        if (const QString fault = users::hashFault(pwhash); !fault.isEmpty())
            report.fault(QStringLiteral("%1: запись %2: %3; этот пользователь не сможет войти").arg(fileName(table.path())).arg(p).arg(fault));
    }
}

// Each tag of the index file against the order the table builds from its records.
// A record whose write was cut short (the index file names it) may have its keys in a tag
// either as they were or as they are now: its keys are left out of the comparison.
void checkIndex(const data::TableSchema& schema, const data::Table& table, const QString& cdxPath,
                const std::optional<QByteArray>& image, Report& report) {
    const QString dbfFile = fileName(table.path());
    if (!table.header().hasCdx())
        report.fault(QStringLiteral("%1: в заголовке не отмечен структурный индексный файл").arg(dbfFile));
    if (!image) {
        report.fault(QStringLiteral("%1: индексный файл не найден").arg(fileName(cdxPath)));
        return;
    }
    const QString file = fileName(cdxPath);
    // Tells text keys from others by the field the tag's expression names; an expression that is
    // no field of the table counts as text. The parser gets this answer, and it is asked again
    // when keys are shown in a message.
    auto characterKey = [&](const data::CdxTag& tag) {
        const int f = table.fieldIndex(QString::fromLatin1(tag.expression).trimmed());
        return f < 0 || table.fields()[std::size_t(f)].type == 'C';
    };
    auto parsed = data::cdx::parse(*image, file, characterKey);
    if (!parsed) {
        report.fault(parsed.message());
        return;
    }
    const std::vector<data::CdxTag>& tags = *parsed;
    const std::uint32_t inFlight = data::cdx::inFlightRecord(*image);
    // A rewrite of the whole index was cut short, so no tag can be relied on; comparing would only
    // yield faults that the next opening removes.
    if (inFlight == data::cdx::kBulkWrite) {
        report.note(file, QStringLiteral("перестройка индекса была прервана; программа перестроит его при открытии таблицы"));
        return;
    }
    if (inFlight != 0)
        report.note(file, QStringLiteral("запись %1 была прервана; её ключи не сверяются, программа перестроит индекс при открытии таблицы").arg(inFlight));
    const int expectedCount = int(schema.orders.size());
    if (int(tags.size()) != expectedCount)
        report.fault(QStringLiteral("%1: тегов %2, а должно быть %3").arg(file).arg(tags.size()).arg(expectedCount));
    // Tags are matched to the declared orders by position. With 3 tags for 4 orders the first 3
    // are still compared, after the wrong count has been reported.
    const int n = std::min<int>(int(tags.size()), expectedCount);
    for (int i = 0; i < n; ++i) {
        const data::CdxTag& tag = tags[std::size_t(i)];
        const data::OrderDefinition& declared = schema.orders[std::size_t(i)];
        const int order = i + 1;
        // A tag with another name or expression is skipped after its fault, since its keys may
        // follow another order and would only add a second, misleading mismatch.
        if (tag.name.compare(QByteArray(declared.tag), Qt::CaseInsensitive) != 0) {
            report.fault(QStringLiteral("%1: тег %2 называется %3, а должен называться %4")
                             .arg(file).arg(order).arg(QString::fromLatin1(tag.name), QLatin1String(declared.tag)));
            continue;
        }
        const QString tagName = QString::fromLatin1(tag.name);
        if (QString::fromLatin1(tag.expression).trimmed().compare(QLatin1String(declared.field), Qt::CaseInsensitive) != 0) {
            report.fault(QStringLiteral("%1: тег %2 упорядочивает по выражению %3, а должен по полю %4")
                             .arg(file, tagName, QString::fromLatin1(tag.expression), QLatin1String(declared.field)));
            continue;
        }
        if (!tag.forExpression.isEmpty())
            report.fault(QStringLiteral("%1: у тега %2 есть условие отбора %3").arg(file, tagName, QString::fromLatin1(tag.forExpression)));
        std::vector<std::uint32_t> positions = table.orderPositions(order);
        // Copied so that the interrupted record's keys can be taken out. They have to leave both
        // lists: removed from one only, everything after them would be off by one.
        std::vector<std::pair<QByteArray, std::uint32_t>> keys = tag.keys;
        if (inFlight != 0) {
            std::erase(positions, inFlight);
            std::erase_if(keys, [&](const auto& k) { return k.second == inFlight; });
        }
        const bool character = characterKey(tag);
        // Record 1 is asked for its key just to learn the length, so an empty table has to skip
        // this test.
        if (table.recordCount() > 0 && tag.keyLength != table.indexKey(order, 1).size()) {
            report.fault(QStringLiteral("%1: длина ключа тега %2 равна %3, а должна быть %4")
                             .arg(file, tagName).arg(tag.keyLength).arg(table.indexKey(order, 1).size()));
            continue;
        }
        if (keys.size() != positions.size()) {
            report.fault(QStringLiteral("%1: в теге %2 ключей %3, а записей в %4 — %5 (индекс устарел или повреждён)")
                             .arg(file, tagName).arg(keys.size()).arg(dbfFile).arg(positions.size()));
        }
        // Unequal counts do not end the check: the shared length is walked to show where the two
        // orders part. Both the record number and the key bytes must agree, so equal keys listed
        // in the wrong record order are a fault too.
        const std::size_t common = std::min(keys.size(), positions.size());
        for (std::size_t k = 0; k < common; ++k) {
            const auto& [key, recno] = keys[k];
            const QByteArray expected = table.indexKey(order, positions[k]);
            if (recno == positions[k] && key == expected) continue;
            report.fault(QStringLiteral("%1: тег %2 расходится с таблицей в ключе %3: в индексе запись %4 «%5», "
                                        "по таблице запись %6 «%7»")
                             .arg(file, tagName).arg(k + 1).arg(recno)
                             .arg(showKey(key, character, table)).arg(positions[k])
                             .arg(showKey(expected, character, table)));
            // Only the first mismatch of a tag is reported. One key missing at place 5 shifts
            // those that follow, and they would fill the report with the same fault.
            break;
        }
    }
}

void checkTable(const data::TableSchema& schema, const DatabaseFolder& db, ReadOnlyFileSystem& fs, Report& report) {
    const QString name = QString::fromLatin1(schema.name);
    const QString dbfName = name + QStringLiteral(".dbf");
    const QString path = db.find(dbfName);
    if (path.isEmpty()) {
        report.fault(QStringLiteral("%1: файл таблицы не найден").arg(dbfName));
        return;
    }
    const int faultsBefore = report.faults();
    // The index is read before the table and again after it; a running program writes the
    // index file around every change of a key, so the same image both times means the
    // table was read between two writes (or inside one the index file names). Otherwise
    // both are read again.
    QString cdxPath;
    std::optional<QByteArray> cdxImage;
    if (!schema.orders.empty()) {
        const QFileInfo info(path);
        // The index name follows the case of the table's extension: REGIST.DBF looks for
        // REGIST.CDX, regist.dbf for regist.cdx. The extension's first letter can be read because
        // the name searched for ends in .dbf.
        const QString cdxName = info.completeBaseName() + (info.suffix().at(0).isUpper() ? QStringLiteral(".CDX") : QStringLiteral(".cdx"));
        cdxPath = findInFolder(info.path(), cdxName);
        // When nothing is found the expected path is kept, so that the message about a missing
        // index can name it.
        if (cdxPath.isEmpty()) cdxPath = info.path() + QLatin1Char('/') + cdxName;
    }
    data::Table::Options options;
    options.mode = data::OpenMode::Shared;
    options.durability = data::Durability::Flush;
    options.orders = schema.orders;
    options.fs = &fs;
    options.readOnly = true;
    data::Result<std::unique_ptr<data::Table>> opened = data::Status::failure(QString());
    // There are at most five attempts; if the index keeps changing, the last pair read is checked
    // as it is. A table without orders has an empty cdxPath, so both images are nullopt, compare
    // equal and end the loop at once.
    for (int attempt = 0; attempt < 5; ++attempt) {
        cdxImage = cdxPath.isEmpty() || !QFileInfo::exists(cdxPath) ? std::nullopt : readWhole(cdxPath);
        opened = data::Table::open(path, options);
        const std::optional<QByteArray> after = cdxPath.isEmpty() || !QFileInfo::exists(cdxPath) ? std::nullopt : readWhole(cdxPath);
        if (after == cdxImage) break;
    }
    if (!opened) {
        report.fault(opened.message());
        return;
    }
    const data::Table& table = **opened;
    checkLayout(schema, table, report);
    checkSize(table, report);
    checkMemos(table, report);
    if (name == QLatin1String("login")) checkPasswords(table, report);
    if (!schema.orders.empty() && cdxImage) {
        // An index file far bigger than its table's keys can fill is not read whole: its
        // keys, unpacked, could take many times the file's size in memory.
        std::int64_t keyBytes = 0;
        // For one record, each order takes its key and 8 bytes more: a text key counts its field
        // length up to 240, another key 8. Orders on a 30-character field and on a number give 38
        // + 16 = 54.
        for (const data::OrderDefinition& o : schema.orders) {
            const int f = table.fieldIndex(QString::fromLatin1(o.field));
            keyBytes += (f >= 0 && table.fields()[std::size_t(f)].type == 'C' ? std::min(table.fields()[std::size_t(f)].length, 240) : 8) + 8;
        }
        // The limit is a fixed allowance, one for each order, and three times the estimated keys.
        // With 2 orders, 100 records and 54 bytes a record it is 65536 + 8192 + 16200 = 89928
        // bytes; an empty table still gets 73728.
        const std::int64_t limit = 64 * 1024 + std::int64_t(schema.orders.size()) * 4096 + 3 * std::int64_t(table.recordCount()) * keyBytes;
        if (cdxImage->size() > limit) {
            report.fault(QStringLiteral("%1: индексный файл (%2 байт) намного больше, чем нужно для %3 записей таблицы; "
                                        "он повреждён или чужой, постройте индекс заново")
                             .arg(fileName(cdxPath)).arg(cdxImage->size()).arg(table.recordCount()));
            cdxImage.reset();
            return;
        }
    }
    // A missing index gets here too, past the size test, and checkIndex reports it.
    if (!schema.orders.empty()) checkIndex(schema, table, cdxPath, cdxImage, report);
    if (schema.oneRecord && table.recordCount() == 0)
        report.fault(QStringLiteral("%1: в таблице нет ни одной записи, а программе нужна первая").arg(fileName(path)));
    if (report.faults() == faultsBefore)
        report.ok(QStringLiteral("%1: OK, записей: %2").arg(fileName(path)).arg(table.recordCount()));
    // Closing writes nothing: the file system refuses every write.
}

void checkContainer(const DatabaseFolder& db, ReadOnlyFileSystem& fs, Report& report) {
    const QString file = fileName(db.container);
    const int faultsBefore = report.faults();
    auto listed = data::container::listTables(fs, db.container);
    if (!listed) {
        report.fault(listed.message());
        return;
    }
    QStringList expected;
    for (const data::TableSchema& t : data::schema::tables()) expected << QString::fromLatin1(t.name);
    // The lists are compared in both directions: first what the container lacks, then what it has
    // beyond the schema. A name listed twice is met twice in the second loop and gives two faults.
    for (const QString& name : expected) {
        if (!listed->contains(name)) report.fault(QStringLiteral("%1: в контейнере нет таблицы %2").arg(file, name));
    }
    for (const QString& name : *listed) {
        if (!expected.contains(name)) report.fault(QStringLiteral("%1: в контейнере лишняя таблица %2").arg(file, name));
        else if (listed->count(name) > 1) report.fault(QStringLiteral("%1: таблица %2 указана в контейнере несколько раз").arg(file, name));
    }
    const QFileInfo info(db.container);
    const QString dcxName = info.completeBaseName() + (info.suffix().at(0).isUpper() ? QStringLiteral(".DCX") : QStringLiteral(".dcx"));
    const QString dcx = findInFolder(info.path(), dcxName);
    // The container's index has to exist, open and parse; its keys are not compared with anything.
    if (dcx.isEmpty()) {
        report.fault(QStringLiteral("%1: индексный файл контейнера не найден").arg(dcxName));
    } else if (auto image = readWhole(dcx); !image) {
        report.fault(QStringLiteral("%1: файл не читается").arg(dcxName));
    } else if (auto tags = data::cdx::parse(*image, fileName(dcx)); !tags) {
        report.fault(tags.message());
    }
    if (report.faults() == faultsBefore) report.ok(QStringLiteral("%1: OK, таблиц: %2").arg(file).arg(listed->size()));
}

}  // namespace

int runCheck(const QString& workingFolder, std::FILE* out) {
    DatabaseFolder db;
    QString error;
    // A database that cannot be located is a usage error and not a fault: the reason goes to
    // standard error and no summary is printed.
    if (!locateDatabase(workingFolder, &db, &error)) {
        printLine(stderr, error);
        return kExitUsage;
    }
    Report report(out);
    // Tables are opened with a pointer to this object, so it has to outlive them; each is opened
    // and closed within checkTable.
    ReadOnlyFileSystem fs;
    // A load cut short: its tables are part old, part new until the database is next opened
    // for writing, which completes it (the check itself writes nothing).
    for (const QString& folder : {db.folder, db.workingFolder}) {
        // The intent may lie in either folder. The loop stops at the first one found, so that one
        // interrupted load is one fault even if both paths name the same folder.
        if (data::hasIntent(folder)) {
            report.fault(QStringLiteral("%1: загрузка из архива была прервана и не завершена; её завершит следующий запуск "
                                        "программы или команда journal-tool, открывающая базу для записи")
                             .arg(QLatin1String(data::kIntentFileName)));
            break;
        }
    }
    checkContainer(db, fs, report);
    for (const data::TableSchema& t : data::schema::tables()) checkTable(t, db, fs, report);
    if (report.faults() == 0)
        report.ok(QStringLiteral("Итог: ошибок нет%1").arg(report.notes() ? QStringLiteral(", замечаний: %1").arg(report.notes()) : QString()));
    else
        report.ok(QStringLiteral("Итог: ошибок: %1%2").arg(report.faults()).arg(report.notes() ? QStringLiteral(", замечаний: %1").arg(report.notes()) : QString()));
    return report.faults() == 0 ? kExitOk : kExitFaults;
}

}  // namespace tool
