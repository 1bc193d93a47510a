/*
 * Asks for an invoice number and passes it to makeInvoice, which does the record work and decides
 * the outcome. The constructor and enter() share one field binding, so the box is set up and read
 * back by the same rules. A made record closes the dialog; a refusal or failure leaves it open
 * with the focus back in the box.
 */
#include "journal/numbering_dialog.h"

#include "data/schema.h"
#include "widgets/binding.h"
#include "widgets/edit_menu.h"
#include "widgets/error_handler.h"
#include "widgets/notice.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace journal {

namespace {

constexpr int kNoticeMs = 3000;
// The number typed: digits alone, as many as an invoice number holds; read by "Ввод", not
// written back.
const ui::FieldBinding& numberBinding() {
    static const ui::FieldBinding number{.field = "nomer",
                                         .caption = QStringLiteral("Номер Счета-Фактуры"),
                                         .kind = ui::FieldKind::Number,
                                         .storage = ui::Storage::Never,
                                         .length = data::schema::kNumberLength,
                                         .digitsOnly = true};
    return number;
}

}  // namespace

NumberingDialog::NumberingDialog(NumberingSlices state, NumberingVariant variant, QWidget* parent)
    : QDialog(parent), state_(state), variant_(variant) {
    setObjectName(QStringLiteral("numberingDialog"));
    setWindowTitle(QStringLiteral("Введите номер счета-фактуры"));
    setModal(true);

    auto* label = new QLabel(numberBinding().caption, this);
    label->setObjectName(QStringLiteral("numberLabel"));
    // Starts at 0; showEvent selects the text, so the first digit typed replaces it.
    numberBox_ = new QLineEdit(QStringLiteral("0"), this);
    numberBox_->setObjectName(QStringLiteral("numberBox"));
    ui::prepareEditor(numberBinding(), numberBox_, nullptr, ui::EditorPlace::Box);
    ui::installEditMenu(numberBox_);
    label->setBuddy(numberBox_);

    enterButton_ = new QPushButton(QStringLiteral("Ввод"), this);
    enterButton_->setObjectName(QStringLiteral("enterButton"));
    enterButton_->setDefault(true);
    // Goes to enter(), not accept(): the button closes the dialog only when a record was made.
    connect(enterButton_, &QPushButton::clicked, this, &NumberingDialog::enter);

    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(numberBox_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(enterButton_, 0, Qt::AlignHCenter);
    setMinimumWidth(360);
}

// Blocks until the dialog closes, then answers from made_ instead of the exec() code, so Esc and
// the close box give false.
bool NumberingDialog::run(NumberingSlices state, NumberingVariant variant, QWidget* parent) {
    NumberingDialog dialog(state, variant, parent);
    dialog.exec();
    return dialog.recordMade();
}

void NumberingDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    numberBox_->setFocus(Qt::OtherFocusReason);
    numberBox_->selectAll();
}

void NumberingDialog::enter() {
    const ui::WriteBack typed = ui::readBack(numberBinding(), numberBox_->text());
    // Text that cannot be read back is not reported here: a default Decimal goes to makeInvoice
    // instead, and its outcome decides what the user sees.
    const data::Decimal number = typed.ok() ? typed.value.toDecimal(0) : data::Decimal();
    const NumberingOutcome outcome = makeInvoice(state_.session, state_.journal, state_.copied, variant_, number);
    // There is no default case: an outcome kind without its own case would leave the dialog open
    // with nothing shown.
    switch (outcome.kind) {
    case NumberingOutcome::Made:
        // Set before the dialog closes, because run() reads it after exec() returns.
        made_ = true;
        accept();
        return;
    case NumberingOutcome::NoNumber:
    case NumberingOutcome::NumberInUse:
        ui::Notice::show(this, outcome.message, kNoticeMs);
        numberBox_->setFocus();
        return;
    case NumberingOutcome::Failed:
        ui::err(this, ui::namedByCaption(numberBinding(), outcome.message));
        numberBox_->setFocus();
        return;
    }
}

}  // namespace journal
