/*
 * Carries a fixed set of header fields from one `regist` record to another through the caller's
 * CopiedHeader. Taking and giving back walk the same table of member pointers, so a row added
 * there is both read and written. The take has to come first: from an untouched CopiedHeader the
 * pairs hold empty texts and a null date.
 */
#include "state/copied_header.h"

namespace state {

const std::vector<CopiedValue>& copiedHeader() {
    // Built on the first call and kept, so the returned reference stays valid. A row sets exactly
    // one of its two pointers; a18 passes nullptr for the text to reach the date.
    static const std::vector<CopiedValue> rows = {
        {"a1", "kpostav", &CopiedHeader::a1},      {"a2", "postav", &CopiedHeader::a2},
        {"a3", "adpost", &CopiedHeader::a3},       {"a4", "telpost", &CopiedHeader::a4},
        {"a5", "innpost", &CopiedHeader::a5},      {"a6", "kgrusoot", &CopiedHeader::a6},
        {"a7", "grusoot", &CopiedHeader::a7},      {"a8", "adgrusoot", &CopiedHeader::a8},
        {"a9", "kpokup", &CopiedHeader::a9},       {"a10", "pokup", &CopiedHeader::a10},
        {"a11", "adpokup", &CopiedHeader::a11},    {"a12", "telpokup", &CopiedHeader::a12},
        {"a13", "innpokup", &CopiedHeader::a13},   {"a14", "kgrusopol", &CopiedHeader::a14},
        {"a15", "grusopol", &CopiedHeader::a15},   {"a16", "adgrusopol", &CopiedHeader::a16},
        {"a17", "kdok", &CopiedHeader::a17},       {"a18", "datkdok", nullptr, &CopiedHeader::a18},
        {"a19", "dopoln", &CopiedHeader::a19},     {"a20", "kpppost", &CopiedHeader::a20},
        {"a21", "kpppokup", &CopiedHeader::a21},   {"a23", "dir", &CopiedHeader::a23},
        {"a24", "bux", &CopiedHeader::a24},        {"aaa20", "kpost", &CopiedHeader::aaa20},
    };
    return rows;
}

void takeCopiedHeader(const data::Table& regist, CopiedHeader& copied) {
    for (const CopiedValue& row : copiedHeader()) {
        const QLatin1String field(row.field);
        if (row.text) copied.*row.text = regist.text(field);
        if (row.date) copied.*row.date = regist.date(field);
    }
}

std::vector<std::pair<QString, data::Value>> copiedHeaderValues(const CopiedHeader& copied) {
    std::vector<std::pair<QString, data::Value>> values;
    for (const CopiedValue& row : copiedHeader()) {
        const QString field = QLatin1String(row.field);
        // A null member pointer tests false, so each row yields one pair, in table order: a18
        // skips this line and adds its QDate below.
        if (row.text) values.emplace_back(field, copied.*row.text);
        if (row.date) values.emplace_back(field, copied.*row.date);
    }
    return values;
}

}  // namespace state
