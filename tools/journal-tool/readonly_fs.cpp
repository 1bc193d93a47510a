/*
 * Wraps the real file system so that reads pass through and changes come back as failures. Opening
 * yields a ReadOnlyFile that owns the real file and forwards size and reads to it, while writing,
 * truncating, renaming and removing all end in the same refusal.
 */
#include "readonly_fs.h"

#include <QFileInfo>

namespace tool {
namespace {

// Only the file name goes into the message, without its folder.
data::Status refused(const QString& path) {
    return data::Status::failure(QStringLiteral("%1: программа проверки не изменяет файлы").arg(QFileInfo(path).fileName()));
}

class ReadOnlyFile final : public data::File {
public:
    explicit ReadOnlyFile(std::unique_ptr<data::File> file) : file_(std::move(file)) {}
    data::Result<std::int64_t> size() override { return file_->size(); }
    data::Status readAt(std::int64_t offset, char* buffer, std::size_t n) override { return file_->readAt(offset, buffer, n); }
    data::Status writeAt(std::int64_t, const char*, std::size_t) override { return refused(path()); }
    data::Status truncate(std::int64_t) override { return refused(path()); }
    // Succeeds because nothing can have been written through this object, so there is nothing to
    // flush.
    data::Status sync() override { return {}; }
    // The tool reads beside a running program and never holds a lock.
    data::Status lock(data::LockMode) override { return {}; }
    // Mapped for reading only: the tool's reads leave the file as it is all the same.
    int mappableDescriptor() const override { return file_->mappableDescriptor(); }
    const QString& path() const override { return file_->path(); }

private:
    std::unique_ptr<data::File> file_;
};

}  // namespace

data::Result<std::unique_ptr<data::File>> ReadOnlyFileSystem::open(const QString& path, Access access) {
    // Only creation is refused at this point. A request for any other access is quietly lowered to
    // ReadOnly, so a caller that wanted to write gets its file and meets the refusal at its first
    // writeAt or truncate.
    if (access == Access::Create) return refused(path);
    auto file = data::FileSystem::real().open(path, Access::ReadOnly);
    if (!file) return file.status();
    return std::unique_ptr<data::File>(new ReadOnlyFile(std::move(*file)));
}

bool ReadOnlyFileSystem::exists(const QString& path) { return data::FileSystem::real().exists(path); }
data::Status ReadOnlyFileSystem::rename(const QString& from, const QString&) { return refused(from); }
data::Status ReadOnlyFileSystem::remove(const QString& path) { return refused(path); }

}  // namespace tool
