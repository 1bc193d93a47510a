// A start in a working folder that takes no files: the message says the folder cannot be
// written, instead of naming a table file it could not make; nothing is started.

#include "app/splash_window.h"
#include "app/startup.h"
#include "support/temp_folder.h"
#include "widgets/error_handler.h"

#include <QFile>
#include <QtTest>

#include <unistd.h>

class StartupFolderTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void unwritableFolderIsNamed() {
        testing_support::TempFolder folder;
        QString working = folder.file(QStringLiteral("readonly"));
        QVERIFY(QDir().mkpath(working));
        QVERIFY(QFile::setPermissions(working, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        if (::geteuid() == 0) {
            // Permissions do not stop the superuser: a folder under a plain file takes no files for anyone.
            testing_support::writeFile(folder.file(QStringLiteral("plain")), "x");
            working = folder.file(QStringLiteral("plain/work"));
        }
        QStringList errors;
        ui::setErrorListener([&](const QString& message) { errors << message; });
        AppState state;
        app::setSplashListener([](const QString&) {});  // the splash's 2 s are not waited for
        const app::StartUpOutcome outcome = app::startUp(state, working, 1024);
        ui::setErrorListener({});
        ui::setErrorLogFolder({});
        QFile::setPermissions(folder.file(QStringLiteral("readonly")), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                                          QFileDevice::ExeOwner);
        QVERIFY(!outcome.window);
        QCOMPARE(errors, QStringList{outcome.failure});
        QVERIFY2(outcome.failure.contains(QStringLiteral("нельзя записывать")), qPrintable(outcome.failure));
        QVERIFY(outcome.failure.contains(QDir::toNativeSeparators(working)));
        QVERIFY(!outcome.failure.contains(QStringLiteral(".tmp")));
        QVERIFY(!state.session.database);
    }
};

QTEST_MAIN(StartupFolderTest)
#include "test_startup_folder.moc"
