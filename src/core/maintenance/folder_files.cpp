#include "maintenance/folder_files.h"

#include <QDir>
#include <QFileInfo>

namespace maintenance {

QString findFile(const QString& folder, const QString& name) {
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists()) return {};
    const QString exact = dir.filePath(name);
    if (QFileInfo(exact).isFile()) return exact;
    for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden)) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0) return dir.filePath(entry);
    }
    return {};
}

QStringList filesWithExtension(const QString& folder, const QString& extension) {
    QStringList out;
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists()) return out;
    const QString ending = QLatin1Char('.') + extension;
    for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        if (entry.endsWith(ending, Qt::CaseInsensitive)) out << dir.filePath(entry);
    }
    return out;
}

}  // namespace maintenance
