/*
 * Reads and writes memos in a block-structured file. Reading from an open file and from an image
 * both go through readBlock, which checks the bounds before it asks its callback for bytes. open()
 * and create() settle the block size and the next free block; write() then locks the header,
 * refreshes its cached counter and size, picks the blocks, and stores the memo before it moves the
 * counter. read() checks against the cached size_, which only opening and write() set.
 */
#include "data/memo_file.h"

#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <functional>

namespace data {
namespace {

// Each byte passes through uint8_t because char may be signed: 0x80 would otherwise widen to a
// negative number and set all the higher bits.
std::uint32_t be32(const char* p) {
    return (std::uint32_t(std::uint8_t(p[0])) << 24) | (std::uint32_t(std::uint8_t(p[1])) << 16) |
           (std::uint32_t(std::uint8_t(p[2])) << 8) | std::uint32_t(std::uint8_t(p[3]));
}
void putBe32(char* p, std::uint32_t v) {
    p[0] = char(v >> 24); p[1] = char(v >> 16); p[2] = char(v >> 8); p[3] = char(v);
}
QString nameOf(const QString& path) { return QFileInfo(path).fileName(); }

Result<QByteArray> readBlock(const QString& name, std::int64_t fileSize, int blockSize, std::uint32_t block,
                             const std::function<Status(std::int64_t, char*, std::size_t)>& readAt) {
    if (block == 0) return QByteArray();
    // Widened before the multiplication, since a 32-bit block number times the block size can
    // exceed 32 bits.
    const std::int64_t offset = std::int64_t(block) * blockSize;
    // Offsets under 512 lie in the file header (with 64-byte blocks, the first valid block is 8),
    // and the memo's own 8-byte header must fit whole.
    if (offset < 512 || offset + 8 > fileSize)
        return Status::failure(QStringLiteral("%1: ссылка на блок %2 за пределами файла").arg(name).arg(block));
    char head[8];
    if (Status s = readAt(offset, head, 8); !s) return s;
    const std::uint32_t length = be32(head + 4);
    // Checked before the buffer is allocated, so a damaged length cannot ask for gigabytes. In a
    // 640-byte file, block 8 starts at 512 and can hold at most 640 - 512 - 8 = 120 bytes.
    if (std::int64_t(length) > fileSize - offset - 8)
        return Status::failure(QStringLiteral("%1: длина записи в блоке %2 выходит за конец файла").arg(name).arg(block));
    QByteArray data(qsizetype(length), Qt::Uninitialized);
    if (length > 0) {
        if (Status s = readAt(offset + 8, data.data(), length); !s) return s;
    }
    return data;
}

}  // namespace

Result<std::unique_ptr<MemoFile>> MemoFile::open(FileSystem& fs, const QString& path, bool writable) {
    auto file = fs.open(path, writable ? FileSystem::Access::ReadWrite : FileSystem::Access::ReadOnly);
    if (!file) return file.status();
    auto size = (*file)->size();
    if (!size) return size.status();
    if (*size < 512) return Status::failure(QStringLiteral("%1: файл меньше заголовка (512 байт)").arg(nameOf(path)));
    char head[8];
    if (Status s = (*file)->readAt(0, head, 8); !s) return s;
    const std::uint32_t nextFree = be32(head);
    int blockSize = (std::uint8_t(head[6]) << 8) | std::uint8_t(head[7]);
    // A stored size of 0 counts as 1, which keeps the divisions below defined; block numbers are
    // then plain byte offsets.
    if (blockSize == 0) blockSize = 1;
    std::uint32_t next = nextFree;
    const std::int64_t endBlock = (*size + blockSize - 1) / blockSize;
    // A counter outside the file's blocks is replaced by the end of the file, rounded up. With 700
    // bytes and 64-byte blocks endBlock is 11, so a stored 3 or 20 becomes 11, while 8 to 11 are
    // kept.
    if (std::int64_t(next) < 512 / blockSize || std::int64_t(next) > endBlock) next = std::uint32_t(endBlock);
    return std::unique_ptr<MemoFile>(new MemoFile(std::move(*file), next, blockSize, *size));
}

Result<std::unique_ptr<MemoFile>> MemoFile::create(FileSystem& fs, const QString& path, int blockSize) {
    auto file = fs.open(path, FileSystem::Access::Create);
    if (!file) return file.status();
    QByteArray head(512, '\0');
    // Rounded up so that the first memo clears the header: 64-byte blocks give 8, 100-byte blocks
    // give 6. blockSize must be 1 to 65535, as it is a divisor here and is stored in two bytes.
    const std::uint32_t first = std::uint32_t((512 + blockSize - 1) / blockSize);
    putBe32(head.data(), first);
    head[6] = char(blockSize >> 8);
    head[7] = char(blockSize & 0xFF);
    if (Status s = (*file)->writeAt(0, head.constData(), 512); !s) return s;
    return std::unique_ptr<MemoFile>(new MemoFile(std::move(*file), first, blockSize, 512));
}

Result<QByteArray> MemoFile::readFromImage(const QByteArray& image, std::uint32_t block) {
    if (image.size() < 512) return Status::failure(QStringLiteral("memo: файл меньше заголовка (512 байт)"));
    int blockSize = (std::uint8_t(image[6]) << 8) | std::uint8_t(image[7]);
    if (blockSize == 0) blockSize = 1;
    return readBlock(QStringLiteral("memo"), image.size(), blockSize, block,
                     [&](std::int64_t off, char* buf, std::size_t n) {
                         // No check is needed in the copy: readBlock has already proved that the
                         // range lies inside the image.
                         std::memcpy(buf, image.constData() + off, n);
                         return Status();
                     });
}

Result<QByteArray> MemoFile::read(std::uint32_t block) const {
    return readBlock(nameOf(file_->path()), size_, blockSize_, block,
                     [&](std::int64_t off, char* buf, std::size_t n) { return file_->readAt(off, buf, n); });
}

Result<std::uint32_t> MemoFile::write(const QByteArray& data, std::uint32_t type, std::uint32_t replacing) {
    if (data.isEmpty()) return std::uint32_t(0);
    // Another program may have added memos since the file was opened: the next free block
    // is read from the file, under the header lock, before it is handed out.
    if (Status s = file_->lockHeader(true); !s) return s;
    // Declared only once the lock is held, so every return below releases it and a failed lock is
    // not released.
    struct HeaderLock {
        File* file;
        ~HeaderLock() { file->lockHeader(false); }
    } headerLock{file_.get()};
    char current[4];
    if (Status s = file_->readAt(0, current, 4); !s) return s;
    auto size = file_->size();
    if (!size) return size.status();
    size_ = std::max(size_, *size);
    const std::int64_t endBlock = (size_ + blockSize_ - 1) / blockSize_;
    const std::uint32_t inFile = be32(current);
    // The file's counter is taken only when it is ahead of ours and within the file; going back to
    // a smaller one would hand out blocks this object has already filled.
    if (inFile > nextFree_ && std::int64_t(inFile) <= endBlock) nextFree_ = inFile;
    const std::int64_t total = 8 + data.size();
    // The 8-byte memo header counts towards the space: 100 bytes of data need 108, hence two
    // 64-byte blocks.
    const std::int64_t blocks = (total + blockSize_ - 1) / blockSize_;
    std::uint32_t block = nextFree_;
    bool endsFile = true;
    if (replacing != 0) {
        // The blocks of the memo replaced: written over when the data fits in them, or when
        // they end the file (the file then grows or shrinks from there).
        const std::int64_t oldOffset = std::int64_t(replacing) * blockSize_;
        char head[8];
        // An old memo that is out of range or unreadable does not fail the write; the data goes to
        // new blocks instead.
        if (oldOffset >= 512 && oldOffset + 8 <= size_ && file_->readAt(oldOffset, head, 8).ok()) {
            const std::int64_t oldBlocks = (8 + std::int64_t(be32(head + 4)) + blockSize_ - 1) / blockSize_;
            // The old memo is last when its blocks run up to the free counter. One at block 8
            // filling two blocks is last if nextFree_ is 10; rewritten with three blocks it moves
            // the counter to 11, with one block to 9.
            const bool last = std::int64_t(replacing) + oldBlocks == std::int64_t(nextFree_);
            if (oldOffset + 8 + std::int64_t(be32(head + 4)) <= size_ && (blocks <= oldBlocks || last)) {
                block = replacing;
                endsFile = last;
            }
        }
    }
    const std::int64_t offset = std::int64_t(block) * blockSize_;
    // Whole blocks are written, zero-filled after the data, so no tail of an older text stays in
    // them.
    QByteArray bytes(qsizetype(blocks * blockSize_), '\0');
    putBe32(bytes.data(), type);
    putBe32(bytes.data() + 4, std::uint32_t(data.size()));
    std::memcpy(bytes.data() + 8, data.constData(), std::size_t(data.size()));
    // The memo goes in before the counter: if this write fails, new blocks still count as free.
    if (Status s = file_->writeAt(offset, bytes.constData(), std::size_t(bytes.size())); !s) return s;
    // Later memos follow these blocks, so moving the counter here would give their space away.
    if (!endsFile) return block;  // within the blocks of the memo replaced
    nextFree_ = block + std::uint32_t(blocks);
    char head[4];
    putBe32(head, nextFree_);
    if (Status s = file_->writeAt(0, head, 4); !s) return s;
    // A shorter last memo moves the counter back but does not truncate the file, so size_ never
    // shrinks.
    size_ = std::max<std::int64_t>(size_, offset + bytes.size());
    return block;
}

Status MemoFile::sync() { return file_->sync(); }

}  // namespace data
