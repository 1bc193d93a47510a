/*
 * Locates the database's files on disk. locateDatabase fills a DatabaseFolder once the container
 * is found, and its find then looks up the other files. Both rest on findInFolder, which treats an
 * empty folder name as nothing found, so a missing sub-folder needs no separate check.
 */
#include "locate.h"

#include "data/schema.h"

#include <QDir>
#include <QFileInfo>

namespace tool {
namespace {

QString databaseSubfolder(const QString& folder) {
    const QDir d(folder);
    for (const QString& e : d.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (e.compare(QLatin1String("DATABASE"), Qt::CaseInsensitive) == 0) return d.filePath(e);
    }
    return {};
}

}  // namespace

QString findInFolder(const QString& dir, const QString& name) {
    if (dir.isEmpty()) return {};
    const QString exact = dir + QLatin1Char('/') + name;
    // The exact spelling wins when a case-sensitive disk holds several variants; only without it
    // is the folder listed.
    if (QFileInfo(exact).isFile()) return exact;
    const QDir d(dir);
    if (!d.exists()) return {};
    for (const QString& e : d.entryList(QDir::Files | QDir::Hidden)) {
        if (e.compare(name, Qt::CaseInsensitive) == 0) return d.filePath(e);
    }
    return {};
}

QString DatabaseFolder::find(const QString& fileName) const {
    // The order decides which copy is used when the same file lies in more than one folder.
    for (const QString& dir : {folder, workingFolder, databaseSubfolder(workingFolder)}) {
        const QString found = findInFolder(dir, fileName);
        if (!found.isEmpty()) return found;
    }
    return {};
}

bool locateDatabase(const QString& workingFolder, DatabaseFolder* out, QString* error) {
    const QString dir = QDir(workingFolder).absolutePath();
    if (!QFileInfo(dir).isDir()) {
        *error = QStringLiteral("Папка %1 не найдена").arg(QDir::toNativeSeparators(dir));
        return false;
    }
    const QString dbcName = QString::fromLatin1(data::schema::kDatabaseName) + QStringLiteral(".dbc");
    QString folder = dir;
    QString dbc = findInFolder(dir, dbcName);
    if (dbc.isEmpty()) {
        // `folder` may become empty here; the second search then finds nothing and the error below
        // is reported.
        folder = databaseSubfolder(dir);
        dbc = findInFolder(folder, dbcName);
    }
    if (dbc.isEmpty()) {
        *error = QStringLiteral("В папке %1 нет базы данных journal (%2)").arg(QDir::toNativeSeparators(dir), dbcName);
        return false;
    }
    *out = DatabaseFolder{dir, folder, dbc};
    return true;
}

}  // namespace tool
