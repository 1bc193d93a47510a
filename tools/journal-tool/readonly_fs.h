#pragma once
// A file system for the tool: every file is opened for reading only, nothing is created,
// renamed, removed, locked or synced. Whatever the store tries to write through it (an
// index rewritten on close, a date stamp) fails, so the tool cannot change the database.

#include "data/file_io.h"

namespace tool {

class ReadOnlyFileSystem final : public data::FileSystem {
public:
    data::Result<std::unique_ptr<data::File>> open(const QString& path, Access access) override;
    bool exists(const QString& path) override;
    data::Status rename(const QString& from, const QString& to) override;
    data::Status remove(const QString& path) override;
};

}  // namespace tool
