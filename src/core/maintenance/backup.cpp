#include "maintenance/backup.h"

#include "maintenance/backup_manifest.h"
#include "maintenance/folder_files.h"

#include "data/file_io.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace maintenance {
namespace {

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

// Steps 1 to 14: the table file, and its index file for the first six.
const char* const kTables[] = {"fils", "regist", "post", "pol", "tovar", "dopol"};
const char* const kTablesWithoutIndex[] = {"login", "scheta"};

// A file of the backup itself in a backup folder: one of the six database endings, the
// list of files, or what a backup cut short left (a copy under its temporary name, the
// probe of an earlier version).
bool isBackupFile(const QString& entry) {
    static const QRegularExpression own(QStringLiteral("(\\.(dbf|cdx|fpt|dbc|dct|dcx)(\\.\\d+-\\d+\\.tmp)?|^\\.journal-probe\\.\\d+-\\d+\\.tmp)$"),
                                        QRegularExpression::CaseInsensitiveOption);
    return own.match(entry).hasMatch() || entry.compare(QLatin1String(kManifestName), Qt::CaseInsensitive) == 0 ||
           entry.startsWith(QLatin1String(kManifestName) + QLatin1Char('.'));
}

// Whether `a` and `b` are the same folder on disk (by path after links, or by device and
// inode: a bind mount, another name of the same folder).
bool sameFolder(const QString& a, const QString& b) {
    const QString ca = QFileInfo(a).canonicalFilePath();
    const QString cb = QFileInfo(b).canonicalFilePath();
    if (!ca.isEmpty() && ca == cb) return true;
    struct stat sa {}, sb {};
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Whether the folder `inner` lies inside `outer` (or is it).
bool inside(const QString& inner, const QString& outer) {
    if (sameFolder(inner, outer)) return true;
    const QString ci = QFileInfo(inner).canonicalFilePath();
    const QString co = QFileInfo(outer).canonicalFilePath();
    return !ci.isEmpty() && !co.isEmpty() && ci.startsWith(co + QLatin1Char('/'));
}

bool entryExists(const QString& path) { return QFileInfo::exists(path) || QFileInfo(path).isSymLink(); }

// Lets go of a backup folder that is no longer the backup (the old set after the new one
// took its place, or what a backup cut short left): what the user keeps there that is not
// the backup's own goes into `keep` (unless `keep` has it already), the backup's own files
// are deleted, and the folder goes once empty.
void dropSet(const QString& folder, const QString& keep) {
    const QDir dir(folder);
    for (const QString& entry : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const QString path = dir.filePath(entry);
        const QString kept = QDir(keep).filePath(entry);
        const QFileInfo info(path);
        if (info.isDir() && !info.isSymLink()) {
            if (!entryExists(kept)) ::rename(QFile::encodeName(path).constData(), QFile::encodeName(kept).constData());
            continue;  // a folder of the same name stays here rather than be lost
        }
        if (isBackupFile(entry) || entryExists(kept)) ::unlink(QFile::encodeName(path).constData());
        else ::rename(QFile::encodeName(path).constData(), QFile::encodeName(kept).constData());
    }
    QDir().rmdir(folder);
    data::syncFolderOf(keep);
}

// Puts right what a backup cut short left beside the backup folder `place`: when the
// folder itself is gone (cut between two renames), the complete new set takes its place,
// else the old one; then the new and the old set beside it go.
// A link under one of those names was made by no backup (the backup makes real folders
// there): the link itself goes, never what it points at, which may be the database.
void putRightCutBackup(const QString& place, const QString& fresh, const QString& old) {
    for (const QString& leftover : {fresh, old}) {
        if (QFileInfo(leftover).isSymLink()) ::unlink(QFile::encodeName(leftover).constData());
    }
    auto realFolder = [](const QString& path) { const QFileInfo info(path); return info.isDir() && !info.isSymLink(); };
    if (!entryExists(place)) {
        if (realFolder(fresh) && hasManifest(fresh) && incompleteBackup(fresh).isEmpty())
            ::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(place).constData());
        else if (realFolder(old))
            ::rename(QFile::encodeName(old).constData(), QFile::encodeName(place).constData());
    }
    for (const QString& leftover : {fresh, old}) {
        if (!realFolder(leftover)) continue;
        if (!QFileInfo(place).isDir()) QDir().mkpath(place);
        dropSet(leftover, place);
    }
}

// Swaps the new set `fresh` with the backup folder `place` (which exists): at once where
// the file system can, else in two renames through `old`. The old set ends in the folder
// handed back.
data::Result<QString> swapIn(const QString& fresh, const QString& place, const QString& old) {
    const QByteArray f = QFile::encodeName(fresh), p = QFile::encodeName(place), o = QFile::encodeName(old);
    if (::renameat2(AT_FDCWD, f.constData(), AT_FDCWD, p.constData(), RENAME_EXCHANGE) == 0) return fresh;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return data::Status::failure(QStringLiteral("не удалось заменить папку %1 (%2)").arg(native(place), data::systemErrorText(errno)));
    if (::rename(p.constData(), o.constData()) != 0)
        return data::Status::failure(QStringLiteral("не удалось переименовать папку %1 (%2)").arg(native(place), data::systemErrorText(errno)));
    if (::rename(f.constData(), p.constData()) != 0) {
        const int error = errno;
        ::rename(o.constData(), p.constData());
        return data::Status::failure(QStringLiteral("не удалось переименовать папку %1 (%2)").arg(native(fresh), data::systemErrorText(error)));
    }
    return old;
}

}  // namespace

