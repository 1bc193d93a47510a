/*
 * Reaches the disk through POSIX descriptors and turns errno failures into a Status with Russian
 * text and a Fault. FileSystem::real() opens paths as PosixFile objects, which own their
 * descriptor and remember in written_ whether a sync has anything to flush. The helpers that write
 * whole files work through the FileSystem they are given and keep one order: fill a temporary
 * neighbour, sync it, close it, rename it over the target. findInFolder and syncFolderOf take no
 * FileSystem and go to the real disk.
 */
#include "data/file_io.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace data {

// An error without a text of its own keeps its number in the message: EPIPE (32) gives "системная
// ошибка 32".
QString systemErrorText(int error) {
    switch (error) {
    case ENOSPC: return QStringLiteral("на диске нет места");
    case EDQUOT: return QStringLiteral("исчерпана дисковая квота");
    case EACCES:
    case EPERM: return QStringLiteral("нет прав на запись или чтение");
    case EROFS: return QStringLiteral("диск или папка только для чтения");
    case ENOENT: return QStringLiteral("файл или папка не найдены");
    case ENOTDIR: return QStringLiteral("часть пути не является папкой");
    case EISDIR: return QStringLiteral("это папка, а не файл");
    case EIO: return QStringLiteral("ошибка ввода-вывода на диске");
    case EFBIG: return QStringLiteral("файл слишком велик");
    case ENAMETOOLONG: return QStringLiteral("слишком длинное имя файла");
    case EMFILE:
    case ENFILE: return QStringLiteral("открыто слишком много файлов");
    case ENOMEM: return QStringLiteral("недостаточно памяти");
    case EBUSY:
    case ETXTBSY: return QStringLiteral("файл занят");
    case EEXIST: return QStringLiteral("файл уже существует");
    case EXDEV: return QStringLiteral("файлы на разных дисках");
    case EAGAIN: return QStringLiteral("файл занят другой программой");
    default: return QStringLiteral("системная ошибка %1").arg(error);
    }
}

// One buffer of at most kPieceBytes serves all pieces: 300000 bytes go as 131072, 131072 and
// 37856. The first failure ends the copy and leaves the earlier pieces written; with n zero
// nothing is read or written.
Status File::copyFrom(File& source, std::int64_t from, std::int64_t to, std::int64_t n) {
    std::vector<char> piece(std::size_t(std::min<std::int64_t>(n, std::int64_t(kPieceBytes))));
    for (std::int64_t done = 0; done < n;) {
        const std::size_t len = std::size_t(std::min<std::int64_t>(n - done, std::int64_t(piece.size())));
        if (Status s = source.readAt(from + done, piece.data(), len); !s) return s;
        if (Status s = writeAt(to + done, piece.data(), len); !s) return s;
        done += std::int64_t(len);
    }
    return {};
}

// Coarser than systemErrorText: missing rights and a read-only disk are one fault here, while EIO
// or EMFILE, which have texts of their own, fall under Other.
Fault faultOfError(int error) {
    switch (error) {
    case ENOSPC:
    case EDQUOT: return Fault::NoSpace;
    case EACCES:
    case EPERM:
    case EROFS: return Fault::ReadOnly;
    case ENOENT:
    case ENOTDIR: return Fault::NotFound;
    case EBUSY:
    case ETXTBSY:
    case EAGAIN: return Fault::InUse;
    default: return Fault::Other;
    }
}

namespace {

QString errnoText(int e) { return systemErrorText(e); }

// Copying is deleted because two objects would close the same descriptor. Reads and writes pass
// their offset explicitly, so no shared file position exists for parallel reads to disturb.
class PosixFile final : public File {
public:
    PosixFile(int fd, QString path) : fd_(fd), path_(std::move(path)) {}
    ~PosixFile() override { ::close(fd_); }
    PosixFile(const PosixFile&) = delete;
    PosixFile& operator=(const PosixFile&) = delete;

