#include "app/main_window.h"

#include "widgets/error_handler.h"
#include "widgets/question.h"

#include "directories/directory_choices.h"
#include "app/invoice_sequence.h"
#include "app/help_window.h"
#include "app/settings_window.h"
#include "app/splash_window.h"
#include "app/users_window.h"
#include "journal/journal_model.h"
#include "journal/journal_window.h"
#include "maintenance/maintenance_context.h"
#include "settings/new_database.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QSessionManager>
#include <QThread>
#include <QScrollArea>

#include <vector>

namespace app {
namespace {

using Bar = MainWindow::ServiceBar;

// A bar of the service list: a separator, or a prompt and what it runs.
struct ServiceEntry {
    bool separator;
    const char16_t* prompt;
    Bar bar;
    const char* name;
};

constexpr ServiceEntry kSeparator{true, nullptr, Bar::SupplierDirectory, nullptr};

const std::vector<ServiceEntry>& serviceList(bool wide) {
    static const ServiceEntry supplier{false, u"Справочник поставщиков", Bar::SupplierDirectory, "supplierDirectory"};
    static const ServiceEntry settings{false, u"Настройка  интерфейса", Bar::Settings, "settings"};
    static const ServiceEntry users{false, u"Изменение пользователя и пароля", Bar::Users, "users"};
    static const ServiceEntry backup{false, u"Архивирование базы", Bar::Backup, "backup"};
    static const ServiceEntry load{false, u"Загрузка из архива/предыдущей версии", Bar::Load, "load"};
    static const ServiceEntry reindex{false, u"Переиндексация базы (закрыть все журналы!)", Bar::Reindex, "reindex"};
    static const ServiceEntry reindexWide{false, u"Переиндексация базы  (закрыть все журналы!)", Bar::Reindex, "reindex"};
    static const ServiceEntry help{false, u"Помощь", Bar::Help, "help"};
    static const ServiceEntry about{false, u"О программе", Bar::About, "about"};

    static const std::vector<ServiceEntry> normal{kSeparator, supplier, kSeparator, settings, kSeparator, users,
                                                  kSeparator, backup,   load,       kSeparator, reindex,
                                                  kSeparator, help,     about};
    static const std::vector<ServiceEntry> wideList{kSeparator, supplier, kSeparator, users,       settings,
                                                    kSeparator, backup,   load,       kSeparator, reindexWide,
                                                    kSeparator, help,     about};
    return wide ? wideList : normal;
}

}  // namespace

const ui::ScreenLayout& MainWindow::screenLayoutFor(bool wide) {
    static const ui::ScreenLayout normal{ui::LayoutKind::Normal, "main", QSize(790, 545), 0};
    static const ui::ScreenLayout wideLayout{ui::LayoutKind::Wide, "mainq", QSize(1015, 705), 0};
    return wide ? wideLayout : normal;
}

MainWindow::MainWindow(AppState& state, const ui::ScreenLayout& layout, QWidget* parent)
    : QMainWindow(parent), state_(state), layout_(layout) {
    // The exit without confirmation handles closing this window (closeEvent) and the
    // operating system's shutdown.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) { exitWithoutConfirmation(); });
    connect(qApp, &QCoreApplication::aboutToQuit, this, &MainWindow::exitWithoutConfirmation);
    // The invoice window's directory choices.
    invoiceHooks.openSeller = [this](QWidget* window, const ui::ScreenLayout& invoiceLayout) {
        directories::openSellerChoice(state_, window, invoiceLayout);
    };
    invoiceHooks.openConsignor = [this](QWidget* window, const ui::ScreenLayout& invoiceLayout) {
        directories::openConsignorChoice(state_, window, invoiceLayout);
    };
    invoiceHooks.openBuyer = [this](QWidget* window, const ui::ScreenLayout& invoiceLayout) {
        directories::openBuyerChoice(state_, window, invoiceLayout);
    };
    invoiceHooks.openConsignee = [this](QWidget* window, const ui::ScreenLayout& invoiceLayout) {
        directories::openConsigneeChoice(state_, window, invoiceLayout);
    };
    invoiceHooks.openGoods = [this](QWidget* window, const ui::ScreenLayout& invoiceLayout) {
        directories::openGoodsChoice(state_, window, invoiceLayout);
    };
    invoiceHooks.openSupplements = [this](QWidget* window, const ui::ScreenLayout& invoiceLayout) {
        directories::openSupplementChoice(state_, window, invoiceLayout);
    };

    // No status bar (none is ever created) and the program's own menu bar inside the
    // window in place of the platform's.
    menuBar()->setNativeMenuBar(false);

    // Size, background and title; the font is the program's (start-up sets it).
    setObjectName(QLatin1String(layout_.name));
    resize(layout_.size);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    setAutoFillBackground(true);
    setWindowTitle(QString::fromUtf16(kProductTitle));

    // The content area holds the journal window. The window keeps the size of its layout
    // whatever the content asks for: content larger than the area scrolls.
    content_ = new QScrollArea(this);
    content_->setObjectName(QStringLiteral("content"));
    content_->setFrameShape(QFrame::NoFrame);
    content_->setWidgetResizable(true);
    content_->setAutoFillBackground(true);
    content_->setPalette(palette);
    content_->viewport()->setAutoFillBackground(true);
    content_->viewport()->setPalette(palette);
    setCentralWidget(content_);
}

MainWindow::~MainWindow() {
    // The journal lets go of its tables before the database can go.
    delete journal_.data();
}

void MainWindow::installMenu() {
    QMenuBar* bar = menuBar();
    bar->clear();
    bar->setObjectName(layout_.isWide() ? QStringLiteral("menuq") : QStringLiteral("menu"));

    journalPad_ = bar->addAction(QStringLiteral("Журнал счетов-фактур"));
    journalPad_->setObjectName(QStringLiteral("journalPad"));
    journalPad_->setShortcut(QKeySequence(Qt::ALT | Qt::Key_R));
    connect(journalPad_, &QAction::triggered, this, &MainWindow::openJournal);

    serviceMenu_ = bar->addMenu(QStringLiteral("Сервис"));
    serviceMenu_->setObjectName(layout_.isWide() ? QStringLiteral("serviceq") : QStringLiteral("service"));
    serviceMenu_->setSeparatorsCollapsible(false);
    // The list begins with a separator. The platform style draws a separator at the very top
    // of a menu into the menu's own frame, where it cannot be seen; with margins of its own
    // it shows as a line like the others.
    serviceMenu_->setStyleSheet(QStringLiteral("QMenu::separator { height: 1px; background: #b4b4b4; margin: 4px 6px; }"));
    QAction* servicePad = serviceMenu_->menuAction();
    servicePad->setObjectName(QStringLiteral("servicePad"));
    servicePad->setShortcut(QKeySequence(Qt::ALT | Qt::Key_S));
    connect(servicePad, &QAction::triggered, this, &MainWindow::popUpServiceMenu);
    for (QAction*& action : serviceActions_) action = nullptr;
    for (const ServiceEntry& entry : serviceList(layout_.isWide())) {
        if (entry.separator) {
            serviceMenu_->addSeparator();
            continue;
        }
        QAction* action = serviceMenu_->addAction(QString::fromUtf16(entry.prompt));
        action->setObjectName(QLatin1String(entry.name));
        serviceActions_[int(entry.bar)] = action;
    }
    connect(serviceAction(Bar::SupplierDirectory), &QAction::triggered, this,
            [this] { directories::openSupplierUpkeep(state_, this, layout_.isWide()); });
    // Users, settings, help and the splash window.
    connect(serviceAction(Bar::Users), &QAction::triggered, this, [this] { openUsers(state_.session, this); });
    connect(serviceAction(Bar::Settings), &QAction::triggered, this, [this] { openSettings(state_.session, this); });
    connect(serviceAction(Bar::Help), &QAction::triggered, this, [this] { openHelp(state_.session, this); });
    connect(serviceAction(Bar::About), &QAction::triggered, this, [this] { showSplash(state_.session.workingFolder, this); });
    // Backup, load and reindexing.
    connect(serviceAction(Bar::Backup), &QAction::triggered, this, [this] { maintenance::startFromMenu(state_, *this, [this] { closeEveryWindow(); }, &maintenance::arh0); });
    connect(serviceAction(Bar::Load), &QAction::triggered, this, [this] { maintenance::startFromMenu(state_, *this, [this] { closeEveryWindow(); }, &maintenance::za00); });
    connect(serviceAction(Bar::Reindex), &QAction::triggered, this, [this] { maintenance::startFromMenu(state_, *this, [this] { closeEveryWindow(); }, &maintenance::reind); });

    exitPad_ = bar->addAction(QStringLiteral("Выход"));
    exitPad_->setObjectName(QStringLiteral("exitPad"));
    exitPad_->setShortcut(QKeySequence(Qt::ALT | Qt::Key_X));
    connect(exitPad_, &QAction::triggered, this, &MainWindow::exitWithConfirmation);
}

QAction* MainWindow::serviceAction(ServiceBar bar) const { return serviceActions_[int(bar)]; }

void MainWindow::popUpServiceMenu() {
    if (serviceMenu_ && !serviceMenu_->isVisible()) menuBar()->setActiveAction(serviceMenu_->menuAction());
}

void MainWindow::showJournal() {
    closeJournal();
    auto* journal = new journal::JournalWindow(state_, journal::journalLayout(state_.session.wide()));
    journal_ = journal;
    journal->openInvoiceWindow = [this, journal] {
        // The invoice window, and printing with the windows after it, as one sequence.
        runInvoiceSequence(state_, invoice::invoiceLayout(journal->isWide()), invoiceHooks, journal);
        // The invoice window's line mark shares aa with the journal's highlight: the
        // journal's current row gets it back.
        if (journal->model() && journal->model()->table()) state_.journal.aa = journal->model()->table()->position();
    };
    content_->setWidget(journal);
    connect(journal, &journal::JournalWindow::closeRequested, this, [this, journal] {
        // Its own "Выход" button: the window goes when control is back in the event loop.
        if (journal_ != journal) return;
        // Until then it stays a hidden child of this window, so it never outlives it.
        journal_ = nullptr;
        content_->takeWidget();
        journal->hide();
        journal->setParent(this);
        journal->deleteLater();
    });
    journal->show();
    journal->setFocus();
}

void MainWindow::closeJournal() {
    if (!journal_) return;
    QWidget* journal = journal_;
    journal_ = nullptr;
    if (content_->widget() == journal) content_->takeWidget();
    delete journal;
}

void MainWindow::closeEveryWindow() {
    std::vector<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == this || !w->isVisible()) continue;
        const Qt::WindowType type = w->windowType();
        if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::Desktop) continue;
        windows.emplace_back(w);
    }
    for (const QPointer<QWidget>& w : windows) {
        if (w) w->close();
    }
    closeJournal();
    // The windows that go later (the journal after its own "Выход", the supplements choice)
    // go now, with their leases, so the tables can be closed after this.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void MainWindow::openJournal() {
    closeEveryWindow();
    if (state_.session.database) {
        ui::check(this, state_.session.database->closeAllTables());
    } else {
        // After maintenance the database is closed: open it again.
        data::Database::Options options;
        options.content = settings::newDatabaseContent();
        auto opened = data::Database::open(state_.session.workingFolder, options);
        if (!opened) {
            ui::err(this, opened.message());
            return;
        }
        state_.session.database = std::move(opened.value());
    }
    showJournal();
}

void MainWindow::exitWithConfirmation() {
    if (ui::ask(this, QStringLiteral("Выйти из программы?"), QStringLiteral("Выход"), ui::Answer::Yes) != ui::Answer::Yes)
        return;
    exitWithoutConfirmation();
    close();
}

void MainWindow::exitWithoutConfirmation() {
    if (shutDown_) return;
    // Inside the event loop of a dialog, a question or a notice, the windows and tables
    // that the waiting code goes on with must outlive it: every loop is ended first, and
    // the exit is finished once the outermost one has returned (aboutToQuit, or main()).
    if (QApplication::activeModalWidget() || QThread::currentThread()->loopLevel() > 1) {
        if (exitPending_) return;
        exitPending_ = true;
        QCoreApplication::exit(0);  // ends every running event loop, the nested ones too
        return;
    }
    shutDown_ = true;
    ui::guard(this, [this] { closeEveryWindow(); });
    if (state_.session.database) {
        ui::guard(this, [this] { ui::check(this, state_.session.database->closeAllTables()); });
        state_.session.database.reset();
    }
    QCoreApplication::quit();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    exitWithoutConfirmation();
    event->accept();
}

}  // namespace app
