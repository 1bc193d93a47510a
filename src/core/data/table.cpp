// An open table: opening and creating, the cursor, the visible rows, writes, observers.
#include "data/table.h"

#include "data/cdx_file.h"
#include "data/memo_file.h"
#include "data/table_detail.h"

#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <numeric>

namespace data {

using namespace table_detail;

// ---------------------------------------------------------------- Record

bool Record::isDeleted() const {
    if (position_ == 0 || position_ > table_->recordCount()) return false;
    return table_->recordBytes(position_)[0] == kDeletedMark;
}

Value Record::value(int field) const {
    const auto& fields = table_->fields();
    if (field < 0 || std::size_t(field) >= fields.size()) return Value();
    const Field& f = fields[std::size_t(field)];
    if (position_ == 0 || position_ > table_->recordCount()) return dbf::emptyValue(f);
    return dbf::decode(table_->header(), f, table_->recordBytes(position_), table_->memo());
}

Value Record::value(QAnyStringView field) const { return value(table_->fieldIndex(field)); }
QString Record::text(QAnyStringView field) const { return value(field).toText(); }
Decimal Record::number(QAnyStringView field) const {
    const int i = table_->fieldIndex(field);
    const int scale = i >= 0 ? table_->fields()[std::size_t(i)].decimals : 0;
    return value(i).toDecimal(scale);
}
QDate Record::date(QAnyStringView field) const { return value(field).toDate(); }
bool Record::logical(QAnyStringView field) const { return value(field).toBool(); }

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
    t->fs_ = options.fs ? options.fs : &FileSystem::real();
    for (const OrderSpec& definition : options.orders) {
        Order o;
        o.definition = definition;
        t->orders_.push_back(std::move(o));
    }
    if (Status s = t->load(); !s) return s;
    return t;
}

Status Table::load() {
    auto file = fs_->open(path_, readOnly_ ? FileSystem::Access::ReadOnly : FileSystem::Access::ReadWrite);
    if (!file) return file.status();
    file_ = std::move(*file);
    if (Status s = file_->lock(mode_ == OpenMode::Exclusive ? LockMode::Exclusive : LockMode::Shared); !s) return s;
    auto size = file_->size();
    if (!size) return size.status();
    const QString name = fileNameOf(path_);
    if (*size < 32) return Status::failure(QStringLiteral("%1: файл короче заголовка таблицы").arg(name));
    QByteArray head(32, '\0');
    if (Status s = file_->readAt(0, head.data(), 32); !s) return s;
    const std::uint16_t headerLength = dbf::headerLengthOf(head);
    if (headerLength > *size)
        return Status::failure(QStringLiteral("%1: длина заголовка (%2) не согласуется с размером файла (%3)").arg(name).arg(headerLength).arg(*size));
    headerBytes_ = QByteArray(headerLength, '\0');
    if (Status s = file_->readAt(0, headerBytes_.data(), headerLength); !s) return s;
    auto header = dbf::parseHeader(headerBytes_, *size, name);
    if (!header) return header.status();
    header_ = std::move(*header);

    if (header_.hasMemo() || std::any_of(header_.fields.begin(), header_.fields.end(), [](const Field& f) { return f.isMemo(); })) {
        const QString memoPath = siblingPath(path_, isContainerFile(path_) ? "dct" : "fpt");
        auto memo = MemoFile::open(*fs_, memoPath, !readOnly_);
        if (!memo) return memo.status();
        memo_ = std::move(*memo);
    }

    const std::size_t bytes = std::size_t(header_.recordCount) * header_.recordLength;
    if (!loadRecords_) return {};  // the records are read in pieces by whoever asked for this
    for (Order& o : orders_) {
        o.field = header_.fieldIndex(QString::fromLatin1(o.definition.field));
        if (o.field < 0)
            return Status::failure(QStringLiteral("%1: нет поля %2, по которому упорядочивается тег %3")
                                       .arg(name, QLatin1String(o.definition.field), QLatin1String(o.definition.tag)));
    }
    // The records go into memory that is not cleared first; the orders' keys are taken
    // from each piece as it is read.
    data_.resize(bytes);
    if (Status s = readRecords(bytes); !s) return s;
    if (!orders_.empty()) {
        const QString cdxPath = siblingPath(path_, "cdx");
        const QFileInfo cdxInfo(cdxPath);
        const QFileInfo dbfInfo(path_);
        if (!cdxInfo.exists() || cdxInfo.lastModified() < dbfInfo.lastModified()) indexDirty_ = true;
    }
    first();  // readRecords() made the visible rows: storage order, no restriction
    return {};
}

