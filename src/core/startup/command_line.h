#pragma once
// The command line of invoice-journal: an optional working folder (the current folder
// when none is given), `--user-folder` (the desktop menu's call: the user's working folder,
// settings/user_folder.h), `--help` and `--version`. It is read before anything else starts,
// so that a wrong argument ends the run with a usage line and nothing created.

#include <QString>
#include <QStringList>

namespace startup {

struct CommandLine {
    enum Action {
        Run,      // start on `folder`
        Help,     // print helpText() to standard output, exit 0
        Version,  // print versionText() to standard output, exit 0
        Refused,  // print `message` and usageLine() to standard error, exit 2
    };
    Action action = Run;
    QString folder;   // Run: the working folder, absolute and clean
    bool userFolder = false;  // Run: --user-folder, the user's working folder in place of `folder`
    QString message;  // Refused: what is wrong, in Russian
};

// `arguments` without the program's name; a relative folder is taken from `currentFolder`.
// A folder that does not exist or is not a folder is refused: no database is made in it.
CommandLine parseCommandLine(const QStringList& arguments, const QString& currentFolder);

// "Использование: invoice-journal [ПАПКА | --user-folder] | --help | --version"
QString usageLine();
// What --help prints: the text of doc/invoice-journal.txt, which the manual page is made of too.
QString helpText();
// "invoice-journal " and the project's version
QString versionText();

}  // namespace startup
