// Start-up, the main window and its menu, reopening the journal and both exits, driven
// through the real windows on a fresh working folder.

#include "state/app_state.h"
#include "app/main_window.h"
#include "app/splash_window.h"
#include "app/startup.h"
#include "journal/journal_window.h"
#include "support/fixed_today.h"
#include "support/journal_database.h"
#include "support/temp_folder.h"
#include "widgets/error_handler.h"
#include "widgets/notice.h"
#include "widgets/question.h"
#include "app/modal_helper.h"

#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QtTest>

namespace {

// Prompts of a menu, a separator as "-".
QStringList prompts(QMenu* menu) {
    QStringList out;
    for (QAction* action : menu->actions()) out << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return out;
}

journal::JournalWindow* journalOf(app::MainWindow& window) {
    return qobject_cast<journal::JournalWindow*>(window.journalWindow());
}

using testing_support::readFile;

// The program started up on a fresh working folder: start() runs start-up for a screen of
// the given width and tells whether the run goes on (a failure is printed). The window is
// destroyed before the state it uses, and the folder last.
struct Started {
    testing_support::TempFolder folder;
    AppState state;
    app::StartUpOutcome outcome;

    bool start(int screenWidth) {
        outcome = app::startUp(state, folder.path(), screenWidth);
        if (!outcome.window) qWarning("start-up ended the run: %s", qPrintable(outcome.failure));
        return bool(outcome.window);
    }
    app::MainWindow& window() { return *outcome.window; }
};

}  // namespace

class StartupTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void translationLoaded();
    void startUpLayouts_data();
    void startUpLayouts();
    void colourFromSettings();
    void padKeys();
    void windowsShareTheMainWindowsFont();
    void exitQuestionNoLeavesEverything();
    void exitQuestionYesEndsTheRun();
    void closeBoxExitsWithoutQuestion();
    void reopenJournalStartsAfresh();
    void journalExitButtonAndReopen();
    void reopenAfterMaintenance();
    void secondCopyIsRefused();
    void secondProgramIsRefused();
    void missingTableIsCreatedOnlyOnYes_data();
    void missingTableIsCreatedOnlyOnYes();
    void shutdownEndsAStartUpErrorBox();

private:
    QStringList questions_;
    ui::Answer answer_ = ui::Answer::No;
    QStringList errors_;
};

void StartupTest::init() {
    questions_.clear();
    errors_.clear();
    ui::setResponder([this](const QString& text, const QString& title, ui::Answer defaultAnswer) {
        questions_ << text + QLatin1Char('|') + title + QLatin1Char('|') +
                          (defaultAnswer == ui::Answer::Yes ? QStringLiteral("Yes") : QStringLiteral("No"));
        return answer_;
    });
    ui::setErrorListener([this](const QString& message) { errors_ << message; });
    app::setSplashListener([](const QString&) {});  // the splash's 2 s are not waited for
}

void StartupTest::cleanup() {
    ui::setResponder({});
    ui::setErrorListener({});
    ui::setErrorLogFolder({});
    app::setSplashListener({});
}

void StartupTest::translationLoaded() {
    QVERIFY(app::installRussianTranslation(*qApp));
    QMessageBox box(QMessageBox::Question, QString(), QStringLiteral("?"), QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(box.button(QMessageBox::Yes)->text().remove(QLatin1Char('&')), QStringLiteral("Да"));
    QCOMPARE(box.button(QMessageBox::No)->text().remove(QLatin1Char('&')), QStringLiteral("Нет"));
}

void StartupTest::startUpLayouts_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("journalName");
    QTest::addColumn<QStringList>("service");
    QTest::newRow("1023: normal") << 1023 << "main" << QSize(790, 545) << "jour"
                                  << QStringList{"-", "Справочник поставщиков", "-", "Настройка  интерфейса", "-",
                                                 "Изменение пользователя и пароля", "-", "Архивирование базы",
                                                 "Загрузка из архива/предыдущей версии", "-",
                                                 "Переиндексация базы (закрыть все журналы!)", "-", "Помощь",
                                                 "О программе"};
    QTest::newRow("1024: wide") << 1024 << "mainq" << QSize(1015, 705) << "jourq"
                                << QStringList{"-", "Справочник поставщиков", "-", "Изменение пользователя и пароля",
                                               "Настройка  интерфейса", "-", "Архивирование базы",
                                               "Загрузка из архива/предыдущей версии", "-",
                                               "Переиндексация базы  (закрыть все журналы!)", "-", "Помощь",
                                               "О программе"};
}

