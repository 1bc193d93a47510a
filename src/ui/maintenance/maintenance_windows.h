#pragma once
// The maintenance operations as the user meets them: backup (arh0, the notice window
// pred3, arh, the folder window pred4), load (za00, za0, za, za1) and reindexing (reind,
// with its plain table views). Each closes every window and table of the program first
// (MaintenanceContext::closeEverything), shows its notices and reports each failure to the
// error handler; the work itself is the core's (maintenance/backup.h, load.h, reindex.h).

#include "state/app_state.h"

#include "data/result.h"

#include <QDialog>
#include <QWidget>

#include <functional>

class QLineEdit;
class QTableView;
class QPushButton;
class QToolButton;

namespace maintenance {

class PlainTableModel;

// The slices the maintenance windows use: the session (the database, the working folder)
// and the dialogs' outcomes (ee, vipp and the folder aa).
struct MaintenanceSlices {
    state::Session& session;
    state::DialogOutcomes& dialogs;
    MaintenanceSlices(AppState& s) : session(s.session), dialogs(s.dialogs) {}  // NOLINT(google-explicit-constructor)
    MaintenanceSlices(state::Session& s, state::DialogOutcomes& d) : session(s), dialogs(d) {}
};

struct MaintenanceContext {
    MaintenanceSlices state;
    QWidget* owner = nullptr;  // the main window: parent of the windows, owner of the messages
    // Closes every window of the program (deleted, so none keeps a table) and every table;
    // a failure names the table still held.
    std::function<data::Status()> closeEverything;
};

// The notice windows pred3 and za0: caption "Сообщение", a text and the button "Далее";
// modeless. "Далее" closes the window and then runs `next` from the event loop; the close
// box only closes it.
class ProceedWindow : public QWidget {
    Q_OBJECT
public:
    ProceedWindow(const char* name, const QString& text, std::function<void()> next, QWidget* parent);
    QPushButton* nextButton() const { return next_; }

private:
    QPushButton* next_ = nullptr;
    std::function<void()> proceed_;
};

// The folder windows pred4 (backup, table arput) and za1 (load, table arput1): modal,
// caption "Сообщение", their lines, a text box bound to the folder record's `put` (typing
// writes it at once), a browse button without caption (the folder chooser; its result is
// stored even when empty) and "Далее" (the confirmed folder into aa, then accepted).
class FolderWindow : public QDialog {
    Q_OBJECT
public:
    enum class Kind { Backup, Load };
    FolderWindow(Kind kind, MaintenanceSlices state, QWidget* parent);
    ~FolderWindow() override;

    QLineEdit* folderBox() const { return box_; }
    QToolButton* browseButton() const { return browse_; }
    QPushButton* nextButton() const { return next_; }

private:
    void browse();
    void confirm();
    void store(const QString& folder);
    QString stored() const;

    Kind kind_;
    MaintenanceSlices state_;
    data::TableLease table_;
    QLineEdit* box_ = nullptr;
    QToolButton* browse_ = nullptr;
    QPushButton* next_ = nullptr;
};

// Backup: arh0 closes everything and shows pred3, whose "Далее" runs arh.
void arh0(const MaintenanceContext& context);
void arh(const MaintenanceContext& context);
// Load: za00 closes everything and shows za0, whose "Далее" runs za.
void za00(const MaintenanceContext& context);
void za(const MaintenanceContext& context);
// Reindexing.
void reind(const MaintenanceContext& context);

// The plain view of a whole table (all fields, one row per record not marked deleted, open
// to editing) that reindexing shows and waits on; objectName "reind_<table>".
class PlainTableView : public QDialog {
    Q_OBJECT
public:
    PlainTableView(data::TableLease table, QWidget* parent);
    ~PlainTableView() override;
    QTableView* view() const { return view_; }

private:
    QTableView* view_ = nullptr;
    PlainTableModel* model_ = nullptr;
};

}  // namespace maintenance
