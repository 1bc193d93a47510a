/*
 * Finds, opens and reports on a database for the writing commands, giving the caller either an
 * owned database or null with an exit code to return as it is. The exit code is set on every path,
 * success included.
 */
#include "open_database.h"

#include "check.h"
#include "output.h"

#include "settings/new_database.h"

#include <QDir>

namespace tool {

std::unique_ptr<data::Database> openDatabaseForWriting(const QString& workingFolder, int& exitCode) {
    const QString folder = QDir(workingFolder).absolutePath();
    // Tested ahead of the open so that a folder without a database gives kExitUsage, not the
    // kExitFaults of a failed open.
    if (!data::Database::existsIn(folder)) {
        printLine(stderr, QStringLiteral("В папке %1 нет базы данных journal (journal.dbc).").arg(QDir::toNativeSeparators(folder)));
        exitCode = kExitUsage;
        return nullptr;
    }
    data::Database::Options options;
    // A mistyped folder must not end up with a new, empty database in it.
    options.createIfMissing = false;
    options.lockContainer = true;
    options.content = settings::newDatabaseContent();
    auto opened = data::Database::open(folder, options);
    if (!opened) {
        printLine(stderr, opened.message());
        exitCode = kExitFaults;
        return nullptr;
    }
    // What the open put right (a load cut short completed, an index file built anew).
    for (const QString& notice : (*opened)->notices()) printLine(stdout, notice);
    exitCode = kExitOk;
    return std::move(opened.value());
}

}  // namespace tool
