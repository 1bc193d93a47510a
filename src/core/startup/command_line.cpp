/*
 * Turns the argument list into a single decision for the caller, who does the printing, exiting or
 * starting. One pass over the arguments settles help, version and malformed input at once and
 * otherwise only notes the folder and the flag. The disk is consulted after that pass, and only to
 * look: nothing is created here.
 */
#include "startup/command_line.h"

#include "app_version.h"
#include "invoice_journal_help.h"

#include <QDir>
#include <QFileInfo>

namespace startup {

QString usageLine() { return QStringLiteral("Использование: invoice-journal [ПАПКА | --user-folder] | --help | --version"); }

QString helpText() { return QString::fromUtf8(program_texts::kInvoiceJournalHelp); }

QString versionText() { return QStringLiteral("invoice-journal %1").arg(QLatin1String(app_version::kVersion)); }

CommandLine parseCommandLine(const QStringList& arguments, const QString& currentFolder) {
    CommandLine result;
    // Builds a fresh result, so a `userFolder` flag already noted does not leak into a refusal.
    const auto refuse = [](const QString& message) {
        CommandLine refused;
        refused.action = CommandLine::Refused;
        refused.message = message;
        return refused;
    };
    QString folder;
    bool given = false;
    bool optionsEnd = false;
    for (const QString& argument : arguments) {
        // After the first "--" every argument is taken as a folder: "-- -x" names the folder "-x",
        // and a second "--" is a folder name itself.
        if (!optionsEnd && argument == QLatin1String("--")) {
            optionsEnd = true;
            continue;
        }
        // Returning here leaves later arguments unread, so order matters: "--help --bad" shows the
        // help, while "--bad --help" is refused.
        if (!optionsEnd && (argument == QLatin1String("--help") || argument == QLatin1String("-h"))) {
            result.action = CommandLine::Help;
            return result;
        }
        if (!optionsEnd && argument == QLatin1String("--version")) {
            result.action = CommandLine::Version;
            return result;
        }
        if (!optionsEnd && argument == QLatin1String("--user-folder")) {
            result.userFolder = true;
            continue;
        }
        // A lone "-" is not an option and goes on as a folder name.
        if (!optionsEnd && argument.startsWith(QLatin1Char('-')) && argument != QLatin1String("-"))
            return refuse(QStringLiteral("Неизвестный параметр «%1».").arg(argument));
        if (given) return refuse(QStringLiteral("Указано больше одной рабочей папки: «%1» и «%2».").arg(folder, argument));
        if (argument.isEmpty()) return refuse(QStringLiteral("Рабочая папка указана пустой строкой."));
        folder = argument;
        given = true;
    }
    if (given && result.userFolder)
        return refuse(QStringLiteral("Рабочая папка «%1» и --user-folder вместе не указываются.").arg(folder));
    // Also reached with --user-folder alone; `folder` then holds the current folder, and the flag
    // tells the caller to use the other one.
    if (!given) {
        result.folder = QDir::cleanPath(QDir(currentFolder).absolutePath());
        return result;
    }
    // An absolute argument ignores `currentFolder`. With "/home/u" as the current folder,
    // "a/../work" is checked on disk and then cleaned to "/home/u/work"; the refusals quote the
    // folder as given, not the resolved path.
    const QFileInfo info(QDir(currentFolder).absoluteFilePath(folder));
    if (!info.exists()) return refuse(QStringLiteral("Рабочая папка «%1» не найдена.").arg(QDir::toNativeSeparators(folder)));
    if (!info.isDir()) return refuse(QStringLiteral("«%1» — не папка.").arg(QDir::toNativeSeparators(folder)));
    result.folder = QDir::cleanPath(info.absoluteFilePath());
    return result;
}

}  // namespace startup
