#pragma once
// The copied header: the program-wide values a1 … a21, a23, a24, aaa20 and the field of
// `regist` each carries, in one table. "Копировать" fills the values from the current
// invoice; the numbering of the copy writes them into the new one.

#include "data/table.h"
#include "state/app_state.h"

#include <QDate>
#include <QString>

#include <utility>
#include <vector>

namespace state {

struct CopiedValue {
    const char* variable;             // "a1" …
    const char* field;                // its field of `regist`
    QString CopiedHeader::* text = nullptr;  // the value, for a text field
    QDate CopiedHeader::* date = nullptr;    // the value, for the one date field
};

// The twenty-four rows, a1 first, aaa20 last.
const std::vector<CopiedValue>& copiedHeader();

// Takes the header values of `regist`'s current record into the copied header.
void takeCopiedHeader(const data::Table& regist, CopiedHeader& copied);
// The values to write into the new invoice, field by field.
std::vector<std::pair<QString, data::Value>> copiedHeaderValues(const CopiedHeader& copied);

}  // namespace state
