#include "widgets/error_handler.h"

#include "data/store_log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMessageBox>

namespace ui {
namespace {

struct Handler {
    QString logFolder;
    std::function<void(const QString&)> listener;
};

Handler& handler() {
    static Handler h;
    return h;
}

// One line per failure: "yyyy-MM-dd HH:mm:ss <message>". A failure to write the log is
// not reported again: the message box still tells the user.
void writeLog(const QString& message) {
    if (handler().logFolder.isEmpty()) return;
    QFile log(errorLogPath());
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) return;
    QString line = message;
    line.replace(QLatin1String("\r\n"), QLatin1String(" "));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    log.write((stamp + QLatin1Char(' ') + line + QLatin1Char('\n')).toUtf8());
}

}  // namespace

void setErrorLogFolder(const QString& folder) {
    handler().logFolder = folder;
    // The store's own events (an index rebuilt at open) go to the same log.
    data::setStoreLog([](const QString& message) { writeLog(message); });
}

QString errorLogPath() {
    if (handler().logFolder.isEmpty()) return {};
    return QDir(handler().logFolder).filePath(QStringLiteral("journal.log"));
}

void setErrorListener(std::function<void(const QString& message)> listener) {
    handler().listener = std::move(listener);
}

void err(QWidget* parent, const QString& message) {
    writeLog(message);
    if (handler().listener) {
        handler().listener(message);
        return;
    }
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Ошибка"), message, QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("error"));
    box.exec();
}

bool check(QWidget* parent, const data::Status& status) {
    if (status.ok()) return true;
    err(parent, status.message());
    return false;
}

}  // namespace ui