// On an empty working folder: a new database, the main window of the layout, the menu and
// the journal window of the same layout.
void StartupTest::startUpLayouts() {
    QFETCH(int, width);
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QFETCH(QString, journalName);
    QFETCH(QStringList, service);
    Started run;
    QVERIFY(run.start(width));
    QVERIFY(errors_.isEmpty());
    app::MainWindow& window = run.window();

    QCOMPARE(run.state.session.h1, width);
    QCOMPARE(run.state.session.svt1, (state::Rgb{0, 255, 0}));
    QVERIFY(run.state.session.database);
    for (const char* file : {"journal.dbc", "journal.dct", "journal.dcx", "regist.dbf", "scheta.dbf", "nast.dbf"})
        QVERIFY2(QFile::exists(run.folder.file(QLatin1String(file))), file);

    QCOMPARE(window.objectName(), name);
    QCOMPARE(window.size(), size);
    QVERIFY(window.isVisible());
    QCOMPARE(window.palette().color(QPalette::Window), QColor(Qt::white));
    QCOMPARE(window.font().pointSize(), 12);
    QVERIFY(!window.windowTitle().isEmpty());
    QVERIFY(!window.findChild<QStatusBar*>());
    QVERIFY(!window.menuBar()->isNativeMenuBar());

    const QList<QAction*> pads = window.menuBar()->actions();
    QCOMPARE(pads.size(), 3);
    QCOMPARE(pads[0]->text(), QStringLiteral("Журнал счетов-фактур"));
    QCOMPARE(pads[0]->shortcut(), QKeySequence(Qt::ALT | Qt::Key_R));
    QVERIFY(!pads[0]->menu());
    QCOMPARE(pads[1]->text(), QStringLiteral("Сервис"));
    QCOMPARE(pads[1]->shortcut(), QKeySequence(Qt::ALT | Qt::Key_S));
    QCOMPARE(pads[1]->menu(), window.serviceMenu());
    QCOMPARE(pads[2]->text(), QStringLiteral("Выход"));
    QCOMPARE(pads[2]->shortcut(), QKeySequence(Qt::ALT | Qt::Key_X));
    QVERIFY(!pads[2]->menu());
    QCOMPARE(prompts(window.serviceMenu()), service);
    QVERIFY(!window.serviceMenu()->separatorsCollapsible());
    // The leading separator gets room of its own, so it is drawn below the menu's frame
    // instead of into it.
    window.serviceMenu()->ensurePolished();
    QVERIFY(window.serviceMenu()->actions().front()->isSeparator());
    QVERIFY(window.serviceMenu()->actionGeometry(window.serviceMenu()->actions().front()).height() >= 5);
    QCOMPARE(window.serviceAction(app::MainWindow::ServiceBar::Reindex)->text(), service[service.size() - 4]);

    auto* journal = journalOf(window);
    QVERIFY(journal);
    QCOMPARE(journal->objectName(), journalName);
    QCOMPARE(journal->isWide(), width >= 1024);
    QVERIFY(journal->isVisible());
    QVERIFY(window.isAncestorOf(journal));
}

// Start-up reads the colour name of the settings' first record.
void StartupTest::colourFromSettings() {
    Started run;
    {
        auto db = data::Database::open(run.folder.path(), testing_support::programOptions());
        QVERIFY2(db, qPrintable(db.message()));
        data::TableLease nast = db.value()->table(u"nast");
        QVERIFY(nast);
        nast->first();
        QVERIFY(nast->setValue(u"svet", data::Value(QStringLiteral("Серый"))).ok());
    }
    QVERIFY(run.start(1024));
    QCOMPARE(run.state.session.svt1, (state::Rgb{196, 196, 196}));
}

