#pragma once
// The journal window: the invoices of a chosen year and month, ordered by a header click,
// with the current row highlighted; from here invoices are made (new or as a copy), opened,
// deleted with their lines, and the period reports start. The list is the shared cursor
// of `regist`: its order, restriction and current record are the list's.
//
// Each time the window becomes active (first shown, back from a dialog it opened, or the
// user returning to it) the month view of `g` and `m` is applied again; the year spinner
// shows the whole year until then.

#include "journal/numbering_dialog.h"
#include "journal/period_dialog.h"
#include "journal/sales_book_output.h"
#include "state/app_state.h"
#include "widgets/screen_layout.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <vector>

class QComboBox;
class QHeaderView;
class QLabel;
class QPushButton;
class QSpinBox;

namespace data {
class Table;
}

namespace ui {
class GridModel;
class GridView;
}  // namespace ui

namespace journal {

using JournalModel = ui::GridModel;

// The journal window's two layouts: "jour" and the wide "jourq".
const ui::ScreenLayout& journalLayout(bool wide);

// The slices of the program state the journal window works with: the session, its month and
// current invoice, the copied header ("Копировать"), the period and the period dialog's
// outcome. It hands the numbering and the period dialog theirs.
struct JournalSlices {
    JournalSlices(AppState& state)  // NOLINT: implicit on purpose
        : session(state.session), journal(state.journal), copied(state.copied), period(state.period), dialogs(state.dialogs) {}
    state::Session& session;
    state::JournalPlace& journal;
    state::CopiedHeader& copied;
    state::Period& period;
    state::DialogOutcomes& dialogs;
};

class JournalWindow : public QWidget {
    Q_OBJECT
public:
    JournalWindow(JournalSlices state, const ui::ScreenLayout& layout, QWidget* parent = nullptr);
    ~JournalWindow() override;

    // Opens the invoice window on `poz1` and returns when it has closed (it blocks like a
    // modal window). Unset: nothing opens.
    std::function<void()> openInvoiceWindow;

    const ui::ScreenLayout& layout() const { return layout_; }
    bool isWide() const { return layout_.isWide(); }
    ui::GridView* list() const { return list_; }
    JournalModel* model() const { return model_; }
    QSpinBox* yearSpinner() const { return yearSpinner_; }
    QComboBox* monthList() const { return monthList_; }

    // The window's actions, as its buttons, header and list run them.
    void newInvoice();
    void copyInvoice();
    void deleteInvoice();
    void showAllInvoices();
    void openCurrentInvoice();
    // "Журнал учета": the period dialog, then the registration journal of the period in the
    // preview; the period restriction holds until the preview has closed.
    void registrationJournal();
    // "Книга продаж": the marks cleared, the period dialog, then the sales book of the period
    // written as a workbook file and opened (journal/sales_book_output.cpp); the month view
    // comes back in either case.
    void salesBook();
    // With the current-law setting: "XML-файлы", the electronic invoices of a chosen period
    // into a folder (journal/einvoice_period.cpp); the month view comes back afterwards.
    void einvoiceFiles();
    // Where the sales book goes and how it is opened.
    SalesBookOutput salesBookOutput;
    void headerClicked(int column);
    void headerRightClicked(int column);
    // Applies the month view of the present `g` and `m` (the first listed invoice becomes
    // current when the current one is not listed); the list gets the focus. While a period
    // report holds its restriction (journal::PeriodHold), the list keeps it.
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
    void applyMonthView();
    void keepCurrentListed();
    bool hasCurrentRecord() const;
    void focusAndRedraw();
    void runInvoiceWindow();
    bool runNumbering(NumberingVariant variant);
    void numberAndOpen(NumberingVariant variant);
    void report(const QString& message);
    // When `regist` can only be read: says so and returns true (no invoice is made,
    // copied or deleted).
    bool refuseChange();
    // The table, opened when it is not open yet; null, the failure told and in `fault`,
    // when it cannot be.
    data::TableLease openTable(const char* name, QString* fault = nullptr);

    JournalSlices state_;
    ui::ScreenLayout layout_;
    data::TableLease regist_;
    data::TableLease post_;  // for the sales book
    int dateField_ = -1;
    int dateOrder_ = 0;
    std::vector<QString> openedTables_;  // tables this window opened, closed when it closes
    data::Subscription subscription_;

    QLabel* titleLabel_ = nullptr;
    QSpinBox* yearSpinner_ = nullptr;
    QComboBox* monthList_ = nullptr;
    ui::GridView* list_ = nullptr;
    JournalModel* model_ = nullptr;

    bool shownOnce_ = false;
    // The window lost the activation to another program or to a modal box it did not open
    // (such as the exit question): coming back from there keeps the list as it was.
    bool keepListOnReturn_ = false;
    int modalDepth_ = 0;  // dialogs this window opened that are still up
    // The month view of appliedG_/appliedM_ is in force and nothing changed since.
    bool monthViewFresh_ = false;
    QString appliedG_, appliedM_;
};

}  // namespace journal
