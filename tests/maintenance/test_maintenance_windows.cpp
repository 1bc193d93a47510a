// The maintenance windows as the user meets them from the service list: backup (arh0,
// pred3, arh, pred4), load (za00, za0, za, za1) and reindexing, with their notices and
// times, the folder chooser, the close boxes, and tables held by windows that stay open.
#include "maintenance_fixture.h"
#include "app/modal_helper.h"
#include "support/fixed_today.h"
#include "support/heard_messages.h"
#include "support/temp_folder.h"

#include "app/help_window.h"
#include "app/main_window.h"
#include "app/startup.h"
#include "app/users_window.h"
#include "directories/directory_choices.h"
#include "invoice/invoice_window.h"
#include "journal/journal_window.h"
#include "maintenance/backup.h"
#include "maintenance/folder_chooser.h"
#include "maintenance/maintenance_windows.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QTimer>
#include <QTreeView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using namespace testing_support;

namespace {

// A notice counts as the same when both its text and its display time in milliseconds match, so
// comparing vectors of these also fixes the order in which the notices came.
struct Heard {
    QString text;
    int ms;
    bool operator==(const Heard& o) const { return text == o.text && ms == o.ms; }
};

// Returns null when no shown top-level window has the name. Hidden windows are passed over, so one
// that was closed but still waits to be deleted is not taken for an open one.
QWidget* visibleWindow(const QString& name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == name) return w;
    return nullptr;
}

}  // namespace

class MaintenanceWindowsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void folderChooserDefaultsAndArguments();
    void folderChooserDialogSpeaksRussian();
    void backupThroughItsWindows();
    void backupWithTheFolderLeftEmptyIsRefused();
    void closeBoxesChangeNothing_data();
    void closeBoxesChangeNothing();
    void loadThroughItsWindows_data();
    void loadThroughItsWindows();
    void reindexShowsItsViewsOneAfterTheOther();
    void windowsStillOpenMakeEveryStepRefuse();
    void chosenOverEveryOpenWindow_data();
    void chosenOverEveryOpenWindow();

private:
    // Triggers a service entry with the journal open and checks that the journal is gone
    // afterwards. A test that calls it a second time must first show the journal again.
    void start(app::MainWindow::ServiceBar bar);
    // Clicks "Далее" of pred3 or za0 and answers the folder window that follows.
    void proceed(const QString& noticeWindow, const std::function<void(maintenance::FolderWindow&)>& answer);

    // The working folder of the database. cleanup() leaves it and media_ alone; the next init()
    // replaces them, by which time state_ and the database inside it are already gone.
    std::unique_ptr<TempFolder> folder_;
    std::unique_ptr<TempFolder> media_;
    std::unique_ptr<testing_support::FixedToday> today_;
    std::unique_ptr<AppState> state_;
    std::unique_ptr<app::MainWindow> window_;
    std::unique_ptr<HeardMessages> heard_;
    std::vector<Heard> notices_;
    QStringList errors_;
    QString chosenFolder_;
    // One line per call of the folder dialog, as owner|prompt|flags|root, where the owner is
    // "main" for the main window and "other" for anything else.
    QStringList chooserCalls_;
};

