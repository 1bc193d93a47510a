#pragma once
// The numbering dialog: every invoice record is made here, under a number the user types.
// The new-invoice variant fills the seller and consignor from the supplier record at
// storage position 1; the copy variant fills the header from the values the journal took
// from the invoice being copied (a1 … a21, a23, a24, aaa20). Both refuse 0 and a number
// an invoice not marked deleted already has, and stay open after a refusal. The made
// record is the current record of `regist`; the close box makes nothing.

#include "journal/invoice_operations.h"
#include "state/app_state.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace journal {

// The slices of the program state the numbering works with: the session's database, the
// journal's place (`regnomer` of the record made) and the copied header it writes.
struct NumberingSlices {
    NumberingSlices(state::Session& sessionSlice, state::JournalPlace& journalSlice, const state::CopiedHeader& copiedSlice)
        : session(sessionSlice), journal(journalSlice), copied(copiedSlice) {}
    NumberingSlices(AppState& state) : NumberingSlices(state.session, state.journal, state.copied) {}  // NOLINT: implicit on purpose
    state::Session& session;
    state::JournalPlace& journal;
    const state::CopiedHeader& copied;
};

class NumberingDialog : public QDialog {
    Q_OBJECT
public:
    NumberingDialog(NumberingSlices state, NumberingVariant variant, QWidget* parent = nullptr);

    // Shows the dialog modally; true when it made a record.
    static bool run(NumberingSlices state, NumberingVariant variant, QWidget* parent);

    NumberingVariant variant() const { return variant_; }
    bool recordMade() const { return made_; }
    QLineEdit* numberBox() const { return numberBox_; }
    QPushButton* enterButton() const { return enterButton_; }

    // "Ввод": makes the record (makeInvoice) and closes, or shows why not.
    void enter();

protected:
    void showEvent(QShowEvent* event) override;

private:
    NumberingSlices state_;
    NumberingVariant variant_;
    QLineEdit* numberBox_ = nullptr;
    QPushButton* enterButton_ = nullptr;
    bool made_ = false;
};

}  // namespace journal
