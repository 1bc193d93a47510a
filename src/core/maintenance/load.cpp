#include "maintenance/load.h"

#include "maintenance/backup_manifest.h"
#include "maintenance/folder_files.h"
#include "maintenance/value_fit.h"

#include "data/dbf_format.h"
#include "data/interrupted.h"
#include "data/file_io.h"
#include "data/index_keys.h"
#include "data/parallel.h"
#include "data/record_convert.h"
#include "data/schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <memory>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace maintenance {
namespace {

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

// The replacement of a table file is built beside it under a name of its own.
QString replacementOf(const QString& original) {
    const QFileInfo info(original);
    return info.path() + QLatin1Char('/') + QLatin1String(data::kReplacementPrefix) + info.fileName();
}

void removeIfThere(const QString& path) {
    if (QFileInfo::exists(path)) QFile::remove(path);
}

// Records are read from the folder's table, and the replacement written, in pieces of
// about this many bytes (whole records).
constexpr std::size_t kPieceBytes = std::size_t(128) << 10;
// The disk is asked to take what was written every this many bytes.
constexpr std::int64_t kWriteBackBytes = std::int64_t(8) << 20;
// From this many records on, the index file's image is made on a thread of its own.
constexpr std::uint32_t kParallelIndexRecords = 20000;

// Builds the replacement of `original` (its header bytes `header`) at `temp`, with its index
// file at `tempIndex` when the table has orders, from the live records of the table file
// `source`, streamed: the source is read a piece at a time, each live record converted into
// the table's layout (by a map made once), its values checked and its index keys taken, and
// each converted piece written at once, one after the other; the header with the count goes
// last, and the index file is made from the keys. Neither table is held in memory. Fills
// `out`'s records and changes; a failure leaves whatever was written to be removed.
data::Status buildReplacement(const data::Table& original, QByteArray header, const data::TableSchema& schema, const QString& source,
                              const QString& temp, const QString& tempIndex, TableLoad& out) {
    data::Table::Options options;
    options.readOnly = true;
    options.streamRecords = true;
    auto opened = data::Table::open(source, options);
    if (!opened) return opened.status();
    const data::Table& src = **opened;
    const data::DbfHeader& to = original.header();
    const data::RecordConverter converter(src.header(), src.memo(), to, nullptr);  // the loaded tables have no long texts
    ValueFit fit(src.header(), src.memo(), to);
    // Records past the header's count are loaded too: a count made too low must not empty
    // the table.
    const std::uint32_t total = src.recordCount() + src.recordsPastCount();
    auto keys = data::IndexKeys::start(to, schema.orders, total);
    if (!keys) return keys.status();

    auto file = data::FileSystem::real().open(temp, data::FileSystem::Access::Create);
    if (!file) return file.status();
    data::File& target = **file;
    const std::size_t srcLength = src.header().recordLength;
    const std::size_t length = to.recordLength;
    const std::uint32_t perPiece = std::uint32_t(std::max<std::size_t>(1, kPieceBytes / std::max(srcLength, length)));
    // Records of the very same layout are converted where they were read.
    const bool inPlace = converter.identical();
    std::vector<char> piece(std::size_t(std::min(perPiece, std::max<std::uint32_t>(total, 1))) * srcLength);
    std::vector<char> converted(inPlace ? 0 : std::size_t(std::min(perPiece, std::max<std::uint32_t>(total, 1))) * length);
    std::int64_t offset = header.size();
    std::int64_t writtenBack = 0;
    std::uint32_t count = 0;
    int problems = 0;  // values that did not fit: the check below names them
    QString firstProblem;
    for (std::uint32_t p = 1; p <= total; p += perPiece) {
        const std::uint32_t n = std::min(perPiece, total - p + 1);
        if (data::Status s = src.readStoredRecords(p, n, piece.data()); !s) return s;
        char* written = inPlace ? piece.data() : converted.data();
        std::size_t bytes = 0;
        for (std::uint32_t i = 0; i < n; ++i) {
            const char* in = piece.data() + std::size_t(i) * srcLength;
            if (in[0] == '*') continue;
            char* record = written + bytes;
            converter.convert(in, record, problems, firstProblem);
            if (fit.needed()) fit.check(p + i, in, record);
            keys->add(record);
            bytes += length;
            ++count;
        }
        if (bytes == 0) continue;
        if (data::Status s = target.writeAt(offset, written, bytes); !s) return s;
        offset += std::int64_t(bytes);
        // What is written goes on to the disk while the next pieces are made.
        if (offset - writtenBack >= kWriteBackBytes) {
            target.startWriteBack(writtenBack, std::size_t(offset - writtenBack));
            writtenBack = offset;
        }
    }
    const char end = 0x1A;
    if (data::Status s = target.writeAt(offset, &end, 1); !s) return s;
    data::dbf::patchCount(header.data(), count, QDate::currentDate());
    if (!schema.orders.empty()) header[28] = char(std::uint8_t(header[28]) | data::DbfHeader::kFlagCdx);
    if (data::Status s = target.writeAt(0, header.constData(), std::size_t(header.size())); !s) return s;
    // The index file's image is made while the table file goes to the disk.
    data::Status synced;
    QByteArray image;
    data::parallel::runEach(2, !keys->empty() && count >= kParallelIndexRecords, [&](std::size_t part) {
        if (part == 0) synced = target.sync();
        else if (!keys->empty()) image = keys->image();
    });
    if (!synced) return synced;
    file->reset();
    if (!schema.orders.empty()) {
        if (data::Status s = data::replaceFileAtomically(data::FileSystem::real(), tempIndex, image); !s) return s;
    }
    out.records = int(count);
    out.changes = fit.changes();
    out.unreadable = fit.unreadable();
    out.pastCount = src.recordsPastCount();
    out.notes = fit.notes();
    return {};
}

// A table whose replacement is built and waits to be put in place with the others.
struct Prepared {
    std::size_t outcome = 0;            // its TableLoad in the outcome
    std::unique_ptr<data::Table> held;  // the old file, kept for exclusive use until then
    QString original, temp, index, tempIndex;
    bool indexed = false;
};

// Builds, beside the table `name`, its replacement from the folder's table file `source`
// and fills `prepared`; a failure is put into `out` and leaves nothing beside the table.
void prepareTable(data::Database& db, const QString& name, const QString& source, TableLoad& out, Prepared& prepared) {
    const data::TableSchema* schema = data::schema::find(name);
    // Exclusive use of the table's file; its records are not read, as they are replaced.
    auto held = db.holdFileExclusively(name);
    if (!held) {
        out.failure = held.message();
        return;
    }
    const QString original = (*held)->path();
    const QString temp = replacementOf(original);
    const QString tempIndex = data::companionPath(temp, "cdx");
    auto dropReplacement = [&] {
        removeIfThere(temp);
        removeIfThere(tempIndex);
    };
    dropReplacement();

    // The replacement has the very structure of the table it replaces: its header.
    QByteArray header;
    {
        QFile f(original);
        const int length = (*held)->header().headerLength;
        if (!f.open(QIODevice::ReadOnly) || (header = f.read(length)).size() != length) {
            out.failure = QStringLiteral("не удалось прочитать заголовок файла %1").arg(native(original));
            return;
        }
    }
    data::Status built;
    try {
        built = buildReplacement(**held, header, *schema, source, temp, tempIndex, out);
    } catch (const std::bad_alloc&) {
        built = data::Status::failure(QStringLiteral("недостаточно памяти, чтобы построить индексный файл таблицы %1").arg(name));
    }
    if (!built) {
        dropReplacement();
        out.failure = built.message();
        return;
    }
    prepared.held = std::move(*held);
    prepared.original = original;
    prepared.temp = temp;
    prepared.tempIndex = tempIndex;
    prepared.index = data::companionPath(original, "cdx");
    prepared.indexed = !schema->orders.empty();
}

}  // namespace

