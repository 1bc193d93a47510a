#include "data/interrupted.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace data {
namespace {

constexpr const char* kIntentHeader = "journal-load-intent 1";

QString intentPath(const QString& folder) { return QDir(folder).filePath(QLatin1String(kIntentFileName)); }

// Whether the process `pid` is gone (its temporary files are nobody's).
bool processGone(qint64 pid) {
    if (pid <= 0 || pid == qint64(::getpid())) return false;
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

// A temporary file that a write cut short left: NAME.<pid>-<n>.tmp of a database file, the
// probe of whether the folder takes files (.journal-probe.<pid>-<n>.tmp, data::unwritableReason),
// or the probe an earlier version made at start.
bool isStaleTemporary(const QString& entry) {
    static const QRegularExpression temporary(
        QStringLiteral("^(.+\\.(dbf|cdx|fpt|dbc|dct|dcx|intent)|\\.journal-probe)\\.(\\d+)-\\d+\\.tmp$"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression probe(QStringLiteral("^journal-probe-[A-Za-z0-9]{6}$"));
    if (probe.match(entry).hasMatch()) return true;
    const QRegularExpressionMatch m = temporary.match(entry);
    return m.hasMatch() && processGone(m.captured(3).toLongLong());
}

// A rename a load writes: its replacement `.load-NAME` of a table or index file to NAME,
// both in the folder itself. A line of any other form was written by no load: carried out,
// it could move a file from elsewhere over a table, or a table out of the folder.
bool isLoadRename(const QString& from, const QString& to) {
    static const QRegularExpression target(QStringLiteral("^[^/]+\\.(dbf|cdx|fpt)$"), QRegularExpression::CaseInsensitiveOption);
    return target.match(to).hasMatch() && from == QLatin1String(kReplacementPrefix) + to;
}

Result<std::vector<PlannedRename>> readIntent(const QString& folder) {
    QFile f(intentPath(folder));
    if (!f.open(QIODevice::ReadOnly))
        return Status::failure(QStringLiteral("не удалось прочитать файл %1 (%2)").arg(QDir::toNativeSeparators(f.fileName()), f.errorString()));
    const QList<QByteArray> lines = f.readAll().split('\n');
    if (lines.isEmpty() || lines[0] != kIntentHeader)
        return Status::failure(QStringLiteral("файл %1 повреждён").arg(QDir::toNativeSeparators(f.fileName())));
    std::vector<PlannedRename> renames;
    const QDir dir(folder);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (lines[i].isEmpty()) continue;
        const QList<QByteArray> parts = lines[i].split('\t');
        if (parts.size() != 2 || !isLoadRename(QString::fromUtf8(parts[0]), QString::fromUtf8(parts[1])))
            return Status::failure(QStringLiteral("файл %1 повреждён").arg(QDir::toNativeSeparators(f.fileName())));
        renames.push_back({dir.filePath(QString::fromUtf8(parts[0])), dir.filePath(QString::fromUtf8(parts[1]))});
    }
    return renames;
}

}  // namespace

bool hasIntent(const QString& folder) { return QFileInfo::exists(intentPath(folder)); }

Status writeIntent(FileSystem& fs, const QString& folder, const std::vector<PlannedRename>& renames) {
    QByteArray bytes = QByteArray(kIntentHeader) + '\n';
    const QDir dir(folder);
    for (const PlannedRename& r : renames) bytes += dir.relativeFilePath(r.from).toUtf8() + '\t' + dir.relativeFilePath(r.to).toUtf8() + '\n';
    return replaceFileAtomically(fs, intentPath(folder), bytes);
}

Status carryOutIntent(FileSystem& fs, const QString& folder, const std::vector<PlannedRename>& renames, const std::function<bool(int)>& after) {
    for (std::size_t i = 0; i < renames.size(); ++i) {
        const PlannedRename& r = renames[i];
        // A rename done before a cut is not done again: its source is gone.
        if (fs.exists(r.from)) {
            if (Status s = fs.rename(r.from, r.to); !s) return s;
        }
        if (after && !after(int(i))) return Status::failure(QStringLiteral("остановлено"));
    }
    syncFolderOf(intentPath(folder));
    for (const PlannedRename& r : renames) {
        if (QFileInfo(r.to).absolutePath() != QFileInfo(intentPath(folder)).absolutePath()) syncFolderOf(r.to);
    }
    if (Status s = fs.remove(intentPath(folder)); !s) return s;
    syncFolderOf(intentPath(folder));
    return {};
}

Result<Completion> completeInterrupted(FileSystem& fs, const QString& folder) {
    Completion done;
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists()) return done;
    if (hasIntent(folder)) {
        done.found = true;
        auto renames = readIntent(folder);
        // A record that no load wrote can be done by nothing: the user removes it.
        if (!renames)
            return Status::failure(renames.message() + QStringLiteral("; если загрузку из архива не прерывали, удалите этот файл, "
                                                                      "иначе удалите его и повторите загрузку"));
        for (const PlannedRename& r : *renames) {
            if (fs.exists(r.from)) done.completed << QFileInfo(r.to).fileName();
        }
        if (Status s = carryOutIntent(fs, folder, *renames); !s)
            return Status::failure(s.message() + QStringLiteral("; освободите место или исправьте права"));
    }
    for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const bool replacement = entry.startsWith(QLatin1String(kReplacementPrefix)) || entry.startsWith(QLatin1String(kRebuildPrefix));
        if (!replacement && !isStaleTemporary(entry)) continue;
        if (fs.remove(dir.filePath(entry))) done.removed << entry;
    }
    return done;
}

}  // namespace data
