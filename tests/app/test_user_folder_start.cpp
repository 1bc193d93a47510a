// invoice-journal started as the desktop menu starts it (--user-folder) for a user of a
// Russian desktop: it makes the database in ~/Документы/Журнал счетов-фактур, or in the
// folder the user's configuration names, whatever the current folder; SIGTERM ends it.
#include "support/temp_folder.h"

#include <QProcess>
#include <QtTest>

#include <csignal>

namespace {

// Starts the program with --user-folder for the home folder `home` (current folder: an
// empty one of its own) and waits until `regist.dbf` appears in `expected`; then ends it.
void startAndEnd(const QString& home, const QString& expected) {
    testing_support::TempFolder current;
    QProcess program;
    program.setWorkingDirectory(current.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), home);
    env.remove(QStringLiteral("XDG_CONFIG_HOME"));
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(JOURNAL_PROGRAM_PATH), {QStringLiteral("--user-folder")});
    QVERIFY(program.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(expected + QStringLiteral("/regist.dbf")), 20000);
    ::kill(pid_t(program.processId()), SIGTERM);
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QVERIFY2(QDir(current.path()).isEmpty(), "the current folder was written");
    // Every table was closed with its index: the tool finds nothing wrong.
    QProcess check;
    check.start(QStringLiteral(JOURNAL_TOOL_PATH), {QStringLiteral("-C"), expected, QStringLiteral("check")});
    QVERIFY(check.waitForFinished(30000));
    QVERIFY2(check.exitCode() == 0, check.readAllStandardOutput().constData());
}

}  // namespace

class UserFolderStartTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void documentsFolderOfARussianDesktop() {
        testing_support::TempFolder home;
        QVERIFY(QDir().mkpath(home.file(QStringLiteral(".config"))));
        testing_support::writeFile(home.file(QStringLiteral(".config/user-dirs.dirs")),
                                   QByteArray("XDG_DOCUMENTS_DIR=\"$HOME/Документы\"\n"));
        startAndEnd(home.path(), home.file(QStringLiteral("Документы/Журнал счетов-фактур")));
    }

    void folderTheUserConfigured() {
        testing_support::TempFolder home;
        QVERIFY(QDir().mkpath(home.file(QStringLiteral(".config/invoice-journal"))));
        testing_support::writeFile(home.file(QStringLiteral(".config/invoice-journal/invoice-journal.conf")),
                                   QByteArray("workingFolder=~/Бухгалтерия/Счета\n"));
        startAndEnd(home.path(), home.file(QStringLiteral("Бухгалтерия/Счета")));
    }
};

QTEST_GUILESS_MAIN(UserFolderStartTest)
#include "test_user_folder_start.moc"
