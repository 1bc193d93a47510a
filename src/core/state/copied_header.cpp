/*
 * One table pairs each carried field of `regist` with a member pointer into AppState, and both
 * directions of the copy walk it, so reading and writing use the same pairs. takeCopiedHeader
 * overwrites the values in the state; copiedHeaderValues later turns them into field and value
 * pairs, and writing those to a record is left to its caller.
 */
#include "state/copied_header.h"

namespace state {

const std::vector<CopiedValue>& copiedHeader() {
    // A row sets exactly one of the two pointers; a18 passes nullptr for `text` to reach `date`.
    // Both loops would silently skip a row with neither.
    static const std::vector<CopiedValue> rows = {
        {"a1", "kpostav", &AppState::a1},      {"a2", "postav", &AppState::a2},
        {"a3", "adpost", &AppState::a3},       {"a4", "telpost", &AppState::a4},
        {"a5", "innpost", &AppState::a5},      {"a6", "kgrusoot", &AppState::a6},
        {"a7", "grusoot", &AppState::a7},      {"a8", "adgrusoot", &AppState::a8},
        {"a9", "kpokup", &AppState::a9},       {"a10", "pokup", &AppState::a10},
        {"a11", "adpokup", &AppState::a11},    {"a12", "telpokup", &AppState::a12},
        {"a13", "innpokup", &AppState::a13},   {"a14", "kgrusopol", &AppState::a14},
        {"a15", "grusopol", &AppState::a15},   {"a16", "adgrusopol", &AppState::a16},
        {"a17", "kdok", &AppState::a17},       {"a18", "datkdok", nullptr, &AppState::a18},
        {"a19", "dopoln", &AppState::a19},     {"a20", "kpppost", &AppState::a20},
        {"a21", "kpppokup", &AppState::a21},   {"a23", "dir", &AppState::a23},
        {"a24", "bux", &AppState::a24},        {"aaa20", "kpost", &AppState::aaa20},
    };
    return rows;
}

void takeCopiedHeader(const data::Table& regist, AppState& state) {
    for (const CopiedValue& row : copiedHeader()) {
        const QLatin1String field(row.field);
        // For the a5 row this runs state.a5 = regist.text("innpost").
        if (row.text) state.*row.text = regist.text(field);
        if (row.date) state.*row.date = regist.date(field);
    }
}

std::vector<std::pair<QString, data::Value>> copiedHeaderValues(const AppState& state) {
    std::vector<std::pair<QString, data::Value>> values;
    for (const CopiedValue& row : copiedHeader()) {
        const QString field = QLatin1String(row.field);
        if (row.text) values.emplace_back(field, state.*row.text);
        if (row.date) values.emplace_back(field, state.*row.date);
    }
    return values;
}

}  // namespace state
