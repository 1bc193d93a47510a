#pragma once
// The sign of a complete backup: a list of the backup's files with their sizes, written
// into the backup folder once every file is written and synced. A load checks a backup
// against it and refuses one that lacks a file or holds one of another size (a copy of the
// folder cut short, a file damaged since). A folder without the list (an earlier
// installation's, or a backup made by an earlier version) is taken as it is.
//
// The list is a small text file beside the tables; the backup's own files keep their names
// and formats, so earlier installations and other xBase tools still read the folder.

#include "data/file_io.h"
#include "data/result.h"

#include <QString>
#include <QStringList>

namespace maintenance {

// The name of the list in a backup folder.
inline constexpr const char* kManifestName = "journal-backup.lst";

// Writes the list of `files` (names in `folder`) with their present sizes, synced, through `fs`.
data::Status writeManifest(data::FileSystem& fs, const QString& folder, const QStringList& files);

// Whether `folder` holds a list that reads as one.
bool hasManifest(const QString& folder);

// What a backup in `folder` lacks against its list, one Russian phrase per file; empty when
// the folder has no list or every file is whole.
QStringList incompleteBackup(const QString& folder);

}  // namespace maintenance
