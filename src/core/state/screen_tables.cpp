#include "state/screen_tables.h"

#include "data/database.h"

namespace state {

data::TableLease openScreenTable(AppState& state, const QString& name, QString& error, bool& openedHere) {
    openedHere = false;
    if (!state.database) {
        error = QStringLiteral("База данных journal не открыта.");
        return {};
    }
    const bool wasOpen = state.database->isOpen(name);
    error.clear();
    data::TableLease table = state.database->table(name, &error);
    if (!table) {
        if (error.isEmpty()) error = QStringLiteral("Не удалось открыть таблицу %1.").arg(name);
        return {};
    }
    openedHere = !wasOpen;
    return table;
}

data::Status closeScreenTable(AppState& state, const QString& name) {
    if (!state.database || !state.database->isOpen(name) || state.database->holders(name) > 0) return {};
    return state.database->closeTable(name);
}

}  // namespace state
