#pragma once
// The journal database's tables, their fields, widths and orders: the one place in the
// program that spells them.

#include "data/dbf_format.h"
#include "data/table.h"

#include <QString>

#include <vector>

namespace data {

struct TableSchema {
    const char* name;
    std::vector<FieldSpec> fields;
    std::vector<OrderSpec> orders;
    bool oneRecord = false;  // nast, help, arput, arput1: exactly one record
};

namespace schema {

constexpr const char* kDatabaseName = "journal";

// The twelve tables in the order they are created.
const std::vector<TableSchema>& tables();
// nullptr for a name that is not a table of the database.
const TableSchema* find(QStringView name);

// Every field the program uses is in the table with the kind the program reads it as (a
// table of an earlier installation may have other widths). The message names the file.
Status checkFields(const TableSchema& table, const DbfHeader& header, const QString& fileName);

// Widths that screens need for their editors.
constexpr int kMoneyLength = 16;   // a sign, 12 digits before the point, the point, two decimals
constexpr int kMoneyDecimals = 2;
constexpr int kNumberLength = 10;  // invoice numbers

}  // namespace schema
}  // namespace data
