#pragma once
// The journal database a test works on: opened (made when the folder is new), and records
// appended with their fields. A failure here
// is no finding of the test: it ends the run.

#include "data/database.h"
#include "data/table.h"
#include "settings/new_database.h"

#include <QString>
#include <QtTest>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace testing_support {

using Fields = std::vector<std::pair<QString, data::Value>>;

// Options that give a new database the program's own content (settings/new_database.h).
inline data::Database::Options programOptions() {
    data::Database::Options options;
    options.content = settings::newDatabaseContent();
    return options;
}

// The options of a test that writes much and needs no sync to the disk: each write is only
// handed to the system (what a crash of the machine, not of the program, could lose).
inline data::Database::Options flushedOptions() {
    data::Database::Options options;
    options.durability = data::Durability::Flush;
    return options;
}

// The database of the working folder `path`, made there when the folder holds none, with
// the program's content of a new database unless the options give another.
inline std::unique_ptr<data::Database> openDatabase(const QString& path, data::Database::Options options = {}) {
    if (!options.content.fillRecord && !options.content.addFiles) options.content = settings::newDatabaseContent();
    auto db = data::Database::open(path, options);
    if (!db.ok()) qFatal("database: %s", qPrintable(db.message()));
    return std::move(db.value());
}

// Appends a record holding `fields` to `table`; returns its storage position.
inline std::uint32_t appendRecord(data::Table& table, const Fields& fields) {
    if (!table.append().ok()) qFatal("append to %s", qPrintable(table.name()));
    const data::Status s = table.setValues(fields);
    if (!s.ok()) qFatal("setValues: %s", qPrintable(s.message()));
    return table.position();
}

// The invoice numbers (`nomer`) of the table's visible rows, in the order shown.
inline std::vector<int> visibleNumbers(const data::Table& table) {
    std::vector<int> numbers;
    for (int row = 0; row < table.visibleCount(); ++row)
        numbers.push_back(int(table.record(table.visibleAt(row)).number(u"nomer").wholePart()));
    return numbers;
}

}  // namespace testing_support