void MaintenanceWindowsTest::init() {
    today_ = std::make_unique<testing_support::FixedToday>(QDate(2027, 4, 15));  // the journal opens on April 2027
    folder_ = std::make_unique<TempFolder>();
    media_ = std::make_unique<TempFolder>();
    state_ = std::make_unique<AppState>();
    state_->session.workingFolder = folder_->path();
    state_->session.database = openDatabase(folder_->path());
    fillJournal(*state_->session.database);
    // Filling the journal opened tables. They are let go here because a table that is still held
    // makes backup, load and reindexing refuse.
    state_->session.database->closeAllTables();
    notices_.clear();
    errors_.clear();
    chooserCalls_.clear();
    // The three handlers take the timed notices, the questions and the error messages. A question
    // is answered No and leaves no trace in the lists, so a test can't see that one was asked.
    heard_ = std::make_unique<HeardMessages>([this](const QString& t, int ms) { notices_.push_back({t, ms}); },
                                             [](const QString&, const QString&, ui::Answer) { return ui::Answer::No; },
                                             [this](const QString& m) { errors_ << m; });
    // The lambda reads chosenFolder_ and window_ when the dialog is asked for, not now, so a test
    // may set the folder later and the main window may be created after this line.
    maintenance::FolderChooser::setDialog([this](QWidget* owner, const QString& prompt, int flags, const QString& root) {
        chooserCalls_ << QStringLiteral("%1|%2|%3|%4").arg(owner == window_.get() ? "main" : "other", prompt).arg(flags).arg(root);
        return chosenFolder_;
    });
    window_ = std::make_unique<app::MainWindow>(*state_, app::MainWindow::screenLayoutFor(false));
    window_->installMenu();
    window_->show();
    // start() fails without an open journal, so each test begins with one.
    window_->showJournal();
}

void MaintenanceWindowsTest::cleanup() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != window_.get() && w->isVisible()) w->close();
    // Windows closed above may have asked for deleteLater(). Outside an event loop such deletions
    // stay pending, so they are carried out here, while the main window and the state still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    window_.reset();
    maintenance::FolderChooser::setDialog({});
    heard_.reset();
    state_.reset();
    today_.reset();
}

void MaintenanceWindowsTest::start(app::MainWindow::ServiceBar bar) {
    QVERIFY(window_->journalWindow());
    window_->serviceAction(bar)->trigger();
    // Choosing the entry closes the journal, even if the user goes no further.
    QVERIFY(!window_->journalWindow());
}

// Expects the notice window to be on screen already: it looks once and does not wait. The notice
// is modeless, the folder window after it is modal, and the answer runs while that window is up.
void MaintenanceWindowsTest::proceed(const QString& noticeWindow, const std::function<void(maintenance::FolderWindow&)>& answer) {
    QWidget* notice = visibleWindow(noticeWindow);
    QVERIFY(notice);
    QCOMPARE(notice->windowTitle(), QStringLiteral("Сообщение"));
    QVERIFY(!notice->isModal());
    bool answered = false;
    // Set up before the click, because the modal folder window can run its own event loop before
    // the click returns, and nothing after the click could then reach it.
    whenShown(Await::ModalDialog, [&](QWidget* w) {
        auto* dialog = qobject_cast<maintenance::FolderWindow*>(w);
        QVERIFY(dialog);
        answered = true;
        answer(*dialog);
        // An answer that left the window open would keep its loop running, so the window is
        // rejected here. After an answer that confirmed or closed it, this does nothing.
        if (dialog->isVisible()) dialog->reject();
    });
    QTest::mouseClick(notice->findChild<QPushButton*>(QStringLiteral("next")), Qt::LeftButton);
    // Without this flag a folder window that never appeared would pass unnoticed, together with
    // all the checks inside the answer.
    QTRY_VERIFY(answered);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    // Lets events posted while the folder window closed run before the caller looks at the
    // results.
    QCoreApplication::processEvents();
}

