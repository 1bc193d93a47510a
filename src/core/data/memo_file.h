#pragma once
// The memo file (.fpt, and .dct beside a container): a 512-byte header with the next free
// block (big-endian) and the block size, then blocks; each memo starts on a block boundary
// with an 8-byte header (type, length; big-endian). A rewritten memo keeps its blocks when
// it fits in them or when it is the last memo of the file; otherwise it takes new ones.

#include "data/file_io.h"
#include "data/result.h"

#include <QByteArray>

#include <cstdint>
#include <memory>

namespace data {

class MemoFile {
public:
    static constexpr std::uint32_t kTextType = 1;
    static constexpr std::uint32_t kPictureType = 0;
    static constexpr int kDefaultBlockSize = 64;

    // Checks the header against the file size.
    static Result<std::unique_ptr<MemoFile>> open(FileSystem& fs, const QString& path, bool writable);
    static Result<std::unique_ptr<MemoFile>> create(FileSystem& fs, const QString& path, int blockSize = kDefaultBlockSize);
    // Reads a memo from an image of a whole memo file (the fuzzer and tests use this).
    static Result<QByteArray> readFromImage(const QByteArray& image, std::uint32_t block);

    // Block 0 means no memo (the empty text). A block that points outside the file or a
    // length that runs past its end is an error naming the file.
    Result<QByteArray> read(std::uint32_t block) const;
    // Writes the data as a memo and returns its block (0 for empty data). `replacing` is
    // the block of the memo the data replaces (0 for none): its blocks are written over
    // when the data fits in them or when that memo ends the file, so a text edited again
    // and again does not grow the file each time; otherwise the data goes to new blocks.
    Result<std::uint32_t> write(const QByteArray& data, std::uint32_t type = kTextType, std::uint32_t replacing = 0);
    Status sync();
    const QString& path() const { return file_->path(); }

private:
    MemoFile(std::unique_ptr<File> file, std::uint32_t nextFree, int blockSize, std::int64_t size)
        : file_(std::move(file)), nextFree_(nextFree), blockSize_(blockSize), size_(size) {}
    std::unique_ptr<File> file_;
    std::uint32_t nextFree_;
    int blockSize_;
    std::int64_t size_;
};

}  // namespace data
