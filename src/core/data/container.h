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

// The names of the tables (lower case) that the container lists, in its order; checks
// the container file like any table file and its memo file exists.
Result<QStringList> listTables(FileSystem& fs, const QString& dbcPath);

}  // namespace container
}  // namespace data