void MaintenanceWindowsTest::folderChooserDefaultsAndArguments() {
    maintenance::FolderChooser chooser;
    QCOMPARE(chooser.browsetype, 81);
    QCOMPARE(chooser.foldertype, 0);
    QCOMPARE(chooser.caption, QStringLiteral("Укажите папку"));
    // The chosen path loses its final separator, "/media/usb/" giving "/media/usb". The root "/"
    // below is the exception and comes back whole, since without its separator nothing would be
    // left.
    chosenFolder_ = QStringLiteral("/media/usb/");
    QCOMPARE(chooser.BrowseFolders(), QStringLiteral("/media/usb"));  // no trailing separator
    QCOMPARE(chooser.selectedfolder, QStringLiteral("/media/usb"));
    // Arguments of another type take their defaults; given ones are used.
    chosenFolder_ = QStringLiteral("/");
    QCOMPARE(chooser.BrowseFolders(QVariant(QStringLiteral("not a window")), QVariant(5), QVariant(QStringLiteral("x")), QVariant(17)),
             QStringLiteral("/"));
    // An empty choice stands for a cancel. This call also passes a prompt with blanks around it,
    // recorded below as "Куда?", and the flags 1 in place of the default 81.
    chosenFolder_.clear();
    QCOMPARE(chooser.BrowseFolders(QVariant::fromValue<QWidget*>(window_.get()), QVariant(QStringLiteral("  Куда?  ")), QVariant(1)), QString());
    QCOMPARE(chooser.selectedfolder, QString());  // a cancel empties it
    // The expected root of a call that gives no fourth argument. The second call gave 17 and got
    // "/", and the third is back at this folder, so an argument serves one call and is not
    // remembered.
    const QString desktop = maintenance::FolderChooser::specialFolder(0);
    QCOMPARE(chooserCalls_, (QStringList{QStringLiteral("main|Укажите папку|81|") + desktop,
                                         QStringLiteral("main|Укажите папку|81|/"),
                                         QStringLiteral("main|Куда?|1|") + desktop}));
}

// The toolkit's own folder dialog, as the program shows it: the list of a folder names its
// columns and a folder's type in Russian.
void MaintenanceWindowsTest::folderChooserDialogSpeaksRussian() {
    app::installRussianTranslation(*QCoreApplication::instance());
    maintenance::FolderChooser::setDialog({});
    TempFolder root;
    QVERIFY(QDir(root.path()).mkdir(QStringLiteral("книги")));
    const QString folder = QDir(root.path()).filePath(QStringLiteral("книги"));
    QStringList seen;  // what the list of the dialog shows: its headings, then the folder's cells
    int tries = 0;
    QTimer look;
    // BrowseFolders() does not return while the dialog is open, so the dialog is read from a timer
    // that fires inside its loop. Ticks before the dialog appears are not counted as tries.
    connect(&look, &QTimer::timeout, this, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        auto* model = view ? qobject_cast<QFileSystemModel*>(view->model()) : nullptr;
        const QModelIndex row = model ? model->index(folder) : QModelIndex();
        // The file system model gathers its details in the background, so the row may be missing
        // or its type (column 2) still empty. Each tick is 20 ms and the 200th try goes on
        // regardless, so the wait ends after about 4 seconds.
        if (++tries < 200 && (!row.isValid() || row.siblingAtColumn(2).data().toString().isEmpty())) return;
        // With no model found the loop is skipped and the list stays empty; the dialog is still
        // rejected, and the test then fails on its checks instead of hanging.
        for (int c = 0; model && c < model->columnCount(); ++c) {
            if (view->isColumnHidden(c)) continue;
            seen << model->headerData(c, Qt::Horizontal).toString() << row.siblingAtColumn(c).data().toString();
        }
        look.stop();
        dialog->reject();
    });
    look.start(20);
    maintenance::FolderChooser chooser;
    QCOMPARE(chooser.BrowseFolders(QVariant::fromValue<QWidget*>(window_.get()), {}, {}, QVariant(17)), QString());
    // The comparison is with whole texts, not parts of them: a cell holding exactly "Папка" must
    // be there, and a longer text that merely contains "Name" would not trip the check below.
    QVERIFY2(seen.contains(QStringLiteral("книги")) && seen.contains(QStringLiteral("Папка")), qPrintable(seen.join(u'|')));
    for (const QString& text : {QStringLiteral("Folder"), QStringLiteral("Name"), QStringLiteral("Type"),
                                QStringLiteral("Size"), QStringLiteral("Date Modified")})
        QVERIFY2(!seen.contains(text), qPrintable(seen.join(u'|')));
}

