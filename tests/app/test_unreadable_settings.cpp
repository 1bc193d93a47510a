// Tables of the settings and the users that cannot be read: with an unreadable user table
// nobody gets in, and the error names the table's fault and the way in again; with an
// unreadable settings table the settings window says so and takes no change.

#include "app/login_dialog.h"
#include "app/settings_window.h"
#include "app/modal_helper.h"
#include "app/startup.h"
#include "support/heard_messages.h"
#include "support/journal_database.h"
#include "support/temp_folder.h"
#include "users/passwords.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QtTest>

using testing_support::Await;

// Each slot builds a real database in its own temporary folder, closes it, damages one table file
// on disk and then runs the application code over it. Messages go to listeners that collect them,
// so the tests can count them and look into their text.
class UnreadableSettingsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void unreadableUsersTableTellsTheWayIn() {
        testing_support::TempFolder folder;
        {
            auto db = testing_support::openDatabase(folder.path());
            data::TableLease nast = db->table(u"nast");
            nast->first();
            // `kl` true switches the splash off and `kl1` false leaves the login on; with the
            // login off no dialog would come up to type into.
            QVERIFY(nast->setValues({{QStringLiteral("kl"), true}, {QStringLiteral("kl1"), false}}).ok());
            data::TableLease login = db->table(u"login");
            testing_support::appendRecord(*login, {{"userid", QStringLiteral("ivanov")},
                                                   {"pwhash", users::hashPassword(QStringLiteral("odin"))}});
        }
        // Written only after the block above has released its leases and the database, so nothing
        // still open can write over the damage.
        testing_support::writeFile(folder.file("login.dbf"), QByteArray(300, '\x5a'));

        QStringList notices, errors;
        testing_support::HeardMessages heard([&](const QString& text, int) { notices << text; }, {},
                                             [&](const QString& text) { errors << text; });
        // Set up before `startUp`, which does not return while the modal login dialog waits for an
        // answer.
        testing_support::whenShown(Await::ModalDialog, [](QWidget* dialog) {
            auto* login = qobject_cast<app::LoginDialog*>(dialog);
            if (!login) {
                dialog->close();
                return;
            }
            QTest::keyClicks(login->nameBox(), QStringLiteral("ivanov"));
            QTest::keyClicks(login->passwordBox(), QStringLiteral("odin"));
            // Return tries the login and is refused; Escape then leaves the still open dialog,
            // which ends `startUp` without a window.
            QTest::keyClick(login->passwordBox(), Qt::Key_Return);
            QTest::keyClick(login->passwordBox(), Qt::Key_Escape);
        });
        AppState state;
        app::StartUpOutcome outcome = app::startUp(state, folder.path(), 1024);
        QVERIFY(!outcome.window);
        state.session.database.reset();

        QCOMPARE(notices.size(), 1);  // the refusal of a login that was right before
        QCOMPARE(errors.size(), 1);
        const QString& error = errors.first();
        QVERIFY2(error.contains(QStringLiteral("login.dbf")), qPrintable(error));
        QVERIFY2(error.contains(QStringLiteral("journal-tool -C %1 login off").arg(QDir::toNativeSeparators(folder.path()))),
                 qPrintable(error));
    }

    void unreadableSettingsTableTakesNoChange() {
        testing_support::TempFolder folder;
        { testing_support::openDatabase(folder.path()); }
        QByteArray bytes = testing_support::readFile(folder.file("nast.dbf"));
        // The shortened array is kept as the reference for the byte comparison at the end.
        bytes.truncate(100);
        testing_support::writeFile(folder.file("nast.dbf"), bytes);
        QStringList errors;
        testing_support::HeardMessages heard({}, {}, [&](const QString& text) { errors << text; });
        AppState state;
        state.session.database = testing_support::openDatabase(folder.path());
        {
            app::SettingsWindow window(state.session);
            // The listener was in place before the database was opened, so this one error covers
            // the opening and the window's construction together.
            QCOMPARE(errors.size(), 1);
            QVERIFY2(errors.first().contains(QStringLiteral("nast.dbf")), qPrintable(errors.first()));
            for (const char* field : {"kl", "kl1", "zakon"}) {
                QVERIFY(window.checkBox(field));
                QVERIFY2(!window.checkBox(field)->isEnabled(), field);
            }
            QVERIFY(!window.colourBox()->isEnabled());
        }
        // The window is gone and the database closed before the file is read back, so a write made
        // on closing would show up in the comparison too.
        state.session.database.reset();
        QCOMPARE(testing_support::readFile(folder.file("nast.dbf")), bytes);
    }
};

QTEST_MAIN(UnreadableSettingsTest)
#include "test_unreadable_settings.moc"
