// The maintenance of a table: pack, append from another table file, reindex, and the
// table's index file.
#include "data/table_maintenance.h"

#include "data/cdx_file.h"
#include "data/memo_file.h"
#include "data/parallel.h"
#include "data/record_convert.h"
#include "data/store_log.h"
#include "data/table.h"
#include "data/table_detail.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <string>
#include <system_error>
#include <thread>

namespace data {

using namespace table_detail;

// ---------------------------------------------------------------- pack

Status TableMaintenance::pack(Table& table) {
    if (Status s = table.refuseReadOnly(); !s) return s;
    if (table.mode_ != OpenMode::Exclusive)
        return Status::failure(QStringLiteral("%1: упаковка требует монопольного доступа к таблице").arg(fileNameOf(table.path_)));
    RecordBytes kept;
    kept.reserve(std::size_t(table.header_.recordCount) * table.header_.recordLength);
    std::uint32_t count = 0;
    for (std::uint32_t p = 1; p <= table.header_.recordCount; ++p) {
        const char* rec = table.recordBytes(p);
        if (rec[0] == kDeletedMark) continue;
        kept.insert(kept.end(), rec, rec + table.header_.recordLength);
        ++count;
    }
    DbfHeader h = table.header_;
    h.recordCount = count;
    h.lastUpdate = QDate::currentDate();
    QByteArray headerBytes = table.headerBytes_;
    dbf::patchCount(headerBytes.data(), count, h.lastUpdate);
    QByteArray image = headerBytes;
    image.append(kept.data(), qsizetype(kept.size()));
    image.append(kEndOfFile);
    // The packed table is written beside the old one, opened and locked, and only then
    // renamed over it: a failure at any step leaves the old table open and as it was.
    beginBulkWrite(table);
    const QString temp = uniqueTemporaryName(table.path_);
    auto file = table.fs_->open(temp, FileSystem::Access::Create);
    if (!file) {
        endWrite(table);
        return file.status();
    }
    Status written = (*file)->writeAt(0, image.constData(), std::size_t(image.size()));
    if (written) written = (*file)->sync();
    if (written) written = (*file)->lock(LockMode::Exclusive);
    if (written) written = table.fs_->rename(temp, table.path_);
    if (!written) {
        file->reset();
        table.fs_->remove(temp);
        endWrite(table);
        return written;
    }
    syncFolderOf(table.path_);
    table.file_ = std::move(*file);
    table.header_ = h;
    table.headerBytes_ = headerBytes;
    table.data_ = std::move(kept);
    // The packed file is mapped in place of the old one where it can be.
    table.mapRecords(table.data_.size());
    table.orders_.buildAll();
    table.orders_.lookupForget();
    table.orders_.rebuildVisible();
    table.first();
    table.notify(TableChange::VisibleRowsReset);
    if (!table.orders_.empty()) {
        table.indexDirty_ = true;
        return writeIndex(table);
    }
    return {};
}

// ---------------------------------------------------------------- append from a file

namespace {

// The index file's image from the table's orders in memory. The keys of a large table's
// tags are made (and dropped again) a tag to a thread.
QByteArray indexImage(const Table& table) {
    const std::size_t count = std::size_t(table.orderCount());
    const bool spread = table.recordCount() >= kThreadedOrderRecords;
    std::vector<CdxTag> tags(count);
    struct DropKeys {
        std::vector<CdxTag>& tags;
        bool spread;
        ~DropKeys() {
            try {
                parallel::runEach(tags.size(), spread,
                                  [this](std::size_t i) { std::vector<std::pair<QByteArray, std::uint32_t>>().swap(tags[i].keys); });
            } catch (...) {
                // Dropping memory does not fail; what is left goes with the tags.
            }
        }
    } dropKeys{tags, spread};
    parallel::runEach(count, spread, [&](std::size_t i) {
        const int order = int(i) + 1;
        const OrderDefinition& definition = table.orderDefinition(order);
        const Field& f = table.fields()[std::size_t(table.fieldIndex(QLatin1String(definition.field)))];
        CdxTag& tag = tags[i];
        tag.name = QByteArray(definition.tag);
        tag.expression = f.name.toUpper().toLatin1();
        tag.keyLength = keyLengthOf(f);
        tag.characterKey = f.type == 'C';
        const std::vector<std::uint32_t>& sorted = table.orderPositions(order);
        tag.keys.reserve(sorted.size());
        if (f.type == 'C') {
            // A text key is the field's bytes in the record: the keys point into the records,
            // which stay as they are until the image is made.
            for (std::uint32_t p : sorted)
                tag.keys.emplace_back(QByteArray::fromRawData(table.recordBytes(p) + f.offset, tag.keyLength), p);
        } else {
            for (std::uint32_t p : sorted) tag.keys.emplace_back(table.indexKey(order, p), p);
        }
    });
    return cdx::build(tags);
}

}  // namespace

Result<int> TableMaintenance::appendFrom(Table& table, const QString& otherPath, QString* warning) {
    if (Status s = table.refuseReadOnly(); !s) return s;
    // The other table's records are read a piece at a time, not held whole in memory.
    std::unique_ptr<Table> other(new Table());
    other->path_ = otherPath;
    other->readOnly_ = true;
    other->fs_ = table.fs_;
    other->loadRecords_ = false;
    if (Status s = other->load(); !s) return s;
    const Table& src = *other;
    // The map from the other table's layout to this one's is made once.
    const RecordConverter converter(src.header_, src.memo(), table.header_, table.memo_.get());
    // The header lock is held from reading the count in the file to writing the new one.
    if (Status s = table.file_->lockHeader(true); !s) return s;
    struct HeaderLock {
        File* file;
        ~HeaderLock() { file->lockHeader(false); }
    } headerLock{table.file_.get()};
    if (Status s = table.refreshCount(); !s) return s;
    if (!table.tailFault_.isEmpty()) return Status::failure(table.tailFault_);
    // The new records are built in memory after the table's own.
    if (Status s = table.holdRecords(); !s) return s;
    const std::size_t reclen = table.header_.recordLength;
    const std::size_t oldSize = table.data_.size();
    // The new records are built straight at the end of the records in memory and written
    // from there; on a failure they are dropped again.
    try {
        table.data_.reserve(oldSize + std::size_t(src.recordCount()) * reclen);
    } catch (const std::bad_alloc&) {
        return Status::failure(QStringLiteral("%1: недостаточно памяти, чтобы добавить %2 записей")
                                   .arg(fileNameOf(otherPath)).arg(src.recordCount()));
    }
    std::uint32_t count = 0;
    int problems = 0;
    QString firstProblem;
    const std::size_t srcLength = src.header_.recordLength;
    // One record of the other table into `out`, this table's layout; a value that does not
    // fit its field leaves it empty and is counted in `problemCount`.
    const auto convert = [&](const char* in, char* out, int& problemCount, QString& first) {
        converter.convert(in, out, problemCount, first);
    };
    // The new records go into the file piece by piece as they are made, past the records
    // the header counts, so the operating system writes them out while the next piece is
    // converted; the count follows only when all are in the file.
    const std::int64_t firstOffset = table.header_.dataOffset(table.header_.recordCount + 1);
    std::size_t written = oldSize;
    beginBulkWrite(table);
    auto writePending = [&]() -> Status {
        if (table.data_.size() == written) return {};
        Status s = table.file_->writeAt(firstOffset + std::int64_t(written - oldSize), table.data_.data() + written, table.data_.size() - written);
        written = table.data_.size();
        return s;
    };
    // A large table without long texts in the fields concerned is converted in slices on
    // threads of their own, each into the stretch of memory its records would take if no
    // record before them were marked deleted: the first touch of the new memory, which costs
    // about as much as the conversion, is shared out too. Each slice is moved down to where
    // it belongs (when marked records were left out before it) and written as soon as it and
    // those before it are done; the slices' stretches never overlap.
    const bool longTexts = converter.longTexts();
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const std::uint32_t total = src.recordCount();
    const auto sliceCount = std::uint32_t(longTexts || total < kThreadedOrderRecords ? 1 : std::min(4u, cores));
    if (sliceCount > 1) {
        struct Slice {
            std::uint32_t from = 1, to = 1;  // source positions [from, to)
            std::uint32_t count = 0;         // records converted
            int problems = 0;
            QString firstProblem;
            Status status;
        };
        std::vector<Slice> slices(sliceCount);
        for (std::uint32_t k = 0; k < sliceCount; ++k) {
            slices[k].from = std::uint32_t(std::uint64_t(total) * k / sliceCount) + 1;
            slices[k].to = std::uint32_t(std::uint64_t(total) * (k + 1) / sliceCount) + 1;
        }
        table.data_.resize(oldSize + std::size_t(total) * reclen);  // reserved above; the bytes are left as they are
        const auto runSlice = [&](Slice& slice) {
            try {
                const std::uint32_t perPiece = std::uint32_t(std::max<std::size_t>(1, kPieceBytes / srcLength));
                std::vector<char> piece;
                char* out = table.data_.data() + oldSize + std::size_t(slice.from - 1) * reclen;
                for (std::uint32_t p = slice.from; p < slice.to; p += perPiece) {
                    const std::uint32_t n = std::min(perPiece, slice.to - p);
                    piece.resize(std::size_t(n) * srcLength);
                    if (Status s = src.file_->readAt(src.header_.dataOffset(p), piece.data(), piece.size()); !s) {
                        slice.status = s;
                        return;
                    }
                    for (std::uint32_t i = 0; i < n; ++i) {
                        const char* in = piece.data() + std::size_t(i) * srcLength;
                        if (in[0] == kDeletedMark) continue;
                        convert(in, out + std::size_t(slice.count) * reclen, slice.problems, slice.firstProblem);
                        ++slice.count;
                    }
                }
            } catch (const std::bad_alloc&) {
                slice.status = Status::failure(QStringLiteral("%1: недостаточно памяти, чтобы добавить %2 записей")
                                                   .arg(fileNameOf(otherPath)).arg(total));
            }
        };
        std::vector<std::thread> threads;
        std::uint32_t started = 1;
        try {
            for (; started < sliceCount; ++started) threads.emplace_back(runSlice, std::ref(slices[started]));
        } catch (const std::system_error&) {
            // No thread to be had: the slices left run here, below.
        }
        runSlice(slices[0]);
        Status status;              // of the slices and the writes so far
        std::size_t end = oldSize;  // where the next slice belongs
        for (std::uint32_t k = 0; k < sliceCount; ++k) {
            Slice& slice = slices[k];
            if (k >= started) runSlice(slice);
            else if (k > 0) threads[k - 1].join();
            if (status) status = slice.status;
            if (status && slice.count > 0) {
                const std::size_t at = oldSize + std::size_t(slice.from - 1) * reclen;
                const std::size_t bytes = std::size_t(slice.count) * reclen;
                if (at != end) std::memmove(table.data_.data() + end, table.data_.data() + at, bytes);
                status = table.file_->writeAt(firstOffset + std::int64_t(end - oldSize), table.data_.data() + end, bytes);
                end += bytes;
            }
            count += slice.count;
            if (slice.problems > 0 && problems == 0) firstProblem = slice.firstProblem;
            problems += slice.problems;
        }
        if (!status) {
            table.data_.resize(oldSize);
            return status;
        }
        table.data_.resize(end);
        written = end;
    } else {
        const std::uint32_t perPiece = std::uint32_t(std::max<std::size_t>(1, kPieceBytes / srcLength));
        std::vector<char> piece;
        for (std::uint32_t p = 1; p <= total; ++p) {
            const std::uint32_t inPiece = (p - 1) % perPiece;
            if (inPiece == 0) {
                if (Status s = writePending(); !s) {
                    table.data_.resize(oldSize);
                    return s;
                }
                const std::uint32_t n = std::min(perPiece, total - p + 1);
                piece.resize(std::size_t(n) * srcLength);
                if (Status s = src.file_->readAt(src.header_.dataOffset(p), piece.data(), piece.size()); !s) {
                    table.data_.resize(oldSize);
                    return s;
                }
            }
            const char* in = piece.data() + std::size_t(inPiece) * srcLength;
            if (in[0] == kDeletedMark) continue;
            const std::size_t at = table.data_.size();
            table.data_.resize(at + reclen);  // within the reserved memory
            convert(in, table.data_.data() + at, problems, firstProblem);
            ++count;
        }
    }
    if (warning) {
        *warning = problems == 0 ? QString()
                                 : QStringLiteral("%1: %2 значений не удалось перенести и они оставлены пустыми; первое: %3")
                                       .arg(fileNameOf(otherPath)).arg(problems).arg(firstProblem);
    }
    if (count == 0) {
        endWrite(table);
        return 0;
    }
    auto dropNew = [&] {
        table.data_.resize(oldSize);
        endWrite(table);
    };
    const std::int64_t offset = firstOffset;
    const std::size_t bytes = std::size_t(count) * reclen;
    if (Status s = writePending(); !s) { dropNew(); return s; }
    const char eof = kEndOfFile;
    if (Status s = table.file_->writeAt(offset + std::int64_t(bytes), &eof, 1); !s) { dropNew(); return s; }
    // While the new records are made durable and then counted in the file (on a thread of
    // its own when they are many), the orders are rebuilt over them and the index file's
    // image is made; the image is written once the count is in the file. A failure before
    // the count drops the new records and rebuilds the orders over the old ones.
    table.header_.recordCount += count;
    Status synced, counted, syncedAll;
    const auto commit = [&] {
        synced = table.file_->sync();
        if (synced) counted = table.writeHeaderCount(false);
        if (synced && counted) syncedAll = table.syncAll();
    };
    const bool spread = count >= kThreadedOrderRecords;
    QByteArray image;
    parallel::runEach(2, spread, [&](std::size_t part) {
        if (part == 1) {
            commit();
            return;
        }
        table.orders_.buildAll();
        if (!table.orders_.empty()) image = indexImage(table);
    });
    if (!synced || !counted) {
        table.header_.recordCount -= count;
        dropNew();
        table.orders_.buildAll();
        return !synced ? synced : counted;
    }
    if (!syncedAll) return syncedAll;
    if (!table.orders_.empty()) {
        table.indexDirty_ = true;
        followUpdate(table, writeIndexImage(table, image));
    }
    manyChanged(table);
    return int(count);
}

// ---------------------------------------------------------------- reindex

void TableMaintenance::manyChanged(Table& table) {
    table.orders_.lookupForget();
    table.orders_.rebuildVisible();
    table.notify(TableChange::VisibleRowsReset);
}

Status TableMaintenance::reindex(Table& table) {
    if (Status s = table.refuseReadOnly(); !s) return s;
    beginBulkWrite(table);
    table.indexDirty_ = true;
    table.orders_.buildAll();
    manyChanged(table);
    return writeIndex(table);
}

// ---------------------------------------------------------------- the index file

Status TableMaintenance::writeIndex(Table& table) {
    if (Status s = table.refuseReadOnly(); !s) return s;
    if (table.orders_.empty()) {
        table.indexDirty_ = false;
        return {};
    }
    return writeIndexImage(table, indexImage(table));
}

Status TableMaintenance::writeIndexImage(Table& table, const QByteArray& image) {
    if (!table.header_.hasCdx()) {
        table.header_.tableFlags |= DbfHeader::kFlagCdx;
        table.headerBytes_[28] = char(table.header_.tableFlags);
        if (Status s = table.file_->writeAt(28, table.headerBytes_.constData() + 28, 1); !s) return s;
    }
    const QString cdxPath = siblingPath(table.path_, "cdx");
    table.index_.reset();
    // Until the file is written, it is still to be written (at close, at the latest).
    table.indexDirty_ = true;
    if (Status s = replaceFileAtomically(*table.fs_, cdxPath, image); !s) return s;
    table.indexDirty_ = false;
    // Kept open for the page updates of the writes to come.
    auto opened = CdxFile::open(*table.fs_, cdxPath, [&](const CdxTag& t) {
        const int f = table.header_.fieldIndex(QString::fromLatin1(t.expression).trimmed());
        return f < 0 || table.header_.fields[std::size_t(f)].type == 'C';
    });
    if (!opened) {
        table.indexDirty_ = true;
        return opened.status();
    }
    table.index_ = std::move(*opened);
    return {};
}

namespace {

// The table's index file opened and checked against the table without its keys: why it
// does not agree (empty: it does). The file's tags must be the orders', built as the
// program builds them, each with a key for every record.
QString openAndCheckTags(const Table& table, FileSystem& fs, std::unique_ptr<CdxFile>* out) {
    const QString cdxPath = siblingPath(table.path(), "cdx");
    const DbfHeader& header = table.header();
    if (!fs.exists(cdxPath)) return QStringLiteral("файл не найден");
    if (!header.hasCdx()) return QStringLiteral("в заголовке таблицы не отмечен индексный файл");
    auto characterKey = [&](const CdxTag& tag) {
        const int f = header.fieldIndex(QString::fromLatin1(tag.expression).trimmed());
        return f < 0 || header.fields[std::size_t(f)].type == 'C';
    };
    auto opened = CdxFile::open(fs, cdxPath, characterKey);
    if (!opened) return opened.message();
    CdxFile& file = **opened;
    if (const std::uint32_t r = file.inFlight(); r != 0)
        return r == cdx::kBulkWrite ? QStringLiteral("его перестройка была прервана")
                                    : QStringLiteral("запись %1 была прервана").arg(r);
    if (file.tags().size() != std::size_t(table.orderCount()))
        return QStringLiteral("тегов %1 вместо %2").arg(file.tags().size()).arg(table.orderCount());
    for (std::size_t i = 0; i < file.tags().size(); ++i) {
        const CdxTag& tag = file.tags()[i];
        const int number = int(i) + 1;
        const OrderDefinition& definition = table.orderDefinition(number);
        const Field& f = header.fields[std::size_t(table.fieldIndex(QLatin1String(definition.field)))];
        const QString name = QString::fromLatin1(definition.tag);
        if (tag.name.compare(QByteArray(definition.tag), Qt::CaseInsensitive) != 0)
            return QStringLiteral("тег %1 называется %2").arg(i + 1).arg(QString::fromLatin1(tag.name));
        if (QString::fromLatin1(tag.expression).trimmed().compare(f.name, Qt::CaseInsensitive) != 0 || !tag.forExpression.isEmpty() ||
            tag.unique || tag.descending || tag.keyLength != keyLengthOf(f) || tag.characterKey != (f.type == 'C'))
            return QStringLiteral("тег %1 построен не так, как нужно программе").arg(name);
        const std::uint64_t n = header.recordCount;
        if (file.keyCount(int(i)) != n)
            return QStringLiteral("в теге %1 ключей %2, а записей %3").arg(name).arg(file.keyCount(int(i))).arg(n);
    }
    *out = std::move(*opened);
    return {};
}

// A sample of every tag's keys, spread over the tag, the first and the last among them,
// against the records in the orders' places: why they disagree (empty: they agree).
QString sampleDisagrees(const Table& table, CdxFile& file) {
    for (int number = 1; number <= table.orderCount(); ++number) {
        const std::vector<std::uint32_t>& sorted = table.orderPositions(number);
        const std::uint64_t n = sorted.size();
        const QString name = QString::fromLatin1(table.orderDefinition(number).tag);
        constexpr std::uint64_t kSample = 16;
        for (std::uint64_t k = 0; k < std::min<std::uint64_t>(n, kSample); ++k) {
            const std::uint64_t rank = n <= kSample ? k : k * (n - 1) / (kSample - 1);
            const std::uint32_t p = sorted[std::size_t(rank)];
            auto key = file.keyAt(number - 1, rank);
            if (!key) return key.message();
            if (key->second != p || key->first != table.indexKey(number, p))
                return QStringLiteral("ключ %1 тега %2 не совпадает с таблицей").arg(rank + 1).arg(name);
        }
    }
    return {};
}

}  // namespace

QString TableMaintenance::openIndex(Table& table) {
    std::unique_ptr<CdxFile> file;
    if (QString why = openAndCheckTags(table, *table.fs_, &file); !why.isEmpty()) return why;
    if (QString why = sampleDisagrees(table, *file); !why.isEmpty()) return why;
    table.index_ = std::move(file);
    return {};
}

bool TableMaintenance::takeOrdersFromIndex(Table& table, QString* fault) {
    std::unique_ptr<CdxFile> file;
    if (!openAndCheckTags(table, *table.fs_, &file).isEmpty()) return false;
    const int count = table.orderCount();
    std::vector<Orders::Taken> taken(std::size_t(count), Orders::Taken::Unsupported);
    const CdxFile& keys = *file;
    parallel::runEach(std::size_t(count), table.recordCount() >= kThreadedOrderRecords, [&](std::size_t i) {
        taken[i] = table.orders_.takeFromIndex(int(i) + 1, [&](const std::function<void(const char*, std::uint32_t)>& each) {
            return keys.walk(int(i), each);
        });
    });
    for (std::size_t i = 0; i < taken.size(); ++i) {
        if (taken[i] == Orders::Taken::Unfit)
            *fault = QStringLiteral("ключи тега %1 не по одному на запись или не по порядку").arg(QString::fromLatin1(table.orderDefinition(int(i) + 1).tag));
    }
    if (std::find_if(taken.begin(), taken.end(), [](Orders::Taken t) { return t != Orders::Taken::Yes; }) != taken.end()) return false;
    table.index_ = std::move(file);
    return true;
}

QString TableMaintenance::checkTakenIndex(Table& table) {
    if (!table.index_) return QStringLiteral("файл не найден");
    QString why = sampleDisagrees(table, *table.index_);
    if (!why.isEmpty()) table.index_.reset();
    return why;
}

bool TableMaintenance::namesWriteOf(const Table& table, std::uint32_t position) {
    if (!table.header_.hasCdx()) return false;
    const QString cdxPath = siblingPath(table.path_, "cdx");
    if (!table.fs_->exists(cdxPath)) return false;
    auto file = table.fs_->open(cdxPath, FileSystem::Access::ReadOnly);
    if (!file) return false;
    QByteArray page(512, '\0');
    if (!(*file)->readAt(0, page.data(), std::size_t(page.size()))) return false;
    return cdx::inFlightRecord(page) == position;
}

void TableMaintenance::beginWrite(Table& table, std::uint32_t position) {
    if (table.index_) followUpdate(table, table.index_->beginWrite(position));
}

void TableMaintenance::endWrite(Table& table) {
    if (!table.index_) return;
    if (table.durability_ == Durability::Sync) followUpdate(table, table.index_->sync());
    if (table.index_) followUpdate(table, table.index_->endWrite());
}

void TableMaintenance::insertKeys(Table& table, std::uint32_t position) {
    for (int i = 0; i < table.orders_.count() && table.index_; ++i)
        followUpdate(table, table.index_->insert(i, table.orders_.indexKey(i + 1, position), position));
}

void TableMaintenance::followUpdate(Table& table, Status status) {
    if (status) return;
    storeLog(QStringLiteral("%1: индексный файл не обновлён и будет перестроен: %2").arg(fileNameOf(siblingPath(table.path_, "cdx")), status.message()));
    table.index_.reset();
    table.indexDirty_ = true;
}

void TableMaintenance::beginBulkWrite(Table& table) {
    if (!table.index_) return;
    followUpdate(table, table.index_->beginWrite(cdx::kBulkWrite));
    if (table.index_ && table.durability_ == Durability::Sync) followUpdate(table, table.index_->sync());
}

}  // namespace data