void MaintenanceWindowsTest::backupThroughItsWindows() {
    start(app::MainWindow::ServiceBar::Backup);
    QVERIFY(notices_.empty());
    chosenFolder_ = media_->path();
    proceed(QStringLiteral("pred3"), [&](maintenance::FolderWindow& w) {
        QCOMPARE(w.objectName(), QStringLiteral("pred4"));
        QVERIFY(w.isModal());
        // Still 0 while the folder window is open; confirming makes it 1, which is checked once
        // proceed() is back.
        QCOMPARE(state_->dialogs.ee, 0);
        w.browseButton()->click();
        QCOMPARE(w.folderBox()->text(), media_->path());
        w.nextButton()->click();
    });
    QCOMPARE(state_->dialogs.ee, 1);
    // The state keeps the folder with a final slash, while the folder record checked at the end
    // holds it without one.
    QCOMPARE(state_->dialogs.aaFolder, media_->path() + QLatin1Char('/'));
    QVERIFY2(errors_.isEmpty(), qPrintable(errors_.join(QLatin1Char('\n'))));
    QCOMPARE(notices_, (std::vector<Heard>{{QStringLiteral("Начато архивирование базы в папку \\fbackup\\"), 3000},
                                           {QStringLiteral("Архивирование базы завершено!"), 2000}}));
    QVERIFY(QFileInfo::exists(media_->path() + QStringLiteral("/fbackup/regist.dbf")));
    QVERIFY(!window_->journalWindow());
    // The folder record keeps the folder for the next time.
    auto arput = state_->session.database->table(u"arput");
    arput->go(1);
    QCOMPARE(arput->text(u"put").trimmed(), media_->path());
}

void MaintenanceWindowsTest::backupWithTheFolderLeftEmptyIsRefused() {
    // Nothing typed and nothing chosen: the backup is refused as the command line refuses
    // it, and nothing is written at the root of the file system.
    const bool rootHadOne = QFileInfo::exists(QStringLiteral("/fbackup"));
    start(app::MainWindow::ServiceBar::Backup);
    proceed(QStringLiteral("pred3"), [&](maintenance::FolderWindow& w) {
        w.folderBox()->clear();
        QTest::keyClicks(w.folderBox(), QStringLiteral("   "));
        w.nextButton()->click();
    });
    // The window itself accepted the blanks and was confirmed; the refusal comes afterwards, as an
    // error message and with no "started" notice before it.
    QCOMPARE(state_->dialogs.ee, 1);
    QCOMPARE(errors_, QStringList{maintenance::noFolderRefusal()});
    QVERIFY(errors_[0].startsWith(QStringLiteral("Архивирование не выполнено")));
    QVERIFY(notices_.empty());
    // On a machine that already has /fbackup its presence says nothing, so the check is left out.
    if (!rootHadOne) {
        const bool written = QFileInfo::exists(QStringLiteral("/fbackup"));
        // A folder written by a failing run is removed before the check. Left behind, it would
        // make the next run skip this check and pass.
        if (written) QDir(QStringLiteral("/fbackup")).removeRecursively();
        QVERIFY(!written);
    }
}

// The two flags pick the window whose close box is used: the operation, and whether to stop at its
// notice or go on to the folder window.
void MaintenanceWindowsTest::closeBoxesChangeNothing_data() {
    QTest::addColumn<bool>("backup");
    QTest::addColumn<bool>("atFolderWindow");
    QTest::newRow("pred3") << true << false;
    QTest::newRow("pred4") << true << true;
    QTest::newRow("za0") << false << false;
    QTest::newRow("za1") << false << true;
}

