/*
 * Rewrites a table by streaming its records into a new file in the target's folder and then
 * renaming that file over the target. An index file is built the same way when the plan has
 * orders. A plan carries the source, the header bytes and the choices for the copy, and the result
 * of the build carries the temporary and final paths that the renaming and the cleanup work from.
 * Building must succeed before anything is renamed, so until then the target keeps its old
 * content. rebuildTable() runs the whole sequence while it holds the table exclusively.
 */
#include "data/table_rebuild.h"

#include "data/database.h"
#include "data/index_keys.h"
#include "data/parallel.h"
#include "data/record_convert.h"
#include "data/schema.h"
#include "data/table.h"
#include "data/table_detail.h"

#include <QDate>
#include <QFileInfo>

#include <algorithm>
#include <new>

namespace data {
namespace {

using table_detail::siblingPath;

// The disk is asked to take what was written every this many bytes.
constexpr std::int64_t kWriteBackBytes = std::int64_t(8) << 20;

// The prefix goes before the file name and the folder stays the same, so the later rename never
// has to cross folders: "dir/a.dbf" with prefix "new_" gives "dir/new_a.dbf".
QString besideName(const QString& path, const QString& prefix) {
    const QFileInfo info(path);
    return info.path() + QLatin1Char('/') + prefix + info.fileName();
}

Status outOfMemory(const QString& target) {
    return Status::failure(QStringLiteral("недостаточно памяти, чтобы построить таблицу %1 и её индексный файл")
                               .arg(QFileInfo(target).completeBaseName()));
}

// Streams the source's live records into `target` after `header` (its bytes, patched
// here), collecting the index keys; `built` gets the counts.
Status writeRecords(File& target, QByteArray header, const RebuildPlan& plan, const DbfHeader& to, BuiltTable& built,
                    QByteArray& indexImage) {
    const Table& src = *plan.source;
    const RecordConverter converter(src.header(), src.memo(), to, nullptr);
    // Records stored past the header's count are copied too. With liveOnly this total is only an
    // upper bound, and the real number is gathered in `count`.
    const std::uint32_t total = src.recordCount() + src.recordsPastCount();
    auto keys = IndexKeys::start(to, plan.orders, total);
    if (!keys) return keys.status();

    const std::size_t srcLength = src.header().recordLength;
    const std::size_t length = to.recordLength;
    // The longer of the two record lengths sets the piece, so neither the read buffer nor the
    // converted one exceeds kPieceBytes, unless a single record is already longer than that.
    const std::uint32_t perPiece = std::uint32_t(std::max<std::size_t>(1, kPieceBytes / std::max(srcLength, length)));
    // A small table gets buffers for its own records only, and an empty one still gets room for
    // one record.
    const std::size_t pieceRecords = std::min(perPiece, std::max<std::uint32_t>(total, 1));
    // Records of the very same layout are converted where they were read.
    const bool inPlace = converter.identical();
    std::vector<char> piece(pieceRecords * srcLength);
    std::vector<char> converted(inPlace ? 0 : pieceRecords * length);
    std::int64_t offset = header.size();
    std::int64_t writtenBack = 0;
    std::uint32_t count = 0;
    int problems = 0;  // values that did not fit: the caller's `each` names them
    QString firstProblem;
    for (std::uint32_t p = 1; p <= total; p += perPiece) {
        const std::uint32_t n = std::min(perPiece, total - p + 1);
        if (Status s = src.readStoredRecords(p, n, piece.data()); !s) return s;
        // Working in one buffer relies on both lengths being equal: the write position never
        // passes the read position. If the first record of a piece is skipped, the second lands in
        // slot 0, whose bytes are no longer needed.
        char* written = inPlace ? piece.data() : converted.data();
        std::size_t bytes = 0;
        for (std::uint32_t i = 0; i < n; ++i) {
            const char* in = piece.data() + std::size_t(i) * srcLength;
            // Taken before the conversion, because in place `record` may be the same memory as
            // `in`.
            const bool deleted = in[0] == table_detail::kDeletedMark;
            if (deleted && plan.liveOnly) continue;
            char* record = written + bytes;
            converter.convert(in, record, problems, firstProblem);
            if (deleted) record[0] = table_detail::kDeletedMark;
            // Runs before the keys are taken, so a change it makes to the record also reaches the
            // index. In place, `in` and `record` can be the same bytes, and then the old values
            // can no longer be read from `in`.
            if (plan.each) plan.each(p + i, in, record);
            keys->add(record);
            bytes += length;
            ++count;
        }
        // A piece whose records were all skipped leaves the offset where it was, so the new file
        // has no gaps.
        if (bytes == 0) continue;
        if (Status s = target.writeAt(offset, written, bytes); !s) return s;
        offset += std::int64_t(bytes);
        // What is written goes on to the disk while the next pieces are made.
        if (offset - writtenBack >= kWriteBackBytes) {
            target.startWriteBack(writtenBack, std::size_t(offset - writtenBack));
            writtenBack = offset;
        }
    }
    // The end mark follows the last record kept, or directly the header when there was none.
    const char end = table_detail::kEndOfFile;
    if (Status s = target.writeAt(offset, &end, 1); !s) return s;
    // The count is known only now, which is why the loop began writing after the header's length
    // and the header itself goes in last.
    dbf::patchCount(header.data(), count, QDate::currentDate());
    // Sets one bit and keeps the other flags of the byte; without orders the byte stays as the
    // plan gave it.
    if (!plan.orders.empty()) header[28] = char(std::uint8_t(header[28]) | DbfHeader::kFlagCdx);
    if (Status s = target.writeAt(0, header.constData(), std::size_t(header.size())); !s) return s;
    // The index file's image is made while the table file goes to the disk.
    Status synced;
    // The two parts share no result: one sets `synced`, the other `indexImage`. The sync status is
    // looked at only after both have ended.
    parallel::runEach(2, !keys->empty() && count >= table_detail::kThreadedOrderRecords, [&](std::size_t part) {
        if (part == 0) synced = target.sync();
        else if (!keys->empty()) indexImage = keys->image();
    });
    if (!synced) return synced;
    built.records = count;
    built.pastCount = src.recordsPastCount();
    return {};
}

Status writeWhole(FileSystem& fs, const QString& path, const QByteArray& bytes) {
    auto file = fs.open(path, FileSystem::Access::Create);
    if (!file) return file.status();
    if (Status s = (*file)->writeAt(0, bytes.constData(), std::size_t(bytes.size())); !s) return s;
    return (*file)->sync();
}

}  // namespace

std::vector<PlannedRename> BuiltTable::renames() const {
    std::vector<PlannedRename> out{{tableTemp, table}};
    if (!indexTemp.isEmpty()) out.push_back({indexTemp, index});
    return out;
}

Result<BuiltTable> buildBeside(FileSystem& fs, const RebuildPlan& plan) {
    if (!plan.source) return Status::failure(QStringLiteral("%1: не указан источник записей").arg(QFileInfo(plan.target).fileName()));
    // Works on a copy, so plan.header stays as given. With a count of 0 the header agrees with a
    // length that covers no records. Fewer than 32 bytes are not patched but go to parseHeader()
    // as they are.
    QByteArray empty = plan.header;  // the layout, read as that of a table without records
    if (empty.size() >= 32) dbf::patchCount(empty.data(), 0, QDate::currentDate());
    auto layout = dbf::parseHeader(empty, empty.size(), QFileInfo(plan.target).fileName());
    if (!layout) return layout.status();
    for (const Field& f : layout->fields) {
        // Only a table file and an index file are built here, and the converter is given no memo
        // file to write to.
        if (f.isMemo())
            return Status::failure(QStringLiteral("%1: таблица с полями длинного текста так не перестраивается")
                                       .arg(QFileInfo(plan.target).fileName()));
    }
    BuiltTable built;
    built.table = plan.target;
    built.tableTemp = besideName(plan.target, plan.prefix);
    if (!plan.orders.empty()) {
        built.index = siblingPath(plan.target, "cdx");
        built.indexTemp = siblingPath(built.tableTemp, "cdx");
    }
    discard(fs, built);  // what an earlier attempt left
    Status status;
    // Running out of memory becomes a status like any other failure, so the half-written files are
    // still removed below.
    try {
        QByteArray image;
        {
            // The inner block ends the file's use before the index is written and before anything
            // is renamed or removed.
            auto file = fs.open(built.tableTemp, FileSystem::Access::Create);
            if (!file) return file.status();
            status = writeRecords(**file, plan.header, plan, *layout, built, image);
        }
        // The index is written only after the table file was written and synced without error.
        if (status && !built.indexTemp.isEmpty()) status = writeWhole(fs, built.indexTemp, image);
    } catch (const std::bad_alloc&) {
        status = outOfMemory(plan.target);
    }
    if (!status) {
        discard(fs, built);
        return status;
    }
    return built;
}

// Renames the table first and then the index, stopping at the first failure. Renames already made
// are not undone, so the folder is synced in that case too.
Status putInPlace(FileSystem& fs, const BuiltTable& built) {
    for (const PlannedRename& r : built.renames()) {
        if (Status s = fs.rename(r.from, r.to); !s) {
            syncFolderOf(built.table);
            return s;
        }
    }
    syncFolderOf(built.table);
    return {};
}

// Can be called at any stage: an empty path (no index) and a file already renamed or never created
// are passed over. The outcome of a removal is not reported.
void discard(FileSystem& fs, const BuiltTable& built) {
    for (const QString& path : {built.tableTemp, built.indexTemp}) {
        if (!path.isEmpty() && fs.exists(path)) fs.remove(path);
    }
}

Result<QByteArray> readHeaderBytes(FileSystem& fs, const QString& path, int headerLength) {
    auto file = fs.open(path, FileSystem::Access::ReadOnly);
    if (!file) return file.status();
    // The buffer starts uninitialized and is handed out only when the read succeeded.
    QByteArray bytes(headerLength, Qt::Uninitialized);
    if (Status s = (*file)->readAt(0, bytes.data(), std::size_t(headerLength)); !s) return s;
    return bytes;
}

// Takes the layout from the table's present header and the orders from its schema, then lets
// `prepare` alter the plan before any file is written. A failure in `prepare` ends the call with
// nothing to clean up.
Result<BuiltTable> rebuildTable(Database& db, QStringView name, const std::function<Status(const Table&, RebuildPlan&)>& prepare) {
    // Exclusive use of the table's file: refused while a lease on the table is held.
    auto held = db.holdFileExclusively(name);
    if (!held) return held.status();
    const Table& table = **held;
    FileSystem& fs = db.fileSystem();
    // A table that can be read but not written is not written anew either.
    if (db.readOnly() || !fs.open(table.path(), FileSystem::Access::ReadWrite))
        return Status::failure(QStringLiteral("таблица %1 открыта только для чтения.").arg(table.name()));
    RebuildPlan plan;
    plan.target = table.path();
    auto header = readHeaderBytes(fs, table.path(), table.header().headerLength);
    if (!header) return header.status();
    plan.header = *header;
    // A name without a schema leaves the plan's orders as they were, and a plan with no orders
    // gets no index file.
    if (const TableSchema* schema = schema::find(name.toString().toLower())) plan.orders = schema->orders;
    plan.source = &table;
    if (prepare) {
        if (Status s = prepare(table, plan); !s) return s;
    }
    auto built = buildBeside(fs, plan);
    if (!built) return built.status();
    if (Status s = putInPlace(fs, *built); !s) {
        // Removes whichever temporary files still bear their temporary names.
        discard(fs, *built);
        return s;
    }
    // Handed back: the old file, which lost its name, goes; the next use opens the new one.
    held->reset();
    return built;
}

}  // namespace data