// The numbering dialog, the directory window, a question, an error box and a notice opened
// from the main window all have its point size, which is not the desktop's default.
void StartupTest::windowsShareTheMainWindowsFont() {
    Started run;
    QVERIFY(run.start(1024));
    app::MainWindow& window = run.window();
    QCOMPARE(window.font().pointSize(), 12);
    ui::setResponder({});
    ui::setErrorListener({});

    // The font a dialog shows its text in: the first label's (a message box, a notice) or
    // the dialog's own.
    int shown = 0;
    const auto measure = [&shown](QWidget* dialog) {
        const QLabel* label = dialog->findChild<QLabel*>();
        shown = label ? label->font().pointSize() : dialog->font().pointSize();
        dialog->close();
    };
    journal::JournalWindow* journal = journalOf(window);
    QVERIFY(journal);

    testing_support::whenShown(testing_support::Await::ModalDialog, measure);
    journal->newInvoice();
    QCOMPARE(shown, 12);

    shown = 0;
    testing_support::whenShown(testing_support::Await::ModalDialog, measure);
    window.serviceAction(app::MainWindow::ServiceBar::SupplierDirectory)->trigger();
    QCOMPARE(shown, 12);

    shown = 0;
    testing_support::whenShown(testing_support::Await::ModalDialog, measure);
    ui::ask(&window, QStringLiteral("Выйти из программы?"), QString(), ui::Answer::No);
    QCOMPARE(shown, 12);

    shown = 0;
    testing_support::whenShown(testing_support::Await::ModalDialog, measure);
    ui::err(journal, QStringLiteral("Проверка"));
    QCOMPARE(shown, 12);

    shown = 0;
    testing_support::whenShown(testing_support::Await::WindowNamed, measure, QStringLiteral("notice"));
    ui::Notice::show(journal, QStringLiteral("Проверка"), 500);
    QCOMPARE(shown, 12);
}

// Alt+S opens the service list, Alt+X asks the exit question, Alt+R reopens the journal.
void StartupTest::padKeys() {
    Started run;
    QVERIFY(run.start(1023));
    app::MainWindow& window = run.window();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    QTest::keyClick(&window, Qt::Key_S, Qt::AltModifier);
    QTRY_VERIFY(window.serviceMenu()->isVisible());
    window.serviceMenu()->close();
    QTRY_VERIFY(!window.serviceMenu()->isVisible());
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    answer_ = ui::Answer::No;
    QTest::keyClick(&window, Qt::Key_X, Qt::AltModifier);
    QCOMPARE(questions_, QStringList{QStringLiteral("Выйти из программы?|Выход|Yes")});

    const QPointer<QWidget> before = window.journalWindow();
    QTest::keyClick(&window, Qt::Key_R, Qt::AltModifier);
    QVERIFY(before.isNull());
    QVERIFY(journalOf(window));
}

void StartupTest::exitQuestionNoLeavesEverything() {
    Started run;
    QVERIFY(run.start(1024));
    app::MainWindow& window = run.window();
    QWidget* journal = window.journalWindow();
    data::Database* database = run.state.session.database.get();
    QVERIFY(database->isOpen(u"regist"));
    run.state.journal.m = QStringLiteral("7");

    answer_ = ui::Answer::No;
    window.exitPad()->trigger();
    QCOMPARE(questions_.size(), 1);
    QVERIFY(window.isVisible());
    QVERIFY(!window.hasShutDown());
    QCOMPARE(window.journalWindow(), journal);
    QVERIFY(journal->isVisible());
    QCOMPARE(run.state.session.database.get(), database);
    QVERIFY(database->isOpen(u"regist"));
    QCOMPARE(run.state.journal.m, QStringLiteral("7"));
}