    Result<std::int64_t> size() override {
        struct stat st {};
        if (::fstat(fd_, &st) != 0) return fail("не удалось узнать размер", errno);
        return std::int64_t(st.st_size);
    }
    // pread may return less than asked, so the loop goes on behind what has arrived: for 100 bytes
    // at offset 32, a first read of 60 is followed by one of 40 at offset 92.
    Status readAt(std::int64_t offset, char* buffer, std::size_t n) override {
        std::size_t done = 0;
        while (done < n) {
            const ssize_t r = ::pread(fd_, buffer + done, n - done, off_t(offset + std::int64_t(done)));
            if (r < 0 && errno == EINTR) continue;
            if (r < 0) return fail("ошибка чтения", errno);
            // End of file sets no errno, so this failure is built by hand and marked Damaged.
            if (r == 0) return Status::failure(QStringLiteral("%1: файл короче, чем указано в его заголовке").arg(name()), Fault::Damaged);
            done += std::size_t(r);
        }
        return {};
    }
    Status writeAt(std::int64_t offset, const char* buffer, std::size_t n) override {
        std::size_t done = 0;
        while (done < n) {
            const ssize_t r = ::pwrite(fd_, buffer + done, n - done, off_t(offset + std::int64_t(done)));
            if (r < 0 && errno == EINTR) continue;
            // A write of zero bytes sets no errno either; it is reported as a full disk, and
            // failing here keeps the loop from spinning without progress.
            if (r <= 0) return fail("ошибка записи", r < 0 ? errno : ENOSPC);
            done += std::size_t(r);
            // Set after each piece, so a write that fails halfway still leaves the next sync()
            // something to flush.
            written_ = true;
        }
        return {};
    }
    Status truncate(std::int64_t sz) override {
        written_ = true;
        if (::ftruncate(fd_, off_t(sz)) != 0) return fail("не удалось изменить размер", errno);
        return {};
    }
    Status sync() override {
        // Nothing written through this file since the last sync: nothing of ours to make
        // durable (closing a table that was only read costs no disk flush).
        if (!written_) return {};
        if (::fdatasync(fd_) != 0) return fail("не удалось сбросить данные на диск", errno);
        // Cleared only after a successful flush; after a failed one the next sync() calls
        // fdatasync again.
        written_ = false;
        return {};
    }
    // flock belongs to the open file description, so a second open of the same file in this
    // process conflicts just as another program does. Closing the file drops the lock.
    Status lock(LockMode mode) override {
        const int op = mode == LockMode::None ? LOCK_UN : (mode == LockMode::Shared ? LOCK_SH : LOCK_EX);
        if (::flock(fd_, op | LOCK_NB) == 0) return {};
        if (errno == EWOULDBLOCK)
            return Status::failure(mode == LockMode::Exclusive
                                       ? QStringLiteral("%1: файл открыт другой программой, монопольный доступ невозможен").arg(name())
                                       : QStringLiteral("%1: файл занят другой программой").arg(name()),
                                   Fault::InUse);
        return fail("не удалось заблокировать", errno);
    }
    Status lockHeader(bool take) override {
        // The zeroed structure matters: open-file-description locks require l_pid to be 0.
        struct flock fl {};
        fl.l_type = take ? F_WRLCK : F_UNLCK;
        fl.l_whence = SEEK_SET;
        fl.l_start = 0;
        fl.l_len = 32;
        // Open-file-description locks: held by this descriptor alone, so closing another
        // descriptor of the same file in this process does not drop them.
        for (int attempt = 0;; ++attempt) {
            if (::fcntl(fd_, F_OFD_SETLK, &fl) == 0) return {};
            const int e = errno;
            // Where such locks are refused with EINVAL, taking one fails below, so a release has
            // nothing to undo and succeeds.
            if (e == EINVAL && !take) return {};
            if ((e != EAGAIN && e != EACCES) || !take) return fail("не удалось заблокировать заголовок", e);
            // Attempts 0 to 299 each sleep 10 ms, about 3 seconds in all; attempt 300 fails
            // without another sleep.
            if (attempt >= 300)
                return Status::failure(QStringLiteral("%1: заголовок таблицы долго занят другой программой").arg(name()));
            ::usleep(10000);
        }
    }
    Status copyFrom(File& source, std::int64_t from, std::int64_t to, std::int64_t n) override {
        auto* real = dynamic_cast<PosixFile*>(&source);
        if (!real) return File::copyFrom(source, from, to, n);
        // The kernel copies the bytes itself where it can; a plain read and write of what
        // is left otherwise.
        off_t in = off_t(from), out = off_t(to);
        std::int64_t left = n;
        while (left > 0) {
            // The kernel advances in and out by the bytes copied and leaves both descriptors' own
            // positions alone.
            const ssize_t r = ::copy_file_range(real->fd_, &in, fd_, &out, std::size_t(left), 0);
            if (r < 0 && errno == EINTR) continue;
            if (r < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP || errno == EBADF))
                return File::copyFrom(source, std::int64_t(in), std::int64_t(out), left);
            if (r < 0) return fail("ошибка записи", errno);
            if (r == 0) return Status::failure(QStringLiteral("%1: файл стал короче во время копирования").arg(real->name()));
            written_ = true;
            left -= r;
        }
        return {};
    }
    // The result is dropped because this is only a hint. written_ stays set, so sync() still waits
    // for the data.
    void startWriteBack(std::int64_t offset, std::size_t n) override {
        ::sync_file_range(fd_, off_t(offset), off_t(n), SYNC_FILE_RANGE_WRITE);
    }
    // The descriptor stays owned here. FileMapping::cover() maps it again to grow, so the file
    // must stay open while its mapping may still do so.
    int mappableDescriptor() const override { return fd_; }
    const QString& path() const override { return path_; }

private:
    QString name() const { return QFileInfo(path_).fileName(); }
    // Gives texts such as "items.dbf: ошибка записи (на диске нет места)". The error number comes
    // as an argument, so later calls that change errno do not matter.
    Status fail(const char* what, int e) const {
        return Status::failure(QStringLiteral("%1: %2 (%3)").arg(name(), QString::fromUtf8(what), errnoText(e)), faultOfError(e));
    }
    int fd_;
    QString path_;
    bool written_ = false;
};

