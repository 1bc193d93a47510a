#pragma once
// The backup of the journal database into the sub-folder fbackup of a chosen folder: the
// files of the backup set are copied, file by file and in their order, after the files of
// the six database endings that stood there before are deleted (files of other kinds stay).
//
// Nothing of the database may be held while its files are read: a table that a window
// still holds refuses the backup before anything is deleted. A folder that cannot be
// written refuses it too, before anything is deleted. The other file steps go on past a
// failure, each failure reported.

#include "data/database.h"

#include <QString>
#include <QStringList>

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
    QString refusal;      // not empty: nothing was deleted or copied, and this says why
    QString target;       // the backup folder
    QStringList copied;   // file names, in the order copied
    QStringList failures; // each failed step, in Russian
    bool ok() const { return refusal.isEmpty() && failures.isEmpty(); }
};

// Backs the database up into `chosenFolder`/fbackup. Every table of the database is
// closed first (refused while one is held).
BackupOutcome backupDatabase(data::Database& db, const QString& chosenFolder);

// The chosen folder as the backup and load windows keep it: trimmed, ending in a separator.
QString confirmedFolder(const QString& typed);

}  // namespace maintenance
