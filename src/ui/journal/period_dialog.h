#pragma once
// The period dialog `vibper`: asks for the first and the last day of a reporting period.
// Opening it sets `vvv` to 0 and both pickers to today; "Далее" stores `vvv` = 1, `ddd1`,
// `ddd2`, puts the period restriction on the journal's invoice table and closes; the close
// box and Esc store nothing. The two days are not compared.
//
// The journal window re-applies its month view whenever it becomes active, which would lift
// the period restriction as soon as the dialog has closed. A period report therefore holds
// the restriction for as long as it runs:
//
//     journal::PeriodHold hold(state);                  // before the dialog opens
//     if (journal::PeriodDialog::run(state, regist, this)) {
//         ... totals, preview: the table stays restricted to the period ...
//     }
//                                                       // hold released: the next activation
//                                                       // brings the month view back
//
// and the journal window skips its re-application while journal::periodHeld(period) is true.

#include "state/app_state.h"

#include <QDialog>

class QPushButton;

namespace data {
class Table;
}
namespace ui {
class DateBox;
}

namespace journal {

// The slices of the program state the period dialog works with: the period it sets and the
// outcome `vvv`.
struct PeriodSlices {
    PeriodSlices(state::Period& periodSlice, state::DialogOutcomes& dialogsSlice)
        : period(periodSlice), dialogs(dialogsSlice) {}
    PeriodSlices(AppState& state) : PeriodSlices(state.period, state.dialogs) {}  // NOLINT: implicit on purpose
    state::Period& period;
    state::DialogOutcomes& dialogs;
};

class PeriodDialog : public QDialog {
    Q_OBJECT
public:
    // `invoices` is the journal's invoice table (`regist`), restricted on "Далее"; none:
    // only the state is stored.
    PeriodDialog(PeriodSlices state, data::TableLease invoices, QWidget* parent = nullptr);

    // Shows the dialog modally; true when the user confirmed (`vvv` is 1).
    static bool run(PeriodSlices state, data::TableLease invoices, QWidget* parent);

    ui::DateBox* startPicker() const { return startPicker_; }
    ui::DateBox* endPicker() const { return endPicker_; }
    QPushButton* nextButton() const { return nextButton_; }

    // "Далее". A picker that holds no date (cleared, or typed as no date) is named in a
    // notice and the dialog stays open.
    void confirm();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void presetToday();
    void centreOnScreen();
    bool refuseBadDate(ui::DateBox* picker, const QString& caption);

    PeriodSlices state_;
    data::TableLease invoices_;
    ui::DateBox* startPicker_ = nullptr;
    ui::DateBox* endPicker_ = nullptr;
    QPushButton* nextButton_ = nullptr;
};

// Holds the period restriction on the journal's invoice table while it lives: the journal
// window does not re-apply its month view until every hold is released. Holds nest.
class PeriodHold {
public:
    explicit PeriodHold(state::Period& period) : period_(period) { ++period_.periodHolds; }
    ~PeriodHold() { --period_.periodHolds; }
    PeriodHold(const PeriodHold&) = delete;
    PeriodHold& operator=(const PeriodHold&) = delete;

private:
    state::Period& period_;
};

inline bool periodHeld(const state::Period& period) { return period.periodHolds > 0; }

}  // namespace journal
