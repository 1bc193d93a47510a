#include "journal/period_dialog.h"

#include "format/formats.h"
#include "journal/period.h"
#include "widgets/error_handler.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

namespace journal {

namespace {

// A date picker whose Tab and Shift+Tab go to the next and previous control, as everywhere
// else in the dialog, instead of walking its day, month and year; typing a section's digits
// moves on to the next section, and the arrow keys move between them. A date may be typed
// as it is shown, with its separators: a separator typed right after the digits that
// filled a section and moved on is taken as that same step, so "01.05.2012" gives the 1st
// of May and does not skip the month.
class DatePicker : public QDateEdit {
public:
    using QDateEdit::QDateEdit;

protected:
    void keyPressEvent(QKeyEvent* key) override {
        const bool moved = movedOnByDigits_;
        movedOnByDigits_ = false;
        const QString text = key->text();
        const bool one = text.size() == 1 && text.at(0).isPrint();
        if (moved && one && !text.at(0).isLetterOrNumber() && !text.at(0).isSpace()) {
            key->accept();  // the step the digits already took
            return;
        }
        const int before = currentSectionIndex();
        QDateEdit::keyPressEvent(key);
        movedOnByDigits_ = one && text.at(0).isDigit() && currentSectionIndex() == before + 1;
    }

    void focusInEvent(QFocusEvent* event) override {
        movedOnByDigits_ = false;
        QDateEdit::focusInEvent(event);
    }

    bool event(QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
            if (tab && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
                const bool forward = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
                QWidget::focusNextPrevChild(forward);
                return true;
            }
        }
        return QDateEdit::event(event);
    }

private:
    bool movedOnByDigits_ = false;  // the last key was a digit that filled its section
};

}  // namespace

PeriodDialog::PeriodDialog(PeriodSlices state, data::TableLease invoices, QWidget* parent)
    : QDialog(parent), state_(state), invoices_(std::move(invoices)) {
    setObjectName(QStringLiteral("vibper"));
    setWindowTitle(QStringLiteral("Выбор периода"));
    setModal(true);

    auto* heading = new QLabel(QStringLiteral("Сформировать за период"), this);
    heading->setObjectName(QStringLiteral("headingLabel"));
    heading->setAlignment(Qt::AlignHCenter);
    auto* periodLabel = new QLabel(QStringLiteral("за период"), this);
    periodLabel->setObjectName(QStringLiteral("periodLabel"));

    const auto picker = [this](const char* name) {
        QDateEdit* edit = new DatePicker(this);
        edit->setObjectName(QLatin1String(name));
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(ui::shortDateFormat());
        return edit;
    };
    startPicker_ = picker("startPicker");
    endPicker_ = picker("endPicker");
    auto* startLabel = new QLabel(QStringLiteral("с"), this);
    startLabel->setObjectName(QStringLiteral("startLabel"));
    startLabel->setBuddy(startPicker_);
    auto* endLabel = new QLabel(QStringLiteral("по"), this);
    endLabel->setObjectName(QStringLiteral("endLabel"));
    endLabel->setBuddy(endPicker_);

    nextButton_ = new QPushButton(QStringLiteral("Далее"), this);
    nextButton_->setObjectName(QStringLiteral("nextButton"));
    nextButton_->setDefault(true);  // Enter in a picker confirms
    connect(nextButton_, &QPushButton::clicked, this, &PeriodDialog::confirm);

    auto* pickers = new QGridLayout;
    pickers->addWidget(periodLabel, 0, 0, 1, 2);
    pickers->addWidget(startLabel, 1, 0, Qt::AlignRight);
    pickers->addWidget(startPicker_, 1, 1);
    pickers->addWidget(endLabel, 2, 0, Qt::AlignRight);
    pickers->addWidget(endPicker_, 2, 1);
    pickers->setColumnStretch(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addLayout(pickers);
    layout->addWidget(nextButton_, 0, Qt::AlignHCenter);
    setMinimumWidth(300);

    setTabOrder(startPicker_, endPicker_);
    setTabOrder(endPicker_, nextButton_);
}

bool PeriodDialog::run(PeriodSlices state, data::TableLease invoices, QWidget* parent) {
    PeriodDialog dialog(state, std::move(invoices), parent);
    dialog.exec();
    return state.dialogs.vvv == 1;
}

void PeriodDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous()) return;  // back from being minimised: not an opening
    state_.dialogs.vvv = 0;
    presetToday();
    centreOnScreen();
    startPicker_->setFocus(Qt::OtherFocusReason);
}

// Each picker is set on its own, so a picker that refuses today still leaves the other set
// and the dialog open.
void PeriodDialog::presetToday() {
    const QDate today = QDate::currentDate();
    for (QDateEdit* edit : {startPicker_, endPicker_}) {
        ui::guard(this, [&] {
            edit->setDate(today);
            if (edit->date() != today) {
                ui::err(this, QStringLiteral("Не удалось установить в поле даты сегодняшнее число %1")
                                  .arg(ui::formatDate(today)));
            }
        });
    }
}

void PeriodDialog::centreOnScreen() {
    QScreen* where = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!where) return;
    QRect frame = frameGeometry();
    frame.moveCenter(where->availableGeometry().center());
    move(frame.topLeft());
}

void PeriodDialog::confirm() {
    state_.dialogs.vvv = 1;
    state_.period.ddd1 = startPicker_->date();
    state_.period.ddd2 = endPicker_->date();
    if (invoices_ && !applyPeriod(*invoices_, state_.period.ddd1, state_.period.ddd2)) {
        ui::err(this, QStringLiteral("В таблице счетов-фактур нет поля даты: период не применен"));
    }
    accept();
}

}  // namespace journal