class PosixFileSystem final : public FileSystem {
public:
    Result<std::unique_ptr<File>> open(const QString& path, Access access) override {
        int flags = O_CLOEXEC;
        switch (access) {
        case Access::ReadOnly: flags |= O_RDONLY; break;
        case Access::ReadWrite: flags |= O_RDWR; break;
        // There is no O_EXCL: an existing file of that name is emptied, which is why the helpers
        // below create only names from uniqueTemporaryName().
        case Access::Create: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
        }
        const QByteArray native = QFile::encodeName(path);
        const int fd = ::open(native.constData(), flags, 0644);
        if (fd < 0) {
            // Saved first, since building the message may change errno.
            const int e = errno;
            return Status::failure(QStringLiteral("%1: не удалось открыть файл (%2)").arg(QFileInfo(path).fileName(), errnoText(e)),
                                   faultOfError(e));
        }
        return std::unique_ptr<File>(new PosixFile(fd, path));
    }
    bool exists(const QString& path) override { return QFileInfo::exists(path); }
    Status rename(const QString& from, const QString& to) override {
        if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
            const int e = errno;
            return Status::failure(QStringLiteral("%1: не удалось переименовать (%2)").arg(QFileInfo(from).fileName(), errnoText(e)),
                                   faultOfError(e));
        }
        return {};
    }
    Status remove(const QString& path) override {
        // A file that is already gone counts as removed, so cleanup needs no check beforehand.
        if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT) {
            const int e = errno;
            return Status::failure(QStringLiteral("%1: не удалось удалить (%2)").arg(QFileInfo(path).fileName(), errnoText(e)),
                                   faultOfError(e));
        }
        return {};
    }
};

}  // namespace

