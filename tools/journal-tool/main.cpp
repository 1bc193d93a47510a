// journal-tool: the command-line companion for the people who keep the data.
//
//   journal-tool [-C DIR] check        checks every table, index file and the container
//   journal-tool [-C DIR] dump TABLE   prints a table's records as tab-separated text
//
// DIR is the working folder (the current folder by default); the database's files are
// in it or in its sub-folder DATABASE. The tool never writes, creates or locks a file.
// Exit codes: 0 all well, 1 faults found (a table that cannot be opened among them), 2 wrong
// usage or no database in the folder.
#include "check.h"
#include "dump.h"
#include "output.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>

namespace {

void usage() {
    tool::printLine(stderr, QStringLiteral("Использование:\n"
                                           "  journal-tool [-C ПАПКА] check\n"
                                           "      проверить таблицы, индексные файлы и контейнер базы данных journal\n"
                                           "  journal-tool [-C ПАПКА] dump ТАБЛИЦА\n"
                                           "      вывести записи таблицы (имя таблицы или путь к файлу .dbf)\n"
                                           "ПАПКА — рабочая папка программы (по умолчанию текущая)."));
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    QString folder = QDir::currentPath();
    QStringList rest;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("-C")) {
            if (i + 1 >= args.size()) {
                usage();
                return tool::kExitUsage;
            }
            folder = args[++i];
        } else if (a.startsWith(QLatin1String("-C")) && a.size() > 2) {
            folder = a.mid(2);
        } else if (a == QLatin1String("-h") || a == QLatin1String("--help")) {
            usage();
            return tool::kExitOk;
        } else {
            rest << a;
        }
    }
    if (rest.size() == 1 && rest[0] == QLatin1String("check")) return tool::runCheck(folder, stdout);
    if (rest.size() == 2 && rest[0] == QLatin1String("dump")) return tool::runDump(folder, rest[1], stdout);
    usage();
    return tool::kExitUsage;
}