const QStringList& loadedTables() {
    static const QStringList tables{QStringLiteral("fils"),   QStringLiteral("regist"), QStringLiteral("login"),
                                    QStringLiteral("pol"),    QStringLiteral("post"),   QStringLiteral("scheta"),
                                    QStringLiteral("tovar"),  QStringLiteral("dopol")};
    return tables;
}

bool hasDatabaseSign(const QString& folder) {
    for (const char* name : {"journal.dbc", "journal.dct", "journal.dcx"}) {
        if (findFile(folder, QLatin1String(name)).isEmpty()) return false;
    }
    return true;
}

bool LoadOutcome::ok() const {
    if (signMissing || !refusal.isEmpty()) return false;
    for (const TableLoad& t : tables) {
        if (!t.failure.isEmpty()) return false;
    }
    return true;
}

QStringList LoadOutcome::messages() const {
    QStringList lines;
    if (!refusal.isEmpty()) lines << refusal;
    for (const TableLoad& t : tables) {
        if (!t.failure.isEmpty())
            lines << QStringLiteral("Таблица %1 не загружена, её прежние записи сохранены: %2").arg(t.table, t.failure);
        for (const FieldChange& c : t.changes)
            lines << QStringLiteral("Таблица %1, поле %2: изменено значений, которые не помещались в поле: %3 (первое: %4)")
                         .arg(t.table, c.field)
                         .arg(c.count)
                         .arg(c.example);
        for (const FieldChange& c : t.unreadable)
            lines << QStringLiteral("Таблица %1, поле %2: нечитаемых значений: %3, загружены пустыми (первое: %4)")
                         .arg(t.table, c.field)
                         .arg(c.count)
                         .arg(c.example);
        if (t.pastCount > 0)
            lines << QStringLiteral("Таблица %1: в файле за последней записью, учтённой в заголовке, найдено ещё %2 записей; "
                                    "они тоже загружены")
                         .arg(t.table)
                         .arg(t.pastCount);
        for (const QString& note : t.notes) lines << QStringLiteral("Таблица %1: %2").arg(t.table, note);
    }
    return lines;
}

