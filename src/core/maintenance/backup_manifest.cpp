/*
 * Writes a text list of file names and byte sizes, and later compares a folder with it. Writer and
 * reader share the header line and the tab-separated layout, so these must change together. The
 * check compares sizes, not contents.
 */
#include "maintenance/backup_manifest.h"

#include "maintenance/folder_files.h"

#include "data/file_io.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace maintenance {
namespace {

constexpr const char* kHeader = "journal backup 1";

QString manifestPath(const QString& folder) { return QDir(folder).filePath(QLatin1String(kManifestName)); }

}  // namespace

// Sizes are taken from disk here, so the files must already have their final length. One missing
// file ends the call before anything is written.
data::Status writeManifest(data::FileSystem& fs, const QString& folder, const QStringList& files) {
    QByteArray bytes = QByteArray(kHeader) + '\n';
    for (const QString& name : files) {
        const QFileInfo info(QDir(folder).filePath(name));
        if (!info.isFile())
            return data::Status::failure(QStringLiteral("файл %1 не найден в папке %2").arg(name, QDir::toNativeSeparators(folder)));
        bytes += name.toUtf8() + '\t' + QByteArray::number(info.size()) + '\n';
    }
    return data::replaceFileAtomically(fs, manifestPath(folder), bytes);
}

bool hasManifest(const QString& folder) { return !findFile(folder, QLatin1String(kManifestName)).isEmpty(); }

QStringList incompleteBackup(const QString& folder) {
    const QString path = findFile(folder, QLatin1String(kManifestName));
    if (path.isEmpty()) return {};
    QFile f(path);
    // A list that cannot be opened counts as a problem, while an absent one gives an empty result.
    if (!f.open(QIODevice::ReadOnly)) return {QStringLiteral("не удалось прочитать список файлов архива %1: %2").arg(kManifestName, f.errorString())};
    const QList<QByteArray> lines = f.readAll().split('\n');
    const QString damaged = QStringLiteral("список файлов архива %1 повреждён").arg(QLatin1String(kManifestName));
    if (lines.isEmpty() || lines[0] != kHeader) return {damaged};
    QStringList problems;
    int listed = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // The newline after the last entry leaves an empty piece at the end of the split.
        if (lines[i].isEmpty()) continue;
        const QList<QByteArray> parts = lines[i].split('\t');
        bool number = false;
        // A name, a tab and 120 give size 120; without exactly one tab, number stays false and the
        // whole list counts as damaged.
        const qint64 size = parts.size() == 2 ? parts[1].toLongLong(&number) : 0;
        if (!number || parts[0].isEmpty()) return {damaged};
        ++listed;
        const QString name = QString::fromUtf8(parts[0]);
        const QString file = findFile(folder, name);
        if (file.isEmpty()) problems << QStringLiteral("нет файла %1").arg(name);
        else if (const qint64 present = QFileInfo(file).size(); present != size)
            problems << QStringLiteral("файл %1 занимает %2 байт вместо %3").arg(name).arg(present).arg(size);
    }
    // A header with no entries vouches for no file, so it must not pass as whole.
    if (listed == 0) return {damaged};
    return problems;
}

}  // namespace maintenance