void StartupTest::exitQuestionYesEndsTheRun() {
    Started run;
    QVERIFY(run.start(1023));
    app::MainWindow& window = run.window();
    QWidget other;  // a modeless window of the program
    other.show();

    answer_ = ui::Answer::Yes;
    window.exitPad()->trigger();
    QCOMPARE(questions_, QStringList{QStringLiteral("Выйти из программы?|Выход|Yes")});
    QVERIFY(window.hasShutDown());
    QVERIFY(!window.isVisible());
    QVERIFY(!other.isVisible());
    QVERIFY(!window.journalWindow());
    QVERIFY(!run.state.session.database);
    QVERIFY(errors_.isEmpty());
    // The database is free again: another run can open it.
    auto again = data::Database::open(run.folder.path(), testing_support::programOptions());
    QVERIFY2(again, qPrintable(again.message()));
}

void StartupTest::closeBoxExitsWithoutQuestion() {
    Started run;
    QVERIFY(run.start(1024));
    QVERIFY(run.window().close());
    QVERIFY(questions_.isEmpty());
    QVERIFY(run.window().hasShutDown());
    QVERIFY(!run.window().journalWindow());
    QVERIFY(!run.state.session.database);
}

// The pad closes every window and table and opens the journal on the current month,
// whatever was shown before.
void StartupTest::reopenJournalStartsAfresh() {
    const testing_support::FixedToday day(QDate(2027, 4, 15));
    Started run;
    QVERIFY(run.start(1023));
    app::MainWindow& window = run.window();
    const QDate today = format::today();

    auto* journal = journalOf(window);
    QVERIFY(journal);
    journal->yearSpinner()->setValue(today.year() - 3);
    journal->monthList()->setCurrentIndex(today.month() % 12);  // the month after this one
    QCOMPARE(run.state.journal.g, QString::number(today.year() - 3));
    QVERIFY(run.state.journal.m != QString::number(today.month()));
    QVERIFY(run.state.session.database->table(u"pol"));  // a table another screen left open
    QWidget other;
    other.show();

    const QPointer<QWidget> before = journal;
    window.journalPad()->trigger();
    QVERIFY(before.isNull());
    QVERIFY(!other.isVisible());
    QVERIFY(!run.state.session.database->isOpen(u"pol"));
    journal = journalOf(window);
    QVERIFY(journal);
    QVERIFY(journal->isVisible());
    QCOMPARE(run.state.journal.g, QString::number(today.year()));
    QCOMPARE(run.state.journal.m, QString::number(today.month()));
    QCOMPARE(journal->yearSpinner()->value(), today.year());
    QCOMPARE(journal->monthList()->currentIndex(), today.month() - 1);
    QVERIFY(errors_.isEmpty());
}

// The journal's own "Выход" closes it; the menu stays and its pad opens it again.
void StartupTest::journalExitButtonAndReopen() {
    Started run;
    QVERIFY(run.start(1024));
    app::MainWindow& window = run.window();
    QPointer<QWidget> journal = window.journalWindow();
    QPushButton* exitButton = nullptr;
    for (QPushButton* b : journal->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("Выход")) exitButton = b;
    QVERIFY(exitButton);
    exitButton->click();
    QVERIFY(!window.journalWindow());
    QTRY_VERIFY(journal.isNull());
    QVERIFY(window.isVisible());
    QVERIFY(run.state.session.database);
    QVERIFY(questions_.isEmpty());

    window.journalPad()->trigger();
    QVERIFY(journalOf(window));
    QCOMPARE(window.journalWindow()->objectName(), QStringLiteral("jourq"));
}

// Maintenance closes every window, all tables and the database; the pad opens the
// database again and then the journal.
void StartupTest::reopenAfterMaintenance() {
    Started run;
    QVERIFY(run.start(1023));
    app::MainWindow& window = run.window();
    window.closeEveryWindow();
    QVERIFY(!window.journalWindow());
    QVERIFY(run.state.session.database->closeAllTables().ok());
    run.state.session.database.reset();

    window.journalPad()->trigger();
    QVERIFY(run.state.session.database);
    QVERIFY(journalOf(window));
    QCOMPARE(window.journalWindow()->objectName(), QStringLiteral("jour"));
    QVERIFY(run.state.session.database->isOpen(u"regist"));
    QVERIFY(errors_.isEmpty());
}

