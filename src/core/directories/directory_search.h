#pragma once
// The directory windows' search and the step after a deletion, on the table's one cursor.

#include "data/table.h"

#include <QString>

#include <string_view>

namespace directories {

// The search text: the box's content without leading and trailing blanks.
QString searchText(const QString& boxContent);

// Whether a stored field, without its leading and trailing blanks, begins with `text`
// (its bytes in the table's code page), letter case counting. An empty text matches
// every field.
bool startsWithText(std::string_view stored, std::string_view text);

// Sets the search order and makes current the first record in it whose field `field`,
// trimmed, begins with `text`. When none does, the cursor is left at the end (no current
// record) and false is returned. The order stays in effect.
bool search(data::Table& table, const char* orderTag, const char* field, const QString& text);

}  // namespace directories
