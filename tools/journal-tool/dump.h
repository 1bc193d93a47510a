#pragma once
// `journal-tool dump TABLE`: the records of one table in storage order as tab-separated
// UTF-8 lines. The first line names the fields (its first column, the mark's, is empty);
// each record line starts with its deletion mark, "*" or a blank, then every field.

#include <QString>

#include <cstdio>

namespace data {
class MemoFile;
class Table;
struct DbfHeader;
struct Field;
}

namespace tool {

// Dumps the table named TABLE of the database in the working folder, or the table file
// at that path when it names a .dbf file.
int runDump(const QString& workingFolder, const QString& table, std::FILE* out);

// One field value as dump prints it: dates yyyy-MM-dd (empty for the empty date),
// logicals T/F, numbers as their stored decimals (empty when the field is blank), text
// right-trimmed with backslash, tab, carriage return and newline escaped as \\ \t \r \n.
QString dumpValue(const data::Table& table, std::uint32_t position, int field);
// The same from a record's bytes.
QString dumpField(const data::DbfHeader& header, const data::Field& field, const char* record, const data::MemoFile* memo);

}  // namespace tool
