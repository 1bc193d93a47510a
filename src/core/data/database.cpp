#include "data/database.h"

#include "data/container.h"
#include "data/interrupted.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace data {
namespace {

// finishCreation and open also spell out "journal." in literals; a change of kDatabaseName must be
// made there too.
QString containerFileName() { return QString::fromLatin1(schema::kDatabaseName) + QStringLiteral(".dbc"); }

// Gives the first sub-folder called DATABASE in any letter case, or an empty string; callers must
// test for that before they build a path on it.
QString databaseSubfolder(const QString& folder) {
    const QDir d(folder);
    for (const QString& e : d.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (e.compare(QLatin1String("DATABASE"), Qt::CaseInsensitive) == 0) return d.filePath(e);
    }
    return {};
}

std::vector<ContainerTable> containerTables() {
    std::vector<ContainerTable> out;
    for (const TableSchema& t : schema::tables()) out.push_back({QString::fromLatin1(t.name), t.fields, t.orders});
    return out;
}

// Gives a one-record table its record when it has none (a new table, or one whose first
// start was cut short between creating the file and writing the record).
Status fillOneRecordTable(const TableSchema& t, const QString& path, FileSystem* fs, const NewContent& content) {
    Table::Options options;
    options.fs = fs;
    options.tolerateMemoFault = true;
    auto table = Table::open(path, options);
    if (!table) return table.status();
    if ((*table)->recordCount() > 0) return (*table)->close();
    if (Status s = (*table)->append(); !s) return s;
    if (content.fillRecord) {
        if (Status s = content.fillRecord(QString::fromLatin1(t.name), **table); !s) return s;
    }
    return (*table)->close();
}

QString tableFile(const TableSchema& t, const char* extension) {
    return QString::fromLatin1(t.name) + QLatin1Char('.') + QLatin1String(extension);
}

// Every file name that belongs to the database (container, tables, index and memo files).
QStringList databaseFileNames() {
    QStringList names;
    for (const char* e : {"dbc", "dct", "dcx"}) names << QString::fromLatin1(schema::kDatabaseName) + QLatin1Char('.') + QLatin1String(e);
    for (const TableSchema& t : schema::tables()) {
        names << tableFile(t, "dbf");
        // Only tables with orders have an index file, and one memo field is enough for a memo
        // file, however many follow; hence the break below.
        if (!t.orders.empty()) names << tableFile(t, "cdx");
        for (const FieldDeclaration& f : t.fields) {
            if (f.type == 'M') {
                names << tableFile(t, "fpt");
                break;
            }
        }
    }
    return names;
}

bool holdsAnyDatabaseFile(const QString& folder) {
    // open passes the DATABASE sub-folder here even when there is none. An empty name would
    // otherwise search the root and the current folder.
    if (folder.isEmpty()) return false;
    for (const QString& name : databaseFileNames()) {
        if (!findInFolder(folder, name).isEmpty()) return true;
    }
    return false;
}

// A new database is built here and moved into its folder once it is complete; the marker
// says it got that far.
QString creationFolder(const QString& folder) { return folder + QStringLiteral("/.journal-new"); }
const char kCompleteMarker[] = "complete";

// Moves the files of a finished creation into `folder` (the container last, so a database
// is there only once every table is) and removes the creation folder. A creation that was
// cut short before it finished is thrown away.
Status finishCreation(const QString& folder, FileSystem& fs) {
    const QString work = creationFolder(folder);
    QDir dir(work);
    // No creation folder means nothing to finish, so this can be called at any start.
    if (!dir.exists()) return {};
    const bool complete = QFileInfo::exists(dir.filePath(QLatin1String(kCompleteMarker)));
    QStringList files = dir.entryList(QDir::Files | QDir::Hidden);
    // The marker is not moved with the rest. It stays in the creation folder until the moves are
    // done, so a move that was cut short is taken up again by the next call with the files still
    // left.
    files.removeAll(QLatin1String(kCompleteMarker));
    if (complete) {
        // help.dbf, journal.dbc, regist.dbf becomes help.dbf, regist.dbf, journal.dbc: whatever
        // starts with "journal." goes to the end, the others keep their order.
        std::stable_partition(files.begin(), files.end(), [](const QString& f) { return !f.startsWith(QLatin1String("journal.")); });
        for (const QString& f : files) {
            // A file skipped here stays in the creation folder and is deleted with it below.
            if (!findInFolder(folder, f).isEmpty()) continue;  // never overwrite
            if (Status s = fs.rename(dir.filePath(f), folder + QLatin1Char('/') + f); !s) return s;
        }
        // No file x is made; the path only serves to name the folder.
        syncFolderOf(folder + QStringLiteral("/x"));
    }
    // Listed afresh, because the moved files are gone by now. For an incomplete creation this loop
    // deletes everything, and the marker goes here as well.
    for (const QString& f : dir.entryList(QDir::Files | QDir::Hidden)) fs.remove(dir.filePath(f));
    // rmdir removes only an empty folder, so a file that could not be deleted above shows up as
    // this failure.
    if (!QDir(folder).rmdir(QStringLiteral(".journal-new")))
        return Status::failure(QStringLiteral("Не удалось удалить временную папку %1").arg(QDir::toNativeSeparators(work)));
    return {};
}

Status createTables(const QString& folder, FileSystem& files, const NewContent& content, const QStringList& only = {}) {
    const QByteArray backlink = containerFileName().toLatin1();
    for (const TableSchema& t : schema::tables()) {
        const QString fileName = tableFile(t, "dbf");
        if (!only.isEmpty() && !only.contains(fileName)) continue;
        if (!findInFolder(folder, fileName).isEmpty()) continue;  // never overwrite a table
        const QString path = folder + QLatin1Char('/') + fileName;
        if (Status s = Table::create(path, t.fields, t.orders, backlink, &files); !s) return s;
        if (t.oneRecord) {
            if (Status s = fillOneRecordTable(t, path, &files, content); !s) return s;
        }
    }
    return {};
}

}  // namespace

