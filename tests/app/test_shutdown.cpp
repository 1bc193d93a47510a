// The operating system's shutdown: SIGTERM to the running program runs the exit without
// confirmation, which closes every table and the database before the process ends.
#include "data/database.h"

#include "support/temp_folder.h"

#include <QProcess>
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
};

QTEST_GUILESS_MAIN(ShutdownTest)
#include "test_shutdown.moc"
