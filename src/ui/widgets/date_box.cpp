/*
 * Lets the user type a date or pick it from a drop-down calendar, with the text of the line edit
 * as the one place the date is kept. date() parses that text anew on each call, so there is no
 * second copy to fall out of step with the typing, and setDate() writes it back in the short form.
 * The calendar is built once, hidden, in the constructor; showCalendar() loads it from the text
 * just before it opens.
 */
#include "widgets/date_box.h"

#include "format/formats.h"
#include "format/today.h"
#include "widgets/edit_menu.h"

#include <QAction>
#include <QCalendarWidget>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QVBoxLayout>

namespace ui {

DateBox::DateBox(QWidget* parent) : QLineEdit(parent) {
    // Digits and the separators of every short date form; parseDate decides the rest.
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9./\\- ]{0,12}")), this));
    setPlaceholderText(format::readableDateFormat(format::shortDateFormat()));
    installEditMenu(this);

    QAction* open = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    open->setObjectName(QStringLiteral("calendarButton"));
    open->setToolTip(QStringLiteral("Календарь"));
    connect(open, &QAction::triggered, this, &DateBox::showCalendar);

    // A Qt::Popup window closes by itself on a click outside it, which leaves the text as it was.
    // The box is its parent, so it is deleted with the box.
    popup_ = new QWidget(this, Qt::Popup);
    popup_->setObjectName(QStringLiteral("calendarPopup"));
    calendar_ = new QCalendarWidget(popup_);
    calendar_->setObjectName(QStringLiteral("calendar"));
    calendar_->setGridVisible(true);
    // Month and day names in Russian, weeks from Monday, whatever the system's language.
    calendar_->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    calendar_->setFirstDayOfWeek(Qt::Monday);
    auto* layout = new QVBoxLayout(popup_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(calendar_);
    const auto chosen = [this](const QDate& day) {
        setDate(day);
        popup_->hide();
        setFocus(Qt::PopupFocusReason);
    };
    // A mouse click arrives as clicked and Enter as activated; should both come for one pick, the
    // second sets the same date again.
    connect(calendar_, &QCalendarWidget::clicked, this, chosen);
    connect(calendar_, &QCalendarWidget::activated, this, chosen);
}

QDate DateBox::date() const { return format::parseDate(text()); }

void DateBox::setDate(const QDate& date) {
    setText(format::formatDate(date));
    if (hasFocus()) selectAll();
}

QString DateBox::displayFormat() const { return format::shortDateFormat(); }

void DateBox::showCalendar() {
    const QDate shown = date();
    // Selecting a day from the program emits neither clicked nor activated, so opening the
    // calendar does not write to the box.
    calendar_->setSelectedDate(shown.isValid() ? shown : format::today());
    popup_->adjustSize();
    popup_->move(mapToGlobal(QPoint(0, height())));
    popup_->show();
    calendar_->setFocus(Qt::PopupFocusReason);
}

void DateBox::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // A click places the cursor where it falls; any other way in selects the whole date.
    if (event->reason() != Qt::MouseFocusReason) selectAll();
}

void DateBox::keyPressEvent(QKeyEvent* event) {
    const bool alt = event->modifiers() & Qt::AltModifier;
    if (event->key() == Qt::Key_F4 || (alt && event->key() == Qt::Key_Down)) {
        showCalendar();
        return;
    }
    if (!alt && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
        const QDate shown = date();
        // addDays carries over month and year ends: Up on 31 December 2023 gives 1 January 2024.
        // When the text reads as no date, the key is swallowed and the text stays.
        if (shown.isValid()) setDate(shown.addDays(event->key() == Qt::Key_Up ? 1 : -1));
        return;
    }
    QLineEdit::keyPressEvent(event);
}

}  // namespace ui
