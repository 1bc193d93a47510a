#pragma once
// All file access of the storage layer goes through these two small interfaces, so that
// tests can inject a short write, a full disk or a failing rename and check that nothing
// is lost. The real implementation is POSIX: pread/pwrite (nothing is buffered in the
// process), fdatasync, and flock for shared and exclusive use.

#include "data/result.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace data {

enum class LockMode { None, Shared, Exclusive };

// The size of the pieces in which a whole file, or a stream of records, is read and written
// (whole records: as many as fit).
inline constexpr std::size_t kPieceBytes = std::size_t(128) << 10;

class File {
public:
    virtual ~File() = default;
    virtual Result<std::int64_t> size() = 0;
    // Reads exactly n bytes at offset; a short read is a failure. A table that opens may
    // read disjoint stretches from several threads at once.
    virtual Status readAt(std::int64_t offset, char* buffer, std::size_t n) = 0;
    // Writes exactly n bytes at offset; a short write is a failure.
    virtual Status writeAt(std::int64_t offset, const char* buffer, std::size_t n) = 0;
    virtual Status truncate(std::int64_t size) = 0;
    // Makes what was written through this file durable (nothing to do when nothing was).
    virtual Status sync() = 0;
    // Non-blocking: fails at once when another process holds a conflicting lock.
    virtual Status lock(LockMode mode) = 0;
    // The lock that every writer of a table shared with other programs holds while it reads
    // the record count from the file, appends past it and writes the new count (a lock on
    // the header's first bytes, apart from lock() above). Waits a short while for another
    // holder, then fails. Files that need no such lock take it at once.
    virtual Status lockHeader(bool take) {
        (void)take;
        return {};
    }
    // Asks the operating system to start writing the bytes [offset, offset + n) written so
    // far to the disk without waiting for them, so that a later sync() has less left to
    // wait for. A hint: files that cannot do it do nothing.
    virtual void startWriteBack(std::int64_t offset, std::size_t n) {
        (void)offset;
        (void)n;
    }
    // Writes the n bytes of `source` from its offset `from` into this file at `to`. The
    // real files let the kernel copy them; any other file reads and writes them in pieces.
    virtual Status copyFrom(File& source, std::int64_t from, std::int64_t to, std::int64_t n);
    // A descriptor the file's bytes may be mapped from for reading (data/file_mapping.h), or
    // -1: files that cannot be mapped are read with readAt().
    virtual int mappableDescriptor() const { return -1; }
    virtual const QString& path() const = 0;
};

class FileSystem {
public:
    virtual ~FileSystem() = default;
    enum class Access { ReadOnly, ReadWrite, Create /* read-write, truncated or new */ };
    virtual Result<std::unique_ptr<File>> open(const QString& path, Access access) = 0;
    virtual bool exists(const QString& path) = 0;
    virtual Status rename(const QString& from, const QString& to) = 0;
    virtual Status remove(const QString& path) = 0;

    // The process-wide real file system.
    static FileSystem& real();
};

// What a system error number means, in Russian whatever the locale (the C library's own
// texts follow the locale and are English in most installations).
QString systemErrorText(int error);
// The kind of failure an errno value reports (Fault::Other for most).
Fault faultOfError(int error);

// Makes a rename in the folder that holds `path` durable (syncs the folder).
void syncFolderOf(const QString& path);

// A name for a temporary file beside `path` that no other writer (another copy of the
// program, or another write in this one) uses at the same time.
QString uniqueTemporaryName(const QString& path);

// Copies the file `from` to `to` through `fs`: written beside `to` under a temporary name,
// synced and renamed over it, so `to` is either the old file or the whole copy. The folder
// is not synced (the caller does it once for many files).
Status copyFileDurably(FileSystem& fs, const QString& from, const QString& to);

// The path of `name` in `folder`, matched without regard to letter case (files of an
// earlier installation may have upper-case names); empty when there is none.
QString findInFolder(const QString& folder, const QString& name);
// A companion of a table file (its index or memo file: `extension`), beside it and with
// the letter case of the table file's extension.
QString companionPath(const QString& path, const char* extension);

// Why no file can be made in `folder` through `fs` (a probe file with a temporary name of
// the program's own is created and removed at once; one left by a kill is removed by the
// next open of the database or backup); empty when one can.
QString unwritableReason(FileSystem& fs, const QString& folder);

// Writes a whole new file next to `path` and renames it over `path` once it is complete
// and synced, so that a failure leaves the old file as it was.
Status replaceFileAtomically(FileSystem& fs, const QString& path, const QByteArray& bytes);

}  // namespace data