Status Table::create(const QString& path, const std::vector<FieldSpec>& fields, const std::vector<OrderSpec>& orders,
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
        std::vector<CdxTag> tags;
        for (const OrderSpec& o : orders) {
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

Table::~Table() { close(); }

Status Table::close() {
    if (!file_) return {};
    Status result;
    if (readOnly_) {
        file_.reset();
        memo_.reset();
        return result;
    }
    if (indexDirty_) result = writeIndex();
    if (Status s = file_->sync(); !s && result.ok()) result = s;
    if (memo_) memo_->sync();
    file_.reset();
    memo_.reset();
    return result;
}

Status Table::readStoredRecords(std::uint32_t first, std::uint32_t count, char* out) const {
    if (!file_) return Status::failure(QStringLiteral("%1: таблица закрыта").arg(fileNameOf(path_)));
    if (count == 0) return {};
    if (first == 0 || std::uint64_t(first) + count - 1 > header_.recordCount)
        return Status::failure(QStringLiteral("%1: нет записей %2–%3").arg(fileNameOf(path_)).arg(first).arg(std::uint64_t(first) + count - 1));
    return file_->readAt(header_.dataOffset(first), out, std::size_t(count) * header_.recordLength);
}

QString Table::name() const { return QFileInfo(path_).completeBaseName().toLower(); }

// ---------------------------------------------------------------- visible rows

bool Table::isVisible(std::uint32_t position) const {
    if (recordBytes(position)[0] == kDeletedMark) return false;
    return !restriction_ || restriction_(Record(this, position));
}

void Table::rebuildVisible() {
    visible_.clear();
    const std::uint32_t n = header_.recordCount;
    const int hinted = restrictionRange_.order;
    if (restriction_ && hinted >= 1 && hinted <= orderCount() && orders_[std::size_t(hinted - 1)].numeric) {
        // Only the records inside the key stretch can pass: find them by binary search.
        const Order& o = orders_[std::size_t(hinted - 1)];
        const std::uint64_t low = sortKeyOfValue(o, restrictionRange_.low);
        const std::uint64_t high = sortKeyOfValue(o, restrictionRange_.high);
        auto from = std::lower_bound(o.sorted.begin(), o.sorted.end(), low,
                                     [&](std::uint32_t p, std::uint64_t k) { return o.keys[p - 1] < k; });
        auto to = std::upper_bound(from, o.sorted.end(), high,
                                   [&](std::uint64_t k, std::uint32_t p) { return k < o.keys[p - 1]; });
        for (auto it = from; it != to; ++it) {
            if (isVisible(*it)) visible_.push_back(*it);
        }
        if (activeOrder_ == 0) {
            std::sort(visible_.begin(), visible_.end());
        } else if (activeOrder_ != hinted) {
            const Order& active = orders_[std::size_t(activeOrder_ - 1)];
            std::sort(visible_.begin(), visible_.end(), [&](std::uint32_t a, std::uint32_t b) { return keyLess(active, a, b); });
        }
        return;
    }
    visible_.reserve(n);
    // Each test reads a record far from the last one: the records a few steps ahead are
    // asked for early, so that the memory works on them while these are tested.
    constexpr std::uint32_t kAhead = 16;
    if (activeOrder_ == 0) {
        for (std::uint32_t p = 1; p <= n; ++p) {
            if (p + kAhead <= n) __builtin_prefetch(recordBytes(p + kAhead));
            if (isVisible(p)) visible_.push_back(p);
        }
    } else {
        const std::vector<std::uint32_t>& sorted = orders_[std::size_t(activeOrder_ - 1)].sorted;
        for (std::size_t i = 0; i < sorted.size(); ++i) {
            if (i + kAhead < sorted.size()) __builtin_prefetch(recordBytes(sorted[i + kAhead]));
            if (isVisible(sorted[i])) visible_.push_back(sorted[i]);
        }
    }
}

std::vector<std::uint32_t>::const_iterator Table::lowerBoundVisible(std::uint32_t position) const {
    if (activeOrder_ == 0) return std::lower_bound(visible_.begin(), visible_.end(), position);
    const Order& o = orders_[std::size_t(activeOrder_ - 1)];
    return std::lower_bound(visible_.begin(), visible_.end(), position,
                            [&](std::uint32_t a, std::uint32_t b) { return keyLess(o, a, b); });
}

int Table::rowOf(std::uint32_t position) const {
    if (position == 0 || position > header_.recordCount) return -1;
    auto it = lowerBoundVisible(position);
    if (it != visible_.end() && *it == position) return int(it - visible_.begin());
    return -1;
}

void Table::updateVisibility(std::uint32_t position) {
    if (!isVisible(position)) return;
    auto it = lowerBoundVisible(position);
    if (it != visible_.end() && *it == position) return;
    visible_.insert(visible_.begin() + (it - visible_.begin()), position);
}

// ---------------------------------------------------------------- cursor

void Table::first() {
    atBeginning_ = false;
    if (visible_.empty()) {
        atEnd_ = true;
        atBeginning_ = true;
        position_ = 0;
    } else {
        atEnd_ = false;
        position_ = visible_.front();
    }
    notify(TableChange::CursorMoved, position());
}

void Table::last() {
    atBeginning_ = false;
    if (visible_.empty()) {
        atEnd_ = true;
        atBeginning_ = true;
        position_ = 0;
    } else {
        atEnd_ = false;
        position_ = visible_.back();
    }
    notify(TableChange::CursorMoved, position());
}

void Table::next() {
    if (atEnd_) return;
    atBeginning_ = false;
    auto it = lowerBoundVisible(position_);
    if (it != visible_.end() && *it == position_) ++it;
    if (it == visible_.end()) {
        atEnd_ = true;
        position_ = 0;
    } else {
        position_ = *it;
    }
    notify(TableChange::CursorMoved, position());
}

void Table::previous() {
    if (visible_.empty()) {
        atBeginning_ = true;
        atEnd_ = true;
        position_ = 0;
        notify(TableChange::CursorMoved, 0);
        return;
    }
    if (atEnd_) {
        atEnd_ = false;
        position_ = visible_.back();
        notify(TableChange::CursorMoved, position());
        return;
    }
    auto it = lowerBoundVisible(position_);
    if (it == visible_.begin()) {
        atBeginning_ = true;
        position_ = visible_.front();
    } else {
        --it;
        position_ = *it;
    }
    notify(TableChange::CursorMoved, position());
}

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

bool Table::find(const Predicate& predicate) {
    atBeginning_ = false;
    for (std::uint32_t p : visible_) {
        if (predicate(Record(this, p))) {
            atEnd_ = false;
            position_ = p;
            notify(TableChange::CursorMoved, p);
            return true;
        }
    }
    atEnd_ = true;
    position_ = 0;
    notify(TableChange::CursorMoved, 0);
    return false;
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
    if (readOnly_) return Status::failure(QStringLiteral("%1: таблица открыта только для чтения").arg(fileNameOf(path_)));
    return {};
}

Status Table::writeRecord(std::uint32_t position, bool durable) {
    if (Status s = file_->writeAt(header_.dataOffset(position), recordBytes(position), header_.recordLength); !s) return s;
    if (!dateStamped_) {
        dateStamped_ = true;
        header_.lastUpdate = QDate::currentDate();
        dbf::patchCount(headerBytes_.data(), header_.recordCount, header_.lastUpdate);
        if (Status s = file_->writeAt(0, headerBytes_.constData(), 8); !s) return s;
    }
    if (durable && durability_ == Durability::Sync) return file_->sync();
    return {};
}

Status Table::writeHeaderCount(bool durable) {
    header_.lastUpdate = QDate::currentDate();
    dateStamped_ = true;
    dbf::patchCount(headerBytes_.data(), header_.recordCount, header_.lastUpdate);
    if (Status s = file_->writeAt(0, headerBytes_.constData(), 8); !s) return s;
    if (durable && durability_ == Durability::Sync) return file_->sync();
    return {};
}

Status Table::append() {
    if (Status s = refuseReadOnly(); !s) return s;
    const std::uint32_t position = header_.recordCount + 1;
    const QByteArray blank = dbf::blankRecord(header_);
    QByteArray bytes = blank;
    bytes.append(kEndOfFile);
    // The record (and the end mark) go into the file first, the count after them: a crash
    // in between leaves a table that opens with the records it had.
    if (Status s = file_->writeAt(header_.dataOffset(position), bytes.constData(), std::size_t(bytes.size())); !s) return s;
    if (durability_ == Durability::Sync) {
        if (Status s = file_->sync(); !s) return s;
    }
    header_.recordCount = position;
    if (Status s = writeHeaderCount(true); !s) {
        header_.recordCount = position - 1;
        return s;
    }
    data_.insert(data_.end(), blank.constData(), blank.constData() + blank.size());
    std::vector<int> all(orders_.size());
    std::iota(all.begin(), all.end(), 0);
    insertIntoOrders(position, all);
    if (!orders_.empty()) indexDirty_ = true;
    updateVisibility(position);
    atEnd_ = false;
    atBeginning_ = false;
    position_ = position;
    notify(TableChange::RecordAppended, position);
    return {};
}

Status Table::setValue(QAnyStringView field, const Value& value) {
    return setValues({{field.toString(), value}});
}

Status Table::setValues(const std::vector<std::pair<QString, Value>>& values) {
    if (Status s = refuseReadOnly(); !s) return s;
    if (atEnd_ || position_ == 0) return Status::failure(QStringLiteral("%1: нет текущей записи").arg(fileNameOf(path_)));
    const std::uint32_t position = position_;
    char* rec = data_.data() + std::size_t(position - 1) * header_.recordLength;
    std::vector<char> updated(rec, rec + header_.recordLength);
    std::vector<int> fieldsChanged;
    for (const auto& [name, value] : values) {
        const int fi = header_.fieldIndex(name);
        if (fi < 0) return Status::failure(QStringLiteral("%1: нет поля %2").arg(fileNameOf(path_), name));
        if (Status s = dbf::encode(header_, header_.fields[std::size_t(fi)], value, updated.data(), memo_.get()); !s) return s;
        fieldsChanged.push_back(fi);
    }
    if (std::memcmp(updated.data(), rec, updated.size()) == 0) return {};
    std::vector<int> affected;
    for (std::size_t i = 0; i < orders_.size(); ++i) {
        if (std::find(fieldsChanged.begin(), fieldsChanged.end(), orders_[i].field) != fieldsChanged.end()) affected.push_back(int(i));
    }
    // Out of the lists under the old key, in under the new one.
    const int row = rowOf(position);
    if (row >= 0) visible_.erase(visible_.begin() + row);
    removeFromOrders(position, affected);
    std::vector<char> old(rec, rec + header_.recordLength);
    std::memcpy(rec, updated.data(), updated.size());
    Status written = writeRecord(position, true);
    if (!written) std::memcpy(rec, old.data(), old.size());
    insertIntoOrders(position, affected);
    updateVisibility(position);
    if (!written) return written;
    if (!affected.empty()) indexDirty_ = true;
    notify(TableChange::RecordChanged, position);
    return {};
}

Status Table::markDeleted() {
    if (Status s = refuseReadOnly(); !s) return s;
    if (atEnd_ || position_ == 0) return Status::failure(QStringLiteral("%1: нет текущей записи").arg(fileNameOf(path_)));
    char* rec = data_.data() + std::size_t(position_ - 1) * header_.recordLength;
    if (rec[0] == kDeletedMark) return {};
    const int row = rowOf(position_);
    rec[0] = kDeletedMark;
    if (Status s = writeRecord(position_, true); !s) {
        rec[0] = ' ';
        return s;
    }
    if (row >= 0) visible_.erase(visible_.begin() + row);
    notify(TableChange::RecordsDeleted, position_);
    return {};
}

Result<int> Table::markDeletedWhere(const Predicate& predicate) {
    if (Status s = refuseReadOnly(); !s) return s;
    int count = 0;
    for (std::uint32_t p = 1; p <= header_.recordCount; ++p) {
        char* rec = data_.data() + std::size_t(p - 1) * header_.recordLength;
        if (rec[0] == kDeletedMark || !predicate(Record(this, p))) continue;
        rec[0] = kDeletedMark;
        if (Status s = file_->writeAt(header_.dataOffset(p), rec, 1); !s) {
            rec[0] = ' ';
            rebuildVisible();
            notify(TableChange::VisibleRowsReset);
            return s;
        }
        ++count;
    }
    if (count > 0) {
        // The marks are in the file whatever the sync says: the lists follow them.
        const Status synced = syncAll();
        rebuildVisible();
        notify(TableChange::VisibleRowsReset);
        if (!synced) return synced;
    }
    return count;
}

Result<int> Table::replaceAll(QAnyStringView field, const Value& value, const Predicate& predicate) {
    if (Status s = refuseReadOnly(); !s) return s;
    const int fi = header_.fieldIndex(field);
    if (fi < 0) return Status::failure(QStringLiteral("%1: нет поля %2").arg(fileNameOf(path_), field.toString()));
    const Field& f = header_.fields[std::size_t(fi)];
    std::vector<char> scratch(header_.recordLength, ' ');
    if (Status s = dbf::encode(header_, f, value, scratch.data(), memo_.get()); !s) return s;
    const char* encoded = scratch.data() + f.offset;
    int count = 0;
    std::uint32_t firstChanged = 0, lastChanged = 0;
    // The old values of the records changed, to put back when the write fails.
    std::vector<std::pair<std::uint32_t, std::string>> previous;
    for (std::uint32_t p = 1; p <= header_.recordCount; ++p) {
        char* rec = data_.data() + std::size_t(p - 1) * header_.recordLength;
        if (rec[0] == kDeletedMark) continue;
        if (predicate && !predicate(Record(this, p))) continue;
        if (std::memcmp(rec + f.offset, encoded, std::size_t(f.length)) != 0) {
            previous.emplace_back(p, std::string(rec + f.offset, std::size_t(f.length)));
            std::memcpy(rec + f.offset, encoded, std::size_t(f.length));
            if (!firstChanged) firstChanged = p;
            lastChanged = p;
        }
        ++count;
    }
    if (firstChanged) {
        // One write of the changed stretch, one sync.
        const std::size_t from = std::size_t(firstChanged - 1) * header_.recordLength;
        const std::size_t to = std::size_t(lastChanged) * header_.recordLength;
        Status s = file_->writeAt(header_.dataOffset(firstChanged), data_.data() + from, to - from);
        if (!s) {
            for (const auto& [p, bytes] : previous)
                std::memcpy(data_.data() + std::size_t(p - 1) * header_.recordLength + f.offset, bytes.data(), bytes.size());
            return s;
        }
        if (Status synced = syncAll(); !synced) return synced;
        for (Order& o : orders_) {
            if (o.field == fi) {
                buildOrder(o);
                indexDirty_ = true;
            }
        }
        rebuildVisible();
        notify(TableChange::VisibleRowsReset);
    }
    return count;
}

Decimal Table::sum(QAnyStringView field) const {
    const int fi = header_.fieldIndex(field);
    if (fi < 0) return Decimal();
    const Field& f = header_.fields[std::size_t(fi)];
    Decimal total(0, f.decimals);
    for (std::uint32_t p : visible_) total = total + Record(this, p).value(fi).toDecimal(f.type == 'Y' ? 4 : f.decimals);
    return total;
}

Status Table::syncAll() {
    if (Status s = file_->sync(); !s) return s;
    if (memo_) return memo_->sync();
    return {};
}

// ---------------------------------------------------------------- observers

int Table::addObserver(std::function<void(const TableChange&)> observer) {
    const int id = nextObserver_++;
    observers_.emplace_back(id, std::move(observer));
    return id;
}

void Table::removeObserver(int id) {
    observers_.erase(std::remove_if(observers_.begin(), observers_.end(), [id](const auto& o) { return o.first == id; }),
                     observers_.end());
}

void Table::notify(TableChange::Kind kind, std::uint32_t position) {
    if (observers_.empty()) return;
    const auto copy = observers_;
    const TableChange change{kind, position};
    for (const auto& [id, fn] : copy) {
        if (fn) fn(change);
    }
}

}  // namespace data
