#pragma once
// The journal window: the invoices of a chosen year and month, ordered by a header click,
// with the current row highlighted; from here invoices are made (new or as a copy), opened,
// deleted with their lines, and the period reports start. The list is the shared cursor
// of `regist`: its order, restriction and current record are the list's.
//
// Each time the window becomes active (first shown, back from a dialog it opened, or the
// user returning to it) the month view of `g` and `m` is applied again; the year spinner
// shows the whole year until then.

#include "app/app_state.h"
#include "journal/numbering_dialog.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <vector>

class QComboBox;
class QHeaderView;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableView;

namespace data {
class Table;
}

namespace journal {

class JournalModel;

class JournalWindow : public QWidget {
    Q_OBJECT
public:
    JournalWindow(AppState& state, bool wide, QWidget* parent = nullptr);
    ~JournalWindow() override;

    // Opens the invoice window on `poz1` and returns when it has closed (it blocks like a
    // modal window). Unset: nothing opens.
    std::function<void()> openInvoiceWindow;

    bool isWide() const { return wide_; }
    QTableView* list() const { return list_; }
    JournalModel* model() const { return model_; }
    QSpinBox* yearSpinner() const { return yearSpinner_; }
    QComboBox* monthList() const { return monthList_; }

    // The window's actions, as its buttons, header and list run them.
    void newInvoice();
    void copyInvoice();
    void deleteInvoice();
    void showAllInvoices();
    void openCurrentInvoice();
    void headerClicked(int column);
    void headerRightClicked(int column);
    // Applies the month view of the present `g` and `m`; the list gets the focus.
    void becomeActive();

Q_SIGNALS:
    void closeRequested();  // "Выход"

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildScreen();
    void yearChanged(int year);
    void monthChanged(const QString& text);
    void applyOrder(const char* tag);
    void applyMonthView();
    bool hasCurrentRecord() const;
    void listRowChanged(const QModelIndex& current);
    void followCursor();
    void scheduleFollowCursor();
    void focusAndRedraw();
    void runInvoiceWindow();
    bool runNumbering(NumberingVariant variant);
    void numberAndOpen(NumberingVariant variant);
    void report(const QString& message);
    data::Table* openTable(const char* name);

    AppState& state_;
    bool wide_;
    data::Table* regist_ = nullptr;
    int dateField_ = -1;
    std::vector<QString> openedTables_;  // tables this window opened, closed when it closes
    int observer_ = 0;

    QLabel* titleLabel_ = nullptr;
    QSpinBox* yearSpinner_ = nullptr;
    QComboBox* monthList_ = nullptr;
    QTableView* list_ = nullptr;
    JournalModel* model_ = nullptr;

    bool followingCursor_ = false;  // the view is being set from the cursor
    bool movingCursor_ = false;     // the cursor is being set from the view
    bool followPending_ = false;
    bool shownOnce_ = false;
    int modalDepth_ = 0;  // dialogs this window opened that are still up
    // The month view of appliedG_/appliedM_ is in force and nothing changed since.
    bool monthViewFresh_ = false;
    QString appliedG_, appliedM_;
};

}  // namespace journal
