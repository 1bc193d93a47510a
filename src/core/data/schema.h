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
    std::vector<FieldDeclaration> fields;
    std::vector<OrderDefinition> orders;
    bool oneRecord = false;  // nast, help, arput, arput1: exactly one record
};

namespace schema {

constexpr const char* kDatabaseName = "journal";

// The twelve tables in the order they are created.
const std::vector<TableSchema>& tables();
// nullptr for a name that is not a table of the database.
const TableSchema* find(QStringView name);

// The order tags of each table, as the screens select them (Table::setOrder): each sorts
// ascending by the field of the same name.
namespace regist {
constexpr const char* kByNumber = "NOMER";
constexpr const char* kByDate = "DATS";
constexpr const char* kBySeller = "POSTAV";
constexpr const char* kByBuyer = "POKUP";
}  // namespace regist
namespace post {
constexpr const char* kByName = "NAMEP";
}  // namespace post
namespace pol {
constexpr const char* kByShortName = "KNAME";
constexpr const char* kByName = "NAMEP";
}  // namespace pol
namespace tovar {
constexpr const char* kByName = "NAMTOVAR";
constexpr const char* kByCode = "KOD";
}  // namespace tovar
namespace dopol {
constexpr const char* kByCode = "NDOP";
constexpr const char* kByText = "DOPOLN";
}  // namespace dopol
namespace fils {
constexpr const char* kByName = "FNAME";
}  // namespace fils

// Every field the program uses is in the table with the kind the program reads it as (a
// table of an earlier installation may have other widths). The message names the file.
Status checkFields(const TableSchema& table, const DbfHeader& header, const QString& fileName);

// Widths that screens need for their editors.
constexpr int kMoneyLength = 16;   // a sign, 12 digits before the point, the point, two decimals
constexpr int kMoneyDecimals = 2;
constexpr int kNumberLength = 10;  // invoice numbers

}  // namespace schema
}  // namespace data
