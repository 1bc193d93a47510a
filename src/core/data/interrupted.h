#pragma once
// What runs cut short (a kill, a power cut) leave in a database folder, and how the next
// open of the database deals with it.
//
// A set of files put in place together (the tables of a load) is first built beside the
// files it replaces, synced, and then listed in an intent record, journal-load.intent, that
// names each rename (from, to). Only then are the renames done, and the intent is removed
// last. The database's open completes an intent it finds: it redoes the renames whose source
// is still there, so the set ends wholly new; without an intent the replacements are thrown
// away, so it ends wholly old.
//
// Temporary files of writes cut short (NAME.<pid>-<n>.tmp of a process that is gone, the
// start-up's probe file, a table rebuilt alone) are removed by the same open.

#include "data/file_io.h"
#include "data/result.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace data {

// The name of the intent record in a database folder.
inline constexpr const char* kIntentFileName = "journal-load.intent";
// Replacements of a load are built under this prefix beside the files they replace.
inline constexpr const char* kReplacementPrefix = ".load-";
// A table rebuilt alone (data/table_rebuild.h) is built under this one.
inline constexpr const char* kRebuildPrefix = ".rebuild-";

struct PlannedRename {
    QString from;  // full paths
    QString to;
};

// Writes the intent record of `renames` into `folder`, synced with its folder.
Status writeIntent(FileSystem& fs, const QString& folder, const std::vector<PlannedRename>& renames);

// Does the renames of `renames` whose source is still there, in their order, syncs the
// folder and removes the intent record of `folder`. `after`, when set, runs after each
// rename with its number from 0, and a false answer stops on the spot (tests stop there as
// a kill would). A failed rename stops too and keeps the intent for the next open.
Status carryOutIntent(FileSystem& fs, const QString& folder, const std::vector<PlannedRename>& renames,
                      const std::function<bool(int)>& after = {});

struct Completion {
    bool found = false;       // an intent record was there
    QStringList completed;    // the file names put in place now
    QStringList removed;      // leftovers removed
};

// Completes the intent record of `folder` when there is one, else removes the replacements
// of a load cut short; then removes the temporary files of writes cut short. What could not
// be completed is the failure (the intent stays for the next open).
Result<Completion> completeInterrupted(FileSystem& fs, const QString& folder);

// Whether `folder` holds an intent record (an operation cut short, not yet completed).
bool hasIntent(const QString& folder);

}  // namespace data
