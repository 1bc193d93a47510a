/*
 * Looks files up in a folder by full name or by ending, and gives their paths.
 */
#include "maintenance/folder_files.h"

#include "data/file_io.h"

#include <QDir>
#include <QFileInfo>

namespace maintenance {

QString findFile(const QString& folder, const QString& name) { return data::findInFolder(folder, name); }

QStringList filesWithExtension(const QString& folder, const QString& extension) {
    QStringList out;
    const QDir dir(folder);
    // QDir takes an empty path as the current directory, whose files would otherwise be listed.
    if (folder.isEmpty() || !dir.exists()) return out;
    const QString ending = QLatin1Char('.') + extension;
    for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        if (entry.endsWith(ending, Qt::CaseInsensitive)) out << dir.filePath(entry);
    }
    return out;
}

}  // namespace maintenance