void MaintenanceWindowsTest::closeBoxesChangeNothing() {
    QFETCH(bool, backup);
    QFETCH(bool, atFolderWindow);
    // A backup of another database in the folder, to be loaded should the load go on.
    TempFolder other;
    {
        auto db = openDatabase(other.path());
        QVERIFY(maintenance::backupDatabase(*db, media_->path()).ok());
    }
    const QStringList regist = recordsOf(*state_->session.database, QStringLiteral("regist"));
    const QByteArray archived = readFile(media_->path() + QStringLiteral("/fbackup/regist.dbf"));
    // recordsOf() reads through the database's tables, so they are closed again before the
    // operation starts.
    state_->session.database->closeAllTables();
    start(backup ? app::MainWindow::ServiceBar::Backup : app::MainWindow::ServiceBar::Load);
    const QString notice = backup ? QStringLiteral("pred3") : QStringLiteral("za0");
    auto arput1 = state_->session.database->table(u"arput1");
    arput1->go(1);
    QVERIFY(arput1->setValue(u"put", media_->path() + QStringLiteral("/fbackup")));
    // Gives the table back, so that the test itself does not hold it during what follows.
    arput1.reset();
    if (atFolderWindow) {
        proceed(notice, [](maintenance::FolderWindow& w) { w.close(); });
    } else {
        QWidget* w = visibleWindow(notice);
        QVERIFY(w);
        w->close();
        QCoreApplication::processEvents();
        QVERIFY(!QApplication::activeModalWidget());
    }
    QVERIFY(notices_.empty());
    QVERIFY(errors_.isEmpty());
    // Both flags stay 0, since a closed window is not a confirmed one. The backup file is compared
    // byte for byte below, to show that it was not written over either.
    QCOMPARE(state_->dialogs.ee, 0);
    QCOMPARE(state_->dialogs.vipp, 0);
    QCOMPARE(recordsOf(*state_->session.database, QStringLiteral("regist")), regist);
    QCOMPARE(readFile(media_->path() + QStringLiteral("/fbackup/regist.dbf")), archived);
    QVERIFY(!window_->journalWindow());
}

void MaintenanceWindowsTest::loadThroughItsWindows_data() {
    QTest::addColumn<bool>("parent");
    QTest::newRow("fbackup") << false;
    QTest::newRow("its parent") << true;
}

void MaintenanceWindowsTest::loadThroughItsWindows() {
    QFETCH(bool, parent);
    TempFolder other;
    QStringList loaded;
    {
        auto db = openDatabase(other.path());
        // The other database is filled with a different argument, so that records coming from its
        // backup can be told from those already in the target.
        fillJournal(*db, 6);
        loaded = recordsOf(*db, QStringLiteral("regist"));
        QVERIFY(maintenance::backupDatabase(*db, media_->path()).ok());
    }
    const QStringList before = recordsOf(*state_->session.database, QStringLiteral("regist"));
    state_->session.database->closeAllTables();
    start(app::MainWindow::ServiceBar::Load);
    // A backup adds "fbackup" to the folder it is given, but a load wants the folder with the
    // tables in it. Given the parent, it does not look one level down: it reports no information
    // there, still ends with its closing notice, and leaves the records as they were.
    const QString typed = parent ? media_->path() : media_->path() + QStringLiteral("/fbackup");
    proceed(QStringLiteral("za0"), [&](maintenance::FolderWindow& w) {
        QCOMPARE(w.objectName(), QStringLiteral("za1"));
        QVERIFY(w.findChild<QWidget*>(QStringLiteral("warning")));
        QCOMPARE(state_->dialogs.vipp, 0);
        w.folderBox()->clear();
        // Typed key by key, because QLineEdit reports textEdited for typing but not for setText().
        QTest::keyClicks(w.folderBox(), typed);
        w.nextButton()->click();
    });
    QCOMPARE(state_->dialogs.vipp, 1);
    QVERIFY2(errors_.isEmpty(), qPrintable(errors_.join(QLatin1Char('\n'))));
    // Typing wrote the folder record; confirming did not change it.
    auto arput1 = state_->session.database->table(u"arput1");
    arput1->go(1);
    QCOMPARE(arput1->text(u"put").trimmed(), typed);
    arput1.reset();
    if (parent) {
        QCOMPARE(notices_, (std::vector<Heard>{{QStringLiteral("В выбранной папке отсутствует информация!!!"), 2000},
                                               {QStringLiteral("Перенос данных завершен!"), 2000}}));
        QCOMPARE(recordsOf(*state_->session.database, QStringLiteral("regist")), before);
    } else {
        QCOMPARE(notices_, (std::vector<Heard>{{QStringLiteral("Перенос данных завершен!"), 2000}}));
        QCOMPARE(recordsOf(*state_->session.database, QStringLiteral("regist")), loaded);
    }
    QVERIFY(!window_->journalWindow());
    // The journal reopens from the menu on the loaded data.
    window_->journalPad()->trigger();
    QVERIFY(window_->journalWindow());
}

