/*
 * Opens the database once, for writing, and runs one of three maintenance jobs on it, turning the
 * outcome object of that job into printed lines and an exit code. Results go to the standard
 * output and failures to the error stream, so a partly successful run writes to both. The database
 * stays open until the chosen helper has returned and closes as runMaintenance ends.
 */
#include "maintain.h"

#include "check.h"
#include "open_database.h"
#include "output.h"

#include "data/database.h"
#include "maintenance/backup.h"
#include "maintenance/load.h"
#include "maintenance/reindex.h"

#include <QDir>

namespace tool {
namespace {

int backup(data::Database& db, const QString& folder) {
    const maintenance::BackupOutcome outcome = maintenance::backupDatabase(db, folder);
    // A refusal ends the command before any count is printed. Failures of single files do not:
    // with two files copied and one failed, the error stream gets one line, the standard output
    // still reports 2, and ok() decides the exit code.
    if (!outcome.refusal.isEmpty()) {
        printLine(stderr, outcome.refusal);
        return kExitFaults;
    }
    for (const QString& f : outcome.failures) printLine(stderr, f);
    printLine(stdout, QStringLiteral("Архивирование базы в папку %1: скопировано файлов %2.")
                          .arg(QDir::toNativeSeparators(outcome.target))
                          .arg(outcome.copied.size()));
    return outcome.ok() ? kExitOk : kExitFaults;
}

int load(data::Database& db, const QString& folder) {
    const maintenance::LoadOutcome outcome = maintenance::loadDatabase(db, folder);
    if (outcome.signMissing) {
        printLine(stderr, QStringLiteral("В выбранной папке отсутствует информация!!! В папке %1 нет файлов journal.dbc, "
                                         "journal.dct и journal.dcx; ничего не загружено.")
                              .arg(QDir::toNativeSeparators(folder)));
        return kExitFaults;
    }
    for (const maintenance::TableLoad& t : outcome.tables) {
        if (t.replaced) printLine(stdout, QStringLiteral("%1: загружено записей %2").arg(t.table).arg(t.records));
    }
    for (const QString& line : outcome.messages()) printLine(stderr, line);
    // Printed whatever ok() says, so a caller must go by the exit code.
    printLine(stdout, QStringLiteral("Перенос данных завершен."));
    return outcome.ok() ? kExitOk : kExitFaults;
}

int reindex(data::Database& db) {
    int code = kExitOk;
    for (const QString& name : maintenance::reindexedTables()) {
        auto lease = maintenance::reindexTable(db, name);
        if (!lease) {
            printLine(stderr, lease.message());
            code = kExitFaults;
            // One table's failure does not keep the rest from being rebuilt; the code, once set to
            // kExitFaults, stays so.
            continue;
        }
        printLine(stdout, QStringLiteral("%1: индексы перестроены, записей %2").arg(name).arg((*lease)->recordCount()));
        // The record count is read through the lease, so it is printed first; then the lease is
        // given up, so that this loop holds none on the table it closes.
        lease->reset();
        if (data::Status s = db.closeTable(name); !s) {
            printLine(stderr, s.message());
            code = kExitFaults;
        }
    }
    return code;
}

}  // namespace

int runMaintenance(const QString& workingFolder, const QString& command, const QString& argument) {
    int code = kExitOk;
    const std::unique_ptr<data::Database> opened = openDatabaseForWriting(workingFolder, code);
    if (!opened) return code;
    data::Database& db = *opened;
    if (command == QLatin1String("backup")) return backup(db, argument);
    if (command == QLatin1String("load")) return load(db, argument);
    // Any other word ends here too; main() passes only the three commands.
    return reindex(db);
}

}  // namespace tool
