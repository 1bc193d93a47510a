#include "maintenance/load.h"

#include "maintenance/backup_manifest.h"
#include "maintenance/folder_files.h"
#include "maintenance/value_fit.h"

#include "data/file_io.h"
#include "data/interrupted.h"
#include "data/schema.h"
#include "data/table.h"
#include "data/table_rebuild.h"

#include <QDir>
#include <QFileInfo>

#include <memory>
#include <system_error>
#include <thread>
#include <vector>

namespace maintenance {
namespace {

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

// A table whose replacement is built and waits to be put in place with the others.
struct Prepared {
    std::size_t outcome = 0;            // its TableLoad in the outcome
    std::unique_ptr<data::Table> held;  // the old file, kept for exclusive use until then
    data::BuiltTable built;
};

// Builds, beside the table `name`, its replacement from the folder's table file `source`
// and fills `prepared`; a failure is put into `out` and leaves nothing beside the table.
// The source is streamed into the table's own layout, each value checked on the way.
void prepareTable(data::Database& db, const QString& name, const QString& source, TableLoad& out, Prepared& prepared) {
    data::FileSystem& fs = db.fileSystem();
    // Exclusive use of the table's file; its records are not read, as they are replaced.
    auto held = db.holdFileExclusively(name);
    if (!held) {
        out.failure = held.message();
        return;
    }
    const data::Table& original = **held;
    // The replacement has the very structure of the table it replaces: its header.
    auto header = data::readHeaderBytes(fs, original.path(), original.header().headerLength);
    if (!header) {
        out.failure = QStringLiteral("не удалось прочитать заголовок файла %1 (%2)").arg(native(original.path()), header.message());
        return;
    }
    data::Table::Options options;
    options.readOnly = true;
    options.streamRecords = true;
    options.fs = &fs;
    auto opened = data::Table::open(source, options);
    if (!opened) {
        out.failure = opened.message();
        return;
    }
    const data::Table& src = **opened;
    ValueFit fit(src.header(), src.memo(), original.header());  // the loaded tables have no long texts
    data::RebuildPlan plan;
    plan.target = original.path();
    plan.header = *header;
    plan.orders = data::schema::find(name)->orders;
    plan.source = &src;
    plan.prefix = QLatin1String(data::kReplacementPrefix);
    if (fit.needed()) plan.each = [&fit](std::uint32_t position, const char* from, char* to) { fit.check(position, from, to); };
    auto built = data::buildBeside(fs, plan);
    if (!built) {
        out.failure = built.message();
        return;
    }
    out.records = int(built->records);
    out.changes = fit.changes();
    out.unreadable = fit.unreadable();
    out.pastCount = built->pastCount;
    out.notes = fit.notes();
    prepared.held = std::move(*held);
    prepared.built = std::move(*built);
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

void removeLeftovers(data::FileSystem& fs, const QString& databaseFolder) {
    const QDir dir(databaseFolder);
    for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden)) {
        if (entry.startsWith(QLatin1String(data::kReplacementPrefix))) fs.remove(dir.filePath(entry));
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
    removeLeftovers(fs, db.folder());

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
        for (const data::PlannedRename& r : p.built.renames()) renames.push_back(r);
    }
    auto fail = [&](const QString& why) {
        for (const Prepared& p : prepared) out.tables[p.outcome].failure = why;
    };
    if (data::Status s = data::writeIntent(fs, db.folder(), renames); !s) {
        for (const Prepared& p : prepared) data::discard(fs, p.built);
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
