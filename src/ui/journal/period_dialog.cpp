/*
 * Lets the user pick two dates and stores them as the reporting period in the shared state.
 * Showing the dialog resets `vvv` and the pickers; confirm() checks both pickers, stores the
 * result, restricts the invoice table if there is one, and closes. The slices hold references, so
 * run() and its caller see what confirm() wrote. Closing in another way leaves `vvv` at 0 and the
 * earlier `ddd1` and `ddd2` unchanged.
 */
#include "journal/period_dialog.h"

#include "format/formats.h"
#include "format/today.h"
#include "journal/period.h"
#include "widgets/date_box.h"
#include "widgets/error_handler.h"
#include "widgets/notice.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

namespace journal {

namespace {
constexpr int kBadDateNoticeMs = 3000;
}  // namespace

// Takes over the lease and keeps it while the dialog lives; it may be empty, which confirm()
// tests.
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
        auto* edit = new ui::DateBox(this);
        edit->setObjectName(QLatin1String(name));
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
    // Goes to confirm(), not accept(), so a bad date can keep the dialog open.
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

// The result is `vvv`, read after exec() returns, not the dialog code. It is reliable because
// showEvent clears the value on each opening.
bool PeriodDialog::run(PeriodSlices state, data::TableLease invoices, QWidget* parent) {
    PeriodDialog dialog(state, std::move(invoices), parent);
    dialog.exec();
    return state.dialogs.vvv == 1;
}

void PeriodDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Without this return, restoring the window would replace dates already typed with today's.
    if (event->spontaneous()) return;  // back from being minimised: not an opening
    // Clears a 1 left by an earlier confirmed run; otherwise closing this dialog would count as a
    // confirmation.
    state_.dialogs.vvv = 0;
    presetToday();
    centreOnScreen();
    startPicker_->setFocus(Qt::OtherFocusReason);
}

// Each picker is set on its own, so a picker that refuses today still leaves the other set
// and the dialog open.
void PeriodDialog::presetToday() {
    // Read once, so both pickers get the same day even if midnight passes in between.
    const QDate today = format::today();
    for (ui::DateBox* edit : {startPicker_, endPicker_}) {
        ui::guard(this, [&] {
            edit->setDate(today);
            // The date is read back, so a picker that did not take today is reported instead of
            // silently showing something else.
            if (edit->date() != today) {
                ui::err(this, QStringLiteral("Не удалось установить в поле даты сегодняшнее число %1")
                                  .arg(format::formatDate(today)));
            }
        });
    }
}

void PeriodDialog::centreOnScreen() {
    QScreen* where = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!where) return;
    // The frame includes the title bar, and move() places the frame, so both use the same corner.
    // On an available area of 1920 x 1040 at 0,0, a 300 x 200 frame goes to 810,420.
    QRect frame = frameGeometry();
    frame.moveCenter(where->availableGeometry().center());
    move(frame.topLeft());
}

// A picker whose text reads as no date keeps the dialog open, with the text as typed and
// the focus on it.
bool PeriodDialog::refuseBadDate(ui::DateBox* picker, const QString& caption) {
    // True means refused: the notice has been shown and the caller must stop. A valid date returns
    // false and shows nothing.
    if (picker->date().isValid()) return false;
    const QString form = format::readableDateFormat(format::shortDateFormat());
    const QString typed = picker->text().trimmed();
    // An empty picker gets a request for a date; other text is quoted back, so the user sees what
    // was not understood.
    const QString message =
        typed.isEmpty() ? QStringLiteral("Введите дату в поле «%1» в виде %2.").arg(caption, form)
                        : QStringLiteral("Неверная дата «%1» в поле «%2»: введите дату в виде %3.").arg(typed, caption, form);
    ui::Notice::show(this, message, kBadDateNoticeMs);
    picker->setFocus(Qt::OtherFocusReason);
    return true;
}

void PeriodDialog::confirm() {
    // The first refusal ends the check: with both pickers bad, only the start is named and
    // focused. Nothing is stored until both have passed.
    if (refuseBadDate(startPicker_, QStringLiteral("с")) || refuseBadDate(endPicker_, QStringLiteral("по"))) return;
    state_.dialogs.vvv = 1;
    state_.period.ddd1 = startPicker_->date();
    state_.period.ddd2 = endPicker_->date();
    // With no table only the state is stored. When applyPeriod returns false the message is shown,
    // but the stored values stay and the dialog still closes as confirmed.
    if (invoices_ && !applyPeriod(*invoices_, state_.period.ddd1, state_.period.ddd2)) {
        ui::err(this, QStringLiteral("В таблице счетов-фактур нет поля даты: период не применен"));
    }
    accept();
}

}  // namespace journal
