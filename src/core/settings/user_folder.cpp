#include "settings/user_folder.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace settings {
namespace {

// The value of `workingFolder` in the configuration file: the last line
// "workingFolder=PATH", blanks around the name and the path ignored. Lines starting with
// # or ; and section lines are skipped. The path is taken as it stands (commas, quotes,
// backslashes and all), so any folder name can be written.
QString configuredFolder(const QString& configFile) {
    QFile file(configFile);
    if (configFile.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    QString folder;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';')) ||
            line.startsWith(QLatin1Char('[')))
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0 || line.left(equals).trimmed() != QLatin1String("workingFolder")) continue;
        folder = line.mid(equals + 1).trimmed();
    }
    return folder;
}

}  // namespace

QString userFolderName() { return QStringLiteral("Журнал счетов-фактур"); }

QString userConfigFile() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/invoice-journal/invoice-journal.conf");
}

QString userWorkingFolder(const QString& configFile, const QString& documents, const QString& home) {
    QString configured = configuredFolder(configFile);
    if (configured.isEmpty()) {
        const QString base = documents.isEmpty() ? home : documents;
        return QDir::cleanPath(base + QLatin1Char('/') + userFolderName());
    }
    if (configured == QLatin1String("~")) return QDir::cleanPath(home);
    if (configured.startsWith(QLatin1String("~/"))) configured = configured.mid(2);
    return QDir::cleanPath(QDir(home).absoluteFilePath(configured));
}

QString userWorkingFolder() {
    return userWorkingFolder(userConfigFile(), QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                             QDir::homePath());
}

}  // namespace settings