const QStringList& backupEndings() {
    static const QStringList endings{QStringLiteral("dbf"), QStringLiteral("cdx"), QStringLiteral("fpt"),
                                     QStringLiteral("dbc"), QStringLiteral("dct"), QStringLiteral("dcx")};
    return endings;
}

QStringList backupSet(const QString& databaseFolder) {
    QStringList files;
    auto add = [&](const QString& name) {
        const QString found = findFile(databaseFolder, name);
        files << (found.isEmpty() ? QDir(databaseFolder).filePath(name) : found);
    };
    for (const char* t : kTables) {
        add(QLatin1String(t) + QStringLiteral(".dbf"));
        add(QLatin1String(t) + QStringLiteral(".cdx"));
    }
    for (const char* t : kTablesWithoutIndex) add(QLatin1String(t) + QStringLiteral(".dbf"));
    for (const char* e : {"dbc", "dct", "dcx"}) files << filesWithExtension(databaseFolder, QLatin1String(e));
    return files;
}

QString noFolderRefusal() {
    return QStringLiteral("Архивирование не выполнено: папка для архива не указана. Выберите носитель (папку), куда "
                          "сохранить папку fbackup.");
}

QString confirmedFolder(const QString& typed) {
    QString folder = typed.trimmed();
    // An empty folder stays empty, so that it is refused rather than taken for the root.
    if (folder.isEmpty()) return folder;
    if (!folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\'))) folder += QLatin1Char('/');
    return folder;
}

BackupOutcome backupDatabase(data::Database& db, const QString& chosenFolder, const BackupStop& stop) {
    BackupOutcome out;
    auto goOn = [&](const QString& step) { return !stop || stop(step); };
    const QString chosen = chosenFolder.trimmed();
    out.target = QDir(chosen.isEmpty() ? QStringLiteral(".") : chosen).filePath(QLatin1String(kBackupFolderName));
    if (chosen.isEmpty()) {
        out.refusal = noFolderRefusal();
        return out;
    }
    // A link named fbackup: the backup goes where it points.
    QString place = QDir::cleanPath(QDir(chosen).absoluteFilePath(QLatin1String(kBackupFolderName)));
    if (const QFileInfo link(place); link.isSymLink()) {
        if (link.canonicalFilePath().isEmpty()) {
            out.refusal = QStringLiteral("Архивирование не выполнено: ссылка %1 указывает на папку, которой нет.").arg(native(place));
            return out;
        }
        place = link.canonicalFilePath();
    }
    // The backup never takes the place of the database it copies.
    for (const QString& live : {db.folder(), db.workingFolder()}) {
        if (!live.isEmpty() && entryExists(place) && inside(live, place)) {
            out.refusal = QStringLiteral("Архивирование не выполнено: папка %1 — это рабочая папка базы данных journal (или "
                                         "содержит её), и архив заменил бы саму базу. Выберите другой носитель (папку).")
                              .arg(native(out.target));
            return out;
        }
    }
    if (entryExists(place) && !QFileInfo(place).isDir()) {
        out.refusal = QStringLiteral("Архивирование не выполнено: %1 — файл, а не папка.").arg(native(place));
        return out;
    }
    // Nothing of the database is open while its files are read.
    if (data::Status s = db.closeAllTables(); !s) {
        out.refusal = QStringLiteral("Архивирование не выполнено: %1").arg(s.message());
        return out;
    }
    const QString parent = QFileInfo(place).absolutePath();
    const QString name = QFileInfo(place).fileName();
    const QString fresh = QDir(parent).filePath(QLatin1Char('.') + name + QStringLiteral(".new"));
    const QString old = QDir(parent).filePath(QLatin1Char('.') + name + QStringLiteral(".old"));
    if (!QDir().mkpath(parent)) {
        out.refusal = QStringLiteral("Архивирование не выполнено: не удалось создать папку %1. Проверьте, что носитель "
                                     "подключён и в эту папку можно записывать.")
                          .arg(native(parent));
        return out;
    }
    putRightCutBackup(place, fresh, old);
    // The old backup folder must take the new set: tried before anything is copied.
    for (const QString& folder : {parent, place}) {
        if (!QFileInfo(folder).isDir()) continue;
        if (const QString why = data::unwritableReason(db.fileSystem(), folder); !why.isEmpty()) {
            out.refusal = QStringLiteral("Архивирование не выполнено: в папку %1 нельзя записать (%2). Прежний архив в ней не тронут.")
                              .arg(native(folder), why);
            return out;
        }
    }

    // The new set is built whole beside the old backup, which stays as it is until then.
    auto failed = [&](const QString& why) {
        QDir(fresh).removeRecursively();
        out.copied.clear();
        out.failures << why;
        out.refusal = QStringLiteral("Архивирование не выполнено: %1. Прежний архив в папке %2 не тронут.").arg(why, native(out.target));
        return out;
    };
    if (::mkdir(QFile::encodeName(fresh).constData(), 0755) != 0) {
        const int error = errno;
        out.refusal = QStringLiteral("Архивирование не выполнено: в папку %1 нельзя записать (%2). Прежний архив в ней не тронут.")
                          .arg(native(parent), data::systemErrorText(error));
        return out;
    }
    for (const QString& source : backupSet(db.folder())) {
        const QString file = QFileInfo(source).fileName();
        if (!QFileInfo(source).isFile()) return failed(QStringLiteral("файл %1 не найден").arg(native(source)));
        if (data::Status s = data::copyFileDurably(db.fileSystem(), source, QDir(fresh).filePath(file)); !s) return failed(s.message());
        out.copied << file;
        if (!goOn(QStringLiteral("copied ") + file)) return out;
    }
    data::syncFolderOf(QDir(fresh).filePath(QStringLiteral("x")));
    if (data::Status s = writeManifest(db.fileSystem(), fresh, out.copied); !s) return failed(s.message());
    if (!goOn(QStringLiteral("listed"))) return out;
    // What the user keeps in the old folder is kept in the new one as well: the files get a
    // second name there (or a copy), folders move once the new set is in place.
    if (QFileInfo(place).isDir()) {
        const QDir dir(place);
        for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
            if (isBackupFile(entry)) continue;
            const QString from = dir.filePath(entry), to = QDir(fresh).filePath(entry);
            if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0 && !QFileInfo(from).isSymLink())
                (void)data::copyFileDurably(db.fileSystem(), from, to);
        }
        data::syncFolderOf(QDir(fresh).filePath(QStringLiteral("x")));
        auto swapped = swapIn(fresh, place, old);
        if (!swapped) return failed(swapped.message());
        data::syncFolderOf(place);
        if (!goOn(QStringLiteral("swapped"))) return out;
        dropSet(*swapped, place);
    } else {
        if (::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(place).constData()) != 0)
            return failed(QStringLiteral("не удалось переименовать папку %1 (%2)").arg(native(fresh), data::systemErrorText(errno)));
        data::syncFolderOf(place);
    }
    return out;
}

}  // namespace maintenance
