#pragma once
// The backup of the journal database into the sub-folder fbackup of a chosen folder: the
// files of the backup set, in their order, each keeping its name and format.
//
// The new set is built whole beside the old backup (in .fbackup.new), every file synced,
// and its list of files (backup_manifest.h) written last; only then does it take the place
// of fbackup, in one step where the file system can swap two folders. So a backup that fails
// or is cut short leaves the previous backup whole, and the next backup puts right what it
// left. Files of other kinds that the user keeps in fbackup stay there.
//
// Nothing of the database may be held while its files are read: a table that a window
// still holds refuses the backup. So does an empty folder, a folder that cannot be written,
// and a fbackup that is the database's own folder (by path, through a link, or the same
// folder on disk) or holds it.

#include "data/database.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace maintenance {

// The name of the backup folder under the chosen one.
inline constexpr const char* kBackupFolderName = "fbackup";

// The backup set of the database folder, in its order: the table and index files of the
// tables it holds, then every file ending in .dbc, .dct and .dcx. Files named by the set
// that the folder lacks are given under the name they would have.
QStringList backupSet(const QString& databaseFolder);

// The endings whose files are deleted from the backup folder first, in their order.
const QStringList& backupEndings();

struct BackupOutcome {
    QString refusal;      // not empty: the previous backup stays as it was, and this says why
    QString target;       // the backup folder
    QStringList copied;   // file names, in the order copied
    QStringList failures; // the failed step, in Russian
    bool ok() const { return refusal.isEmpty() && failures.isEmpty(); }
};

// Asked at each step of a backup: "copied <file>" after each copy, "listed" once the list
// of files is written, "swapped" once the new set has taken the place of the old. False
// stops the backup on the spot, leaving the files as a kill there would (tests).
using BackupStop = std::function<bool(const QString& step)>;

// Backs the database up into `chosenFolder`/fbackup. Every table of the database is
// closed first (refused while one is held). Any failure is a refusal that says why, and
// leaves the previous backup as it was.
BackupOutcome backupDatabase(data::Database& db, const QString& chosenFolder, const BackupStop& stop = {});

// What a backup without a folder says.
QString noFolderRefusal();

// The chosen folder as the backup and load windows keep it: trimmed, ending in a separator;
// empty when nothing was typed.
QString confirmedFolder(const QString& typed);

}  // namespace maintenance