FileSystem& FileSystem::real() {
    static PosixFileSystem fs;
    return fs;
}

// The process id separates programs and the counter separates calls: "a.dbf" in process 4242 first
// gives "a.dbf.4242-1.tmp". Staying in the same folder lets the later rename replace the target in
// one step.
QString uniqueTemporaryName(const QString& path) {
    static std::atomic<unsigned> counter{0};
    return QStringLiteral("%1.%2-%3.tmp").arg(path).arg(::getpid()).arg(counter.fetch_add(1) + 1);
}

Status copyFileDurably(FileSystem& fs, const QString& from, const QString& to) {
    auto in = fs.open(from, FileSystem::Access::ReadOnly);
    if (!in) return in.status();
    auto size = (*in)->size();
    if (!size) return size.status();
    const QString temp = uniqueTemporaryName(to);
    auto out = fs.open(temp, FileSystem::Access::Create);
    if (!out) return out.status();
    // The size was taken once above: bytes appended to the source since then are not copied, and a
    // source that has shrunk makes the copy fail.
    Status s = (*out)->copyFrom(**in, 0, 0, *size);
    if (s) s = (*out)->sync();
    out->reset();
    if (s) s = fs.rename(temp, to);
    // The outcome of the removal is ignored so that the caller gets the first error.
    if (!s) fs.remove(temp);
    return s;
}

QString findInFolder(const QString& folder, const QString& name) {
    const QDir dir(folder);
    // An empty folder name is refused because QDir would take it as the current directory.
    if (folder.isEmpty() || !dir.exists()) return {};
    const QString exact = dir.filePath(name);
    if (QFileInfo(exact).isFile()) return exact;
    // Reached only without an exact match; if several names differ just in letter case, the first
    // one listed wins.
    for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden)) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0) return dir.filePath(entry);
    }
    return {};
}

// Only the first letter of the suffix decides: "ITEMS.DBF" with "cdx" gives "ITEMS.CDX", and
// "a.b.dbf" with "fpt" gives "a.b.fpt". Without a suffix the extension is used as passed.
QString companionPath(const QString& path, const char* extension) {
    const QFileInfo info(path);
    const bool upper = !info.suffix().isEmpty() && info.suffix().at(0).isUpper();
    const QString e = QString::fromLatin1(extension);
    return info.path() + QLatin1Char('/') + info.completeBaseName() + QLatin1Char('.') + (upper ? e.toUpper() : e);
}

// Really creating a file also catches read-only mounts, which permission bits do not show. Nothing
// is written into the probe, so a full disk may go unnoticed.
QString unwritableReason(FileSystem& fs, const QString& folder) {
    const QString probe = uniqueTemporaryName(QDir(folder).filePath(QStringLiteral(".journal-probe")));
    auto file = fs.open(probe, FileSystem::Access::Create);
    if (!file) return file.message();
    file->reset();
    fs.remove(probe);
    return {};
}

Status replaceFileAtomically(FileSystem& fs, const QString& path, const QByteArray& bytes) {
    const QString temp = uniqueTemporaryName(path);
    auto file = fs.open(temp, FileSystem::Access::Create);
    if (!file) return file.status();
    Status s = (*file)->writeAt(0, bytes.constData(), std::size_t(bytes.size()));
    // Must come before the rename; otherwise a power loss could leave the final name on incomplete
    // contents.
    if (s) s = (*file)->sync();
    file->reset();
    if (!s) {
        fs.remove(temp);
        return s;
    }
    if (Status s2 = fs.rename(temp, path); !s2) return s2;
    syncFolderOf(path);
    return {};
}

// Failures are not reported: a folder that cannot be opened is skipped, and the result of fsync is
// dropped.
void syncFolderOf(const QString& path) {
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace data
