/*
 * Locates one table file, matches the wanted orders against the schema and opens the table through
 * the caller's read-only file system.
 */
#include "open_table.h"

#include "locate.h"
#include "output.h"

#include "data/schema.h"

namespace tool {

// `required` silences only a missing or unopenable table; a folder without a database is reported
// either way.
std::unique_ptr<data::Table> openReadOnlyTable(const QString& workingFolder, const char* name, ReadOnlyFileSystem& fs,
                                               std::initializer_list<const char*> orders, bool required) {
    DatabaseFolder db;
    QString error;
    if (!locateDatabase(workingFolder, &db, &error)) {
        printLine(stderr, error);
        return nullptr;
    }
    const data::TableSchema* schema = data::schema::find(QString::fromLatin1(name));
    const QString path = db.find(QLatin1String(name) + QStringLiteral(".dbf"));
    if (!schema || path.isEmpty()) {
        if (required) printLine(stderr, QStringLiteral("%1.dbf: файл таблицы не найден").arg(QLatin1String(name)));
        return nullptr;
    }
    data::Table::Options options;
    options.durability = data::Durability::Flush;
    // The orders come out in the schema's sequence, not the caller's, and a tag the schema lacks
    // is passed over silently. An empty list opens the table with no order.
    for (const data::OrderDefinition& order : schema->orders)
        for (const char* tag : orders)
            if (QLatin1String(order.tag) == QLatin1String(tag)) options.orders.push_back(order);
    options.fields = schema->fields;
    // Only a pointer is handed over, so callers declare `fs` before the table, which makes it
    // outlive the table.
    options.fs = &fs;
    options.readOnly = true;
    options.tolerateMemoFault = true;
    auto opened = data::Table::open(path, options);
    if (!opened) {
        if (required) printLine(stderr, opened.message());
        return nullptr;
    }
    return std::move(*opened);
}

}  // namespace tool
