#pragma once
// The database container journal.dbc with its memo (.dct) and index (.dcx): a table of
// the dialect (header flags 0x07) that lists the database, its tables, their fields and
// their index tags, as another xBase engine expects to find them.

#include "data/dbf_format.h"
#include "data/file_io.h"
#include "data/result.h"
#include "data/table.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace data {

struct ContainerTable {
    QString name;                    // lower case, e.g. "regist"
    std::vector<FieldDeclaration> fields;
    std::vector<OrderDefinition> orders;
};

namespace container {

// Writes `<folder>/<name>.dbc`, `.dct` and `.dcx` anew for the tables.
Status create(FileSystem& fs, const QString& folder, const QString& name, const std::vector<ContainerTable>& tables);

// Describes `table` in the container anew with the names of its `fields` (in file order),
// as xBase engines record an altered table: one Field row per field is appended and the
// table's old Field rows are marked deleted; the index (.dcx) is built anew over the rows
// not marked. Nothing is written when the container describes those fields already.
// `dbc` is the container file, open for writing (shared is enough).
Status replaceFields(FileSystem& fs, Table& dbc, const QString& table, const QStringList& fields);

// The names of the tables (lower case) that the container lists, in its order; checks
// the container file like any table file and its memo file exists.
Result<QStringList> listTables(FileSystem& fs, const QString& dbcPath);

}  // namespace container
}  // namespace data
