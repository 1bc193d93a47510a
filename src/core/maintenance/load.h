#pragma once
// The load of the journal database's tables from another folder: a backup's fbackup folder
// or the folder of an earlier installation, whose tables may have an older structure. A
// folder is taken only when it holds the three container files (journal.dbc, .dct, .dcx);
// then each of the eight tables whose table file the folder holds, in their order, gets the
// folder's records that are not marked deleted, field by field by name.
//
// The tables are replaced all together or not at all: each replacement is built beside its
// table (same structure, the folder's records appended, its index file written) and synced;
// a replacement that fails leaves its table with its records, and the outcome names the
// table and says why. The replacements built are then put in place under an intent record
// (data/interrupted.h), so a load cut short at any moment ends, at the next open of the
// database, with every table old or every table new. A backup that lists its files
// (backup_manifest.h) is taken only when every file it lists is there whole; a folder
// without such a list (an earlier installation's) is taken as it is.

#include "data/database.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

namespace maintenance {

// The eight tables loaded, in their order.
const QStringList& loadedTables();

// True when `folder` holds journal.dbc, journal.dct and journal.dcx.
bool hasDatabaseSign(const QString& folder);

// A field whose values did not all fit: how many were changed to fit (cut short, set
// empty, converted to another kind), and the first of them.
struct FieldChange {
    QString field;
    int count = 0;
    QString example;
};

struct TableLoad {
    QString table;
    bool replaced = false;
    int records = 0;                   // records loaded
    QString failure;                   // not empty: the table keeps its records, and why
    std::vector<FieldChange> changes;  // values changed to fit
    std::vector<FieldChange> unreadable;  // values that could not be read: loaded empty
    std::uint32_t pastCount = 0;       // records found past the folder's header count, loaded too
    QStringList notes;                 // other findings: an unknown code page, users who cannot log in
};

struct LoadOutcome {
    bool signMissing = false;   // the folder lacks the container files: nothing was loaded
    QString refusal;            // not empty: a table is held, nothing was loaded
    std::vector<TableLoad> tables;  // the tables whose file the folder holds, in order
    // No refusal and no table failed (values changed to fit are reports, not failures).
    bool ok() const;
    // Each failure, each field with changed or unreadable values and each finding, a
    // Russian line apiece.
    QStringList messages() const;
};

// Asked at each step of a load: "built <table>" once a table's replacement is built (or
// failed), "intent" once the intent record is written, "renamed <n>" after each rename.
// False stops the load on the spot, leaving the files as a kill there would (tests).
using LoadStop = std::function<bool(const QString& step)>;

// Loads the tables found in `folder` into the database. Every table is closed first
// (refused, changing nothing, while one is held); each is taken for exclusive use while its
// replacement is built and until it is put in place.
LoadOutcome loadDatabase(data::Database& db, const QString& folder, const LoadStop& stop = {});

// Removes what a load cut short left behind in the database folder (replacements not
// renamed in). Called at the start of every load.
void removeLeftovers(data::FileSystem& fs, const QString& databaseFolder);

}  // namespace maintenance