// Looks for the container file alone, in the working folder and then in DATABASE. Tables without a
// container do not count here, although open does recognise them.
bool Database::existsIn(const QString& workingFolder) {
    if (!findInFolder(workingFolder, containerFileName()).isEmpty()) return true;
    const QString sub = databaseSubfolder(workingFolder);
    return !sub.isEmpty() && !findInFolder(sub, containerFileName()).isEmpty();
}

// Looks in this one folder only. Index and memo files are not reported; open builds a missing
// index anew by itself.
QStringList Database::missingFiles(const QString& folder) {
    QStringList missing;
    for (const char* e : {"dbc", "dct", "dcx"}) {
        const QString name = QString::fromLatin1(schema::kDatabaseName) + QLatin1Char('.') + QLatin1String(e);
        if (findInFolder(folder, name).isEmpty()) missing << name;
    }
    for (const TableSchema& t : schema::tables()) {
        if (findInFolder(folder, tableFile(t, "dbf")).isEmpty()) missing << tableFile(t, "dbf");
    }
    return missing;
}

Status Database::create(const QString& folder, FileSystem* fs, const NewContent& content) {
    FileSystem& files = fs ? *fs : FileSystem::real();
    if (Status s = finishCreation(folder, files); !s) return s;
    const QString work = creationFolder(folder);
    if (!QDir(folder).mkpath(QStringLiteral(".journal-new")))
        return Status::failure(QStringLiteral("Не удалось создать папку %1").arg(QDir::toNativeSeparators(work)));
    Status s = createTables(work, files, content);
    if (s) s = container::create(files, work, QString::fromLatin1(schema::kDatabaseName), containerTables());
    if (s && content.addFiles) s = content.addFiles(work, files);
    if (s) {
        auto marker = files.open(work + QLatin1Char('/') + QLatin1String(kCompleteMarker), FileSystem::Access::Create);
        s = marker ? (*marker)->sync() : marker.status();
        if (s) syncFolderOf(work + QStringLiteral("/x"));
    }
    if (!s) {
        finishCreation(folder, files);  // throws the unfinished creation away
        return s;
    }
    return finishCreation(folder, files);
}

