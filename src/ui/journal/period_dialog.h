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
// and the journal window skips its re-application while journal::periodHeld(state) is true.

#include "state/app_state.h"

#include <QDialog>

class QDateEdit;
class QPushButton;

namespace data {
class Table;
}

namespace journal {

class PeriodDialog : public QDialog {
    Q_OBJECT
public:
    // `invoices` is the journal's invoice table (`regist`), restricted on "Далее"; none:
    // only the state is stored.
    PeriodDialog(AppState& state, data::TableLease invoices, QWidget* parent = nullptr);

    // Shows the dialog modally; true when the user confirmed (`vvv` is 1).
    static bool run(AppState& state, data::TableLease invoices, QWidget* parent);

    QDateEdit* startPicker() const { return startPicker_; }
    QDateEdit* endPicker() const { return endPicker_; }
    QPushButton* nextButton() const { return nextButton_; }

    // "Далее".
    void confirm();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void presetToday();
    void centreOnScreen();

    AppState& state_;
    data::TableLease invoices_;
    QDateEdit* startPicker_ = nullptr;
    QDateEdit* endPicker_ = nullptr;
    QPushButton* nextButton_ = nullptr;
};

// Holds the period restriction on the journal's invoice table while it lives: the journal
// window does not re-apply its month view until every hold is released. Holds nest.
class PeriodHold {
public:
    explicit PeriodHold(AppState& state) : state_(state) { ++state_.periodHolds; }
    ~PeriodHold() { --state_.periodHolds; }
    PeriodHold(const PeriodHold&) = delete;
    PeriodHold& operator=(const PeriodHold&) = delete;

private:
    AppState& state_;
};

inline bool periodHeld(const AppState& state) { return state.periodHolds > 0; }

}  // namespace journal
