#pragma once
// The real file system with the faults of a folder that goes wrong, injected through the
// store's file interface (permissions do not stop a test that runs as the superuser):
// a full disk or no right to write when a file is created, a short write, a failing sync, a failing rename.
// Each fault is aimed at the paths that hold a piece of text; an empty text aims at none.

#include "data/file_io.h"

#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <memory>

namespace testing_support {

class FaultFileSystem final : public data::FileSystem {
public:
    QString fullOnCreate;       // creating a file whose path holds this fails: no space
    QString deniedOnCreate;     // creating a file whose path holds this is not allowed
    QString shortWriteTo;       // a write into such a file stops short...
    std::int64_t writeRoom = 0;  // ...once this many bytes were written into it: no space
    QString failSyncOf;         // a sync of such a file fails
    QString failRenameTo;       // a rename onto a path that holds this fails...
    int renameFailures = 1 << 30;  // ...this many times
    int faults = 0;             // how many faults were injected

    data::Result<std::unique_ptr<data::File>> open(const QString& path, Access access) override {
        if (access == Access::Create && aims(fullOnCreate, path)) {
            ++faults;
            return data::Status::failure(QStringLiteral("%1: не удалось открыть файл (на диске нет места)").arg(QFileInfo(path).fileName()));
        }
        if (access == Access::Create && aims(deniedOnCreate, path)) {
            ++faults;
            return data::Status::failure(QStringLiteral("%1: не удалось открыть файл (нет прав на запись или чтение)").arg(QFileInfo(path).fileName()));
        }
        auto file = data::FileSystem::real().open(path, access);
        if (!file) return file;
        if (!aims(shortWriteTo, path) && !aims(failSyncOf, path)) return file;
        return std::unique_ptr<data::File>(new Faulty(std::move(*file), *this));
    }
    bool exists(const QString& path) override { return data::FileSystem::real().exists(path); }
    data::Status rename(const QString& from, const QString& to) override {
        if (aims(failRenameTo, to) && renameFailures > 0) {
            --renameFailures;
            ++faults;
            return data::Status::failure(QStringLiteral("%1: не удалось переименовать (ошибка ввода-вывода на диске)").arg(QFileInfo(from).fileName()));
        }
        return data::FileSystem::real().rename(from, to);
    }
    data::Status remove(const QString& path) override { return data::FileSystem::real().remove(path); }

private:
    static bool aims(const QString& at, const QString& path) { return !at.isEmpty() && path.contains(at); }

    class Faulty final : public data::File {
    public:
        Faulty(std::unique_ptr<data::File> f, FaultFileSystem& fs) : f_(std::move(f)), fs_(fs) {}
        data::Result<std::int64_t> size() override { return f_->size(); }
        data::Status readAt(std::int64_t o, char* b, std::size_t n) override { return f_->readAt(o, b, n); }
        data::Status writeAt(std::int64_t o, const char* b, std::size_t n) override {
            if (!aims(fs_.shortWriteTo, f_->path())) return f_->writeAt(o, b, n);
            const std::int64_t room = std::max<std::int64_t>(0, fs_.writeRoom - written_);
            if (std::int64_t(n) <= room) {
                written_ += std::int64_t(n);
                return f_->writeAt(o, b, n);
            }
            // What fits is written, the rest is refused, as a disk that fills up does.
            if (room > 0) (void)f_->writeAt(o, b, std::size_t(room));
            written_ += room;
            ++fs_.faults;
            return data::Status::failure(QStringLiteral("%1: ошибка записи (на диске нет места)").arg(QFileInfo(f_->path()).fileName()));
        }
        data::Status truncate(std::int64_t s) override { return f_->truncate(s); }
        data::Status sync() override {
            if (aims(fs_.failSyncOf, f_->path())) {
                ++fs_.faults;
                return data::Status::failure(QStringLiteral("%1: не удалось сбросить данные на диск (ошибка ввода-вывода на диске)")
                                                 .arg(QFileInfo(f_->path()).fileName()));
            }
            return f_->sync();
        }
        data::Status lock(data::LockMode m) override { return f_->lock(m); }
        data::Status lockHeader(bool take) override { return f_->lockHeader(take); }
        const QString& path() const override { return f_->path(); }

    private:
        std::unique_ptr<data::File> f_;
        FaultFileSystem& fs_;
        std::int64_t written_ = 0;
    };
};

}  // namespace testing_support