Result<std::unique_ptr<Database>> Database::open(const QString& workingFolder, const Options& options) {
    std::unique_ptr<Database> db(new Database());
    db->options_ = options;
    db->fs_ = options.fs ? options.fs : &FileSystem::real();
    const QString working = QDir(workingFolder).absolutePath();
    const QString inUse = QStringLiteral("База данных journal в папке %1 уже используется другой копией программы. "
                                         "Закройте её и запустите программу снова.")
                              .arg(QDir::toNativeSeparators(working));
    // The lock of the working folder comes before anything is looked for or created.
    bool lockCreated = false;
    auto dropLock = [&] {
        db->lock_.reset();
        if (lockCreated) db->fs_->remove(working + QLatin1Char('/') + lockFileName());
    };
    if (options.lockContainer) {
        const QString lockPath = working + QLatin1Char('/') + lockFileName();
        lockCreated = !db->fs_->exists(lockPath);
        auto lock = db->fs_->open(lockPath, lockCreated ? FileSystem::Access::Create : FileSystem::Access::ReadWrite);
        if (!lock)
            return Status::failure(QStringLiteral("Программа не может открыть в рабочей папке %1 свой файл блокировки %2, "
                                                  "без которого она не работает с базой данных journal (%3). Запустите "
                                                  "программу в папке, в которую можно записывать.")
                                       .arg(QDir::toNativeSeparators(working), lockFileName(), lock.message()));
        if (!(*lock)->lock(LockMode::Exclusive)) return Status::failure(inUse, Fault::InUse);
        db->lock_ = std::move(*lock);
        if (!options.readOnly) {
            if (Status s = finishCreation(working, *db->fs_); !s) return s;
            const QString sub = databaseSubfolder(working);
            if (!sub.isEmpty()) {
                if (Status s = finishCreation(sub, *db->fs_); !s) return s;
            }
            // A load cut short is completed (or its replacements thrown away) and the
            // temporary files of writes cut short go, before any table is opened.
            for (const QString& f : {working, sub}) {
                if (f.isEmpty()) continue;
                auto done = completeInterrupted(*db->fs_, f);
                if (!done)
                    return Status::failure(QStringLiteral("Загрузка из архива, прерванная в прошлый раз, не завершена: таблицы "
                                                          "базы данных journal в папке %2 могут быть частью старыми, частью новыми. "
                                                          "Причина: %1; затем запустите программу снова.")
                                               .arg(done.message(), QDir::toNativeSeparators(f)));
                if (done->found)
                    db->notices_ << QStringLiteral("Загрузка из архива, прерванная в прошлый раз, завершена (заменено файлов: %1).")
                                        .arg(done->completed.size());
            }
        }
    }

    // Where the database is: the folder of the container, else the folder that holds its
    // tables (the working folder first, then DATABASE).
    QString folder = working;
    const QString sub = databaseSubfolder(working);
    QString dbc = findInFolder(working, containerFileName());
    if (dbc.isEmpty() && !sub.isEmpty()) {
        const QString inSub = findInFolder(sub, containerFileName());
        if (!inSub.isEmpty()) {
            dbc = inSub;
            folder = sub;
        } else if (!holdsAnyDatabaseFile(working) && holdsAnyDatabaseFile(sub)) {
            folder = sub;
        }
    }
    const bool brandNew = !holdsAnyDatabaseFile(working) && !holdsAnyDatabaseFile(sub);
    if (brandNew) {
        if (!options.createIfMissing || options.readOnly) {
            dropLock();
            return Status::failure(QStringLiteral("В папке %1 нет базы данных journal (journal.dbc)").arg(QDir::toNativeSeparators(working)));
        }
        if (Status s = create(working, db->fs_, options.content); !s) return s;
        dbc = working + QLatin1Char('/') + containerFileName();
    }
    db->folder_ = folder;
    db->workingFolder_ = working;

    // Files of the database that are missing: created empty only when the caller agrees.
    QStringList missing;
    for (const QString& name : missingFiles(folder)) {
        if (!name.endsWith(QLatin1String(".dbf")) || !QFileInfo::exists(db->filePath(name.chopped(4)))) missing << name;
    }
    if (!missing.isEmpty()) {
        const bool create = !options.readOnly && options.createIfMissing && options.confirmCreateMissing &&
                            options.confirmCreateMissing(folder, missing);
        if (!create)
            return Status::failure(QStringLiteral("В базе данных journal (папка %1) нет файлов: %2. Без вашего согласия они не создаются; "
                                                  "восстановите их из архива или согласитесь создать их пустыми.")
                                       .arg(QDir::toNativeSeparators(folder), missing.join(QStringLiteral(", "))));
        if (Status s = createTables(folder, *db->fs_, options.content, missing); !s) return s;
        if (missing.contains(containerFileName()) || missing.contains(QStringLiteral("journal.dct")) ||
            missing.contains(QStringLiteral("journal.dcx"))) {
            if (Status s = container::create(*db->fs_, folder, QString::fromLatin1(schema::kDatabaseName), containerTables()); !s) return s;
        }
        dbc = findInFolder(folder, containerFileName());
    }

    if (options.lockContainer) {
        // Shared, as the tables are: another xBase tool may open the database to read it,
        // and none can take the container for exclusive use while the program runs.
        Table::Options to;
        to.mode = OpenMode::Shared;
        to.fs = db->fs_;
        auto container = Table::open(dbc, to);
        if (!container) return container.status();
        db->container_ = std::move(*container);
    }
    if (!options.readOnly && options.createIfMissing) {
        bool settingsReadable = true;
        for (const TableSchema& t : schema::tables()) {
            const QString path = db->filePath(QString::fromLatin1(t.name));
            // An index file that is missing is built anew from its table, whether or not
            // the program opens the table in this run.
            if (!t.orders.empty() && !QFileInfo::exists(db->filePath(QString::fromLatin1(t.name), QStringLiteral("cdx")))) {
                auto table = Table::open(path, db->tableOptions(t, OpenMode::Shared));
                if (!table) return table.status();
                if (Status s = (*table)->writeIndex(); !s) return s;
                if (Status s = (*table)->close(); !s) return s;
                db->notices_ << QStringLiteral("Индексный файл %1 не найден и построен заново.").arg(tableFile(t, "cdx"));
            }
            // A one-record table (settings, help, the folder records) that cannot be read or
            // given its record is left as it is: the rest of the program works, the fault is
            // a notice, and the windows that use the table name it in their error.
            if (t.oneRecord) {
                if (Status s = fillOneRecordTable(t, path, db->fs_, options.content); !s) {
                    db->notices_ << s.message();
                    if (QLatin1String(t.name) == QLatin1String("nast")) settingsReadable = false;
                }
            }
        }
        // The settings table is the one whose structure the program changes (law/current_law.h);
        // a container left describing its earlier structure is brought up to date (a settings
        // table that cannot be read has been reported just above).
        if (db->container_ && settingsReadable) {
            if (Status s = db->describeInContainer(u"nast"); !s)
                db->notices_ << QStringLiteral("Описание таблицы nast в контейнере %1 не обновлено: %2").arg(containerFileName(), s.message());
        }
        // A help text that cannot be read leaves the help blank; the rest of the program works.
        Table::Options ho = db->tableOptions(*schema::find(u"help"), OpenMode::Shared);
        ho.readOnly = true;
        if (auto help = Table::open(db->filePath(QStringLiteral("help")), ho); help && !(*help)->memoFault().isEmpty())
            db->notices_ << QStringLiteral("Текст справки не прочитан (%1); справка будет пустой.").arg((*help)->memoFault());
    }
    return db;
}

