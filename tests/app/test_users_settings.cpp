// The login dialog's keys and notice, start-up with the login and the splash on or off,
// the settings taking effect at the next start, the user management window's password
// column, the splash window and the help window, on the real windows (offscreen).

#include "app/help_window.h"
#include "app/login_dialog.h"
#include "app/main_window.h"
#include "app/modal_helper.h"
#include "app/settings_window.h"
#include "app/splash_window.h"
#include "app/startup.h"
#include "app/users_window.h"
#include "law/current_law.h"
#include "settings/settings.h"
#include "support/heard_messages.h"
#include "support/journal_database.h"
#include "support/temp_folder.h"
#include "users/login.h"
#include "users/passwords.h"
#include "widgets/edit_menu.h"
#include "widgets/grid.h"

#include <QAction>
#include <QKeyEvent>
#include <QCheckBox>
#include <QClipboard>
#include <QMenu>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

using testing_support::appendRecord;
using testing_support::Await;
using testing_support::whenShown;

namespace {

const QString kRefused = QStringLiteral("па\u0070оль не ве\u0070ен.");

// A working folder with a database whose switches and users are given.
struct Folder {
    testing_support::TempFolder folder;

    Folder(bool splashOff, bool loginOff, const QList<std::pair<QString, QString>>& hashedUsers = {}) {
        auto db = testing_support::openDatabase(folder.path());
        data::TableLease nast = db->table(u"nast");
        nast->first();
        if (!nast->setValues({{QStringLiteral("kl"), splashOff}, {QStringLiteral("kl1"), loginOff}}).ok()) qFatal("nast");
        data::TableLease login = db->table(u"login");
        for (const auto& [name, password] : hashedUsers)
            appendRecord(*login, {{"userid", name}, {"pwhash", users::hashPassword(password)}});
    }
    QString path() const { return folder.path(); }
};

// One start of the program on the folder; the window goes before the state.
struct Run {
    AppState state;
    app::StartUpOutcome outcome;
    explicit Run(const QString& folder, int width = 1024) { outcome = app::startUp(state, folder, width); }
    ~Run() {
        if (outcome.window) outcome.window->exitWithoutConfirmation();
        outcome.window.reset();
        state.session.database.reset();
    }
    bool goesOn() const { return bool(outcome.window); }
};

// Types text that may hold Cyrillic letters (QTest::keyClicks takes Latin-1 only): the
// first key to `widget`, the others to whatever has the focus then (a grid's cell editor).
void typeText(QWidget* widget, const QString& text) {
    QWidget* target = widget;
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &release);
        if (QWidget* focus = QApplication::focusWidget(); focus && widget->isAncestorOf(focus)) target = focus;
    }
}

