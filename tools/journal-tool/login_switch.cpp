/*
 * Turns the password login on or off by changing one field of the settings table, then records the
 * change in the program's log. The argument is checked before anything is opened, and the database
 * is opened for writing before the table. The log line is written only once the field has been
 * set, so a refused change leaves no trace there.
 */
#include "login_switch.h"

#include "check.h"
#include "open_database.h"
#include "output.h"

#include "data/database.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

namespace tool {
namespace {


// A line of the program's log, in its form: "yyyy-MM-dd HH:mm:ss <message>".
bool writeLog(const QString& workingFolder, const QString& message) {
    // Opened for appending, so earlier lines stay. False means the file did not open or the write
    // failed.
    QFile log(QDir(workingFolder).filePath(QStringLiteral("journal.log")));
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) return false;
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return log.write((stamp + QLatin1Char(' ') + message + QLatin1Char('\n')).toUtf8()) > 0;
}

}  // namespace

int runLoginSwitch(const QString& workingFolder, const QString& onOrOff, std::FILE* out) {
    const bool on = onOrOff == QLatin1String("on");
    // The comparison is exact: "ON" or an empty argument is refused.
    if (!on && onOrOff != QLatin1String("off")) {
        printLine(stderr, QStringLiteral("Укажите on (включить вход по паролю) или off (отключить его)."));
        return kExitUsage;
    }
    const QString folder = QDir(workingFolder).absolutePath();
    // Exclusive use: the lock of the working folder and the container (a running program
    // holds both), and the settings table itself.
    int code = kExitOk;
    // On failure the exit code to return comes back through code.
    std::unique_ptr<data::Database> database = openDatabaseForWriting(workingFolder, code);
    if (!database) return code;
    auto nast = database->openTable(u"nast", data::OpenMode::Exclusive);
    if (!nast) {
        printLine(stderr, nast.message());
        return kExitFaults;
    }
    data::Table& table = **nast;
    // The settings are taken from the table's first record; an empty table is an error and no
    // record is added.
    table.first();
    if (table.atEnd()) {
        printLine(stderr, QStringLiteral("В таблице nast нет записи настроек; вход по паролю не изменён."));
        return kExitFaults;
    }
    // The field holds the opposite of the argument: "on" stores false and "off" stores true.
    if (data::Status s = table.setValue(u"kl1", !on); !s) {
        printLine(stderr, s.message());
        return kExitFaults;
    }
    const QString done = on ? QStringLiteral("Вход по паролю включён программой journal-tool (login on).")
                            : QStringLiteral("Вход по паролю отключён программой journal-tool (login off).");
    // A log that cannot be written does not undo the switch: the message goes to stderr and the
    // command still succeeds.
    if (!writeLog(folder, done))
        printLine(stderr, QStringLiteral("Не удалось записать в журнал journal.log: %1").arg(done));
    printLine(out, done);
    return kExitOk;
}

}  // namespace tool