// The lock goes last, so that no other copy gets in while tables or the container are still open.
// Errors on closing are lost here; a caller who needs them must call closeAllTables first.
Database::~Database() {
    closeAllTables();
    if (container_) container_->close();
    container_.reset();
    lock_.reset();  // the lock file stays: removing it would let two copies lock two files
}

// The result need not exist. For table "Regist" and extension "cdx" it may be an existing
// REGIST.CDX in either folder, or else regist.cdx beside the container, which is where a new file
// would go.
QString Database::filePath(const QString& table, const QString& extension) const {
    // The working folder first, then its DATABASE sub-folder; a file in neither belongs
    // beside the container.
    const QString name = table.toLower() + QLatin1Char('.') + extension;
    QString found = findInFolder(workingFolder_, name);
    if (found.isEmpty()) {
        const QString sub = databaseSubfolder(workingFolder_);
        if (!sub.isEmpty()) found = findInFolder(sub, name);
    }
    return found.isEmpty() ? folder_ + QLatin1Char('/') + name : found;
}

Table::Options Database::tableOptions(const TableSchema& schema, OpenMode mode) const {
    Table::Options o;
    o.mode = mode;
    o.durability = options_.durability;
    o.orders = schema.orders;
    o.fields = schema.fields;
    o.fs = fs_;
    o.readOnly = options_.readOnly;
    // A faulty memo does not stop a table from opening; whoever needs the memo has to ask
    // memoFault.
    o.tolerateMemoFault = true;
    return o;
}

Status Database::busy(const QString& name) {
    return Status::failure(QStringLiteral("Таблица %1 занята другим окном: закройте окна, которые с ней работают, и повторите.")
                               .arg(name));
}