void removeLeftovers(const QString& databaseFolder) {
    const QDir dir(databaseFolder);
    for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden)) {
        if (entry.startsWith(QLatin1String(data::kReplacementPrefix))) QFile::remove(dir.filePath(entry));
    }
}

LoadOutcome loadDatabase(data::Database& db, const QString& folder, const LoadStop& stop) {
    LoadOutcome out;
    auto goOn = [&](const QString& step) { return !stop || stop(step); };
    if (!hasDatabaseSign(folder)) {
        out.signMissing = true;
        return out;
    }
    const QString here = QFileInfo(db.folder()).canonicalFilePath();
    if (!here.isEmpty() && QFileInfo(folder).canonicalFilePath() == here) {
        out.refusal = QStringLiteral("Загрузка не выполнена: выбрана папка %1, в которой лежит сама база данных. "
                                     "Выберите папку архива (fbackup) или папку программы предыдущей версии.")
                          .arg(native(folder));
        return out;
    }
    // A backup that lists its files is taken only whole.
    if (const QStringList missing = incompleteBackup(folder); !missing.isEmpty()) {
        out.refusal = QStringLiteral("Загрузка не выполнена: архив в папке %1 неполон (%2). Ничего не изменено; выберите "
                                     "полный архив.")
                          .arg(native(folder), missing.join(QStringLiteral("; ")));
        return out;
    }
    if (data::Status s = db.closeAllTables(); !s) {
        out.refusal = QStringLiteral("Загрузка не выполнена: %1").arg(s.message());
        return out;
    }
    data::FileSystem& fs = db.fileSystem();
    // What an earlier load left: its renames completed, or its replacements thrown away.
    if (auto done = data::completeInterrupted(fs, db.folder()); !done) {
        out.refusal = QStringLiteral("Загрузка не выполнена: прежняя загрузка не завершена (%1)").arg(done.message());
        return out;
    }
    removeLeftovers(db.folder());

    // Every replacement is built first; the old files stay locked meanwhile.
    std::vector<Prepared> prepared;
    for (const QString& name : loadedTables()) {
        const QString source = findFile(folder, name + QStringLiteral(".dbf"));
        if (source.isEmpty()) continue;
        TableLoad t;
        t.table = name;
        Prepared p;
        prepareTable(db, name, source, t, p);
        out.tables.push_back(std::move(t));
        if (p.held) {
            p.outcome = out.tables.size() - 1;
            prepared.push_back(std::move(p));
        }
        if (!goOn(QStringLiteral("built ") + name)) return out;
    }
    if (prepared.empty()) {
        db.closeAllTables();
        return out;
    }
    // Then they are put in place together, under an intent record that the next open of
    // the database completes should this be cut short: the tables end all old or all new.
    // Each table file is followed by its index file, which its old table file never meets.
    std::vector<data::PlannedRename> renames;
    for (const Prepared& p : prepared) {
        renames.push_back({p.temp, p.original});
        if (p.indexed) renames.push_back({p.tempIndex, p.index});
    }
    auto fail = [&](const QString& why) {
        for (const Prepared& p : prepared) out.tables[p.outcome].failure = why;
    };
    if (data::Status s = data::writeIntent(fs, db.folder(), renames); !s) {
        for (const Prepared& p : prepared) {
            removeIfThere(p.temp);
            removeIfThere(p.tempIndex);
        }
        fail(QStringLiteral("не удалось записать список замен: %1").arg(s.message()));
        return out;
    }
    if (!goOn(QStringLiteral("intent"))) return out;
    bool stopped = false;
    data::Status put = data::carryOutIntent(fs, db.folder(), renames, [&](int i) {
        stopped = !goOn(QStringLiteral("renamed %1").arg(i + 1));
        return !stopped;
    });
    if (stopped) return out;
    if (!put) {
        // Once more, for a fault that passed; else the next start completes it.
        if (auto again = data::completeInterrupted(fs, db.folder()); !again) {
            fail(QStringLiteral("замена файлов прервана (%1); она будет завершена при следующем запуске программы").arg(put.message()));
            return out;
        }
    }
    for (const Prepared& p : prepared) out.tables[p.outcome].replaced = true;
    // The old files of the replaced tables are let go on threads of their own: the last
    // close of a large file that has lost its name frees its pages, which takes a while.
    std::vector<std::thread> releases;
    for (Prepared& p : prepared) {
        try {
            releases.emplace_back([file = std::move(p.held)]() mutable { file.reset(); });
        } catch (const std::system_error&) {
            // No thread to be had: the file was let go here, with the lambda.
        }
    }
    for (std::thread& t : releases) t.join();
    db.closeAllTables();
    return out;
}

}  // namespace maintenance
