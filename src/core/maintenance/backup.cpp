#include "maintenance/backup.h"

#include "maintenance/folder_files.h"

#include "data/file_io.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace maintenance {
namespace {

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

// Steps 1 to 14: the table file, and its index file for the first six.
const char* const kTables[] = {"fils", "regist", "post", "pol", "tovar", "dopol"};
const char* const kTablesWithoutIndex[] = {"login", "scheta"};

// Whether files can be made in `folder`: a probe file is created and removed.
QString unwritableReason(const QString& folder) {
    const QString probe = data::uniqueTemporaryName(QDir(folder).filePath(QStringLiteral(".journal-probe")));
    QFile f(probe);
    if (!f.open(QIODevice::WriteOnly)) return f.errorString();
    f.close();
    f.remove();
    return {};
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

QString confirmedFolder(const QString& typed) {
    QString folder = typed.trimmed();
    if (!folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\'))) folder += QLatin1Char('/');
    return folder;
}

BackupOutcome backupDatabase(data::Database& db, const QString& chosenFolder) {
    BackupOutcome out;
    const QString chosen = chosenFolder.trimmed();
    out.target = QDir(chosen.isEmpty() ? QStringLiteral(".") : chosen).filePath(QLatin1String(kBackupFolderName));
    if (chosen.isEmpty()) {
        out.refusal = QStringLiteral("Папка для архива не указана: выберите носитель (папку), куда сохранить папку fbackup.");
        return out;
    }
    // Nothing of the database is open while its files are read.
    if (data::Status s = db.closeAllTables(); !s) {
        out.refusal = QStringLiteral("Архивирование не выполнено: %1").arg(s.message());
        return out;
    }
    // The folder is made (or found) and tried before anything in it is deleted.
    if (!QDir().mkpath(out.target)) {
        out.refusal = QStringLiteral("Архивирование не выполнено: не удалось создать папку %1. Проверьте, что носитель "
                                     "подключён и в эту папку можно записывать.")
                          .arg(native(out.target));
        return out;
    }
    if (const QString why = unwritableReason(out.target); !why.isEmpty()) {
        out.refusal = QStringLiteral("Архивирование не выполнено: в папку %1 нельзя записать (%2). Прежний архив "
                                     "в ней не тронут.")
                          .arg(native(out.target), why);
        return out;
    }
    // What a backup cut short left of its copies under their temporary names goes first.
    static const QRegularExpression unfinished(QStringLiteral("\\.(dbf|cdx|fpt|dbc|dct|dcx)\\.\\d+-\\d+\\.tmp$"),
                                               QRegularExpression::CaseInsensitiveOption);
    for (const QString& entry : QDir(out.target).entryList(QDir::Files | QDir::Hidden)) {
        if (unfinished.match(entry).hasMatch()) QFile::remove(QDir(out.target).filePath(entry));
    }
    // Six deletions, one ending after the other; files of other kinds stay.
    for (const QString& ending : backupEndings()) {
        for (const QString& file : filesWithExtension(out.target, ending)) {
            if (!QFile::remove(file)) out.failures << QStringLiteral("Не удалось удалить файл %1").arg(native(file));
        }
    }
    // The backup set, in its order.
    for (const QString& source : backupSet(db.folder())) {
        const QString name = QFileInfo(source).fileName();
        if (!QFileInfo(source).isFile()) {
            out.failures << QStringLiteral("Файл %1 не найден и не скопирован в архив").arg(native(source));
            continue;
        }
        if (data::Status s = copyFileDurably(source, QDir(out.target).filePath(name)); !s) {
            out.failures << s.message();
            continue;
        }
        out.copied << name;
    }
    data::syncFolderOf(QDir(out.target).filePath(QStringLiteral("x")));
    return out;
}

}  // namespace maintenance