// While one copy holds the database, start-up tells the second and ends.
void StartupTest::secondCopyIsRefused() {
    Started run;
    auto first = data::Database::open(run.folder.path(), testing_support::programOptions());
    QVERIFY2(first, qPrintable(first.message()));

    QVERIFY(!run.start(1024));
    QVERIFY(!run.outcome.failure.isEmpty());
    QCOMPARE(errors_, QStringList{run.outcome.failure});
    QVERIFY(!run.state.session.database);
    QVERIFY(readFile(run.folder.file("journal.log")).contains(run.outcome.failure.toUtf8()));
}

// The program itself, started on a folder that a running copy holds: it reports the
// failure in its log and a message box (which stays up until the user closes it; the test
// then ends the process) and leaves the tables as they were.
void StartupTest::secondProgramIsRefused() {
    Started run;
    QVERIFY(run.start(1024));
    const QByteArray regist = readFile(run.folder.file("regist.dbf"));
    QVERIFY(!regist.isEmpty());

    QProcess second;
    second.setProgram(QStringLiteral(JOURNAL_PROGRAM_PATH));
    second.setWorkingDirectory(run.folder.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    second.setProcessEnvironment(env);
    second.start();
    QVERIFY(second.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(!readFile(run.folder.file("journal.log")).isEmpty(), 20000);
    QCOMPARE(second.state(), QProcess::Running);  // the box waits for the user
    second.kill();
    second.waitForFinished();
    QCOMPARE(readFile(run.folder.file("regist.dbf")), regist);
    QVERIFY(run.window().isVisible());
}

void StartupTest::missingTableIsCreatedOnlyOnYes_data() {
    QTest::addColumn<bool>("yes");
    QTest::newRow("no") << false;
    QTest::newRow("yes") << true;
}

// A database that lost a table: the user is asked, No being the default, and only Yes
// creates it empty.
void StartupTest::missingTableIsCreatedOnlyOnYes() {
    QFETCH(bool, yes);
    testing_support::TempFolder folder;
    QVERIFY(data::Database::create(folder.path(), nullptr, settings::newDatabaseContent()));
    QVERIFY(QFile::remove(folder.file("scheta.dbf")));
    answer_ = yes ? ui::Answer::Yes : ui::Answer::No;
    AppState state;
    app::StartUpOutcome outcome = app::startUp(state, folder.path(), 1024);
    QCOMPARE(questions_.size(), 1);
    QVERIFY2(questions_.first().contains(QStringLiteral("scheta.dbf")) && questions_.first().endsWith(QStringLiteral("|No")),
             qPrintable(questions_.first()));
    QCOMPARE(bool(outcome.window), yes);
    QCOMPARE(QFile::exists(folder.file("scheta.dbf")), yes);
    if (!yes) QVERIFY(errors_.size() == 1 && errors_.first().contains(QStringLiteral("scheta.dbf")));
}

// The program's shutdown signal ends it while a start-up error box waits for the user.
void StartupTest::shutdownEndsAStartUpErrorBox() {
    testing_support::TempFolder folder;
    auto first = data::Database::open(folder.path(), testing_support::programOptions());
    QVERIFY(first);
    QProcess second;
    second.setProgram(QStringLiteral(JOURNAL_PROGRAM_PATH));
    second.setWorkingDirectory(folder.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    second.setProcessEnvironment(env);
    second.start();
    QVERIFY(second.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(!readFile(folder.file("journal.log")).isEmpty(), 20000);
    QCOMPARE(second.state(), QProcess::Running);
    second.terminate();
    QVERIFY(second.waitForFinished(10000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
}

QTEST_MAIN(StartupTest)
#include "test_startup.moc"
