#pragma once
// Small file steps of the maintenance operations: finding a file in a folder whatever the
// letter case of its name, and copying a file durably.

#include "data/result.h"

#include <QString>
#include <QStringList>

namespace maintenance {

// The path of `name` in `folder`, matched without regard to letter case (files of an
// earlier installation may have upper-case names); empty when there is none.
QString findFile(const QString& folder, const QString& name);
// The files of `folder` whose names end in `.extension` (any letter case), sorted.
QStringList filesWithExtension(const QString& folder, const QString& extension);
// Copies `from` to `to`: written beside `to` under a temporary name, synced and renamed
// over it, so `to` is either the old file or the whole copy. The folder is not synced
// (the caller does it once for many files).
data::Status copyFileDurably(const QString& from, const QString& to);

}  // namespace maintenance
