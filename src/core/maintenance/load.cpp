#include "maintenance/load.h"

#include "maintenance/folder_files.h"
#include "maintenance/value_fit.h"

#include "data/dbf_format.h"
#include "data/file_io.h"
#include "data/schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace maintenance {
namespace {

constexpr const char* kReplacementPrefix = ".load-";

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

// A companion of a table file (its index file), with the letter case of its extension.
QString companion(const QString& path, const char* extension) {
    const QFileInfo info(path);
    const bool upper = !info.suffix().isEmpty() && info.suffix().at(0).isUpper();
    const QString e = QString::fromLatin1(extension);
    return info.path() + QLatin1Char('/') + info.completeBaseName() + QLatin1Char('.') + (upper ? e.toUpper() : e);
}

// The replacement of a table file is built beside it under a name of its own.
QString replacementOf(const QString& original) {
    const QFileInfo info(original);
    return info.path() + QLatin1Char('/') + QLatin1String(kReplacementPrefix) + info.fileName();
}

void removeIfThere(const QString& path) {
    if (QFileInfo::exists(path)) QFile::remove(path);
}

// The folder's table file whose records replace `name`'s: built beside the table, then
// renamed in. Fills `out` with what happened.
void loadTable(data::Database& db, const QString& name, const QString& source, const std::function<void(const QString&)>& beforeRename,
               TableLoad& out) {
    const data::TableSchema* schema = data::schema::find(name);
    auto lease = db.openTable(name, data::OpenMode::Exclusive);
    if (!lease) {
        out.failure = lease.message();
        return;
    }
    const QString original = (*lease)->path();
    const QString temp = replacementOf(original);
    const QString tempIndex = companion(temp, "cdx");
    const bool indexed = !schema->orders.empty();
    auto dropReplacement = [&] {
        removeIfThere(temp);
        removeIfThere(tempIndex);
    };
    dropReplacement();

    // An empty table of the very structure of the one it replaces: its header with no
    // records, and an empty index file.
    QByteArray header;
    {
        QFile f(original);
        const int length = (*lease)->header().headerLength;
        if (!f.open(QIODevice::ReadOnly) || (header = f.read(length)).size() != length) {
            out.failure = QStringLiteral("не удалось прочитать заголовок файла %1").arg(native(original));
            return;
        }
    }
    data::dbf::patchCount(header.data(), 0, QDate::currentDate());
    header.append(char(0x1A));
    if (data::Status s = data::Table::create(temp, schema->fields, schema->orders, (*lease)->header().backlink); !s) {
        dropReplacement();
        out.failure = s.message();
        return;
    }
    if (data::Status s = data::replaceFileAtomically(data::FileSystem::real(), temp, header); !s) {
        dropReplacement();
        out.failure = s.message();
        return;
    }
    {
        data::Table::Options options;
        options.mode = data::OpenMode::Exclusive;
        options.durability = data::Durability::Flush;
        options.orders = schema->orders;
        options.fields = schema->fields;
        auto built = data::Table::open(temp, options);
        if (!built) {
            dropReplacement();
            out.failure = built.message();
            return;
        }
        QString warning;
        auto appended = (*built)->appendFrom(source, &warning);
        if (!appended) {
            built->reset();
            dropReplacement();
            out.failure = appended.message();
            return;
        }
        out.records = *appended;
        auto changes = changedValues(source, **built);
        if (!changes) {
            built->reset();
            dropReplacement();
            out.failure = changes.message();
            return;
        }
        out.changes = std::move(*changes);
        // Everything of the replacement is on the disk before it is put in place.
        if (data::Status s = (*built)->close(); !s) {
            built->reset();
            dropReplacement();
            out.failure = s.message();
            return;
        }
    }
    if (beforeRename) beforeRename(name);

    // The table goes out of use (its lease and its place in the database), then the files
    // are put in place: the old index file first goes, so the folder never holds an index
    // file that belongs to another table file than the one beside it.
    lease->reset();
    if (data::Status s = db.closeTable(name); !s) {
        dropReplacement();
        out.failure = s.message();
        return;
    }
    const QString index = companion(original, "cdx");
    if (indexed && QFileInfo::exists(index)) {
        if (!QFile::remove(index)) {
            dropReplacement();
            out.failure = QStringLiteral("не удалось заменить индексный файл %1").arg(native(index));
            return;
        }
        data::syncFolderOf(original);
    }
    if (data::Status s = data::FileSystem::real().rename(temp, original); !s) {
        dropReplacement();
        out.failure = s.message();
        return;
    }
    data::syncFolderOf(original);
    if (indexed) {
        // Should this fail, the table is in place without an index file, which is built
        // anew from it when the table is next opened.
        if (data::FileSystem::real().rename(tempIndex, index)) data::syncFolderOf(original);
    }
    out.replaced = true;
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
    }
    return lines;
}

void removeLeftovers(const QString& databaseFolder) {
    const QDir dir(databaseFolder);
    for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden)) {
        if (entry.startsWith(QLatin1String(kReplacementPrefix))) QFile::remove(dir.filePath(entry));
    }
}

LoadOutcome loadDatabase(data::Database& db, const QString& folder, const std::function<void(const QString&)>& beforeRename) {
    LoadOutcome out;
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
    if (data::Status s = db.closeAllTables(); !s) {
        out.refusal = QStringLiteral("Загрузка не выполнена: %1").arg(s.message());
        return out;
    }
    removeLeftovers(db.folder());
    for (const QString& name : loadedTables()) {
        const QString source = findFile(folder, name + QStringLiteral(".dbf"));
        if (source.isEmpty()) continue;
        TableLoad t;
        t.table = name;
        loadTable(db, name, source, beforeRename, t);
        out.tables.push_back(std::move(t));
        db.closeAllTables();
    }
    return out;
}

}  // namespace maintenance