void MaintenanceWindowsTest::reindexShowsItsViewsOneAfterTheOther() {
    QStringList views;
    QStringList cut;  // texts of the first view wider than their column
    // A copy of the notices as they stood when each view opened. It shows which of them came
    // before a view and which only after it was closed.
    std::vector<std::vector<Heard>> noticesAtView;
    std::function<void(QWidget*)> onView = [&](QWidget* w) {
        views << w->objectName();
        noticesAtView.push_back(notices_);
        auto* view = w->findChild<QTableView*>(QStringLiteral("table"));
        QVERIFY(view);
        // Three invoices with the second deleted leave two live records, hence two rows; row 0 is
        // record 1.
        if (w->objectName() == QLatin1String("reind_regist")) {
            // Every field a column, every live record a row, open to editing.
            QCOMPARE(view->model()->rowCount(), 2);
            QCOMPARE(view->model()->columnCount(), int(data::schema::find(u"regist")->fields.size()));
            // The column is found by its heading, so the test does not depend on the order of the
            // fields.
            int pokup = -1;
            for (int c = 0; c < view->model()->columnCount(); ++c)
                if (view->model()->headerData(c, Qt::Horizontal).toString() == QLatin1String("pokup")) pokup = c;
            QVERIFY(pokup >= 0);
            // Every name and value whole in its column.
            for (int c = 0; c < view->model()->columnCount(); ++c) {
                QStringList texts{view->model()->headerData(c, Qt::Horizontal).toString()};
                for (int r = 0; r < view->model()->rowCount(); ++r) texts << view->model()->index(r, c).data().toString();
                // A text exactly as wide as its column also counts as cut: the width must be
                // greater than the text's advance.
                for (const QString& text : texts)
                    if (view->fontMetrics().horizontalAdvance(text) >= view->columnWidth(c)) cut << text;
            }
            // The edit goes through the model, as a user's would. The view is then rejected, and
            // the end of the test checks that record 1 kept the new value all the same.
            QVERIFY(view->model()->setData(view->model()->index(0, pokup), QStringLiteral("Исправлено"), Qt::EditRole));
        }
        // The next handler is set up before this view closes, since the next view opens while
        // start() is still running. After the third none is set, so no handler is left waiting.
        if (views.size() < 3) whenShown(Await::ModalDialog, onView);
        static_cast<QDialog*>(w)->reject();
    };
    whenShown(Await::ModalDialog, onView);
    start(app::MainWindow::ServiceBar::Reindex);
    QCOMPARE(views, (QStringList{"reind_regist", "reind_post", "reind_pol"}));
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(", "))));
    const Heard begun{QStringLiteral("Начата переиндексация базы"), 2000};
    const Heard journal{QStringLiteral("Журнал переиндексирован"), 2000};
    QCOMPARE(noticesAtView[0], (std::vector<Heard>{begun}));
    QCOMPARE(noticesAtView[1], (std::vector<Heard>{begun, journal}));
    // The second and third views open on the same notices: the directories are announced once,
    // after both of their views are closed.
    QCOMPARE(noticesAtView[2], (std::vector<Heard>{begun, journal}));
    QCOMPARE(notices_, (std::vector<Heard>{begun, journal, {QStringLiteral("Справочники переиндексированы"), 2000},
                                           {QStringLiteral("Переиндексация завершена"), 2000}}));
    QVERIFY(errors_.isEmpty());
    QVERIFY(!window_->journalWindow());
    QCOMPARE(state_->session.database->table(u"regist")->record(1).text(u"pokup"), QStringLiteral("Исправлено"));
}

