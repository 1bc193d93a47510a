#pragma once
// Small file steps of the maintenance operations: finding a file in a folder whatever the
// letter case of its name (a durable copy is data::copyFileDurably()).

#include <QString>
#include <QStringList>

namespace maintenance {

// The path of `name` in `folder`, matched without regard to letter case (files of an
// earlier installation may have upper-case names); empty when there is none.
QString findFile(const QString& folder, const QString& name);
// The files of `folder` whose names end in `.extension` (any letter case), sorted.
QStringList filesWithExtension(const QString& folder, const QString& extension);

}  // namespace maintenance
