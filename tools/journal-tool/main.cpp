// journal-tool: the command-line companion for the people who keep the data.
//
//   journal-tool [-C DIR] check        checks every table, index file and the container
//   journal-tool [-C DIR] dump TABLE   prints a table's records as tab-separated text
//   journal-tool [-C DIR] print NOMER FILE.pdf         an invoice's form, by its date
//   journal-tool [-C DIR] journal FROM TO FILE.pdf     the registration journal of a period
//   journal-tool [-C DIR] settings                     the settings
//   journal-tool [-C DIR] settings current-law on|off  VAT rates and forms by the current law
//   journal-tool [-C DIR] salesbook FROM TO FILE.xlsx  the sales book of a period
//   journal-tool [-C DIR] einvoice NOMER FILE.xml      an invoice as the tax service's XML file
//   journal-tool [-C DIR] einvoice FROM TO FOLDER      the XML files of a period's invoices
//   journal-tool [-C DIR] login on|off                 switches the password login on or off
//   journal-tool [-C DIR] backup DIR2                  backs the database up into DIR2/fbackup
//   journal-tool [-C DIR] load DIR2                    loads the tables found in DIR2
//   journal-tool [-C DIR] reindex                      rebuilds the index files of regist, post and pol
//   journal-tool --help | --version
//
// DIR is the working folder (the current folder by default); the database's files are
// in it or in its sub-folder DATABASE. check, dump, print and journal never write, create or
// lock a file of the database (print and journal write only the PDF file they are given).
// `settings current-law`, `salesbook` (the sales-book marks), backup, load and reindex take
// the database's lock file, as the program does; `login` takes the database for exclusive
// use and writes one field of `nast` and a line of journal.log.
// Exit codes: 0 all well (for print and journal: the file was written), 1 faults found (a
// table that cannot be opened among them), an unknown invoice, a bad date or a file that
// could not be written, 2 wrong usage or no database in the folder.
#include "check.h"
#include "dump.h"
#include "einvoice.h"
#include "login_switch.h"
#include "maintain.h"
#include "output.h"
#include "render.h"
#include "settings.h"
#include "salesbook.h"

#include "app_version.h"
#include "journal_tool_help.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QStringList>

#include <memory>

#include <cstdio>

namespace {

// The text of --help, also the manual page's (doc/journal-tool.txt). --help prints it on
// the standard output; a wrong call, on the error output.
void usage(std::FILE* stream) { std::fputs(program_texts::kJournalToolHelp, stream); }

// print and journal paint, which needs Qt's GUI module; they run on the offscreen platform
// unless one is named, so no display is needed. check and dump run without it.
bool paints(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a == "-C") {
            ++i;
            continue;
        }
        if (a.startsWith("-")) continue;
        return a == "print" || a == "journal";
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    // Qt's GUI module wants the user's runtime folder; without one (as root, in a service,
    // over su) it writes an English warning. The tool then gives it a private folder of its
    // own (mode 0700, as Qt requires), removed when the tool ends.
    std::unique_ptr<QTemporaryDir> runtimeFolder;  // outlives the application
    std::unique_ptr<QCoreApplication> app;
    if (paints(argc, argv)) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
            runtimeFolder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/journal-tool-XXXXXX"));
            if (runtimeFolder->isValid()) qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeFolder->path()));
        }
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QStringList args = QCoreApplication::arguments().mid(1);
    QString folder = QDir::currentPath();
    QStringList rest;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("-C")) {
            if (i + 1 >= args.size()) {
                usage(stderr);
                return tool::kExitUsage;
            }
            folder = args[++i];
        } else if (a.startsWith(QLatin1String("-C")) && a.size() > 2) {
            folder = a.mid(2);
        } else if (a == QLatin1String("-h") || a == QLatin1String("--help")) {
            usage(stdout);
            return tool::kExitOk;
        } else if (a == QLatin1String("--version")) {
            std::printf("journal-tool %s\n", app_version::kVersion);
            return tool::kExitOk;
        } else {
            rest << a;
        }
    }
    if (rest.size() == 1 && rest[0] == QLatin1String("check")) return tool::runCheck(folder, stdout);
    if (rest.size() == 2 && rest[0] == QLatin1String("dump")) return tool::runDump(folder, rest[1], stdout);
    if (rest.size() == 3 && rest[0] == QLatin1String("print")) return tool::runPrint(folder, rest[1], rest[2]);
    if (rest.size() == 3 && rest[0] == QLatin1String("einvoice")) return tool::runEinvoice(folder, rest[1], rest[2]);
    if (rest.size() == 4 && rest[0] == QLatin1String("einvoice"))
        return tool::runEinvoicePeriod(folder, rest[1], rest[2], rest[3]);
    if (rest.size() == 2 && rest[0] == QLatin1String("login")) return tool::runLoginSwitch(folder, rest[1], stdout);
    if (rest.size() == 4 && rest[0] == QLatin1String("journal")) return tool::runJournal(folder, rest[1], rest[2], rest[3]);
    if (rest.size() == 1 && rest[0] == QLatin1String("settings")) return tool::runSettings(folder, stdout);
    if (rest.size() == 3 && rest[0] == QLatin1String("settings") && rest[1] == QLatin1String("current-law") &&
        (rest[2] == QLatin1String("on") || rest[2] == QLatin1String("off")))
        return tool::runSetCurrentLaw(folder, rest[2], stdout);
    if (rest.size() == 4 && rest[0] == QLatin1String("salesbook"))
        return tool::runSalesBook(folder, rest[1], rest[2], rest[3]);
    if (rest.size() == 2 && (rest[0] == QLatin1String("backup") || rest[0] == QLatin1String("load")))
        return tool::runMaintenance(folder, rest[0], rest[1]);
    if (rest.size() == 1 && rest[0] == QLatin1String("reindex")) return tool::runMaintenance(folder, rest[0], QString());
    usage(stderr);
    return tool::kExitUsage;
}
