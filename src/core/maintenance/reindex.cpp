/*
 * Takes one table for exclusive use and then rebuilds its indexes; a failure of either step comes
 * back as a Russian message that names the table and carries the underlying cause.
 */
#include "maintenance/reindex.h"

namespace maintenance {

const QStringList& reindexedTables() {
    static const QStringList tables{QStringLiteral("regist"), QStringLiteral("post"), QStringLiteral("pol")};
    return tables;
}

data::Result<data::TableLease> reindexTable(data::Database& db, const QString& name) {
    auto lease = db.openTable(name, data::OpenMode::Exclusive);
    if (!lease) {
        QString why = lease.message();
        if (lease.status().kind() == data::Fault::InUse)
            why = QStringLiteral("таблица %1 открыта другой программой, монопольный доступ к ней невозможен; закройте "
                                 "все журналы и программы, которые с ней работают, и повторите (%2)")
                      .arg(name, lease.message());
        return data::Status::failure(QStringLiteral("Таблица %1 не переиндексирована: %2").arg(name, why));
    }
    // The lease is still local here, so this return gives it up; after a successful rebuild it
    // passes to the caller.
    if (data::Status s = (*lease)->reindex(); !s)
        return data::Status::failure(QStringLiteral("Таблица %1 не переиндексирована: %2").arg(name, s.message()));
    return lease;
}

}  // namespace maintenance