TableLease Database::table(QStringView name, QString* error) {
    auto it = tables_.find(name.toString().toLower());
    if (it != tables_.end()) return TableLease(it->second);
    auto opened = openTable(name, OpenMode::Shared);
    if (!opened) {
        if (error) *error = opened.message();
        return {};
    }
    return *opened;
}

Result<TableLease> Database::openTable(QStringView name, OpenMode mode) {
    const QString key = name.toString().toLower();
    const TableSchema* schema = schema::find(key);
    if (!schema) return Status::failure(QStringLiteral("В базе данных нет таблицы %1").arg(key));
    auto it = tables_.find(key);
    if (it != tables_.end()) {
        if (it->second->mode() == mode) return TableLease(it->second);
        if (holdersOf(it->second) > 0) return busy(key);
        if (Status s = it->second->close(); !s) return s;
        tables_.erase(it);
    }
    const QString path = filePath(key);
    Table::Options options = tableOptions(*schema, mode);
    auto table = Table::open(path, options);
    if (!table && !options.readOnly && !fs_->open(path, FileSystem::Access::ReadWrite) &&
        fs_->open(path, FileSystem::Access::ReadOnly)) {
        // A file that may be read but not written (its permissions, another owner, a
        // read-only disk) opens for reading only: readOnly() tells, and every write fails.
        options.readOnly = true;
        table = Table::open(path, options);
    }
    if (!table) return table.status();
    if (Status s = schema::checkFields(*schema, (*table)->header(), QFileInfo((*table)->path()).fileName()); !s) return s;
    std::shared_ptr<Table> shared(std::move(*table));
    tables_[key] = shared;
    return TableLease(std::move(shared));
}

Result<std::unique_ptr<Table>> Database::holdFileExclusively(QStringView name) {
    const QString key = name.toString().toLower();
    const TableSchema* schema = schema::find(key);
    if (!schema) return Status::failure(QStringLiteral("В базе данных нет таблицы %1").arg(key));
    if (Status s = closeTable(key); !s) return s;
    Table::Options options = tableOptions(*schema, OpenMode::Exclusive);
    options.streamRecords = true;
    auto table = Table::open(filePath(key), options);
    if (!table) return table.status();
    if (Status s = schema::checkFields(*schema, (*table)->header(), QFileInfo((*table)->path()).fileName()); !s) return s;
    return table;
}

bool Database::isOpen(QStringView name) const { return tables_.count(name.toString().toLower()) > 0; }

long Database::holders(QStringView name) const {
    auto it = tables_.find(name.toString().toLower());
    return it == tables_.end() ? 0 : holdersOf(it->second);
}

Status Database::closeTable(QStringView name) {
    auto it = tables_.find(name.toString().toLower());
    if (it == tables_.end()) return {};
    if (holdersOf(it->second) > 0) return busy(it->first);
    Status s = it->second->close();
    tables_.erase(it);
    return s;
}

Status Database::closeAllTables() {
    Status result;
    for (auto it = tables_.begin(); it != tables_.end();) {
        Status s;
        if (holdersOf(it->second) > 0) {
            s = busy(it->first);
            ++it;
        } else {
            s = it->second->close();
            it = tables_.erase(it);
        }
        if (!s && result.ok()) result = s;
    }
    return result;
}

Status Database::describeInContainer(QStringView name) {
    const QString key = name.toString().toLower();
    if (options_.readOnly) return Status::failure(QStringLiteral("База данных открыта только для чтения"));
    QStringList fields;
    {
        Table::Options headerOnly;
        headerOnly.fs = fs_;
        headerOnly.streamRecords = true;
        headerOnly.tolerateMemoFault = true;
        auto file = Table::open(filePath(key), headerOnly);
        if (!file) return file.status();
        for (const Field& f : (*file)->fields()) {
            if (!f.isSystem()) fields << f.name;
        }
    }
    std::unique_ptr<Table> opened;
    Table* dbc = container_.get();
    if (!dbc) {
        Table::Options shared;
        shared.fs = fs_;
        auto container = Table::open(findInFolder(folder_, containerFileName()), shared);
        if (!container) return container.status();
        opened = std::move(*container);
        dbc = opened.get();
    }
    return container::replaceFields(*fs_, *dbc, key, fields);
}

}  // namespace data
