/*
 * Fetches a table from the shared database and turns each failure into a null result with a
 * message.
 */
#include "state/screen_tables.h"

namespace state {

data::Table* openScreenTable(AppState& state, const QString& name, QString& error, bool& openedHere) {
    openedHere = false;
    if (!state.database) {
        error = QStringLiteral("База данных journal не открыта.");
        return nullptr;
    }
    // Asked before table(), which may open it and so hide the earlier state.
    const bool wasOpen = state.database->isOpen(name);
    error.clear();
    data::Table* table = state.database->table(name, &error);
    if (!table) {
        if (error.isEmpty()) error = QStringLiteral("Не удалось открыть таблицу %1.").arg(name);
        return nullptr;
    }
    openedHere = !wasOpen;
    return table;
}

}  // namespace state
