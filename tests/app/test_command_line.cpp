// The program's command line: the working folder as its argument (relative ones from the
// current folder), --help and --version, and arguments it does not know, which end the run
// with a Russian usage line and nothing created. Read by the function and by the program.

#include "startup/command_line.h"
#include "app_version.h"
#include "support/temp_folder.h"

#include <QDir>
#include <QProcess>
#include <QtTest>

#include <csignal>

namespace {

// Hidden entries count too, so a stray dotfile shows up as well; "." and ".." are left out, so an
// untouched folder gives an empty list that compares equal to QStringList().
QStringList entriesOf(const QString& folder) { return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot); }

}  // namespace

class CommandLineTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Run rows fill `folder` and `userFolder`, Refused rows fill `message`; parsing() skips the
    // columns that do not belong to the row's action. The paths and file names used here must
    // match what parsing() creates, since a missing folder is itself a reason for refusal.
    void parsing_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("folder");   // Run: relative to the test's folder
        QTest::addColumn<QString>("message");  // Refused: a part of the message
        QTest::addColumn<bool>("userFolder");
        using C = startup::CommandLine;
        QTest::newRow("nothing: the current folder") << QStringList{} << int(C::Run) << "cur" << "" << false;
        QTest::newRow("a folder") << QStringList{"work"} << int(C::Run) << "cur/work" << "" << false;
        // Resolved from "cur", "../work/" gives the sibling "work": the expected path holds
        // neither the ".." nor the closing slash.
        QTest::newRow("a folder through ..") << QStringList{"../work/"} << int(C::Run) << "work" << "" << false;
        // After "--" a leading dash no longer marks an option, so "-dash" is taken as a folder
        // name.
        QTest::newRow("after --, a name with a dash") << QStringList{"--", "-dash"} << int(C::Run) << "cur/-dash" << "" << false;
        QTest::newRow("--help") << QStringList{"--help"} << int(C::Help) << "" << "" << false;
        // Help wins even when a valid folder comes before it.
        QTest::newRow("-h after a folder") << QStringList{"work", "-h"} << int(C::Help) << "" << "" << false;
        QTest::newRow("--version") << QStringList{"--version"} << int(C::Version) << "" << "" << false;
        QTest::newRow("an unknown option") << QStringList{"--bogus"} << int(C::Refused) << "" << "Неизвестный параметр «--bogus»" << false;
        QTest::newRow("a Qt option") << QStringList{"-platform", "offscreen"} << int(C::Refused) << "" << "«-platform»" << false;
        // Both folders exist, so only their number can cause the refusal.
        QTest::newRow("two folders") << QStringList{"work", "../work"} << int(C::Refused) << "" << "больше одной" << false;
        QTest::newRow("a folder that is not there") << QStringList{"missing"} << int(C::Refused) << "" << "«missing» не найдена" << false;
        QTest::newRow("a file, not a folder") << QStringList{"file.txt"} << int(C::Refused) << "" << "не папка" << false;
        QTest::newRow("--user-folder") << QStringList{"--user-folder"} << int(C::Run) << "cur" << "" << true;
        QTest::newRow("--user-folder with a folder") << QStringList{"work", "--user-folder"} << int(C::Refused) << "" << "вместе не указываются" << false;
        // One empty argument is not the same as no arguments: the empty list in the first row runs
        // in the current folder, while this one is refused.
        QTest::newRow("an empty folder name") << QStringList{""} << int(C::Refused) << "" << "пустой" << false;
    }
    void parsing() {
        QFETCH(QStringList, arguments);
        QFETCH(int, action);
        QFETCH(QString, folder);
        QFETCH(QString, message);
        QFETCH(bool, userFolder);
        testing_support::TempFolder root;
        // Every folder a Run row expects has to exist before the parse. "work" is made both inside
        // "cur" and beside it, so that "work" and "../work/" lead to different places.
        for (const char* made : {"cur", "cur/work", "work", "cur/-dash"}) QVERIFY(QDir(root.path()).mkpath(QLatin1String(made)));
        testing_support::writeFile(root.file(QStringLiteral("cur/file.txt")), "x");
        const startup::CommandLine parsed = startup::parseCommandLine(arguments, root.file(QStringLiteral("cur")));
        QCOMPARE(int(parsed.action), action);
        // The temporary folder may itself be reached through a symbolic link, so the expected path
        // starts from its canonical form; for the row "a folder" it is that path followed by
        // "/cur/work".
        if (action == startup::CommandLine::Run) QCOMPARE(parsed.folder, QDir(root.path()).canonicalPath() + QLatin1Char('/') + folder);
        if (action == startup::CommandLine::Run) QCOMPARE(parsed.userFolder, userFolder);
        if (action == startup::CommandLine::Refused) QVERIFY2(parsed.message.contains(message), qPrintable(parsed.message));
    }

    // The program works on the folder it is given, and makes nothing in the current one.
    void theProgramWorksOnTheFolderGiven() {
        // Two separate folders, one to start in and one to pass as the argument, so that a file
        // made in the wrong place can be told apart.
        testing_support::TempFolder current;
        testing_support::TempFolder working;
        QProcess program;
        program.setWorkingDirectory(current.path());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(JOURNAL_PROGRAM_PATH), {working.path()});
        QVERIFY(program.waitForStarted(10000));
        bool held = false;
        // On Linux each entry of this folder is a link to a file the process holds open. The
        // process id is valid only once the program has started, hence the wait above.
        const QString fds = QStringLiteral("/proc/%1/fd").arg(program.processId());
        // Up to 200 rounds of 50 ms, about 10 seconds, for the program to open its database; the
        // loop ends as soon as the file is seen.
        for (int i = 0; i < 200 && !held; ++i) {
            QTest::qWait(50);
            const QDir dir(fds);
            for (const QString& fd : dir.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
                // The kernel reports the resolved path of an open file, so the working folder is
                // made canonical before comparing.
                if (QFile::symLinkTarget(dir.filePath(fd)) == QDir(working.path()).canonicalPath() + QStringLiteral("/journal.dbc")) held = true;
            }
        }
        ::kill(pid_t(program.processId()), SIGTERM);
        QVERIFY(program.waitForFinished(10000));
        // Checked after the program has ended, because a failing QVERIFY leaves the function at
        // once.
        QVERIFY2(held, "the program did not open the database of the folder given");
        QCOMPARE(program.exitCode(), 0);
        QVERIFY(QFile::exists(working.file(QStringLiteral("regist.dbf"))));
        QCOMPARE(entriesOf(current.path()), QStringList());
    }

    // --help and --version answer on standard output without a desktop; an argument the
    // program does not know gets the usage line on standard error, exit code 2, and
    // nothing is made anywhere.
    void answersWithoutStarting_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        const QString usage = QStringLiteral("Использование: invoice-journal [ПАПКА | --user-folder] | --help | --version\n");
        // For --help this is only a fragment to look for; the other rows give the whole of
        // standard output.
        QTest::newRow("--help") << QStringList{"--help"} << 0 << "invoice-journal [ПАПКА]" << "";
        QTest::newRow("--version") << QStringList{"--version"} << 0 << QStringLiteral("invoice-journal %1\n").arg(QLatin1String(app_version::kVersion)) << "";
        // Standard error is compared whole: the reason on its own line, then the usage line with
        // its line break.
        QTest::newRow("unknown option") << QStringList{"--folder=x"} << 2 << "" << "Неизвестный параметр «--folder=x».\n" + usage;
        QTest::newRow("missing folder") << QStringList{"nowhere"} << 2 << "" << "Рабочая папка «nowhere» не найдена.\n" + usage;
    }
    void answersWithoutStarting() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        testing_support::TempFolder current;
        QProcess program;
        program.setWorkingDirectory(current.path());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Without these variables the program has no display to connect to and no platform plugin
        // chosen for it, so an answer shows that it was given without a desktop.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(QLatin1String(name));
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(JOURNAL_PROGRAM_PATH), arguments);
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitCode(), exitCode);
        const QString stdOut = QString::fromUtf8(program.readAllStandardOutput());
        // The help text is checked for its usage fragment and both option names, which leaves the
        // rest of its wording free to change.
        if (arguments.first() == QLatin1String("--help")) QVERIFY2(stdOut.contains(out) && stdOut.contains(QStringLiteral("--user-folder")) && stdOut.contains(QStringLiteral("--version")), qPrintable(stdOut));
        else QCOMPARE(stdOut, out);
        QCOMPARE(QString::fromUtf8(program.readAllStandardError()), err);
        QCOMPARE(entriesOf(current.path()), QStringList());
    }
};

// The test makes no windows itself, so a QCoreApplication is enough; the program under test runs
// as a separate process with its own environment.
QTEST_GUILESS_MAIN(CommandLineTest)
#include "test_command_line.moc"
