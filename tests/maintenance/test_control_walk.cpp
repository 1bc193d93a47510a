// Every control does its job: a walk over every entry of the main menu and the service
// list and every button of every window, as a table of (control, what must happen). Each
// row starts from the main window with the journal open on a database with invoices, and
// fails when the control does nothing.
#include "maintenance_fixture.h"
#include "app/modal_helper.h"
#include "support/fixed_today.h"
#include "support/heard_messages.h"
#include "support/temp_folder.h"

#include "app/main_window.h"
#include "app/splash_window.h"
#include "law/current_law.h"
#include "settings/settings.h"
#include "journal/journal_model.h"
#include "journal/journal_window.h"
#include "maintenance/folder_chooser.h"
#include "maintenance/maintenance_windows.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using namespace testing_support;

namespace {

using Bar = app::MainWindow::ServiceBar;

class Walk {
public:
    // The order matters: the database is filled and its tables closed first, then the handlers are
    // installed, and the main window is built last, so anything it shows or reads already meets
    // the prepared state.
    Walk() {
        // Two separate folders are used: the database lives in `folder`, while `media` starts
        // without any files from here and serves as the target of backups, loads and exports.
        state.session.workingFolder = folder.path();
        state.session.database = openDatabase(folder.path());
        // The rows count on what this puts in: two invoices of March 2012 and one supplier.
        // Changing the fixture changes the row counts and the record number expected further down.
        fillJournal(*state.session.database);
        // An invoice of the current month with a line, which the journal shows.
        appendRecord(*state.session.database->table(u"regist"),
                     {{QStringLiteral("nomer"), 50}, {QStringLiteral("dats"), format::today()},
                      {QStringLiteral("pokup"), QStringLiteral("Текущий")}});
        // The single line of invoice 50 has matching sums: 2 x 10 = 20, tax at 18 percent 3.60,
        // together 23.60. The row for the calculate button expects exactly these totals in the
        // invoice.
        appendRecord(*state.session.database->table(u"scheta"),
                     {{QStringLiteral("schfakt"), 50}, {QStringLiteral("tovar"), QStringLiteral("Гайка")},
                      {QStringLiteral("kolvo"), 2}, {QStringLiteral("cena"), 10}, {QStringLiteral("stnds"), QStringLiteral("18.00")},
                      {QStringLiteral("stoim"), 20}, {QStringLiteral("sumnalog"), *data::Decimal::parse(std::string_view("3.60"))},
                      {QStringLiteral("stoimnds"), *data::Decimal::parse(std::string_view("23.60"))}});
        state.session.database->closeAllTables();
        // Messages end up in lists instead of on the screen, so no row waits for a person.
        // Questions are answered No, which is why the exit and delete rows can check that the
        // question was asked and still find their data in place.
        heard = std::make_unique<HeardMessages>([this](const QString& t, int) { notices << t; },
                                                [this](const QString& t, const QString&, ui::Answer) {
                                                    questions << t;
                                                    return ui::Answer::No;
                                                },
                                                [this](const QString& m) { errors << m; });
        // Replaces the system folder dialog: each call is counted and answers with the path of
        // `media`, so a browse button gets a known folder at once.
        maintenance::FolderChooser::setDialog([this](QWidget*, const QString&, int, const QString&) {
            ++chooserCalls;
            return media.path();
        });
        app::setSplashListener([this](const QString&) { ++splashes; });
        window = std::make_unique<app::MainWindow>(state, app::MainWindow::screenLayoutFor(false));
        window->installMenu();
        window->show();
        // The journal opens on the month of the fixed day, so invoice 50 is the one row shown and
        // therefore the current invoice of the rows that open, copy or delete one.
        window->showJournal();
    }
    // Leaves nothing behind for the next row, which builds its own Walk in the same process. A row
    // that failed halfway may have left windows open, so they are closed here and not in the rows.
    ~Walk() {
        // The main window is left out because `window` owns it and destroys it below. The loop
        // runs over a copy of the widget list, and a window that deletes itself on close only
        // posts its deletion, so the pointers stay valid during the loop.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != window.get() && w->isVisible()) w->close();
        // Posted deletions normally wait for an event loop, and none is running here. Sending them
        // now destroys the closed windows while the main window and the state still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        window.reset();
        // Both hooks are global and hold `this`; left in place they would call into a destroyed
        // Walk. They are cleared after the main window is gone, so it can't reach the real dialog
        // on its way out.
        maintenance::FolderChooser::setDialog({});
        app::setSplashListener({});
    }