// A right-click in `widget`: the names of the edit shortcut menu's bars it opens ("" for
// none), with `act` run on the menu before it goes.
QStringList rightClick(QWidget* widget, const std::function<void(QMenu*)>& act = {}) {
    QStringList bars;
    ui::setEditMenuHook([&](QMenu* menu) {
        for (QAction* a : menu->actions()) bars << a->objectName() + (a->isEnabled() ? QString() : QStringLiteral("-"));
        if (act) act(menu);
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(4, 4), widget->mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(widget, &event);
    ui::setEditMenuHook({});
    return bars;
}

// Types into the login dialog's boxes and presses Enter in the password box.
void typeLogin(QWidget* dialog, const QString& name, const QString& password) {
    auto* login = qobject_cast<app::LoginDialog*>(dialog);
    QVERIFY(login);
    typeText(login->nameBox(), name);
    typeText(login->passwordBox(), password);
    QTest::keyClick(login->passwordBox(), Qt::Key_Return);
}

}  // namespace

class UsersSettingsTest : public QObject {
    Q_OBJECT

    QStringList notices_;
    QStringList errors_;
    QStringList questions_;
    ui::Answer answer_ = ui::Answer::No;
    int splashes_ = 0;
    std::unique_ptr<testing_support::HeardMessages> heard_;

private Q_SLOTS:
    void init() {
        notices_.clear();
        errors_.clear();
        questions_.clear();
        splashes_ = 0;
        heard_ = std::make_unique<testing_support::HeardMessages>(
            [this](const QString& text, int ms) { notices_ << text + QLatin1Char('|') + QString::number(ms); },
            [this](const QString& text, const QString&, ui::Answer defaultAnswer) {
                questions_ << text + (defaultAnswer == ui::Answer::No ? QStringLiteral("|No") : QStringLiteral("|Yes"));
                return answer_;
            },
            [this](const QString& message) { errors_ << message; });
        app::setSplashListener([this](const QString&) { ++splashes_; });
    }
    void cleanup() {
        heard_.reset();
        app::setSplashListener({});
        QVERIFY2(errors_.isEmpty(), qPrintable(errors_.join(QLatin1Char('\n'))));
    }

    // The dialog's texts (Latin look-alike letters kept), its keys and its notice.
    void loginDialogKeysAndNotice() {
        Folder f(true, false, {{QStringLiteral("Иванов"), QStringLiteral("секрет")}});
        auto db = testing_support::openDatabase(f.path());
        app::LoginDialog dialog(db->table(u"login"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Контроль доступа пользователей"));
        QVERIFY(!(dialog.windowFlags() & Qt::WindowCloseButtonHint));
        QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("heading"))->text(),
                 QString::fromUtf8("\x42\xd0\xb2\xd0\xb5\xd0\xb4\xd0\xb8\xd1\x82\xd0\xb5 имя пользователя и па\x70оль"));
        QCOMPARE(dialog.okButton()->text(), QLatin1String("OK"));
        QCOMPARE(dialog.exitButton()->text(), QString::fromUtf8("\x42ы\x78од"));
        QCOMPARE(dialog.passwordBox()->echoMode(), QLineEdit::Password);
        // Both boxes offer the edit shortcut menu (the password box neither cuts nor copies).
        QCOMPARE(rightClick(dialog.nameBox()).size(), 4);
        typeText(dialog.passwordBox(), QStringLiteral("x"));
        dialog.passwordBox()->selectAll();
        QCOMPARE(rightClick(dialog.passwordBox()).mid(0, 2), (QStringList{QStringLiteral("cut-"), QStringLiteral("copy-")}));
        dialog.passwordBox()->clear();
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));

        // Enter in the name box goes on to the password box; it does not try the login.
        typeText(dialog.nameBox(), QStringLiteral("иванов"));
        QTest::keyClick(dialog.nameBox(), Qt::Key_Return);
        QVERIFY(notices_.isEmpty());
        QVERIFY(dialog.passwordBox()->hasFocus());

        // A wrong password: the notice for 1.5 s, both boxes emptied, the name box next.
        typeText(dialog.passwordBox(), QStringLiteral("неверно"));
        QTest::keyClick(dialog.passwordBox(), Qt::Key_Return);
        QCOMPARE(notices_, QStringList{kRefused + QStringLiteral("|1500")});
        QVERIFY(dialog.nameBox()->text().isEmpty());
        QVERIFY(dialog.passwordBox()->text().isEmpty());
        QVERIFY(dialog.nameBox()->hasFocus());
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.nal(), 0);

        // Any name that finds no user gets the same notice, through "OK" as well.
        typeText(dialog.nameBox(), QStringLiteral("Иван"));
        typeText(dialog.passwordBox(), QStringLiteral("секрет"));
        QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
        QCOMPARE(notices_.size(), 2);
        QCOMPARE(notices_.last(), kRefused + QStringLiteral("|1500"));

        // The right password with Enter: accepted.
        typeText(dialog.nameBox(), QStringLiteral(" ИВАНОВ "));
        typeText(dialog.passwordBox(), QStringLiteral("секрет"));
        QTest::keyClick(dialog.passwordBox(), Qt::Key_Enter);
        QCOMPARE(dialog.nal(), 1);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!dialog.isVisible());
        QVERIFY(dialog.passwordBox()->text().isEmpty());
        QCOMPARE(notices_.size(), 2);
    }

    // What the check wipes is the password box's own text: its characters are overwritten
    // where the box holds them.
    void passwordBoxTextIsOverwrittenInPlace() {
        QLineEdit box;
        box.setEchoMode(QLineEdit::Password);
        typeText(&box, QStringLiteral("тайна"));
        QString typed = box.text();
        users::wipe(typed);
        const QString left = box.text();
        QCOMPARE(left.size(), 5);
        for (QChar c : left) QCOMPARE(c.unicode(), ushort(0));
    }

    // Escape is "Bыxод"; Enter on a focused button presses it.
    void loginDialogEscapeAndButtons() {
        Folder f(true, false, {{QStringLiteral("Иванов"), QStringLiteral("секрет")}});
        auto db = testing_support::openDatabase(f.path());
        app::LoginDialog dialog(db->table(u"login"));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        typeText(dialog.nameBox(), QStringLiteral("Иванов"));
        typeText(dialog.passwordBox(), QStringLiteral("секр"));
        QTest::keyClick(dialog.passwordBox(), Qt::Key_Escape);
        QCOMPARE(dialog.nal(), 0);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(dialog.passwordBox()->text().isEmpty());
        QVERIFY(notices_.isEmpty());

        // Enter on a button with the focus presses that button.
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        dialog.okButton()->setFocus();
        QTest::keyClick(dialog.okButton(), Qt::Key_Return);
        QCOMPARE(notices_, QStringList{kRefused + QStringLiteral("|1500")});
        dialog.exitButton()->setFocus();
        QTest::keyClick(dialog.exitButton(), Qt::Key_Return);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.nal(), 0);
    }

    // Start-up with the login on and two users: a wrong password, then the second user;
    // "Bыxод" ends the run before the menu.
    void startUpWithLogin() {
        Folder f(true, false, {{QStringLiteral("Иванов"), QStringLiteral("один")}, {QStringLiteral("Петрова"), QStringLiteral("два")}});
        whenShown(Await::ModalDialog, [](QWidget* dialog) {
            typeLogin(dialog, QStringLiteral("Петрова"), QStringLiteral("один"));
            typeLogin(dialog, QStringLiteral("петрова"), QStringLiteral("два"));
        });
        {
            Run run(f.path());
            QVERIFY(run.goesOn());
            QCOMPARE(run.state.session.nal, 1);
            QCOMPARE(notices_, QStringList{kRefused + QStringLiteral("|1500")});
            QVERIFY(run.outcome.window->journalWindow());
            // The dialog let go of `login`: start-up closed every table.
            QVERIFY(!run.state.session.database->isOpen(u"login"));
        }
        whenShown(Await::ModalDialog, [](QWidget* dialog) {
            QTest::mouseClick(qobject_cast<app::LoginDialog*>(dialog)->exitButton(), Qt::LeftButton);
        });
        Run given(f.path());
        QVERIFY(!given.goesOn());
        QVERIFY(given.outcome.failure.isEmpty());
        QCOMPARE(given.state.session.nal, 0);
        QCOMPARE(splashes_, 0);  // switched off
    }

    // No users at all and the login on: nobody gets in; "Bыxод" ends the run.
    void noUsersNobodyGetsIn() {
        Folder f(false, false);
        whenShown(Await::ModalDialog, [](QWidget* dialog) {
            typeLogin(dialog, QString(), QString());
            auto* login = qobject_cast<app::LoginDialog*>(dialog);
            QTest::keyClick(login->passwordBox(), Qt::Key_Escape);
        });
        Run run(f.path());
        QVERIFY(!run.goesOn());
        QCOMPARE(notices_, QStringList{kRefused + QStringLiteral("|1500")});
        QCOMPARE(splashes_, 1);  // the splash came first
    }

    // The settings window writes at once; login off and on again take effect at the next
    // start, and so does the colour; "О программе" shows the splash even when switched off.
    void settingsTakeEffectAtTheNextStart() {
        Folder f(false, true);
        QString folder = f.path();
        {
            Run run(folder, 800);
            QVERIFY(run.goesOn());
            QCOMPARE(splashes_, 1);
            app::SettingsWindow window(run.state.session, run.outcome.window.get());
            QCOMPARE(window.windowTitle(), QStringLiteral("Настройки программы"));
            QVERIFY(!(window.windowFlags() & Qt::WindowMaximizeButtonHint));
            QCOMPARE(window.checkBox("kl")->text(), QStringLiteral("Отключить заставку"));
            QCOMPARE(window.checkBox("kl1")->text(), QStringLiteral("Отключить вход по паролю"));
            QVERIFY(!window.checkBox("kl")->isChecked());
            QVERIFY(window.checkBox("kl1")->isChecked());
            QCOMPARE(window.colourBox()->currentText(), QStringLiteral("Зеленый"));
            QStringList names;
            for (int i = 0; i < window.colourBox()->count(); ++i) names << window.colourBox()->itemText(i);
            QCOMPARE(names, (QStringList{"Зеленый", "Желтый", "Красный", "Серый"}));

            window.checkBox("kl")->click();   // splash off
            window.checkBox("kl1")->click();  // login on
            window.colourBox()->setCurrentIndex(3);
            QCOMPARE(run.state.session.svt1, (state::Rgb{196, 196, 196}));  // at once, for the next redraw
            // Written at once: another reader sees it while the window is open.
            data::TableLease nast = run.state.session.database->table(u"nast");
            const settings::Settings now = settings::read(*nast);
            QVERIFY(now.splashOff);
            QVERIFY(!now.loginOff);
            QCOMPARE(now.svet, QStringLiteral("Серый"));

            // "О программе" with the splash switched off.
            run.outcome.window->serviceAction(app::MainWindow::ServiceBar::About)->trigger();
            QCOMPARE(splashes_, 2);
        }
        // The login is on now: the dialog comes, no splash before it.
        whenShown(Await::ModalDialog, [](QWidget* dialog) {
            QTest::keyClick(qobject_cast<app::LoginDialog*>(dialog)->passwordBox(), Qt::Key_Escape);
        });
        {
            Run run(folder, 800);
            QVERIFY(!run.goesOn());
            QCOMPARE(splashes_, 2);
        }
        // Login off again from the command line (the tool needs the database for itself).
        QProcess tool;
        tool.start(QStringLiteral(JOURNAL_TOOL_PATH), {QStringLiteral("-C"), folder, QStringLiteral("login"), QStringLiteral("off")});
        QVERIFY(tool.waitForFinished(30000));
        QCOMPARE(tool.exitCode(), 0);
        {
            Run run(folder, 800);
            QVERIFY(run.goesOn());
            QCOMPARE(run.state.session.svt1, (state::Rgb{196, 196, 196}));
            // Typed text that begins with no colour's name: stored as typed, the colour stays.
            app::SettingsWindow window(run.state.session, run.outcome.window.get());
            // The stored name is the list's item: the arrows go on from it.
            QCOMPARE(window.colourBox()->currentIndex(), 3);
            QTest::keyClick(window.colourBox(), Qt::Key_Up);
            QCOMPARE(run.state.session.svt1, (state::Rgb{255, 0, 0}));
            QTest::keyClick(window.colourBox(), Qt::Key_Down);
            QCOMPARE(run.state.session.svt1, (state::Rgb{196, 196, 196}));
            window.colourBox()->setFocus();
            window.colourBox()->lineEdit()->selectAll();
            typeText(window.colourBox()->lineEdit(), QStringLiteral(" Синий"));
            QCOMPARE(run.state.session.svt1, (state::Rgb{196, 196, 196}));
            data::TableLease nast = run.state.session.database->table(u"nast");
            QCOMPARE(settings::read(*nast).svet, QStringLiteral("Синий"));
            // Each keystroke counts: "Желт" is no colour's name yet, "Желтый" is.
            window.colourBox()->lineEdit()->selectAll();
            typeText(window.colourBox()->lineEdit(), QStringLiteral("Желт"));
            QCOMPARE(run.state.session.svt1, (state::Rgb{196, 196, 196}));
            typeText(window.colourBox()->lineEdit(), QStringLiteral("ый оттенок"));
            QCOMPARE(run.state.session.svt1, (state::Rgb{255, 255, 0}));
            window.colourBox()->lineEdit()->selectAll();
            typeText(window.colourBox()->lineEdit(), QStringLiteral("Синий"));
        }
        Run run(folder, 800);
        QVERIFY(run.goesOn());
        QCOMPARE(run.state.session.svt1, (state::Rgb{0, 255, 0}));  // "Синий" gives green
    }

    // The colour box stores what was typed, letter by letter, never a name the box offers
    // on its own: "С" alone is no colour's name (though "Серый" begins with it), so the
    // colour stays; a whole name sets it.
    void colourBoxStoresTheTypedText_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("grey");  // the highlight turns grey; otherwise it stays green
        QTest::newRow("first letter of a name") << QStringLiteral("С") << false;
        QTest::newRow("part of a name") << QStringLiteral("Жел") << false;
        QTest::newRow("whole name") << QStringLiteral("Серый") << true;
    }
    void colourBoxStoresTheTypedText() {
        QFETCH(QString, typed);
        QFETCH(bool, grey);
        Folder f(true, true);
        Run run(f.path(), 800);
        QVERIFY(run.goesOn());
        QCOMPARE(run.state.session.svt1, (state::Rgb{0, 255, 0}));
        app::SettingsWindow window(run.state.session, run.outcome.window.get());
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.colourBox()->setFocus();
        QTRY_VERIFY(window.colourBox()->lineEdit()->hasFocus());
        window.colourBox()->lineEdit()->selectAll();
        typeText(window.colourBox()->lineEdit(), typed);
        QCOMPARE(window.colourBox()->currentText(), typed);
        data::TableLease nast = run.state.session.database->table(u"nast");
        QCOMPARE(settings::read(*nast).svet, typed);
        QCOMPARE(run.state.session.svt1, grey ? (state::Rgb{196, 196, 196}) : (state::Rgb{0, 255, 0}));
    }

    // The third check box switches the current-law setting: the first time on, `nast` gets
    // its field under the window's own lease, and the other boxes go on writing to the new
    // table. Another holder of `nast` refuses the rewrite: a message, the box as it was.
    void currentLawCheckBox() {
        Folder f(true, true);
        Run run(f.path(), 800);
        QVERIFY(run.goesOn());
        data::TableLease nast = run.state.session.database->table(u"nast");
        QVERIFY(nast->fieldIndex(QLatin1String(law::kField)) < 0);  // a new database: no field yet
        nast = {};
        {
            app::SettingsWindow window(run.state.session, run.outcome.window.get());
            QCheckBox* law = window.checkBox(law::kField);
            QVERIFY(law);
            QCOMPARE(law->text(), QStringLiteral("Ставки НДС и бланки по действующему закону"));
            QVERIFY(!law->isChecked());
            {
                data::TableLease other = run.state.session.database->table(u"nast");
                law->click();
                QCOMPARE(errors_.size(), 1);
                QVERIFY2(errors_.front().contains(QStringLiteral("nast")), qPrintable(errors_.front()));
                QVERIFY(!law->isChecked());
                QVERIFY(!run.state.session.currentLaw);
                errors_.clear();
            }
            law->click();
            QVERIFY(law->isChecked());
            QVERIFY(run.state.session.currentLaw);
            QVERIFY(law::readCurrentLaw(*run.state.session.database));
            window.checkBox("kl")->click();  // splash on, written to the rewritten table
            nast = run.state.session.database->table(u"nast");
            QVERIFY(nast->fieldIndex(QLatin1String(law::kField)) >= 0);
            QVERIFY(!settings::read(*nast).splashOff);
            QVERIFY(settings::read(*nast).loginOff);
            nast = {};
            law->click();
            QVERIFY(!run.state.session.currentLaw);
            QVERIFY(!law::readCurrentLaw(*run.state.session.database));
        }
        QVERIFY(errors_.isEmpty());
    }

    // The users window: a user added, given a name and a password in the grid, which the
    // next start accepts; the password cell never shows it; delete asks and moves up.
    void usersWindowSetsAPasswordTheNextStartAccepts() {
        Folder f(true, true, {{QStringLiteral("Иванов"), QStringLiteral("один")}});
        {
            Run run(f.path());
            QVERIFY(run.goesOn());
            run.outcome.window->serviceAction(app::MainWindow::ServiceBar::Users)->trigger();
            auto* window = run.outcome.window->findChild<app::UsersWindow*>();
            QVERIFY(window);
            QVERIFY(!window->isModal());
            QCOMPARE(window->windowTitle(), QStringLiteral("Ввод имени пользователя и пароля"));
            QVERIFY(window->addButton()->text().isEmpty());
            QVERIFY(!window->addButton()->icon().isNull());
            QVERIFY(window->deleteButton()->text().isEmpty());
            QVERIFY(QTest::qWaitForWindowActive(window));
            ui::GridView* grid = window->grid();
            ui::GridModel* model = grid->gridModel();
            QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Имя"));
            QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Пароль"));
            QCOMPARE(model->rowCount(), 1);
            QCOMPARE(model->index(0, 1).data().toString(), QString());  // a stored hash is never shown

            QTest::mouseClick(window->addButton(), Qt::LeftButton);
            QCOMPARE(model->rowCount(), 2);
            QCOMPARE(grid->currentIndex().row(), 1);
            QVERIFY(grid->hasFocus());
            grid->setCurrentIndex(model->index(1, app::UsersWindow::kNameColumn));
            typeText(grid, QStringLiteral("Сидорова"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QTRY_VERIFY(grid->hasFocus());
            grid->setCurrentIndex(model->index(1, app::UsersWindow::kPasswordColumn));
            QTest::keyClick(grid, Qt::Key_F2);
            auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            QVERIFY(editor);
            QCOMPARE(editor->echoMode(), QLineEdit::Password);
            QVERIFY(editor->text().isEmpty());
            typeText(editor, QStringLiteral(" тайна "));
            QTest::keyClick(editor, Qt::Key_Return);
            data::Table* login = model->table();
            QTRY_VERIFY(!login->record(2).text(u"pwhash").isEmpty());  // the view commits from its event loop
            const data::Record added = login->record(2);
            QCOMPARE(added.text(u"userid").trimmed(), QStringLiteral("Сидорова"));
            const QString hash = added.text(u"pwhash");
            QVERIFY(hash.startsWith(QLatin1String("$argon2id$")));
            QCOMPARE(model->index(1, 1).data().toString(), QString());

            // Entering the cell and leaving it without typing changes nothing.
            QTest::keyClick(grid, Qt::Key_F2);
            QVERIFY(qobject_cast<QLineEdit*>(QApplication::focusWidget()));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QTRY_VERIFY(grid->hasFocus());
            QCOMPARE(login->record(2).text(u"pwhash"), hash);

            // Delete, answered No: nothing marked, one row up.
            QTest::mouseClick(window->deleteButton(), Qt::LeftButton);
            QCOMPARE(questions_, QStringList{QStringLiteral("Удалить эту запись?|No")});
            QVERIFY(!login->record(2).isDeleted());
            QCOMPARE(login->position(), 1u);
            QCOMPARE(grid->currentIndex().row(), 0);

            QTest::mouseClick(window->exitButton(), Qt::LeftButton);
            QVERIFY(!window->isVisible());
            QCOMPARE(run.state.session.database->holders(u"login"), 0);

            data::TableLease nast = run.state.session.database->table(u"nast");
            QVERIFY(settings::setSwitch(*nast, "kl1", false).ok());
        }
        whenShown(Await::ModalDialog, [](QWidget* dialog) { typeLogin(dialog, QStringLiteral("сидорова"), QStringLiteral("тайна")); });
        Run run(f.path());
        QVERIFY(run.goesOn());
        QVERIFY(notices_.isEmpty());
    }

    // The splash window shows the folder's picture (a new folder gets the program's own),
    // or the program's title when the picture is missing or damaged; it closes on a key,
    // a click, or after 2 seconds.
    void splashWindow() {
        app::setSplashListener({});
        Folder f(false, true);
        const QString picture = QDir(f.path()).filePath(QStringLiteral("zastav.jpg"));
        QVERIFY(QFile::exists(picture));
        {
            app::SplashWindow splash(f.path());
            QVERIFY(splash.showsPicture());
            QVERIFY(!(splash.windowFlags() & Qt::WindowTitleHint) || (splash.windowFlags() & Qt::FramelessWindowHint));
            splash.show();
            QVERIFY(QTest::qWaitForWindowExposed(&splash));
            QTest::keyClick(&splash, Qt::Key_Space);
            QVERIFY(!splash.isVisible());
        }
        testing_support::writeFile(picture, QByteArrayLiteral("\xff\xd8 not a picture"));
        {
            app::SplashWindow splash(f.path());
            QVERIFY(!splash.showsPicture());
            QCOMPARE(splash.findChild<QLabel*>(QStringLiteral("picture"))->text(), QString::fromUtf16(app::kProductTitle));
            splash.show();
            QTest::mouseClick(&splash, Qt::LeftButton);
            QVERIFY(!splash.isVisible());
        }
        QVERIFY(QFile::remove(picture));
        QElapsedTimer clock;
        clock.start();
        app::showSplash(f.path(), nullptr);  // waits until it has closed by itself
        QVERIFY(clock.elapsed() >= app::SplashWindow::kShownMs - 50);
        QVERIFY(clock.elapsed() < 10000);
        QVERIFY(errors_.isEmpty());
    }

    // The help window: modeless, its text edited and kept for the next opening.
    void helpEditedAndKept() {
        Folder f(true, true);
        {
            Run run(f.path());
            QVERIFY(run.goesOn());
            run.outcome.window->serviceAction(app::MainWindow::ServiceBar::Help)->trigger();
            auto* help = run.outcome.window->findChild<app::HelpWindow*>();
            QVERIFY(help);
            QVERIFY(!help->isModal());
            QCOMPARE(help->windowTitle(), QStringLiteral("Помощь"));
            QVERIFY(help->textBox()->toPlainText().startsWith(QStringLiteral("Журнал счетов-фактур")));
            QVERIFY(QTest::qWaitForWindowActive(help));
            help->textBox()->moveCursor(QTextCursor::End);
            typeText(help->textBox(), QStringLiteral(" Дополнено"));
            // The edit shortcut menu: "Вставить" pastes the clipboard at the caret.
            QGuiApplication::clipboard()->setText(QStringLiteral("."));
            const QStringList bars = rightClick(help->textBox()->viewport(), [](QMenu* menu) {
                menu->findChild<QAction*>(QStringLiteral("paste"))->trigger();
            });
            QCOMPARE(bars, (QStringList{QStringLiteral("cut-"), QStringLiteral("copy-"), QStringLiteral("paste"),
                                        QStringLiteral("delete-")}));
            {
                data::TableLease table = run.state.session.database->table(u"help");
                QVERIFY(settings::helpText(*table).endsWith(QStringLiteral(" Дополнено.")));
            }
            QTest::mouseClick(help->exitButton(), Qt::LeftButton);
            QVERIFY(!help->isVisible());
            QCOMPARE(run.state.session.database->holders(u"help"), 0);
        }
        // Kept: the next start's help window shows it.
        Run run(f.path());
        QVERIFY(run.goesOn());
        run.outcome.window->serviceAction(app::MainWindow::ServiceBar::Help)->trigger();
        auto* again = run.outcome.window->findChild<app::HelpWindow*>();
        QVERIFY(again);
        QVERIFY(again->textBox()->toPlainText().endsWith(QStringLiteral(" Дополнено.")));
        again->close();
    }
};

QTEST_MAIN(UsersSettingsTest)
#include "test_users_settings.moc"
