#pragma once
// Replacing a table file whole: the one way the program writes a table anew (a load from a
// backup, a field added to a table, a table built from another table file).
//
// The live records of a source table are streamed a piece at a time into the layout of the
// new file (by a map of the fields made once), each piece written as soon as it is made;
// the index keys are collected on the way. The new table file and its index file are built
// beside the table under names of their own and synced; only then are they renamed over the
// table's files, the table file first. Nothing is held whole in memory, and every file step
// goes through data::FileSystem, so a full disk, a short write or a failing rename leaves
// the table as it was.
//
// The two halves are apart, buildBeside() and putInPlace(), for an operation that builds
// several replacements before it puts any of them in place (a load, under its intent record).
// rebuildTable() is the whole of it for one table of a database: the table is taken for
// exclusive use through the leases and handed back once its new files are in place.

#include "data/dbf_format.h"
#include "data/file_io.h"
#include "data/interrupted.h"
#include "data/result.h"
#include "data/table_orders.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <functional>
#include <vector>

namespace data {

class Database;
class Table;

struct RebuildPlan {
    // The table file replaced (its index file is its companion .cdx).
    QString target;
    // The header bytes of the new file: its structure (the count and date are set here). The
    // new layout has no long-text fields.
    QByteArray header;
    // The orders of the table; none: the new file has no index file.
    std::vector<OrderDefinition> orders;
    // Where the records come from, open (for streaming or whole): its live records are
    // taken, past its header's count too, so that a count made too low empties nothing.
    const Table* source = nullptr;
    // False: the records marked deleted are taken too, with their mark, so that every
    // record keeps its position (a field added to a table).
    bool liveOnly = true;
    // Runs on every record once it is in the new layout: its position in the source, its
    // bytes there and in the new file (which the call may change).
    std::function<void(std::uint32_t position, const char* from, char* to)> each;
    // The replacement's names are this prefix and the target's file name.
    QString prefix = QLatin1String(kRebuildPrefix);
};

// A replacement built beside its table and synced, not yet in place.
struct BuiltTable {
    QString table, tableTemp;  // full paths
    QString index, indexTemp;  // empty when the table has no index file
    std::uint32_t records = 0;    // written
    std::uint32_t pastCount = 0;  // of them, records past the source header's count
    // The renames that put it in place, the table file first (for an intent record).
    std::vector<PlannedRename> renames() const;
};

// Builds the replacement of plan.target beside it. A failure removes whatever was written.
Result<BuiltTable> buildBeside(FileSystem& fs, const RebuildPlan& plan);
// Renames the built files over the table's, the table file first, and syncs the folder.
// A failure leaves the files that were not renamed beside the table (see discard()); one
// between the two renames leaves the new table file with its old index file, which the
// table's open finds out of step and builds anew. (A load puts several tables in place
// under its intent record instead, which completes such a failure.)
Status putInPlace(FileSystem& fs, const BuiltTable& built);
// Removes the built files that are still beside the table.
void discard(FileSystem& fs, const BuiltTable& built);

// The header bytes of the table file at `path`, read through `fs`.
Result<QByteArray> readHeaderBytes(FileSystem& fs, const QString& path, int headerLength);

// The table `name` of `db` written anew: the table is taken for exclusive use (refused
// while others hold leases on it), its replacement built beside it and put in place, and
// the table handed back closed, so that the next use opens the new file. The plan starts as
// the table itself (its file, its header, the schema's orders, its own records for the
// source); `prepare`, given the table held, may change it (another layout, another
// source, a value set in every record).
Result<BuiltTable> rebuildTable(Database& db, QStringView name,
                                const std::function<Status(const Table& held, RebuildPlan& plan)>& prepare = {});

}  // namespace data
