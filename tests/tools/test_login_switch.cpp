// `journal-tool login on|off`: switches the login at `kl1` of `nast`, only with the
// database to itself, with a line in journal.log; and `dump login` after a login shows
// the hash and no clear password.
#include "data/database.h"
#include "support/journal_database.h"
#include "support/temp_folder.h"
#include "users/login.h"

#include "support/tool_run.h"
#include <QProcess>
#include <QtTest>

namespace {

using testing_support::ToolRun;

ToolRun runTool(const QStringList& args) { return testing_support::runJournalTool(args); }

bool loginOff(const QString& folder) {
    auto db = testing_support::openDatabase(folder);
    data::TableLease nast = db->table(u"nast");
    nast->first();
    return nast->logical(u"kl1");
}

}  // namespace

class LoginSwitchTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void onAndOff() {
        testing_support::TempFolder folder;
        QVERIFY(loginOff(folder.path()));  // a new database has the login off
        ToolRun run = runTool({QStringLiteral("-C"), folder.path(), QStringLiteral("login"), QStringLiteral("on")});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(!loginOff(folder.path()));
        run = runTool({QStringLiteral("-C"), folder.path(), QStringLiteral("login"), QStringLiteral("off")});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(loginOff(folder.path()));
        const QStringList log = QString::fromUtf8(testing_support::readFile(folder.file(QStringLiteral("journal.log"))))
                                    .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(log.size(), 2);
        QVERIFY(log[0].contains(QStringLiteral("включён")));
        QVERIFY(log[1].contains(QStringLiteral("отключён")));
        QVERIFY(QDateTime::fromString(log[1].left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid());
    }

    // While the program (or anyone) has the database open, the tool changes nothing.
    void refusedWhileTheDatabaseIsInUse() {
        testing_support::TempFolder folder;
        {
            auto db = testing_support::openDatabase(folder.path());
            const ToolRun run = runTool({QStringLiteral("-C"), folder.path(), QStringLiteral("login"), QStringLiteral("on")});
            QCOMPARE(run.exitCode, 1);
            QVERIFY(run.err.contains(QStringLiteral("используется")));
        }
        QVERIFY(loginOff(folder.path()));
        QVERIFY(!QFile::exists(folder.file(QStringLiteral("journal.log"))));
    }

    void wrongUse_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("database");
        QTest::newRow("neither on nor off") << QStringList{QStringLiteral("login"), QStringLiteral("yes")} << true;
        QTest::newRow("no database") << QStringList{QStringLiteral("login"), QStringLiteral("off")} << false;
    }
    void wrongUse() {
        QFETCH(QStringList, args);
        QFETCH(bool, database);
        testing_support::TempFolder folder;
        if (database) QVERIFY(loginOff(folder.path()));
        const ToolRun run = runTool(QStringList{QStringLiteral("-C"), folder.path()} + args);
        QCOMPARE(run.exitCode, 2);
        QVERIFY(!run.err.isEmpty());
        if (!database) QVERIFY(!QFile::exists(folder.file(QStringLiteral("nast.dbf"))));
    }

    // A record with a clear password: the dump never shows it; after its first login the
    // dump shows the hash text and no password at all.
    void dumpAfterALoginShowsOnlyTheHash() {
        testing_support::TempFolder folder;
        {
            auto db = testing_support::openDatabase(folder.path());
            data::TableLease login = db->table(u"login");
            testing_support::appendRecord(*login, {{"userid", QStringLiteral("Петров")}, {"password", QStringLiteral("Tajna77")}});
            const ToolRun before = runTool({QStringLiteral("-C"), folder.path(), QStringLiteral("dump"), QStringLiteral("login")});
            // Before it, the dump says there is a clear password and does not show it.
            QVERIFY(!before.out.contains(QStringLiteral("Tajna77")));
            QCOMPARE(before.out.split(QLatin1Char('\n'))[1].split(QLatin1Char('\t'))[3], QStringLiteral("(скрыт)"));
            QVERIFY(users::checkLogin(*login, QStringLiteral("петров"), QStringLiteral("Tajna77")).accepted);
        }
        const ToolRun run = runTool({QStringLiteral("-C"), folder.path(), QStringLiteral("dump"), QStringLiteral("login")});
        QCOMPARE(run.exitCode, 0);
        const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0], QStringLiteral("\tuserid\tpwhash\tpassword\tlevel"));
        const QStringList fields = lines[1].split(QLatin1Char('\t'));
        QVERIFY(fields[2].startsWith(QLatin1String("$argon2id$")));
        QVERIFY(fields[3].isEmpty());
        QVERIFY(!run.out.contains(QStringLiteral("Tajna77")));
    }
};

QTEST_GUILESS_MAIN(LoginSwitchTest)
#include "test_login_switch.moc"
