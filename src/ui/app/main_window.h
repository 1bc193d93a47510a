#pragma once
// The main window: sized for the layout that the screen width selects, white, font size
// 12, with the main menu of three pads ("Журнал счетов-фактур" Alt+R, "Сервис" Alt+S,
// "Выход" Alt+X) and the journal window as its content. It also carries both exits.

#include "invoice/invoice_window.h"
#include "state/app_state.h"
#include "widgets/screen_layout.h"

#include <QMainWindow>
#include <QPointer>

class QAction;
class QMenu;
class QScrollArea;

namespace app {

// The product title in the main window's title bar.
inline constexpr const char16_t* kProductTitle = u"Журнал учета счетов-фактур";

class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    // The bars of the service list that run something (the separators aside).
    enum class ServiceBar { SupplierDirectory, Settings, Users, Backup, Load, Reindex, Help, About };

    // The main window's two layouts: "main" 790 x 545 and the wide "mainq" 1015 x 705.
    static const ui::ScreenLayout& screenLayoutFor(bool wide);

    // objectName the layout's name. Installs the exit without confirmation as the handler
    // for closing this window and for the shutdown of the operating system, and sizes the
    // window for its layout.
    MainWindow(AppState& state, const ui::ScreenLayout& layout, QWidget* parent = nullptr);
    ~MainWindow() override;

    bool isWide() const { return layout_.isWide(); }

    // Installs the main menu of this window's layout.
    void installMenu();
    QAction* journalPad() const { return journalPad_; }
    QMenu* serviceMenu() const { return serviceMenu_; }
    QAction* exitPad() const { return exitPad_; }
    // The bar of the service list; later windows connect to its triggered() signal.
    QAction* serviceAction(ServiceBar bar) const;

    // What the invoice windows opened from the journal connect to: the directory choices.
    // Printing is a step of the invoice sequence (app/invoice_sequence.h).
    invoice::InvoiceHooks invoiceHooks;

    // The open journal window, or nullptr while none is open.
    QWidget* journalWindow() const { return journal_; }
    // Opens the journal window, in the layout that h1 selects, as this window's content.
    void showJournal();

    // Closes every other window of the program and the journal window; the main window and
    // its menu stay. The maintenance operations call this before they touch the files.
    void closeEveryWindow();

    // True once an exit has closed everything.
    bool hasShutDown() const { return shutDown_; }
    bool exitPending() const { return exitPending_ && !shutDown_; }

public Q_SLOTS:
    // The "Журнал счетов-фактур" pad: closes every window and all tables, then opens the
    // journal window afresh (on the current month).
    void openJournal();
    // The "Выход" pad: asks "Выйти из программы?" and on Yes ends the run.
    void exitWithConfirmation();
    // Closing the window or the operating system's shutdown: under the error handler,
    // closes every window, all tables and the database, and ends the event loop.
    void exitWithoutConfirmation();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void closeJournal();
    void popUpServiceMenu();

    AppState& state_;
    ui::ScreenLayout layout_;
    bool shutDown_ = false;
    bool exitPending_ = false;  // asked for inside a nested event loop, finished after it
    QScrollArea* content_ = nullptr;
    QPointer<QWidget> journal_;
    QAction* journalPad_ = nullptr;
    QMenu* serviceMenu_ = nullptr;
    QAction* exitPad_ = nullptr;
    QAction* serviceActions_[8] = {};
};

}  // namespace app
