// An open table's records and fields: opening and creating, the cursor, the values,
// writes, observers.
#include "data/table.h"

#include "data/cdx_file.h"
#include "data/memo_file.h"
#include "data/name_fault.h"
#include "data/store_log.h"
#include "data/table_detail.h"

#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cstring>
#include <new>
#include <numeric>

#include <unistd.h>

namespace data {

using namespace table_detail;

// ---------------------------------------------------------------- Record

bool Record::isDeleted() const {
    if (position_ == 0 || position_ > table_->recordCount()) return false;
    return table_->markedDeleted(position_);
}

Value Record::value(int field) const {
    const auto& fields = table_->fields();
    if (field < 0 || std::size_t(field) >= fields.size()) return Value();
    const Field& f = fields[std::size_t(field)];
    // A wrong field index gave a plain empty Value above; here the field is known, so a missing
    // record reads as that field's own kind of empty value. A screen can therefore read fields
    // while the cursor stands at the end.
    if (position_ == 0 || position_ > table_->recordCount()) return dbf::emptyValue(f);
    return dbf::decode(table_->header(), f, table_->recordBytes(position_), table_->memo());
}

Value Record::value(QAnyStringView field) const { return value(table_->requireField(field)); }
QString Record::text(QAnyStringView field) const { return value(field).toText(); }
// The field's declared decimals set the scale of the result. For an unknown name requireField()
// reports the fault and returns -1, and the scale is then 0.
Decimal Record::number(QAnyStringView field) const {
    const int i = table_->requireField(field);
    const int scale = i >= 0 ? table_->fields()[std::size_t(i)].decimals : 0;
    return value(i).toDecimal(scale);
}
QDate Record::date(QAnyStringView field) const { return value(field).toDate(); }
bool Record::logical(QAnyStringView field) const { return value(field).toBool(); }

// The view points straight into the table's record memory and holds the undecoded bytes.
// Appending, or taking in another program's records, can move that memory, and setValues()
// rewrites it in place, so a caller that keeps the bytes must copy them.
std::string_view Record::raw(int field) const {
    const auto& fields = table_->fields();
    if (field < 0 || std::size_t(field) >= fields.size() || position_ == 0 || position_ > table_->recordCount()) return {};
    const Field& f = fields[std::size_t(field)];
    return std::string_view(table_->recordBytes(position_) + f.offset, std::size_t(f.length));
}

// ---------------------------------------------------------------- open, create, close

Result<std::unique_ptr<Table>> Table::open(const QString& path, const Options& options) {
    std::unique_ptr<Table> t(new Table());
    t->path_ = path;
    t->mode_ = options.mode;
    t->readOnly_ = options.readOnly || options.streamRecords;
    t->loadRecords_ = !options.streamRecords;
    t->durability_ = options.durability;
    t->tolerateMemoFault_ = options.tolerateMemoFault;
    t->fs_ = options.fs ? options.fs : &FileSystem::real();
    t->mapWanted_ = options.mapRecords;
    t->declaredFields_ = options.fields;
    t->orders_.define(options.orders);
    if (Status s = t->load(); !s) return s;
    return t;
}

Status Table::load() {
    orders_.lookupForget();
    mapping_.unmap();
    auto file = fs_->open(path_, readOnly_ ? FileSystem::Access::ReadOnly : FileSystem::Access::ReadWrite);
    if (!file) return file.status();
    file_ = std::move(*file);
    if (Status s = file_->lock(mode_ == OpenMode::Exclusive ? LockMode::Exclusive : LockMode::Shared); !s) return s;
    const QString name = fileNameOf(path_);
    // The header is read before the size is taken: another program appending meanwhile
    // writes its record before its count, so a count read first never exceeds the size
    // read after it. A header that still disagrees is read once more before it counts as
    // damage.
    std::int64_t size = 0;
    for (int attempt = 1;; ++attempt) {
        Status read = readHeader(&size);
        if (read) break;
        if (attempt == 2) return read;
    }
    for (const FieldDeclaration& declared : declaredFields_) {
        if (header_.fieldIndex(QLatin1String(declared.name)) < 0)
            return Status::failure(QStringLiteral("%1: нет поля %2").arg(name, QLatin1String(declared.name)));
    }

    if (header_.hasMemo() || std::any_of(header_.fields.begin(), header_.fields.end(), [](const Field& f) { return f.isMemo(); })) {
        const QString memoPath = siblingPath(path_, isContainerFile(path_) ? "dct" : "fpt");
        auto memo = MemoFile::open(*fs_, memoPath, !readOnly_);
        if (memo) {
            memo_ = std::move(*memo);
        } else if (tolerateMemoFault_) {
            // The table opens without its long texts, which read as empty; writing one fails.
            memoFault_ = memo.message();
        } else {
            return memo.status();
        }
    }

    if (Status s = inspectTail(size, !readOnly_); !s) return s;

    const std::size_t bytes = std::size_t(header_.recordCount) * header_.recordLength;
    if (!loadRecords_) return {};  // the records are read in pieces by whoever asked for this
    if (Status s = orders_.resolveFields(); !s) return s;
    if (Status s = refuseTooBig(bytes); !s) return s;
    // An index file in step with the table gives the orders: its keys are read, and the
    // records are then read for their marks alone (a sample of keys is checked below).
    QString indexFault;  // the index file's keys out of step
    const bool fromIndex = !orders_.empty() && !readOnly_ && TableMaintenance::takeOrdersFromIndex(*this, &indexFault);
    if (mapRecords(bytes)) {
        // The orders' keys are taken from pieces read into a small buffer, not through the
        // mapping: the process then holds only the pages it later reads records from.
        const Status read = orders_.buildWhileReading(bytes, !fromIndex, [this](std::size_t at, std::size_t count, std::vector<char>& scratch,
                                                                    const char*& records) {
            scratch.resize(count);
            records = scratch.data();
            if (Status s = file_->readAt(header_.headerLength + std::int64_t(at), scratch.data(), count); !s) return s;
            const std::uint32_t first = std::uint32_t(at / header_.recordLength) + 1;
            return dbf::checkRecordStarts(scratch.data(), std::uint32_t(count / header_.recordLength), header_.recordLength, first,
                                          fileNameOf(path_));
        });
        if (!read) return read;
        // Right after the build the visible records are those without the mark.
        marks_.assign(header_.recordCount, true);
        for (std::uint32_t p : orders_.visible()) marks_[p - 1] = false;
    } else {
        // The records go into memory that is not cleared first; the orders' keys are taken
        // from each piece as it is read.
        if (Status s = reserveRecords(bytes); !s) return s;
        data_.resize(bytes);
        if (Status s = readRecords(bytes, !fromIndex); !s) return s;
        if (Status s = dbf::checkRecordStarts(data_.data(), header_.recordCount, header_.recordLength, 1, fileNameOf(path_)); !s) return s;
    }
    if (Status s = refuseCut(); !s) return s;
    if (!orders_.empty() && !readOnly_) {
        // The index file is trusted only once it is shown to agree with the records.
        const QString disagreement = fromIndex                ? TableMaintenance::checkTakenIndex(*this)
                                     : !indexFault.isEmpty() ? indexFault
                                                             : TableMaintenance::openIndex(*this);
        if (!disagreement.isEmpty()) {
            if (fromIndex) {
                orders_.buildAll();
                orders_.rebuildVisible();
            }
            const Status rebuilt = writeIndex();
            storeLog(rebuilt ? QStringLiteral("%1: индексный файл перестроен: %2").arg(fileNameOf(siblingPath(path_, "cdx")), disagreement)
                             : QStringLiteral("%1: индексный файл не согласован с таблицей (%2) и не перестроен: %3")
                                   .arg(fileNameOf(siblingPath(path_, "cdx")), disagreement, rebuilt.message()));
        }
    }
    first();  // readRecords() made the visible rows: storage order, no restriction
    return {};
}

// The first 32 bytes give the full header's length, and then the whole header is read. The size is
// taken twice: the first guards these reads, and the second, taken after them, is what the count
// is checked against and what the caller receives.
Status Table::readHeader(std::int64_t* size) {
    const QString name = fileNameOf(path_);
    auto before = file_->size();
    if (!before) return before.status();
    if (*before < 32) return Status::failure(QStringLiteral("%1: файл короче заголовка таблицы").arg(name));
    QByteArray head(32, '\0');
    if (Status s = file_->readAt(0, head.data(), 32); !s) return s;
    const std::uint16_t headerLength = dbf::headerLengthOf(head);
    // Tested before the buffer is read, so a header that claims 1,000 bytes in a file of 600 is
    // refused here with both numbers in the message.
    if (headerLength > *before)
        return Status::failure(QStringLiteral("%1: длина заголовка (%2) не согласуется с размером файла (%3)").arg(name).arg(headerLength).arg(*before));
    headerBytes_ = QByteArray(headerLength, '\0');
    if (Status s = file_->readAt(0, headerBytes_.data(), headerLength); !s) return s;
    auto after = file_->size();
    if (!after) return after.status();
    auto header = dbf::parseHeader(headerBytes_, *after, name);
    if (!header) return header.status();
    header_ = std::move(*header);
    *size = *after;
    return {};
}

Status Table::readRecords(std::size_t bytes, bool buildOrders) {
    // The orders take each piece's keys as it comes in.
    return orders_.buildWhileReading(bytes, buildOrders, [this](std::size_t at, std::size_t count, std::vector<char>&, const char*& records) {
        records = data_.data() + at;
        return file_->readAt(header_.headerLength + std::int64_t(at), data_.data() + at, count);
    });
}

Status Table::reserveRecords(std::size_t bytes) {
    if (Status s = refuseTooBig(bytes); !s) return s;
    try {
        data_.reserve(bytes);
    } catch (const std::bad_alloc&) {
        return refuseTooBig(bytes, true);
    }
    return {};
}

Status Table::refuseTooBig(std::size_t bytes, bool refused) const {
    // Refused before trying: a table larger than the machine's memory (or what the
    // process may use) gets a message, not an abort. A mapped table is held to the same
    // bound: every open goes through all its records.
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    const double physical = pages > 0 && pageSize > 0 ? double(pages) * double(pageSize) : 0.0;
    auto tooBig = [&] {
        return Status::failure(QStringLiteral("%1: таблица слишком велика, чтобы прочитать её в память (%2 МБ записей)")
                                   .arg(fileNameOf(path_)).arg(qulonglong(bytes >> 20)));
    };
    if (refused || (physical > 0 && double(bytes) > physical) || bytes > data_.max_size()) return tooBig();
    return {};
}

bool Table::mapRecords(std::size_t bytes) {
    mapping_.unmap();
    mappedRecords_ = nullptr;
    if (!mapWanted_ || !mapping_.map(file_->mappableDescriptor(), std::size_t(header_.headerLength) + bytes)) return false;
    mappedRecords_ = mapping_.data() + header_.headerLength;
    // The marks of records held until now (a packed table mapped again); the open reads them.
    marks_.assign(header_.recordCount, false);
    for (std::uint32_t p = 1; p <= header_.recordCount && !data_.empty(); ++p)
        marks_[p - 1] = data_[std::size_t(p - 1) * header_.recordLength] == kDeletedMark;
    RecordBytes().swap(data_);
    return true;
}

Status Table::coverRecords() {
    if (!mapping_.mapped()) return {};
    if (!mapping_.cover(std::size_t(header_.dataOffset(header_.recordCount + 1)))) {
        // No room for a larger mapping: the records are read into memory from now on.
        mappedRecords_ = mapping_.data() + header_.headerLength;
        return holdRecords();
    }
    mappedRecords_ = mapping_.data() + header_.headerLength;
    return {};
}

Status Table::holdRecords() {
    if (!mapping_.mapped()) return {};
    if (Status s = refuseCut(); !s) return s;
    const std::size_t bytes = std::size_t(header_.recordCount) * header_.recordLength;
    if (Status s = reserveRecords(bytes); !s) return s;
    data_.resize(bytes);
    if (Status s = file_->readAt(header_.headerLength, data_.data(), bytes); !s) {
        RecordBytes().swap(data_);
        return s;
    }
    mapping_.unmap();
    mappedRecords_ = nullptr;
    std::vector<bool>().swap(marks_);
    return {};
}

Status Table::scanRecords(const std::function<void(std::uint32_t first, std::uint32_t count, const char* records)>& each) const {
    const std::uint32_t n = header_.recordCount;
    if (n == 0) return {};
    if (!mapping_.mapped()) {
        each(1, n, data_.data());
        return {};
    }
    const std::size_t length = header_.recordLength;
    const auto perPiece = std::uint32_t(std::max<std::size_t>(1, (std::size_t(256) << 10) / length));
    std::vector<char> piece;
    for (std::uint32_t first = 1; first <= n; first += perPiece) {
        const std::uint32_t count = std::min(perPiece, n - first + 1);
        piece.resize(std::size_t(count) * length);
        if (Status s = file_->readAt(header_.dataOffset(first), piece.data(), piece.size()); !s) return s;
        each(first, count, piece.data());
    }
    return {};
}

Status Table::refuseCut() const {
    if (!mapping_.cut()) return {};
    if (Status s = checkFile(); !s) return s;
    // Shortened and grown again since: what was read meanwhile may be wrong all the same.
    return Status::failure(QStringLiteral("%1: другая программа укоротила файл таблицы, пока он был открыт; откройте таблицу заново")
                               .arg(fileNameOf(path_)));
}

Status Table::checkFile() const {
    if (!file_) return Status::failure(QStringLiteral("%1: таблица закрыта").arg(fileNameOf(path_)));
    auto size = file_->size();
    if (!size) return size.status();
    auto header = dbf::parseHeader(headerBytes_, *size, fileNameOf(path_));
    if (!header) return header.status();
    return {};
}

namespace {

// Compares as many bytes as the blank record has, so the caller must hold at least that many.
// inspectTail() asks only once the tail is known to be a full record long.
bool isBlank(const char* bytes, const QByteArray& blank) { return std::memcmp(bytes, blank.constData(), std::size_t(blank.size())) == 0; }

}  // namespace

Status Table::inspectTail(std::int64_t size, bool repair) {
    // What lies past the records the header counts. The end mark, or nothing, is as it
    // should be. Less than a whole record, or one blank record with or without its end
    // mark, is what an append cut short leaves (the record goes into the file before the
    // count): it is dropped. Anything else is records the count does not reach (a count
    // made too low, or another program's records); writing would overwrite them, so the
    // table is refused for writing.
    tailFault_.clear();
    pastCount_ = 0;
    const std::int64_t end = header_.dataOffset(header_.recordCount + 1);
    const std::int64_t extra = size - end;
    if (extra <= 0) return {};
    const std::int64_t reclen = header_.recordLength;
    QByteArray tail(qsizetype(std::min<std::int64_t>(extra, reclen + 1)), '\0');
    if (Status s = file_->readAt(end, tail.data(), std::size_t(tail.size())); !s) return s;
    if (extra == 1 && tail[0] == kEndOfFile) return {};
    bool torn = extra < reclen;
    if (!torn && extra <= reclen + 1 && (extra == reclen || tail[qsizetype(reclen)] == kEndOfFile)) {
        // One whole record: blank (an append of a blank record, as this version or an earlier
        // one writes it), or the record whose write the index file names as under way (an
        // append with its values).
        torn = isBlank(tail.constData(), dbf::blankRecord(header_)) ||
               isBlank(tail.constData(), dbf::blankRecordWithBlankNumbers(header_)) ||
               TableMaintenance::namesWriteOf(*this, header_.recordCount + 1);
    }
    if (!torn) {
        tailFault_ = QStringLiteral("%1: за последней учтённой записью (%2) в файле есть ещё %3 байт записей, которых счётчик "
                                    "записей в заголовке не учитывает (счётчик занижен или повреждён). Запись в таблицу "
                                    "запрещена, чтобы не затереть их; восстановите таблицу из архива.")
                         .arg(fileNameOf(path_)).arg(header_.recordCount).arg(extra);
        // The whole records among them, the end mark after them not counted.
        char last = 0;
        const bool marked = file_->readAt(size - 1, &last, 1) && last == kEndOfFile;
        pastCount_ = std::uint32_t(std::min<std::int64_t>((extra - (marked ? 1 : 0)) / reclen, UINT32_MAX - header_.recordCount));
        return {};
    }
    // The next append overwrites such a remnant in any case; dropping it at once keeps the
    // file as its header describes it. Where that fails (a file system that refuses
    // writes) the table still opens.
    if (repair && file_->lockHeader(true)) {
        Status s = file_->truncate(end);
        const char eof = kEndOfFile;
        if (s) s = file_->writeAt(end, &eof, 1);
        if (s && durability_ == Durability::Sync) file_->sync();
        file_->lockHeader(false);
    }
    return {};
}

Status Table::refreshCount() {
    // Called with the header lock held: another program may have appended since the table
    // was read. Its records are read in and take their place in the orders; the count in
    // the file is the one written next.
    char head[8];
    if (Status s = file_->readAt(0, head, sizeof head); !s) return s;
    const std::uint32_t inFile = std::uint32_t(std::uint8_t(head[4])) | (std::uint32_t(std::uint8_t(head[5])) << 8) |
                                 (std::uint32_t(std::uint8_t(head[6])) << 16) | (std::uint32_t(std::uint8_t(head[7])) << 24);
    if (inFile < header_.recordCount)
        return Status::failure(QStringLiteral("%1: другая программа уменьшила число записей таблицы (%2 вместо %3); "
                                              "запись отменена, откройте таблицу заново")
                                   .arg(fileNameOf(path_)).arg(inFile).arg(header_.recordCount));
    auto size = file_->size();
    if (!size) return size.status();
    if (inFile > header_.recordCount) {
        const std::uint32_t from = header_.recordCount + 1;
        const std::size_t bytes = std::size_t(inFile - header_.recordCount) * header_.recordLength;
        if (header_.dataOffset(from) + std::int64_t(bytes) > *size)
            return Status::failure(QStringLiteral("%1: счётчик записей в заголовке больше, чем записей в файле").arg(fileNameOf(path_)));
        if (mapping_.mapped()) {
            header_.recordCount = inFile;
            if (Status s = coverRecords(); !s) {
                header_.recordCount = from - 1;
                return s;
            }
            if (mapping_.mapped()) {
                for (std::uint32_t p = from; p <= inFile; ++p) marks_.push_back(recordBytes(p)[0] == kDeletedMark);
            }
        } else {
            const std::size_t old = data_.size();
            if (Status s = reserveRecords(old + bytes); !s) return s;
            data_.resize(old + bytes);
            if (Status s = file_->readAt(header_.dataOffset(from), data_.data() + old, bytes); !s) {
                data_.resize(old);
                return s;
            }
        }
        header_.recordCount = inFile;
        std::memcpy(headerBytes_.data() + 4, head + 4, 4);
        const std::vector<int> all = orders_.all();
        for (std::uint32_t p = from; p <= inFile; ++p) {
            orders_.insert(p, all);
            orders_.updateVisibility(p);
            orders_.lookupUpdate(p);
            // The other program left the index file without these keys; they go in now,
            // as for an append of our own.
            if (!index_) continue;
            TableMaintenance::beginWrite(*this, p);
            TableMaintenance::insertKeys(*this, p);
            TableMaintenance::endWrite(*this);
        }
        notify(TableChange::VisibleRowsReset);
    }
    return inspectTail(*size, false);
}

// Writes the memo file first, then the table with its end mark, then the index, so a memo file
// that can't be made leaves no table behind. Without orders neither the index flag nor the index
// file is written.
Status Table::create(const QString& path, const std::vector<FieldDeclaration>& fields, const std::vector<OrderDefinition>& orders,
                     const QByteArray& backlink, FileSystem* fs) {
    FileSystem& files = fs ? *fs : FileSystem::real();
    DbfHeader h = dbf::makeHeader(fields, orders.empty() ? 0 : DbfHeader::kFlagCdx, backlink);
    QByteArray bytes = dbf::buildHeader(h);
    bytes.append(kEndOfFile);
    if (h.hasMemo()) {
        auto memo = MemoFile::create(files, siblingPath(path, "fpt"));
        if (!memo) return memo.status();
        if (Status s = (*memo)->sync(); !s) return s;
    }
    if (Status s = replaceFileAtomically(files, path, bytes); !s) return s;
    if (!orders.empty()) {
        // The new table has no records, so the tags describe their keys without holding one. The
        // key length and character flag come from the field as the built header has it, not from
        // the order definition.
        std::vector<CdxTag> tags;
        for (const OrderDefinition& o : orders) {
            const int fi = h.fieldIndex(QString::fromLatin1(o.field));
            if (fi < 0) return Status::failure(QStringLiteral("%1: нет поля %2").arg(fileNameOf(path), QLatin1String(o.field)));
            CdxTag tag;
            tag.name = QByteArray(o.tag);
            tag.expression = QByteArray(o.field).toUpper();
            tag.keyLength = keyLengthOf(h.fields[std::size_t(fi)]);
            tag.characterKey = h.fields[std::size_t(fi)].type == 'C';
            tags.push_back(std::move(tag));
        }
        if (Status s = replaceFileAtomically(files, siblingPath(path, "cdx"), cdx::build(tags)); !s) return s;
    }
    return {};
}

// The status of close() is lost here. Whoever has to report a failed last write calls close()
// first; the destructor then finds file_ empty and does nothing.
Table::~Table() { close(); }

Status Table::close() {
    if (!file_) return {};
    Status result;
    if (readOnly_) {
        mapping_.unmap();
        mappedRecords_ = nullptr;
        file_.reset();
        memo_.reset();
        return result;
    }
    if (indexDirty_) result = writeIndex();
    if (index_ && durability_ == Durability::Sync) {
        if (Status s = index_->sync(); !s && result.ok()) result = s;
    }
    index_.reset();
    if (Status s = file_->sync(); !s && result.ok()) result = s;
    if (memo_) memo_->sync();
    mapping_.unmap();
    mappedRecords_ = nullptr;
    file_.reset();
    memo_.reset();
    return result;
}

// The single place that reports an unknown field name. It returns -1 rather than stopping: reading
// methods then give empty values, and the writing ones turn the -1 into a failed Status.
int Table::requireField(QAnyStringView name) const {
    const int i = header_.fieldIndex(name);
    if (i < 0) reportNameFault(QStringLiteral("%1: нет поля %2").arg(fileNameOf(path_), name.toString()));
    return i;
}

Status Table::readStoredRecords(std::uint32_t first, std::uint32_t count, char* out) const {
    if (!file_) return Status::failure(QStringLiteral("%1: таблица закрыта").arg(fileNameOf(path_)));
    if (count == 0) return {};
    if (first == 0 || std::uint64_t(first) + count - 1 > std::uint64_t(header_.recordCount) + pastCount_)
        return Status::failure(QStringLiteral("%1: нет записей %2–%3").arg(fileNameOf(path_)).arg(first).arg(std::uint64_t(first) + count - 1));
    if (Status s = file_->readAt(header_.dataOffset(first), out, std::size_t(count) * header_.recordLength); !s) return s;
    return dbf::checkRecordStarts(out, count, header_.recordLength, first, fileNameOf(path_));
}

QString Table::name() const { return QFileInfo(path_).completeBaseName().toLower(); }

// ---------------------------------------------------------------- orders, restriction, seeks

void Table::setOrder(int number) {
    if (orders_.setActive(number)) notify(TableChange::VisibleRowsReset);
}

void Table::setOrder(QAnyStringView tag) {
    const int number = orders_.numberOf(tag);
    if (number > 0) setOrder(number);
}

void Table::setRestriction(Predicate predicate, KeyRange range) {
    orders_.setRestriction(std::move(predicate), std::move(range));
    notify(TableChange::VisibleRowsReset);
}

void Table::setRestriction(Predicate predicate, const std::vector<std::uint32_t>& candidates) {
    orders_.setRestriction(std::move(predicate), candidates);
    notify(TableChange::VisibleRowsReset);
}

void Table::clearRestriction() {
    orders_.clearRestriction();
    notify(TableChange::VisibleRowsReset);
}

bool Table::find(const Predicate& predicate) { return settle(orders_.find(predicate)); }

bool Table::findKey(QAnyStringView field, const Value& key) { return settle(orders_.findKey(header_.fieldIndex(field), key)); }

bool Table::settle(std::uint32_t position) {
    atBeginning_ = false;
    atEnd_ = position == 0;
    position_ = position;
    notify(TableChange::CursorMoved, position);
    return position != 0;
}

// ---------------------------------------------------------------- cursor

void Table::first() { moveToEdge(true); }

void Table::last() { moveToEdge(false); }

void Table::moveToEdge(bool front) {
    const std::vector<std::uint32_t>& visible = orders_.visible();
    // No visible record: the cursor stands at both ends at once.
    atEnd_ = visible.empty();
    atBeginning_ = visible.empty();
    position_ = visible.empty() ? 0 : (front ? visible.front() : visible.back());
    notify(TableChange::CursorMoved, position());
}

void Table::next() {
    if (atEnd_) return;
    const std::vector<std::uint32_t>& visible = orders_.visible();
    atBeginning_ = false;
    auto it = orders_.lowerBoundVisible(position_);
    if (it != visible.end() && *it == position_) ++it;
    if (it == visible.end()) {
        atEnd_ = true;
        position_ = 0;
    } else {
        position_ = *it;
    }
    notify(TableChange::CursorMoved, position());
}

void Table::previous() {
    const std::vector<std::uint32_t>& visible = orders_.visible();
    if (visible.empty()) {
        atBeginning_ = true;
        atEnd_ = true;
        position_ = 0;
        notify(TableChange::CursorMoved, 0);
        return;
    }
    if (atEnd_) {
        atEnd_ = false;
        position_ = visible.back();
        notify(TableChange::CursorMoved, position());
        return;
    }
    auto it = orders_.lowerBoundVisible(position_);
    if (it == visible.begin()) {
        atBeginning_ = true;
        position_ = visible.front();
    } else {
        --it;
        position_ = *it;
    }
    notify(TableChange::CursorMoved, position());
}

// Visibility is not asked, so the cursor may stand on a deleted or filtered record. A position of
// 0 or past the last record means the end.
void Table::go(std::uint32_t position) {
    atBeginning_ = false;
    if (position == 0 || position > header_.recordCount) {
        atEnd_ = true;
        position_ = 0;
    } else {
        atEnd_ = false;
        position_ = position;
    }
    notify(TableChange::CursorMoved, this->position());
}

bool Table::isDeleted() const { return current().isDeleted(); }
Value Table::value(QAnyStringView field) const { return current().value(field); }
QString Table::text(QAnyStringView field) const { return current().text(field); }
Decimal Table::number(QAnyStringView field) const { return current().number(field); }
QDate Table::date(QAnyStringView field) const { return current().date(field); }
bool Table::logical(QAnyStringView field) const { return current().logical(field); }

// ---------------------------------------------------------------- writes

Status Table::refuseReadOnly() const {
    if (!file_) return Status::failure(QStringLiteral("%1: таблица закрыта").arg(fileNameOf(path_)));
    if (readOnly_)
        return Status::failure(QStringLiteral("Файл %1 доступен только для чтения: изменение не записано.").arg(fileNameOf(path_)));
    if (!tailFault_.isEmpty()) return Status::failure(tailFault_);
    return refuseCut();
}

Status Table::putRecord(std::uint32_t position, const char* bytes, bool durable) {
    const std::size_t length = header_.recordLength;
    const char* now = recordBytes(position);
    std::vector<char> old(now, now + length);
    if (!mapping_.mapped()) std::memcpy(heldRecord(position), bytes, length);
    Status written = writeRecord(position, bytes, durable);
    if (written && mapping_.mapped()) marks_[position - 1] = bytes[0] == kDeletedMark;
    if (!written) {
        if (mapping_.mapped()) {
            // What reached the file of the record is taken back, where the file lets it.
            file_->writeAt(header_.dataOffset(position), old.data(), length);
        } else {
            std::memcpy(heldRecord(position), old.data(), length);
        }
    }
    return written;
}

Status Table::writeRecord(std::uint32_t position, const char* bytes, bool durable) {
    if (Status s = file_->writeAt(header_.dataOffset(position), bytes, header_.recordLength); !s) return s;
    if (!dateStamped_) {
        dateStamped_ = true;
        header_.lastUpdate = QDate::currentDate();
        dbf::patchCount(headerBytes_.data(), header_.recordCount, header_.lastUpdate);
        // The date alone: the count belongs to whoever appends, under the header lock.
        if (Status s = file_->writeAt(1, headerBytes_.constData() + 1, 3); !s) return s;
    }
    if (durable && durability_ == Durability::Sync) {
        // A long text the record points to is on the disk before the record.
        if (memo_) {
            if (Status s = memo_->sync(); !s) return s;
        }
        return file_->sync();
    }
    return {};
}

Status Table::writeHeaderCount(bool durable) {
    header_.lastUpdate = QDate::currentDate();
    dateStamped_ = true;
    dbf::patchCount(headerBytes_.data(), header_.recordCount, header_.lastUpdate);
    // Eight bytes cover the date in bytes 1 to 3 and the count in bytes 4 to 7. They go out in one
    // write, so the caller must hold the header lock, as append() does.
    if (Status s = file_->writeAt(0, headerBytes_.constData(), 8); !s) return s;
    if (durable && durability_ == Durability::Sync) return file_->sync();
    return {};
}

Status Table::takeInOtherAppends() {
    if (readOnly_) return {};
    if (Status s = file_->lockHeader(true); !s) return s;
    Status s = refreshCount();
    file_->lockHeader(false);
    return s;
}

Status Table::append(const std::vector<std::pair<QString, Value>>& values) {
    if (Status s = refuseReadOnly(); !s) return s;
    if (Status s = file_->lockHeader(true); !s) return s;
    Status s = appendLocked(values);
    file_->lockHeader(false);
    return s;
}

Status Table::encodeValues(const std::vector<std::pair<QString, Value>>& values, char* record, QStringList& notes,
                           std::vector<int>* fields, bool replacesMemos) const {
    for (const auto& [name, value] : values) {
        const int fi = requireField(name);
        if (fi < 0) return Status::failure(QStringLiteral("%1: нет поля %2").arg(fileNameOf(path_), name));
        Status s = dbf::encode(header_, header_.fields[std::size_t(fi)], value, record, memo_.get(), replacesMemos);
        if (!s) return s;
        if (!s.note().isEmpty()) notes << s.note();
        if (fields) fields->push_back(fi);
    }
    return {};
}

Status Table::appendLocked(const std::vector<std::pair<QString, Value>>& values) {
    if (Status s = refreshCount(); !s) return s;
    if (!tailFault_.isEmpty()) return Status::failure(tailFault_);
    const std::uint32_t position = header_.recordCount + 1;
    QByteArray record = dbf::blankRecord(header_);
    QStringList notes;  // characters the code page could not hold, per field
    if (Status s = encodeValues(values, record.data(), notes); !s) return s;
    if (!values.empty() && memo_ && durability_ == Durability::Sync) {
        // A long text the record points to is on the disk before the record.
        if (Status s = memo_->sync(); !s) return s;
    }
    QByteArray bytes = record;
    bytes.append(kEndOfFile);
    // The record (and the end mark) go into the file first, the count after them, the keys
    // last: a crash in between leaves a table that opens with the records it had, and an
    // index file that names the record whose keys may be missing.
    // A record written without its count is taken off the file again (the end mark after
    // the records the count has); where that fails too, the index file goes on naming the
    // write as under way, so that the next open drops the record as an append cut short.
    const auto abandon = [&](Status failed) {
        const std::int64_t end = header_.dataOffset(position);
        const char eof = kEndOfFile;
        if (file_->truncate(end) && file_->writeAt(end, &eof, 1)) TableMaintenance::endWrite(*this);
        return failed;
    };
    TableMaintenance::beginWrite(*this, position);
    if (Status s = file_->writeAt(header_.dataOffset(position), bytes.constData(), std::size_t(bytes.size())); !s) {
        // Nothing, or less than the record, reached the file: the next open drops it.
        TableMaintenance::endWrite(*this);
        return s;
    }
    if (durability_ == Durability::Sync) {
        if (Status s = file_->sync(); !s) return abandon(s);
    }
    header_.recordCount = position;
    if (Status s = writeHeaderCount(false); !s) {
        header_.recordCount = position - 1;
        // The count in the header bytes goes back too: the next write of the header sends them.
        dbf::patchCount(headerBytes_.data(), header_.recordCount, header_.lastUpdate);
        return abandon(s);
    }
    if (durability_ == Durability::Sync) {
        // The count has reached the file (if not the disk): the record stays.
        if (Status s = file_->sync(); !s) {
            header_.recordCount = position - 1;
            TableMaintenance::endWrite(*this);
            return s;
        }
    }
    if (mapping_.mapped()) {
        if (Status s = coverRecords(); !s) {
            // The record and its count are in the file; the table cannot show it.
            TableMaintenance::endWrite(*this);
            return s;
        }
        if (mapping_.mapped()) marks_.push_back(false);
    } else {
        data_.insert(data_.end(), record.constData(), record.constData() + record.size());
    }
    orders_.insert(position, orders_.all());
    TableMaintenance::insertKeys(*this, position);
    TableMaintenance::endWrite(*this);
    orders_.updateVisibility(position);
    orders_.lookupUpdate(position);
    atEnd_ = false;
    atBeginning_ = false;
    position_ = position;
    notify(TableChange::RecordAppended, position);
    return notes.isEmpty() ? Status() : Status::succeededWithNote(notes.join(QLatin1Char('\n')));
}

Status Table::setValue(QAnyStringView field, const Value& value) {
    return setValues({{field.toString(), value}});
}

Status Table::setValues(const std::vector<std::pair<QString, Value>>& values) {
    if (Status s = refuseReadOnly(); !s) return s;
    if (atEnd_ || position_ == 0) return Status::failure(QStringLiteral("%1: нет текущей записи").arg(fileNameOf(path_)));
    const std::uint32_t position = position_;
    const char* rec = recordBytes(position);
    std::vector<char> updated(rec, rec + header_.recordLength);
    std::vector<int> fieldsChanged;
    QStringList notes;  // characters the code page could not hold, per field
    if (Status s = encodeValues(values, updated.data(), notes, &fieldsChanged, true); !s) return s;
    const Status done = notes.isEmpty() ? Status() : Status::succeededWithNote(notes.join(QLatin1Char('\n')));
    if (std::memcmp(updated.data(), rec, updated.size()) == 0) {
        // The record is as it was; a long text may have been written over in its blocks.
        if (memo_ && durability_ == Durability::Sync) {
            if (Status s = memo_->sync(); !s) return s;
        }
        return done;
    }
    const std::vector<int> affected = orders_.onFields(fieldsChanged);
    std::vector<QByteArray> oldKeys;
    for (int i : affected) oldKeys.push_back(orders_.indexKey(i + 1, position));
    // Out of the lists under the old key, in under the new one.
    orders_.hide(position);
    orders_.remove(position, affected);
    if (!affected.empty()) TableMaintenance::beginWrite(*this, position);
    Status written = putRecord(position, updated.data(), true);
    orders_.insert(position, affected);
    orders_.updateVisibility(position);
    orders_.lookupUpdate(position);
    if (!written) {
        if (!affected.empty()) TableMaintenance::endWrite(*this);
        return written;
    }
    for (std::size_t k = 0; k < affected.size() && index_; ++k) {
        const QByteArray now = orders_.indexKey(affected[k] + 1, position);
        if (now == oldKeys[k]) continue;
        TableMaintenance::followUpdate(*this, index_->remove(affected[k], oldKeys[k], position));
        if (index_) TableMaintenance::followUpdate(*this, index_->insert(affected[k], now, position));
    }
    if (!affected.empty()) TableMaintenance::endWrite(*this);
    notify(TableChange::RecordChanged, position);
    return done;
}

Status Table::markDeleted() {
    if (Status s = refuseReadOnly(); !s) return s;
    if (atEnd_ || position_ == 0) return Status::failure(QStringLiteral("%1: нет текущей записи").arg(fileNameOf(path_)));
    const char* rec = recordBytes(position_);
    if (rec[0] == kDeletedMark) return {};
    std::vector<char> marked(rec, rec + header_.recordLength);
    marked[0] = kDeletedMark;
    if (Status s = putRecord(position_, marked.data(), true); !s) return s;
    orders_.hide(position_);
    notify(TableChange::RecordsDeleted, position_);
    return {};
}

Status Table::recall() {
    if (Status s = refuseReadOnly(); !s) return s;
    if (atEnd_ || position_ == 0) return Status::failure(QStringLiteral("%1: нет текущей записи").arg(fileNameOf(path_)));
    const char* rec = recordBytes(position_);
    if (rec[0] != kDeletedMark) return {};
    std::vector<char> recalled(rec, rec + header_.recordLength);
    recalled[0] = ' ';
    if (Status s = putRecord(position_, recalled.data(), true); !s) return s;
    orders_.updateVisibility(position_);
    notify(TableChange::VisibleRowsReset);
    return {};
}

Result<int> Table::markDeletedWhere(const Predicate& predicate) {
    if (Status s = refuseReadOnly(); !s) return s;
    int count = 0;
    for (std::uint32_t p = 1; p <= header_.recordCount; ++p) {
        if (markedDeleted(p) || !predicate(Record(this, p))) continue;
        const char mark = kDeletedMark;
        if (Status s = file_->writeAt(header_.dataOffset(p), &mark, 1); !s) {
            orders_.rebuildVisible();
            notify(TableChange::VisibleRowsReset);
            return s;
        }
        if (mapping_.mapped()) marks_[p - 1] = true;
        else heldRecord(p)[0] = kDeletedMark;
        ++count;
    }
    if (count > 0) {
        // The marks are in the file whatever the sync says: the lists follow them.
        const Status synced = syncAll();
        orders_.rebuildVisible();
        notify(TableChange::VisibleRowsReset);
        if (!synced) return synced;
    }
    return count;
}

Result<int> Table::replaceAll(QAnyStringView field, const Value& value, const Predicate& predicate) {
    orders_.lookupForget();  // many records change below
    if (Status s = refuseReadOnly(); !s) return s;
    const int fi = requireField(field);
    if (fi < 0) return Status::failure(QStringLiteral("%1: нет поля %2").arg(fileNameOf(path_), field.toString()));
    const Field& f = header_.fields[std::size_t(fi)];
    std::vector<char> scratch(header_.recordLength, ' ');
    if (Status s = dbf::encode(header_, f, value, scratch.data(), memo_.get()); !s) return s;
    const char* encoded = scratch.data() + f.offset;
    int count = 0;
    std::vector<std::uint32_t> changed;
    const Status scanned = scanRecords([&](std::uint32_t first, std::uint32_t n, const char* records) {
        for (std::uint32_t i = 0; i < n; ++i) {
            const char* rec = records + std::size_t(i) * header_.recordLength;
            const std::uint32_t p = first + i;
            if (rec[0] == kDeletedMark) continue;
            if (predicate && !predicate(Record(this, p))) continue;
            if (std::memcmp(rec + f.offset, encoded, std::size_t(f.length)) != 0) changed.push_back(p);
            ++count;
        }
    });
    if (!scanned) return scanned;
    const bool ordered = orders_.numberOnField(fi) != 0;
    if (!changed.empty() && ordered) TableMaintenance::beginBulkWrite(*this);
    if (!changed.empty()) {
        // The changed stretch is written in pieces of about a megabyte, each made apart from
        // the records (read from the file when they are mapped), and synced once.
        const std::size_t reclen = header_.recordLength;
        const auto perPiece = std::uint32_t(std::max<std::size_t>(1, (std::size_t(1) << 20) / reclen));
        std::vector<char> piece;
        for (std::size_t k = 0; k < changed.size();) {
            const std::uint32_t from = changed[k];
            std::size_t last = k;
            while (last + 1 < changed.size() && changed[last + 1] < from + perPiece) ++last;
            const std::uint32_t to = changed[last];
            piece.resize(std::size_t(to - from + 1) * reclen);
            if (mapping_.mapped()) {
                if (Status s = file_->readAt(header_.dataOffset(from), piece.data(), piece.size()); !s) return s;
            } else {
                std::memcpy(piece.data(), recordBytes(from), piece.size());
            }
            for (; k <= last; ++k) std::memcpy(piece.data() + std::size_t(changed[k] - from) * reclen + f.offset, encoded, std::size_t(f.length));
            if (Status s = file_->writeAt(header_.dataOffset(from), piece.data(), piece.size()); !s) return s;
            if (!mapping_.mapped()) std::memcpy(heldRecord(from), piece.data(), piece.size());
        }
        if (Status synced = syncAll(); !synced) return synced;
        orders_.buildOnField(fi);
        if (ordered) {
            indexDirty_ = true;
            TableMaintenance::followUpdate(*this, writeIndex());
        }
        orders_.rebuildVisible();
        notify(TableChange::VisibleRowsReset);
    }
    return count;
}

std::optional<Decimal> Table::sum(QAnyStringView field) const {
    const int fi = requireField(field);
    if (fi < 0) return Decimal();
    const Field& f = header_.fields[std::size_t(fi)];
    std::optional<Decimal> total = Decimal(0, f.decimals);
    for (std::uint32_t p : orders_.visible()) {
        total = *total + Record(this, p).value(fi).toDecimal(f.type == 'Y' ? 4 : f.decimals);
        if (!total) return std::nullopt;
    }
    return total;
}

Status Table::syncAll() {
    if (Status s = file_->sync(); !s) return s;
    if (memo_) return memo_->sync();
    return {};
}

// ---------------------------------------------------------------- observers

struct Subscription::Slot {
    std::function<void(const TableChange&)> observer;
    bool wanted = true;
};

Subscription& Subscription::operator=(Subscription&& other) noexcept {
    if (this != &other) {
        reset();
        slot_ = std::move(other.slot_);
    }
    return *this;
}

void Subscription::reset() {
    // The table holds the slot while it is open; once it has gone the slot has too.
    if (const std::shared_ptr<Slot> slot = slot_.lock()) slot->wanted = false;
    slot_.reset();
}

bool Subscription::active() const {
    const std::shared_ptr<Slot> slot = slot_.lock();
    return slot && slot->wanted;
}

Subscription Table::subscribe(std::function<void(const TableChange&)> observer) {
    std::erase_if(observers_, [](const auto& slot) { return !slot->wanted; });
    auto slot = std::make_shared<Subscription::Slot>();
    slot->observer = std::move(observer);
    observers_.push_back(slot);
    return Subscription(slot);
}

void Table::notify(TableChange::Kind kind, std::uint32_t position) {
    if (observers_.empty()) return;
    std::erase_if(observers_, [](const auto& slot) { return !slot->wanted; });
    // A copy: an observer may subscribe or unsubscribe others (or itself) while it runs; the
    // copy keeps each observer alive until its call has returned.
    const auto copy = observers_;
    const TableChange change{kind, position};
    for (const auto& slot : copy) {
        if (slot->wanted && slot->observer) slot->observer(change);
    }
}

}  // namespace data
