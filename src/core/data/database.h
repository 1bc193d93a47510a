#pragma once
// The database `journal` in a working folder: the container and the twelve tables of the
// schema. Opening it creates a new database only in a folder that holds none of its files
// (every table, the container, and the one record of the one-record tables), all or
// nothing: it is built in a sub-folder and moved in once complete. A database with some
// files missing gets them only when the caller agrees; nothing is ever overwritten.
//
// Before it looks for anything, the database takes the lock file journal.lck of the
// working folder and keeps it while it is open, so a second copy of the program on the
// same folder is told the database is in use. It holds the container open shared, like
// its tables, so that other xBase tools can open the database beside it (to read it) but
// none can take the container for exclusive use meanwhile. With the lock taken it completes
// a load that was cut short and removes the temporary files of writes cut short
// (data/interrupted.h).
//
// Each table is open at most once; table() opens it shared on first use and hands out
// leases on the same Table (and so the same cursor) to everyone after that. A table is
// closed, or opened again in another mode, only while nobody else holds a lease on it. A
// table still held when the database goes stays open until its last lease goes (windows let
// go of theirs before the database closes).

#include "data/file_io.h"
#include "data/result.h"
#include "data/schema.h"
#include "data/table.h"
#include "data/table_lease.h"

#include <QString>
#include <QStringList>

#include <functional>

#include <map>
#include <memory>
#include <vector>

namespace data {

// What the program puts into a new database beyond its empty tables. The store knows
// nothing of it: the settings module supplies it (settings::newDatabaseContent()).
struct NewContent {
    // The values of the one record a one-record table gets (a new table, or one left empty
    // by a first start cut short); the table stands on that new, blank record.
    std::function<Status(QStringView table, Table& record)> fillRecord;
    // Files a new database gets beside its tables, written into the folder being built.
    std::function<Status(const QString& folder, FileSystem& files)> addFiles;
};

class Database {
public:
    struct Options {
        bool createIfMissing = true;
        // Take journal.lck and hold the container (shared) while open (the program does;
        // tools that only read do not).
        bool lockContainer = true;
        Durability durability = Durability::Sync;
        FileSystem* fs = nullptr;
        // Tables open for reading only and no index file is ever written (tools that check).
        bool readOnly = false;
        // Asked when the database lacks some of its files (the folder and their names):
        // true creates them empty. Not set, or false: the database is not opened.
        std::function<bool(const QString& folder, const QStringList& missing)> confirmCreateMissing;
        // What a new database, and a one-record table given its record, are filled with.
        NewContent content;
    };

    // Opens the database in `workingFolder`. Files not found there are looked for in its
    // sub-folder DATABASE; a new database is created in the working folder itself.
    static Result<std::unique_ptr<Database>> open(const QString& workingFolder, const Options& options);
    static Result<std::unique_ptr<Database>> open(const QString& workingFolder) { return open(workingFolder, Options{}); }
    // Creates the container and all tables in `folder` (which must hold none of them), all
    // or nothing, filled with `content`.
    static Status create(const QString& folder, FileSystem* fs = nullptr, const NewContent& content = {});
    // The database's files (container, tables) that `folder` lacks.
    static QStringList missingFiles(const QString& folder);
    // The name of the lock file in the working folder.
    static QString lockFileName() { return QStringLiteral("journal.lck"); }
    // True when the folder (or its DATABASE sub-folder) holds journal.dbc.
    static bool existsIn(const QString& workingFolder);

    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const QString& folder() const { return folder_; }  // where the files are
    const QString& workingFolder() const { return workingFolder_; }
    FileSystem& fileSystem() const { return *fs_; }
    // Opened for reading only (Options::readOnly).
    bool readOnly() const { return options_.readOnly; }
    QString filePath(const QString& table, const QString& extension = QStringLiteral("dbf")) const;

    // A lease on the table, opened shared on first use; empty and `error` set when it
    // cannot be opened (the message names the file and what is wrong).
    TableLease table(QStringView name, QString* error = nullptr);
    // Opens a table in the given mode (closing it first when it is open in another mode).
    // Refused, with the table left open as it was, while others hold leases on it. A table
    // file that can be read but not written opens for reading only (Table::readOnly()).
    Result<TableLease> openTable(QStringView name, OpenMode mode);
    // Takes the table's file for exclusive use without reading its records (its header and
    // fields alone), for an operation that replaces the file whole: the table is closed
    // first, and refused, left open as it was, while others hold leases on it. The table
    // handed back is open for reading only and is not one of the database's open tables;
    // the file stays locked until it goes.
    Result<std::unique_ptr<Table>> holdFileExclusively(QStringView name);
    bool isOpen(QStringView name) const;
    // How many leases on the open table are held outside the database (0 when it is not open).
    long holders(QStringView name) const;
    // Closes the table; refused, with the table left open, while others hold leases on it.
    Status closeTable(QStringView name);
    // Closes every table nobody else holds; those still held stay open and the first of
    // them is reported.
    Status closeAllTables();

    // Describes the table in the container (journal.dbc) with the fields its file has now,
    // after the file was written anew with another structure: its old Field rows marked
    // deleted, new ones appended, so that a container-aware engine sees the table it has.
    // Nothing is written when the container agrees already.
    Status describeInContainer(QStringView table);

    // What opening repaired or left out, for the user: index files built anew, a help text
    // that could not be read.
    const QStringList& notices() const { return notices_; }

private:
    Database() = default;
    Table::Options tableOptions(const TableSchema& schema, OpenMode mode) const;
    static long holdersOf(const std::shared_ptr<Table>& table) { return table.use_count() - 1; }
    static Status busy(const QString& name);

    QString folder_;         // where the container is
    QString workingFolder_;  // the folder the program works in
    Options options_;
    FileSystem* fs_ = nullptr;
    std::unique_ptr<File> lock_;
    std::unique_ptr<Table> container_;
    QStringList notices_;
    // The tables open, each with the database's own reference.
    std::map<QString, std::shared_ptr<Table>> tables_;
};

}  // namespace data
