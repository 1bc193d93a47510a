// The operating system's shutdown: SIGTERM to the running program runs the exit without
// confirmation, which closes every table and the database before the process ends.
#include "state/app_state.h"
#include "app/splash_window.h"
#include "app/startup.h"
#include "data/database.h"
#include "journal/journal_window.h"
#include "widgets/error_handler.h"

#include "support/temp_folder.h"

#include <QApplication>
#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <QtTest>

#include <csignal>

class ShutdownTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void terminationClosesTheDatabase() {
        testing_support::TempFolder folder;
        QProcess program;
        program.setWorkingDirectory(folder.path());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(JOURNAL_PROGRAM_PATH), {});
        QVERIFY(program.waitForStarted(10000));
        // Running: the program holds its container open (looked at from outside, without
        // taking a lock that could get in its way).
        const QString fds = QStringLiteral("/proc/%1/fd").arg(program.processId());
        bool held = false;
        for (int i = 0; i < 200 && !held; ++i) {
            QTest::qWait(50);
            const QDir dir(fds);
            for (const QString& fd : dir.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
                if (QFile::symLinkTarget(dir.filePath(fd)).endsWith(QStringLiteral("/journal.dbc"))) held = true;
            }
        }
        QVERIFY2(held, "the program did not open its database");
        QTest::qWait(300);  // past start-up, into the event loop
        ::kill(pid_t(program.processId()), SIGTERM);
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        auto reopened = data::Database::open(folder.path());
        QVERIFY2(reopened, qPrintable(reopened.message()));
        QVERIFY(!QFile::exists(folder.file("journal.log")));
    }

    // Last in this file: ending the event loops leaves the application quitting.
    void exitWhileTheNumberingDialogIsOpenFinishesAfterIt() {
        testing_support::TempFolder folder;
        QStringList errors;
        ui::setErrorListener([&](const QString& message) { errors << message; });
        AppState state;
        app::setSplashListener([](const QString&) {});  // the splash's 2 s are not waited for
        app::StartUpOutcome outcome = app::startUp(state, folder.path(), 1024);
        QVERIFY(outcome.window);
        QPointer<journal::JournalWindow> journal = qobject_cast<journal::JournalWindow*>(outcome.window->journalWindow());
        QVERIFY(journal);
        bool dialogWasUp = false;
        QTimer::singleShot(100, [&] {
            dialogWasUp = QApplication::activeModalWidget() != nullptr;
            outcome.window->exitWithoutConfirmation();  // as the system's shutdown does
        });
        // Should the exit not end the dialog's loop, the test does after a while and fails.
        QTimer::singleShot(5000, [] {
            if (QWidget* w = QApplication::activeModalWidget()) w->close();
        });
        journal->newInvoice();  // returns once the dialog's loop has ended
        QVERIFY(dialogWasUp);
        QVERIFY(journal);  // the window the dialog belonged to is still there
        QVERIFY(outcome.window->exitPending());
        QVERIFY(state.session.database);
        outcome.window->exitWithoutConfirmation();  // what main() does after its loop
        QVERIFY(outcome.window->hasShutDown());
        QVERIFY(!state.session.database);
        QVERIFY(!journal);
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
        QCOMPARE(data::Table::open(folder.file("regist.dbf"), data::Table::Options{data::OpenMode::Exclusive, data::Durability::Flush, {}, nullptr}).ok(), true);
        ui::setErrorListener(nullptr);
    }
};

QTEST_MAIN(ShutdownTest)
#include "test_shutdown.moc"