    // Null when no journal window is open, which the rows use as a check in itself. `journalRows`
    // and the lookups that go on to use the journal need it open.
    journal::JournalWindow* journal() const { return qobject_cast<journal::JournalWindow*>(window->journalWindow()); }
    // Finds a child at any depth by type and object name. The default type covers the controls
    // that are only clicked; text boxes, lists and spinners need their own type named. When
    // nothing matches, the warning names the control and the window, as callers use the result
    // straight away.
    template <typename T = QAbstractButton>
    T* in(QWidget* w, const char* name) const {
        T* c = w ? w->findChild<T*>(QLatin1String(name)) : nullptr;
        if (!c) qWarning("no control %s in %s", name, w ? qPrintable(w->objectName()) : "nothing");
        return c;
    }
    int journalRows() const { return journal()->model()->rowCount(); }
    // Runs `act` on the window named `name` once it is shown (from the loop that shows it);
    // a window the act leaves open is closed. Returns whether it was shown.
    void whenWindow(const QString& name, std::function<void(QWidget*)> act, bool closeAfter = true) {
        // The watcher has to be set before the click that opens the window: a modal window keeps
        // that click from returning, so code after it would run only once the window is gone.
        // Several watchers can wait together, each for its own name.
        whenShown(
            Await::WindowNamed,
            [this, act, closeAfter](QWidget* w) {
                // The name is noted before the act runs, so a window opened from inside the act
                // comes later in `shown`. The rows with nested windows compare this order, for
                // example "vibper" and then "preview".
                shown << w->objectName();
                act(w);
                // An act that pressed the window's own exit button has hidden it already, so only
                // a window still visible is closed. This also happens when a check inside the act
                // fails, because the check returns from the act alone.
                if (closeAfter && w->isVisible()) w->close();
            },
            name);
    }
    // Opens the invoice window of the current invoice and runs `act` in it.
    void inInvoiceWindow(std::function<void(QWidget*)> act, bool closeAfter = true) {
        // The watcher goes first and the click second, as the click returns only after the invoice
        // window has closed. Rows can therefore check the results directly after this call.
        whenWindow(QStringLiteral("schfak"), std::move(act), closeAfter);
        in(journal(), "openInvoiceButton")->click();
    }
    // Opens the supplier upkeep from the service list and runs `act` in it.
    void inSupplierUpkeep(std::function<void(QWidget*)> act) {
        whenWindow(QStringLiteral("post1"), std::move(act));
        window->serviceAction(Bar::SupplierDirectory)->trigger();
    }
    // Meant for windows that stay open beside the running code, where a row goes on working with
    // the window after the trigger returns. Gives null when no visible top-level window has the
    // name, so its negation checks that a window has closed.
    QWidget* visible(const QString& name) const {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->objectName() == name) return w;
        return nullptr;
    }
    std::uint32_t records(const char* table) { return state.session.database->table(QString::fromLatin1(table))->recordCount(); }

    // Declared first so that it is in force before the constructor body asks for today's date for
    // invoice 50. Without a fixed day the month row and the journal's first view would depend on
    // the calendar.
    testing_support::FixedToday day{QDate(2027, 4, 15)};  // the journal opens on April 2027
    TempFolder folder;
    TempFolder media;
    // Members are destroyed in reverse order, so the state with its open database goes before the
    // temporary folders that hold its files, and after the main window.
    AppState state;
    std::unique_ptr<HeardMessages> heard;
    std::unique_ptr<app::MainWindow> window;
    // `shown` keeps the order in which watched windows appeared and holds a name twice when a
    // window comes back. Windows nobody watches for are not in it.
    QStringList notices, questions, errors, shown;
    int chooserCalls = 0;
    int splashes = 0;
};

// `run` returns nothing, because the QtTest checks leave the enclosing function with a plain
// `return`. A failed check ends the lambda it stands in, not its caller.
struct Row {
    const char* control;
    const char* mustHappen;
    std::function<void(Walk&)> run;
};

