#include "maintenance/folder_files.h"

#include "data/file_io.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace maintenance {
namespace {

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

data::Status systemFailure(const QString& what, const QString& path, int error) {
    return data::Status::failure(QStringLiteral("%1 %2: %3").arg(what, native(path), data::systemErrorText(error)));
}

struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

QString findFile(const QString& folder, const QString& name) { return data::findInFolder(folder, name); }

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

data::Status copyFileDurably(const QString& from, const QString& to) {
    Fd in;
    in.fd = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
    if (in.fd < 0) return systemFailure(QStringLiteral("Не удалось открыть файл"), from, errno);
    struct stat st {};
    if (::fstat(in.fd, &st) != 0) return systemFailure(QStringLiteral("Не удалось прочитать файл"), from, errno);
    const QString temp = data::uniqueTemporaryName(to);
    Fd out;
    out.fd = ::open(QFile::encodeName(temp).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out.fd < 0) return systemFailure(QStringLiteral("Не удалось создать файл"), to, errno);
    auto fail = [&](const QString& what, const QString& path, int error) {
        ::close(out.fd);
        out.fd = -1;
        ::unlink(QFile::encodeName(temp).constData());
        return systemFailure(what, path, error);
    };
    // The kernel copies the bytes itself where it can; a plain read and write otherwise.
    off_t left = st.st_size;
    bool kernelCopy = true;
    std::vector<char> buffer;
    while (left > 0) {
        if (kernelCopy) {
            const ssize_t n = ::copy_file_range(in.fd, nullptr, out.fd, nullptr, std::size_t(left), 0);
            if (n > 0) {
                left -= n;
                continue;
            }
            if (n == 0) break;  // the file became shorter
            if (errno == EINTR) continue;
            if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP && errno != EBADF)
                return fail(QStringLiteral("Не удалось записать файл"), to, errno);
            kernelCopy = false;
            buffer.resize(1 << 20);
        }
        const ssize_t r = ::read(in.fd, buffer.data(), buffer.size());
        if (r < 0) {
            if (errno == EINTR) continue;
            return fail(QStringLiteral("Не удалось прочитать файл"), from, errno);
        }
        if (r == 0) break;
        for (ssize_t done = 0; done < r;) {
            const ssize_t w = ::write(out.fd, buffer.data() + done, std::size_t(r - done));
            if (w < 0) {
                if (errno == EINTR) continue;
                return fail(QStringLiteral("Не удалось записать файл"), to, errno);
            }
            done += w;
        }
        left -= r;
    }
    if (::fdatasync(out.fd) != 0) return fail(QStringLiteral("Не удалось записать файл"), to, errno);
    if (::close(out.fd) != 0) {
        out.fd = -1;
        const int error = errno;
        ::unlink(QFile::encodeName(temp).constData());
        return systemFailure(QStringLiteral("Не удалось записать файл"), to, error);
    }
    out.fd = -1;
    if (::rename(QFile::encodeName(temp).constData(), QFile::encodeName(to).constData()) != 0) {
        const int error = errno;
        ::unlink(QFile::encodeName(temp).constData());
        return systemFailure(QStringLiteral("Не удалось записать файл"), to, error);
    }
    return {};
}

}  // namespace maintenance
