/*
 * Opens and closes tables for the screens, where the openedHere flag of the opening call tells a
 * screen whether the closing call is its job, and words the read-only notice.
 */
#include "state/screen_tables.h"

#include "data/database.h"
#include "data/table.h"

#include <QFileInfo>

namespace state {

data::TableLease openScreenTable(Session& session, const QString& name, QString& error, bool& openedHere) {
    openedHere = false;
    if (!session.database) {
        error = QStringLiteral("База данных journal не открыта.");
        return {};
    }
    // Asked before table() runs, because that call opens the table and would hide who was first.
    const bool wasOpen = session.database->isOpen(name);
    error.clear();
    data::TableLease table = session.database->table(name, &error);
    if (!table) {
        // Keeps the error text non-empty whenever the returned lease is empty.
        if (error.isEmpty()) error = QStringLiteral("Не удалось открыть таблицу %1.").arg(name);
        return {};
    }
    openedHere = !wasOpen;
    return table;
}

data::Status closeScreenTable(Session& session, const QString& name) {
    // A lease the calling screen still holds counts too, and the table then stays open without an
    // error.
    if (!session.database || !session.database->isOpen(name) || session.database->holders(name) > 0) return {};
    return session.database->closeTable(name);
}

QString readOnlyNotice(const data::Table& table) {
    const QString name = table.name();
    QString what;
    if (name == QLatin1String("regist")) {
        what = QStringLiteral("счета-фактуры можно смотреть и печатать, но не изменять");
    } else if (name == QLatin1String("scheta")) {
        what = QStringLiteral("строки счетов-фактур можно смотреть и печатать, но не изменять");
    } else if (name == QLatin1String("post") || name == QLatin1String("pol") || name == QLatin1String("tovar") ||
               name == QLatin1String("dopol")) {
        what = QStringLiteral("записи справочника можно смотреть и выбирать, но не изменять");
    } else {
        what = QStringLiteral("записи можно смотреть, но не изменять");
    }
    // The two-argument arg() fills both places in one pass, so a "%2" inside a file name stays as
    // it is.
    return QStringLiteral("Файл %1 доступен только для чтения: %2.").arg(QFileInfo(table.path()).fileName(), what);
}

}  // namespace state