const std::vector<Row>& rows() {
    // Built once and kept for the whole program, so the index handed out by the data function
    // means the same row when the test fetches it.
    static const std::vector<Row> table{
        // ---- the main menu
        {"menu: Журнал счетов-фактур", "reopens the journal window afresh",
         [](Walk& w) {
             w.in(w.journal(), "exitButton")->click();
             // The journal may disappear only after pending events are handled, so the row waits
             // for it. Otherwise the menu entry could meet the old window, and nothing would be
             // reopened.
             QTRY_VERIFY(!w.window->journalWindow());
             w.window->journalPad()->trigger();
             QVERIFY(w.journal());
         }},
        {"menu: Выход", "asks \"Выйти из программы?\"; No keeps everything",
         [](Walk& w) {
             w.window->exitPad()->trigger();
             QCOMPARE(w.questions, QStringList{QStringLiteral("Выйти из программы?")});
             QVERIFY(!w.window->hasShutDown());
             QVERIFY(w.journal());
         }},
        {"menu: Сервис", "opens the service list",
         [](Walk& w) {
             w.window->serviceMenu()->menuAction()->trigger();
             QTRY_VERIFY(w.window->serviceMenu()->isVisible());
             w.window->serviceMenu()->close();
         }},
        {"service: Справочник поставщиков", "opens the supplier upkeep post1",
         [](Walk& w) {
             w.inSupplierUpkeep([](QWidget*) {});
             QCOMPARE(w.shown, QStringList{QStringLiteral("post1")});
         }},
        {"service: Настройка  интерфейса", "opens nastr; its boxes write nast at once; Выход closes it",
         [](Walk& w) {
             // The checks before the exit click run inside the window's own loop. Both boxes are
             // clicked once and expected to be on afterwards, so they have to start off.
             w.whenWindow(QStringLiteral("nastr"), [&](QWidget* d) {
                 w.in<QCheckBox>(d, "kl")->click();
                 w.in<QCheckBox>(d, law::kField)->click();
                 w.in<QComboBox>(d, "svet")->setCurrentIndex(2);
                 w.in(d, "exit")->click();
                 QVERIFY(!d->isVisible());
             });
             w.window->serviceAction(Bar::Settings)->trigger();
             QCOMPARE(w.shown, QStringList{QStringLiteral("nastr")});
             // Read back from the table and not from the window, which is closed by now. The
             // current law is checked twice, in the session and in the database, since a change
             // must reach both.
             const settings::Settings now = settings::read(*w.state.session.database->table(u"nast"));
             QVERIFY(now.splashOff);
             QCOMPARE(now.svet, QStringLiteral("Красный"));
             QVERIFY(w.state.session.currentLaw);
             QVERIFY(law::readCurrentLaw(*w.state.session.database));
         }},
        {"service: Изменение пользователя и пароля", "opens the users window beside the journal; add, delete, Выход",
         [](Walk& w) {
             // This window does not block, so the trigger returns with it open and the row works
             // on it directly instead of through a watcher.
             w.window->serviceAction(Bar::Users)->trigger();
             QWidget* users = w.visible(QStringLiteral("login"));
             QVERIFY(users);
             QVERIFY(w.journal());  // modeless: the journal stays
             const std::uint32_t before = w.records("login");
             w.in(users, "add")->click();
             QCOMPARE(w.records("login"), before + 1);
             // The answer is No, so the row proves the question and not a removal.
             w.in(users, "delete")->click();
             QCOMPARE(w.questions, QStringList{QStringLiteral("Удалить эту запись?")});
             w.in(users, "exit")->click();
             QTRY_VERIFY(!w.visible(QStringLiteral("login")));
         }},
        {"service: Помощь", "opens the help window; an edit is stored; Выход closes it",
         [](Walk& w) {
             w.window->serviceAction(Bar::Help)->trigger();
             QWidget* help = w.visible(QStringLiteral("help"));
             QVERIFY(help);
             w.in<QPlainTextEdit>(help, "nn")->setPlainText(QStringLiteral("Справка по программе"));
             // Compared before the exit click, which shows that the text is stored by the edit
             // itself and not by closing the window.
             QCOMPARE(settings::helpText(*w.state.session.database->table(u"help")), QStringLiteral("Справка по программе"));
             w.in(help, "exit")->click();
             QTRY_VERIFY(!w.visible(QStringLiteral("help")));
         }},
        {"service: О программе", "shows the splash window",
         [](Walk& w) {
             w.window->serviceAction(Bar::About)->trigger();
             // Exactly one, so the row also fails if opening the main window had already shown a
             // splash.
             QCOMPARE(w.splashes, 1);
         }},
        {"service: Архивирование базы", "closes the journal and shows pred3",
         [](Walk& w) {
             w.window->serviceAction(Bar::Backup)->trigger();
             QVERIFY(!w.window->journalWindow());
             QVERIFY(w.visible(QStringLiteral("pred3")));
         }},
        {"service: Загрузка из архива/предыдущей версии", "closes the journal and shows za0",
         [](Walk& w) {
             w.window->serviceAction(Bar::Load)->trigger();
             QVERIFY(!w.window->journalWindow());
             QVERIFY(w.visible(QStringLiteral("za0")));
         }},
        {"service: Переиндексация базы", "closes the journal and shows the three table views",
         [](Walk& w) {
             // Three modal windows come one after another, and this handler sets itself up again
             // for each. After the first and second the list holds 1 and 2 names, so it waits for
             // another; after the third it holds 3 and stops. It is a named `std::function` so
             // that it can refer to itself.
             std::function<void(QWidget*)> close = [&](QWidget* v) {
                 w.shown << v->objectName();
                 // Must come before `reject`, since closing this view lets the next one appear,
                 // and without a waiting handler that one would block the row.
                 if (w.shown.size() < 3) whenShown(Await::ModalDialog, close);
                 static_cast<QDialog*>(v)->reject();
             };
             whenShown(Await::ModalDialog, close);
             w.window->serviceAction(Bar::Reindex)->trigger();
             QCOMPARE(w.shown, (QStringList{"reind_regist", "reind_post", "reind_pol"}));
             QVERIFY(!w.window->journalWindow());
             QVERIFY(w.notices.contains(QStringLiteral("Переиндексация завершена")));
         }},
        // ---- the backup and load windows
        {"pred3: Далее", "closes pred3 and opens pred4",
         [](Walk& w) {
             w.window->serviceAction(Bar::Backup)->trigger();
             w.whenWindow(QStringLiteral("pred4"), [](QWidget*) {});
             w.in(w.visible(QStringLiteral("pred3")), "next")->click();
             // The next window opens some time after the click returns, so the row waits for its
             // name. The list is compared as a whole, which also rules out a second showing.
             QTRY_COMPARE(w.shown, QStringList{QStringLiteral("pred4")});
             QVERIFY(!w.visible(QStringLiteral("pred3")));
         }},
        {"pred4: browse", "stores the chosen folder and shows it",
         [](Walk& w) {
             w.window->serviceAction(Bar::Backup)->trigger();
             w.whenWindow(QStringLiteral("pred4"), [&](QWidget* d) {
                 w.in<QToolButton>(d, "browse")->click();
                 QCOMPARE(w.in<QLineEdit>(d, "folder")->text(), w.media.path());
             });
             w.in(w.visible(QStringLiteral("pred3")), "next")->click();
             // Waiting here is what lets pred4 appear at all. Without it the row could end before
             // the act ran, and the comparison inside the act would never be made.
             QTRY_COMPARE(w.chooserCalls, 1);
         }},
        {"pred4: Далее", "backs the database up into the folder's fbackup",
         [](Walk& w) {
             w.window->serviceAction(Bar::Backup)->trigger();
             w.whenWindow(QStringLiteral("pred4"), [&](QWidget* d) {
                 // The folder has to be chosen before going on, because the backup is looked for
                 // below that same path in `media`.
                 w.in<QToolButton>(d, "browse")->click();
                 w.in(d, "next")->click();
             });
             w.in(w.visible(QStringLiteral("pred3")), "next")->click();
             QTRY_VERIFY(w.notices.contains(QStringLiteral("Архивирование базы завершено!")));
             QVERIFY(QFileInfo::exists(w.media.path() + QStringLiteral("/fbackup/journal.dbc")));
         }},
        {"za0: Далее", "closes za0 and opens za1",
         [](Walk& w) {
             w.window->serviceAction(Bar::Load)->trigger();
             w.whenWindow(QStringLiteral("za1"), [](QWidget*) {});
             w.in(w.visible(QStringLiteral("za0")), "next")->click();
             QTRY_COMPARE(w.shown, QStringList{QStringLiteral("za1")});
         }},
        {"za1: browse", "stores the chosen folder and shows it",
         [](Walk& w) {
             w.window->serviceAction(Bar::Load)->trigger();
             w.whenWindow(QStringLiteral("za1"), [&](QWidget* d) {
                 w.in<QToolButton>(d, "browse")->click();
                 QCOMPARE(w.in<QLineEdit>(d, "folder")->text(), w.media.path());
             });
             w.in(w.visible(QStringLiteral("za0")), "next")->click();
             QTRY_COMPARE(w.chooserCalls, 1);
         }},
        {"za1: Далее", "loads from the folder (here without the database sign: the two notices)",
         [](Walk& w) {
             w.window->serviceAction(Bar::Load)->trigger();
             w.whenWindow(QStringLiteral("za1"), [&](QWidget* d) {
                 w.in<QToolButton>(d, "browse")->click();
                 w.in(d, "next")->click();
             });
             w.in(w.visible(QStringLiteral("za0")), "next")->click();
             // The whole list is compared, so the two notices must come in this order with no
             // other before them.
             QTRY_COMPARE(w.notices, (QStringList{QStringLiteral("В выбранной папке отсутствует информация!!!"),
                                                  QStringLiteral("Перенос данных завершен!")}));
         }},
        // ---- the journal window
        {"journal: year spinner", "shows the invoices of the year chosen",
         [](Walk& w) {
             // Starts from 1, invoice 50 of April 2027. The month list counts from 0 for January,
             // so index 2 with 2012 means March 2012, where the two fixture invoices lie.
             QCOMPARE(w.journalRows(), 1);
             w.in<QComboBox>(w.journal(), "monthList")->setCurrentIndex(2);
             w.in<QSpinBox>(w.journal(), "yearSpinner")->setValue(2012);
             QTRY_COMPARE(w.journalRows(), 2);
         }},
        {"journal: month list", "shows the invoices of the month chosen",
         [](Walk& w) {
             const int now = format::today().month();
             // Picks a month that differs from today's: with the fixed day `now` is 4, so index 0,
             // January 2027, is chosen and has no invoices. Only in January would index 1 be
             // taken, as choosing the month already shown would change nothing.
             w.in<QComboBox>(w.journal(), "monthList")->setCurrentIndex(now == 1 ? 1 : 0);
             QTRY_COMPARE(w.journalRows(), 0);
         }},
        {"journal: list header", "orders the list by the column clicked",
         [](Walk& w) {
             QHeaderView* header = w.journal()->list()->horizontalHeader();
             const int column = w.journal()->model()->columnOf("pokup");
             // A header gets its mouse events through its viewport. Five pixels past the left edge
             // keeps the click inside the column and off the border, where it would start a resize
             // instead.
             QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                               QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
             QTRY_COMPARE(w.state.session.database->table(u"regist")->orderTag(), QStringLiteral("POKUP"));
         }},
        {"journal: Новый документ", "opens the numbering dialog",
         [](Walk& w) {
             w.whenWindow(QStringLiteral("numberingDialog"), [](QWidget*) {});
             w.in(w.journal(), "newInvoiceButton")->click();
             QCOMPARE(w.shown, QStringList{QStringLiteral("numberingDialog")});
         }},
        {"numbering: Ввод", "appends the invoice under the number typed",
         [](Walk& w) {
             const std::uint32_t before = w.records("regist");
             w.whenWindow(QStringLiteral("numberingDialog"), [&](QWidget* d) {
                 w.in<QLineEdit>(d, "numberBox")->setText(QStringLiteral("777"));
                 w.in(d, "enterButton")->click();
             });
             // Both watchers are set before the one click, since entering the number leads on to
             // the invoice window while that click is still running. The second closes the invoice
             // window again.
             w.whenWindow(QStringLiteral("schfak"), [](QWidget*) {});
             w.in(w.journal(), "newInvoiceButton")->click();
             QCOMPARE(w.records("regist"), before + 1);
         }},
        {"journal: Копировать", "opens the numbering dialog for the copy",
         [](Walk& w) {
             w.whenWindow(QStringLiteral("numberingDialog"), [](QWidget*) {});
             w.in(w.journal(), "copyInvoiceButton")->click();
             QCOMPARE(w.shown, QStringList{QStringLiteral("numberingDialog")});
             // The numbering dialog is closed without a number, yet the buyer of invoice 50 must
             // already have been taken over. Trimming removes the padding a fixed-width text field
             // may carry.
             QCOMPARE(w.state.copied.a10.trimmed(), QStringLiteral("Текущий"));
         }},
        {"journal: Удалить", "asks \"Удалить эту запись?\"",
         [](Walk& w) {
             w.in(w.journal(), "deleteInvoiceButton")->click();
             QCOMPARE(w.questions, QStringList{QStringLiteral("Удалить эту запись?")});
         }},
        {"journal: Все С-Ф.", "lists the invoices of every month",
         [](Walk& w) {
             w.in(w.journal(), "allInvoicesButton")->click();
             // The two of March 2012 and invoice 50 make 3.
             QTRY_COMPARE(w.journalRows(), 3);
         }},
        {"journal: Счет-Фактура", "opens the invoice window on the current invoice",
         [](Walk& w) {
             w.inInvoiceWindow([](QWidget*) {});
             QCOMPARE(w.shown, QStringList{QStringLiteral("schfak")});
             QCOMPARE(w.state.journal.regnomer, data::Decimal::fromInt(50));
         }},
        {"journal: Журнал учета", "asks for the period",
         [](Walk& w) {
             w.whenWindow(QStringLiteral("vibper"), [](QWidget*) {});
             w.in(w.journal(), "registrationJournalButton")->click();
             QCOMPARE(w.shown, QStringList{QStringLiteral("vibper")});
         }},
        {"period: Далее", "confirms the period (vvv 1) and previews the registration journal",
         [](Walk& w) {
             w.whenWindow(QStringLiteral("vibper"), [&](QWidget* d) {
                 // Set from inside the period window, before the button that leads to the preview
                 // is pressed, so the preview finds its watcher waiting.
                 w.whenWindow(QStringLiteral("preview"), [](QWidget*) {});
                 w.in(d, "nextButton")->click();
             });
             w.in(w.journal(), "registrationJournalButton")->click();
             QCOMPARE(w.state.dialogs.vvv, 1);
             QCOMPARE(w.shown, (QStringList{"vibper", "preview"}));
         }},
        {"journal: Книга продаж", "asks for the period, writes the workbook and opens it",
         [](Walk& w) {
             QStringList opened;
             // The workbook goes to the temporary folder, and the opener only notes the path and
             // reports success, so no spreadsheet program starts. The size check then shows that
             // the file was really written.
             w.journal()->salesBookOutput.folder = w.media.path();
             w.journal()->salesBookOutput.open = [&](const QString& path) {
                 opened << path;
                 return true;
             };
             w.whenWindow(QStringLiteral("vibper"), [&](QWidget* d) { w.in(d, "nextButton")->click(); });
             w.in(w.journal(), "salesBookButton")->click();
             QCOMPARE(w.shown, QStringList{QStringLiteral("vibper")});
             QTRY_COMPARE(opened.size(), 1);
             QVERIFY(QFileInfo(opened.front()).size() > 0);
             QVERIFY(opened.front().startsWith(w.media.path()));
         }},
        {"journal: Выход", "closes the journal window; the menu stays",
         [](Walk& w) {
             w.in(w.journal(), "exitButton")->click();
             QTRY_VERIFY(!w.window->journalWindow());
             QVERIFY(w.window->isVisible());
         }},
        // ---- the invoice window
        {"invoice: ОК", "closes the invoice window",
         [](Walk& w) {
             // Set as the last step of the act. A failed wait leaves only the act, so this flag
             // tells the row whether the act ran to its end, or at all.
             bool closed = false;
             w.inInvoiceWindow([&](QWidget* d) {
                 w.in(d, "okButton")->click();
                 QTRY_VERIFY(!d->isVisible());
                 closed = true;
             });
             QVERIFY(closed);
         }},
        {"invoice: Аванс", "stores the advance mark",
         [](Walk& w) {
             w.inInvoiceWindow([&](QWidget* d) { w.in<QCheckBox>(d, "avans")->click(); });
             auto regist = w.state.session.database->table(u"regist");
             // The window is closed by now, so the mark is read from the record itself; `poz1`
             // gives the record number of the invoice that was open.
             regist->go(w.state.journal.poz1);
             QVERIFY(regist->logical(u"avans"));
         }},
        {"invoice: Просмотр + Документ", "previews the printed invoice, then the invoice window is back",
         [](Walk& w) {
             w.inInvoiceWindow(
                 [&](QWidget* d) {
                     // Set to a fixed state and not clicked, so the row does not depend on how the
                     // box starts.
                     w.in<QCheckBox>(d, "preview")->setChecked(true);
                     // The watcher for the returning invoice window is set only while the preview
                     // is up. It therefore stands for the second showing, which adds the third
                     // name and is closed by it; the `false` below keeps the outer watcher from
                     // closing the window itself.
                     w.whenWindow(QStringLiteral("preview"), [&](QWidget*) { w.whenWindow(QStringLiteral("schfak"), [](QWidget*) {}); });
                     w.in(d, "documentButton")->click();
                 },
                 false);
             QCOMPARE(w.shown, (QStringList{"schfak", "preview", "schfak"}));
         }},
        {"invoice: Документ", "opens the printer dialog, then the invoice window is back",
         [](Walk& w) {
             w.inInvoiceWindow(
                 [&](QWidget* d) {
                     // With the preview box off the same button leads to the printer dialog. The
                     // watcher closes that dialog unanswered, and the invoice window must still
                     // come back.
                     w.in<QCheckBox>(d, "preview")->setChecked(false);
                     w.whenWindow(QStringLiteral("printDialog"), [&](QWidget*) { w.whenWindow(QStringLiteral("schfak"), [](QWidget*) {}); });
                     w.in(d, "documentButton")->click();
                 },
                 false);
             QCOMPARE(w.shown, (QStringList{"schfak", "printDialog", "schfak"}));
         }},
        {"invoice: Рассчитать", "stores the invoice totals from its lines",
         [](Walk& w) {
             w.inInvoiceWindow([&](QWidget* d) { w.in(d, "calculateButton")->click(); });
             auto regist = w.state.session.database->table(u"regist");
             regist->go(w.state.journal.poz1);
             // The totals of the one line entered by the constructor: 20.00 without tax and 23.60
             // with it. Comparing text also fixes the two decimal places.
             QCOMPARE(regist->number(u"summas").toString(), std::string("20.00"));
             QCOMPARE(regist->number(u"summands").toString(), std::string("23.60"));
         }},
        {"invoice: Исправление", "opens the correction window schfakis",
         [](Walk& w) {
             w.inInvoiceWindow([&](QWidget* d) {
                 w.whenWindow(QStringLiteral("schfakis"), [](QWidget*) {});
                 w.in(d, "correctionButton")->click();
             });
             QCOMPARE(w.shown, (QStringList{"schfak", "schfakis"}));
         }},
        {"correction: Выход", "closes the correction window",
         [](Walk& w) {
             bool closed = false;
             w.inInvoiceWindow([&](QWidget* d) {
                 w.whenWindow(QStringLiteral("schfakis"), [&](QWidget* c) {
                     w.in(c, "exitButton")->click();
                     // Read directly after the click, with no waiting, so the correction window
                     // has to be hidden by the time its button returns.
                     closed = !c->isVisible();
                 });
                 w.in(d, "correctionButton")->click();
             });
             QVERIFY(closed);
         }},
        {"invoice: add line", "appends a line of the invoice",
         [](Walk& w) {
             const std::uint32_t before = w.records("scheta");
             w.inInvoiceWindow([&](QWidget* d) { w.in(d, "addLineButton")->click(); });
             // An exact difference of one, so a button that appended twice would fail as well.
             QCOMPARE(w.records("scheta"), before + 1);
         }},
        {"invoice: delete line", "asks \"Удалить эту запись?\"",
         [](Walk& w) {
             w.inInvoiceWindow([&](QWidget* d) { w.in(d, "deleteLineButton")->click(); });
             QCOMPARE(w.questions, QStringList{QStringLiteral("Удалить эту запись?")});
         }},
        // ---- the directory window
        {"directory: Добавить пункт", "appends a supplier",
         [](Walk& w) {
             const std::uint32_t before = w.records("post");
             w.inSupplierUpkeep([&](QWidget* d) { w.in(d, "addButton")->click(); });
             QCOMPARE(w.records("post"), before + 1);
         }},
        {"directory: Удалить пункт", "asks \"Удалить эту запись?\"",
         [](Walk& w) {
             w.inSupplierUpkeep([&](QWidget* d) { w.in(d, "deleteButton")->click(); });
             QCOMPARE(w.questions, QStringList{QStringLiteral("Удалить эту запись?")});
         }},
        {"directory: search", "finds the record whose name begins with the text",
         [](Walk& w) {
             // The added supplier follows the one of the fixture and so becomes record 2. The
             // tables are closed afterwards so that the directory window opens them anew with this
             // record.
             appendRecord(*w.state.session.database->table(u"post"), {{QStringLiteral("namep"), QStringLiteral("Яблоко")}});
             w.state.session.database->closeAllTables();
             std::uint32_t found = 0;
             w.inSupplierUpkeep([&](QWidget* d) {
                 w.in<QLineEdit>(d, "searchBox")->setText(QStringLiteral("Ябл"));
                 w.in(d, "searchButton")->click();
                 // Taken while the directory is still open, because closing it may move or close
                 // the table. The 0 it starts from is no record number and shows that the act
                 // never ran.
                 found = w.state.session.database->table(u"post")->position();
             });
             QCOMPARE(found, 2u);
         }},
        {"directory: Выход", "closes the directory window",
         [](Walk& w) {
             bool closed = false;
             w.inSupplierUpkeep([&](QWidget* d) {
                 w.in(d, "exitButton")->click();
                 closed = !d->isVisible();
             });
             QVERIFY(closed);
         }},
        {"directory (choice): Ввод", "copies the supplier into the invoice",
         [](Walk& w) {
             w.inInvoiceWindow([&](QWidget* d) {
                 // The directory opened for choosing is named "post", the one for upkeep "post1",
                 // so the watchers can't mix them up. It is opened here through the invoice
                 // window's hook, and the record it stands on, the fixture's supplier, is what
                 // gets copied.
                 w.whenWindow(QStringLiteral("post"), [&](QWidget* c) { w.in(c, "chooseButton")->click(); });
                 w.window->invoiceHooks.openSeller(d, invoice::invoiceLayout(false));
             });
             auto regist = w.state.session.database->table(u"regist");
             regist->go(w.state.journal.poz1);
             QCOMPARE(regist->text(u"postav").trimmed(), QStringLiteral("ООО «Ромашка»"));
         }},
    };
    return table;
}

}  // namespace

