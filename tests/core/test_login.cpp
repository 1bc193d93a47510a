// The login's rules against the table `login`, without a window: which user a typed name
// finds, which password it takes, the conversion of a clear password from an earlier
// installation, a damaged hash, and the user management's password, add and delete.

#include "data/store_log.h"
#include "support/journal_database.h"
#include "support/temp_folder.h"
#include "users/login.h"
#include "users/passwords.h"

#include <QtTest>

using testing_support::appendRecord;

namespace {

// The users, in storage order.
struct Users {
    testing_support::TempFolder folder;
    std::unique_ptr<data::Database> db = testing_support::openDatabase(folder.path());
    data::TableLease login = db->table(u"login");

    Users() {
        appendRecord(*login, {{"userid", QStringLiteral("ИВАНОВ")}, {"pwhash", users::hashPassword(QStringLiteral("секрет"))}});
        appendRecord(*login, {{"userid", QStringLiteral("Петров")}, {"password", QStringLiteral("  Abc1 ")}});
        appendRecord(*login, {});  // a row added and left blank
        appendRecord(*login, {{"userid", QStringLiteral("Сидоров")}});
        appendRecord(*login, {{"userid", QStringLiteral("иванов")}, {"pwhash", users::hashPassword(QStringLiteral("другой"))}});
        appendRecord(*login, {{"userid", QStringLiteral("Удалённый")}, {"password", QStringLiteral("x")}});
        if (!login->markDeleted().ok()) qFatal("mark");
        appendRecord(*login, {{"userid", QStringLiteral("Поломанный")}, {"pwhash", QStringLiteral("$argon2id$v=19$испорчено")}});
        appendRecord(*login, {{"userid", QStringLiteral("Текст")}, {"pwhash", QStringLiteral("просто текст")}});
        // Well-formed hash texts whose parameters would keep a check busy for ages.
        const QString real = users::hashPassword(QStringLiteral("секрет"));
        const QString params = real.section(QLatin1Char('$'), 3, 3);
        appendRecord(*login, {{"userid", QStringLiteral("Долгий")}, {"pwhash", QString(real).replace(params, QStringLiteral("m=8,t=4294967295,p=1"))}});
        appendRecord(*login, {{"userid", QStringLiteral("Жадный")}, {"pwhash", QString(real).replace(params, QStringLiteral("m=4194304,t=2,p=1"))}});
        appendRecord(*login, {{"userid", QStringLiteral("Широкий")}, {"pwhash", QString(real).replace(params, QStringLiteral("m=65536,t=2,p=64"))}});
    }
};

}  // namespace

class LoginTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { data::setStoreLog({}); }

    void cases_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<uint>("position");  // the user found, 0 for none
        QTest::newRow("name in other letter case") << "иванов" << "секрет" << true << 1u;
        QTest::newRow("blanks around name and password") << "  Иванов " << " секрет  " << true << 1u;
        QTest::newRow("part of a name") << "Иван" << "секрет" << false << 0u;
        QTest::newRow("longer name") << "Ивановa" << "секрет" << false << 0u;
        QTest::newRow("hashed password in other case") << "иванов" << "Секрет" << false << 1u;
        QTest::newRow("same name: the second user's password") << "ИВАНОВ" << "другой" << false << 1u;
        QTest::newRow("empty name finds the blank row") << "" << "" << true << 3u;
        QTest::newRow("blank row, a password typed") << " " << "x" << false << 3u;
        QTest::newRow("user without a password") << "сидоров" << "" << true << 4u;
        QTest::newRow("user without a password, one typed") << "Сидоров" << "x" << false << 4u;
        QTest::newRow("clear password") << "петров" << "Abc1" << true << 2u;
        QTest::newRow("clear password with blanks") << "Петров" << "   Abc1  " << true << 2u;
        QTest::newRow("clear password in other case") << "Петров" << "abc1" << false << 2u;
        QTest::newRow("deleted user") << "Удалённый" << "x" << false << 0u;
        QTest::newRow("no such user") << "Кузнецов" << "" << false << 0u;
    }
    void cases() {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(bool, accepted);
        QFETCH(uint, position);
        Users u;
        const users::LoginOutcome outcome = users::checkLogin(*u.login, name, password);
        QCOMPARE(outcome.accepted, accepted);
        QCOMPARE(outcome.position, position);
        QVERIFY(!outcome.damaged);
        QVERIFY(outcome.failure.isEmpty());
    }

    // The first accepted login of a clear-text record leaves only the hash; the same
    // password then passes through the hash, still case-sensitive.
    void clearPasswordIsConvertedAtFirstLogin() {
        Users u;
        QVERIFY(!users::checkLogin(*u.login, QStringLiteral("Петров"), QStringLiteral("ABC1")).converted);
        QCOMPARE(u.login->record(2).text(u"password").trimmed(), QStringLiteral("Abc1"));
        const users::LoginOutcome first = users::checkLogin(*u.login, QStringLiteral("Петров"), QStringLiteral(" Abc1"));
        QVERIFY(first.accepted);
        QVERIFY(first.converted);
        const data::Record record = u.login->record(2);
        QVERIFY(record.text(u"password").isEmpty());
        QVERIFY(record.text(u"pwhash").startsWith(QLatin1String("$argon2id$")));
        QVERIFY(!record.text(u"pwhash").contains(QLatin1String("Abc1")));
        const users::LoginOutcome again = users::checkLogin(*u.login, QStringLiteral("петров"), QStringLiteral("Abc1"));
        QVERIFY(again.accepted);
        QVERIFY(!again.converted);
        QVERIFY(!users::checkLogin(*u.login, QStringLiteral("петров"), QStringLiteral("abc1")).accepted);
        // A hashed user's login writes nothing.
        const QString before = u.login->record(1).text(u"pwhash");
        QVERIFY(users::checkLogin(*u.login, QStringLiteral("Иванов"), QStringLiteral("секрет")).accepted);
        QCOMPARE(u.login->record(1).text(u"pwhash"), before);
    }

    // A pwhash that is no hash text refuses its user, whatever is typed, and the log names
    // the record without its content.
    void damagedHashIsRefusedAndLogged_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<uint>("position");
        QTest::addColumn<QString>("content");
        QTest::newRow("broken argon2id text") << "Поломанный" << 7u << "испорчено";
        QTest::newRow("plain text") << "текст" << 8u << "просто текст";
        QTest::newRow("huge pass count") << "Долгий" << 9u << "4294967295";
        QTest::newRow("huge memory") << "Жадный" << 10u << "4194304";
        QTest::newRow("many lanes") << "Широкий" << 11u << "p=64";
    }
    void damagedHashIsRefusedAndLogged() {
        QFETCH(QString, name);
        QFETCH(uint, position);
        QFETCH(QString, content);
        Users u;
        QStringList log;
        data::setStoreLog([&log](const QString& line) { log << line; });
        for (const QString& typed : {QString(), content, QStringLiteral("$argon2id$v=19$испорчено")}) {
            QElapsedTimer clock;
            clock.start();
            const users::LoginOutcome outcome = users::checkLogin(*u.login, name, typed);
            QVERIFY2(clock.elapsed() < 2000, "the refusal must come at once");
            QVERIFY(!outcome.accepted);
            QVERIFY(outcome.damaged);
            QCOMPARE(outcome.position, position);
        }
        QCOMPARE(log.size(), 3);
        QVERIFY(log[0].contains(QLatin1String("login")));
        QVERIFY(log[0].contains(QString::number(position)));
        QVERIFY(!log[0].contains(content));
        QVERIFY(!users::isHashText(u.login->record(position).text(u"pwhash")));
        QCOMPARE(u.login->record(position).text(u"pwhash").trimmed().isEmpty(), false);  // left as it was
    }

    void noUsersAtAll() {
        testing_support::TempFolder folder;
        auto db = testing_support::openDatabase(folder.path());
        data::TableLease login = db->table(u"login");
        QCOMPARE(login->recordCount(), 0u);
        QVERIFY(!users::checkLogin(*login, QString(), QString()).accepted);
        QVERIFY(!users::checkLogin(*login, QStringLiteral("admin"), QStringLiteral("admin")).accepted);
    }

    // The password typed in the user management window: a new salt each time, trimmed, and
    // the clear text emptied.
    void passwordSetForAUser() {
        Users u;
        u.login->go(2);
        QVERIFY(users::setPassword(*u.login, QStringLiteral("  новый пароль ")).ok());
        const QString first = u.login->record(2).text(u"pwhash");
        QVERIFY(first.startsWith(QLatin1String("$argon2id$")));
        QVERIFY(u.login->record(2).text(u"password").isEmpty());
        QVERIFY(users::checkLogin(*u.login, QStringLiteral("Петров"), QStringLiteral("новый пароль")).accepted);
        QVERIFY(!users::checkLogin(*u.login, QStringLiteral("Петров"), QStringLiteral("Abc1")).accepted);
        QVERIFY(users::setPassword(*u.login, QStringLiteral("новый пароль")).ok());
        QVERIFY(u.login->record(2).text(u"pwhash") != first);  // salted anew
        QCOMPARE(users::checkHash(first, QStringLiteral("новый пароль")), users::HashCheck::Match);
    }

    // A user added has an empty name and the empty password; delete asks first and moves
    // one user up, or stays on the first.
    void addAndDelete() {
        Users u;
        QVERIFY(users::addUser(*u.login).ok());
        const std::uint32_t added = u.login->position();
        QCOMPARE(added, 12u);
        // With the blank row 3 gone, the empty name finds the user just added.
        u.login->go(3);
        QVERIFY(u.login->markDeleted().ok());
        QCOMPARE(users::checkLogin(*u.login, QString(), QString()).position, added);

        u.login->go(4);
        QVERIFY(users::deleteUser(*u.login, false).ok());  // No: one user up, nothing marked
        QCOMPARE(u.login->position(), 2u);
        QVERIFY(!u.login->record(4).isDeleted());
        u.login->go(1);
        QVERIFY(users::deleteUser(*u.login, false).ok());  // No on the first: stays there
        QCOMPARE(u.login->position(), 1u);
        u.login->go(4);
        QVERIFY(users::deleteUser(*u.login, true).ok());
        QVERIFY(u.login->record(4).isDeleted());
        QCOMPARE(u.login->position(), 2u);
        QCOMPARE(users::findUser(*u.login, QStringLiteral("Сидоров")), 0u);
        u.login->go(1);
        QVERIFY(users::deleteUser(*u.login, true).ok());  // the first deleted: the next one is first now
        QCOMPARE(u.login->position(), 2u);
    }

    // Wiping overwrites the characters that the copies of a text share, where the text came
    // from (a line edit's own text is such a copy).
    void wipeOverwritesTheSharedCharacters() {
        QString original = QString::fromUtf8("пароль");
        QString copy = original;
        users::wipe(copy);
        QVERIFY(copy.isEmpty());
        QCOMPARE(original.size(), 6);
        for (QChar c : std::as_const(original)) QCOMPARE(c.unicode(), ushort(0));
        QString literal = QStringLiteral("литерал");  // read-only characters are left alone
        users::wipe(literal);
        QVERIFY(literal.isEmpty());
    }
};

QTEST_GUILESS_MAIN(LoginTest)
#include "test_login.moc"
