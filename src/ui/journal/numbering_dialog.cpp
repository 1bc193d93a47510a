#include "journal/numbering_dialog.h"

#include "data/schema.h"
#include "format/formats.h"
#include "widgets/edit_menu.h"
#include "widgets/error_handler.h"
#include "widgets/notice.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace journal {

namespace {

constexpr int kNoticeMs = 3000;
const QString kNumberCaption = QStringLiteral("Номер Счета-Фактуры");

}  // namespace

NumberingDialog::NumberingDialog(NumberingSlices state, NumberingVariant variant, QWidget* parent)
    : QDialog(parent), state_(state), variant_(variant) {
    setObjectName(QStringLiteral("numberingDialog"));
    setWindowTitle(QStringLiteral("Введите номер счета-фактуры"));
    setModal(true);

    auto* label = new QLabel(kNumberCaption, this);
    label->setObjectName(QStringLiteral("numberLabel"));
    numberBox_ = new QLineEdit(QStringLiteral("0"), this);
    numberBox_->setObjectName(QStringLiteral("numberBox"));
    numberBox_->setAlignment(Qt::AlignRight);
    numberBox_->setMaxLength(data::schema::kNumberLength);
    numberBox_->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("\\d{0,%1}").arg(data::schema::kNumberLength)), numberBox_));
    ui::installEditMenu(numberBox_);
    label->setBuddy(numberBox_);

    enterButton_ = new QPushButton(QStringLiteral("Ввод"), this);
    enterButton_->setObjectName(QStringLiteral("enterButton"));
    enterButton_->setDefault(true);
    connect(enterButton_, &QPushButton::clicked, this, &NumberingDialog::enter);

    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(numberBox_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(enterButton_, 0, Qt::AlignHCenter);
    setMinimumWidth(360);
}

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
    const data::Decimal number = data::Decimal::parse(numberBox_->text().trimmed()).value_or(data::Decimal());
    const NumberingOutcome outcome = makeInvoice(state_.session, state_.journal, state_.copied, variant_, number);
    switch (outcome.kind) {
    case NumberingOutcome::Made:
        made_ = true;
        accept();
        return;
    case NumberingOutcome::NoNumber:
    case NumberingOutcome::NumberInUse:
        ui::Notice::show(this, outcome.message, kNoticeMs);
        numberBox_->setFocus();
        return;
    case NumberingOutcome::Failed:
        ui::err(this, ui::withCaption(outcome.message, QStringLiteral("nomer"), kNumberCaption));
        numberBox_->setFocus();
        return;
    }
}

}  // namespace journal
