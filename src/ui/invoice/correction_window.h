#pragma once
// The correction window `schfakis`: the correction number (`nomer1`) and date (`dats1`) of
// the invoice record at `poz1`. Modal, not maximisable; each box writes its field as soon
// as the user leaves it, and "Выход" or the close box closes the window. It works with the
// session (the database) and reads `poz1` of the journal's place.

#include "state/app_state.h"
#include "widgets/binding.h"

#include <QDialog>

#include <memory>

class QLineEdit;

namespace invoice {

class CorrectionWindow : public QDialog {
    Q_OBJECT
public:
    CorrectionWindow(state::Session& session, const state::JournalPlace& journal, QWidget* parent = nullptr);
    ~CorrectionWindow() override;

    // Opens the window and returns when it has closed.
    static void run(state::Session& session, const state::JournalPlace& journal, QWidget* parent);

    QLineEdit* numberBox() const { return number_; }
    QLineEdit* dateBox() const { return date_; }

    void done(int result) override;

private:

    state::Session& session_;
    const state::JournalPlace& journal_;
    data::TableLease regist_;
    std::unique_ptr<ui::BoxGroup> boxes_;  // the number and the date
    QLineEdit* number_ = nullptr;
    QLineEdit* date_ = nullptr;
};

}  // namespace invoice