// Runs the table through QtTest's data mechanism, so a failing control is reported by its own name
// and the others still run.
class ControlWalkTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Only the index travels through the test data; the lambdas stay in the table, and no type has
    // to be registered with Qt.
    void everyControlDoesItsJob_data() {
        QTest::addColumn<int>("row");
        for (std::size_t i = 0; i < rows().size(); ++i)
            QTest::newRow(qPrintable(QStringLiteral("%1 — %2").arg(QString::fromUtf8(rows()[i].control), QLatin1String(rows()[i].mustHappen))))
                << int(i);
    }
    void everyControlDoesItsJob() {
        QFETCH(int, row);
        // A new Walk for each row, so no row sees the records, windows or settings another one
        // left.
        Walk walk;
        rows()[std::size_t(row)].run(walk);
        // Reached even when a check inside the row failed, since that returns only from the
        // lambda. An error message shown along the way fails a row whose own checks all passed,
        // and its text becomes the report.
        QVERIFY2(walk.errors.isEmpty(), qPrintable(walk.errors.join(QLatin1Char('\n'))));
    }
};

// Supplies `main` with the application object that widgets need before the first one is built. The
// moc output is included after it because the test class is declared in this source file and not
// in a header.
QTEST_MAIN(ControlWalkTest)
#include "test_control_walk.moc"
