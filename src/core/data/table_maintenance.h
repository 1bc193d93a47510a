#pragma once
// The maintenance of an open table: pack, append from another table file, reindex, and
// the table's compound index file: checked against the orders at open, written whole from
// them, and followed page by page at every write that changes a key. Table's pack(),
// appendFrom(), reindex() and writeIndex() forward here; its writes call the page updates.
//
// Pack, append from a file and reindex want the table open for exclusive use. The threaded
// conversion of a large append from a file and the threaded writing of the index file are
// data/parallel.h's.

#include "data/result.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace data {

class Table;

class TableMaintenance {
public:
    // Removes the marked records for good; positions are renumbered. Rebuilds the index.
    static Status pack(Table& table);
    // Appends every record of another table file that is not marked deleted there, field
    // by field where the names agree; other fields stay empty. Returns the count appended.
    // A value that does not fit its field (a number too wide, a text that is no number)
    // leaves that field empty; `warning` then tells how many and the first one.
    static Result<int> appendFrom(Table& table, const QString& otherPath, QString* warning);
    // Rebuilds the orders from the records and writes the index file.
    static Status reindex(Table& table);

    // ---- the index file
    // Writes the index file from the orders in memory.
    static Status writeIndex(Table& table);
    // Writes the index file from its image (made from the orders in memory) and keeps it open.
    static Status writeIndexImage(Table& table, const QByteArray& image);
    // Opens the index file: why it does not agree with the table (empty: it does, and is
    // then open for the page updates).
    static QString openIndex(Table& table);
    // Before the records are read: takes every order's sorted list from the index file's
    // keys when its tags are in step with the table (a key for each record, none of a
    // write cut short), and keeps the file open. False: the orders are to be built from
    // the records, and the file checked with openIndex(); unless `fault` tells why the
    // file's keys are out of step, and it is to be rebuilt.
    static bool takeOrdersFromIndex(Table& table, QString* fault);
    // After the records are read, for orders taken from the index file: why a sample of
    // its keys disagrees with the records (empty: it agrees; else the file is closed, and
    // the orders are to be built from the records).
    static QString checkTakenIndex(Table& table);
    // True when the index file names the write of `position` as under way (a write cut short).
    static bool namesWriteOf(const Table& table, std::uint32_t position);
    // The page updates of one write: the index file names the record as under way from
    // begin to end, so that a write cut short is known at the next open.
    static void beginWrite(Table& table, std::uint32_t position);
    static void endWrite(Table& table);
    // Puts a new record's key into every tag of the file (within beginWrite and endWrite).
    static void insertKeys(Table& table, std::uint32_t position);
    // The same for a write of many records (ended by endWrite()).
    static void beginBulkWrite(Table& table);
    // A failed update leaves the file to be rebuilt from the orders when the table closes
    // (and, should the program not get there, at the next open: the file still names the
    // write).
    static void followUpdate(Table& table, Status status);

private:
    // After records were added or their keys rebuilt: the number lookup is forgotten, the
    // visible rows are made again and the observers told.
    static void manyChanged(Table& table);
};

}  // namespace data