void MaintenanceWindowsTest::windowsStillOpenMakeEveryStepRefuse() {
    // A window that does not close holds its table: each operation refuses, naming it, and
    // changes nothing; the other tables of the reindexing are still done.
    TempFolder other;
    {
        auto db = openDatabase(other.path());
        fillJournal(*db, 6);
        QVERIFY(maintenance::backupDatabase(*db, media_->path()).ok());
    }
    const QStringList regist = recordsOf(*state_->session.database, QStringLiteral("regist"));
    const QByteArray backup = readFile(media_->path() + QStringLiteral("/fbackup/regist.dbf"));
    // Held to the end of the test, this lease plays the part of the window that stays open.
    const data::TableLease held = state_->session.database->table(u"regist");

    start(app::MainWindow::ServiceBar::Backup);
    chosenFolder_ = media_->path();
    proceed(QStringLiteral("pred3"), [](maintenance::FolderWindow& w) {
        w.browseButton()->click();
        w.nextButton()->click();
    });
    QCOMPARE(errors_.size(), 1);
    QVERIFY2(errors_[0].contains(QStringLiteral("Таблица regist занята другим окном")), qPrintable(errors_[0]));
    // The earlier backup comes from the other database, so identical bytes mean that the refused
    // backup did not touch the existing file.
    QCOMPARE(readFile(media_->path() + QStringLiteral("/fbackup/regist.dbf")), backup);

    errors_.clear();
    window_->showJournal();
    start(app::MainWindow::ServiceBar::Load);
    proceed(QStringLiteral("za0"), [&](maintenance::FolderWindow& w) {
        w.folderBox()->setText(media_->path() + QStringLiteral("/fbackup"));
        // setText() does not report an edit, so the signal that typing would send is sent by hand.
        Q_EMIT w.folderBox()->textEdited(w.folderBox()->text());
        w.nextButton()->click();
    });
    QCOMPARE(errors_.size(), 1);
    QVERIFY(errors_[0].contains(QStringLiteral("Таблица regist занята другим окном")));
    QCOMPARE(recordsOf(*state_->session.database, QStringLiteral("regist")), regist);

    errors_.clear();
    window_->showJournal();
    QStringList views;
    std::function<void(QWidget*)> onView = [&](QWidget* w) {
        views << w->objectName();
        // Two views instead of three: the held regist table is refused with an error and shows no
        // view, so a third handler would never be called.
        if (views.size() < 2) whenShown(Await::ModalDialog, onView);
        static_cast<QDialog*>(w)->reject();
    };
    whenShown(Await::ModalDialog, onView);
    start(app::MainWindow::ServiceBar::Reindex);
    QCOMPARE(views, (QStringList{"reind_post", "reind_pol"}));
    QCOMPARE(errors_.size(), 1);
    QVERIFY(errors_[0].contains(QStringLiteral("Таблица regist не переиндексирована")));
}

// The entry travels as an int, which test data can carry without registering the enum, and is cast
// back in the test.
void MaintenanceWindowsTest::chosenOverEveryOpenWindow_data() {
    QTest::addColumn<int>("bar");
    QTest::newRow("backup") << int(app::MainWindow::ServiceBar::Backup);
    QTest::newRow("load") << int(app::MainWindow::ServiceBar::Load);
    QTest::newRow("reindex") << int(app::MainWindow::ServiceBar::Reindex);
}

void MaintenanceWindowsTest::chosenOverEveryOpenWindow() {
    // The journal with the users and help windows beside it, the invoice window over it and
    // the supplements choice over that: the entry is chosen from inside the invoice window's
    // own loop. Every window closes, none is deleted while its code runs, and the operation
    // then runs on free tables (the users window's login among them).
    QFETCH(int, bar);
    const auto serviceBar = app::MainWindow::ServiceBar(bar);
    TempFolder other;
    QStringList loaded, loadedUsers;
    {
        auto db = openDatabase(other.path());
        fillJournal(*db, 6);
        // An extra user marks the other database's login table, so the load can be seen to replace
        // that table too, although the users window was holding it.
        appendRecord(*db->table(u"login"), {{QStringLiteral("userid"), QStringLiteral("из архива")}});
        loaded = recordsOf(*db, QStringLiteral("regist"));
        loadedUsers = recordsOf(*db, QStringLiteral("login"));
        QVERIFY(maintenance::backupDatabase(*db, media_->path()).ok());
    }
    window_->journalPad()->trigger();
    // Dated today, the invoice falls in the month the journal opens on, so the journal has one to
    // open. The lease is a temporary and ends with this statement; kept in a variable, it would
    // make the operation refuse.
    appendRecord(*state_->session.database->table(u"regist"), {{QStringLiteral("nomer"), 50}, {QStringLiteral("dats"), format::today()}});
    window_->journalPad()->trigger();  // the journal afresh, on the invoice of this month
    auto* journal = qobject_cast<journal::JournalWindow*>(window_->journalWindow());
    QVERIFY(journal);
    QStringList views;
    std::function<void(QWidget*)> onView = [&](QWidget* w) {
        views << w->objectName();
        if (views.size() < 3) whenShown(Await::ModalDialog, onView);
        static_cast<QDialog*>(w)->reject();
    };
    bool chosen = false;
    whenShown(
        Await::WindowNamed,
        [&](QWidget* invoiceWindow) {
            QWidget* choice = directories::openSupplementChoice(*state_, invoiceWindow, invoice::invoiceLayout(false));
            QVERIFY(choice->isVisible());
            // Only reindexing opens modal views at once. Backup and load go through proceed()
            // further down, which sets up its own handler.
            if (serviceBar == app::MainWindow::ServiceBar::Reindex) whenShown(Await::ModalDialog, onView);
            window_->serviceAction(serviceBar)->trigger();
            chosen = true;
        },
        QStringLiteral("schfak"));
    QVERIFY(app::openUsers(state_->session, window_.get())->isVisible());
    QVERIFY(app::openHelp(state_->session, window_.get())->isVisible());
    // Shows that the users window really holds login; otherwise success later would not prove that
    // the table had been freed.
    QVERIFY(state_->session.database->holders(u"login") > 0);
    journal->findChild<QPushButton*>(QStringLiteral("openInvoiceButton"))->click();
    QVERIFY(chosen);
    // The windows finish closing once the loops they were opened from have unwound, so from here
    // on the results are waited for and not just compared.
    QTRY_VERIFY(!window_->journalWindow());
    if (serviceBar == app::MainWindow::ServiceBar::Reindex) {
        QTRY_COMPARE(views, (QStringList{"reind_regist", "reind_post", "reind_pol"}));
        QTRY_COMPARE(notices_.size(), std::size_t(4));
    } else {
        const bool backup = serviceBar == app::MainWindow::ServiceBar::Backup;
        // proceed() does not wait for its notice window, so the wait is done here.
        QTRY_VERIFY(visibleWindow(backup ? QStringLiteral("pred3") : QStringLiteral("za0")));
        // The backup goes to a new folder, "second", because media_ already holds the other
        // database's fbackup and finding regist.dbf there would prove nothing. The load takes that
        // existing fbackup.
        chosenFolder_ = backup ? QDir(media_->path()).filePath(QStringLiteral("second")) : media_->path() + QStringLiteral("/fbackup");
        proceed(backup ? QStringLiteral("pred3") : QStringLiteral("za0"), [](maintenance::FolderWindow& w) {
            w.browseButton()->click();
            w.nextButton()->click();
        });
        if (backup) QVERIFY(QFileInfo::exists(chosenFolder_ + QStringLiteral("/fbackup/regist.dbf")));
        else QCOMPARE(recordsOf(*state_->session.database, QStringLiteral("regist")), loaded);
        if (!backup) QCOMPARE(recordsOf(*state_->session.database, QStringLiteral("login")), loadedUsers);
    }
    QVERIFY2(errors_.isEmpty(), qPrintable(errors_.join(QLatin1Char('\n'))));
    // Nothing but the main window may still be on screen, the supplements choice and the help
    // window included.
    for (QWidget* w : QApplication::topLevelWidgets()) QVERIFY2(w == window_.get() || !w->isVisible(), qPrintable(w->objectName()));
}

// Real windows are shown, so the test needs the full QApplication that this macro creates.
QTEST_MAIN(MaintenanceWindowsTest)
#include "test_maintenance_windows.moc"
