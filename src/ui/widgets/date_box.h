#pragma once
// The date picker of the dialogs: a text box that shows a date in the system's short form
// and reads what is typed into it as a whole, the way the invoice window's date boxes do
// (parseDate: with the form's separators, with one-digit days and months, or as the eight
// digits alone). Nothing is corrected while the user types, so a day is never cut down to
// fit a month that is not yet typed. Focus from the keyboard or the program selects the
// whole date, so typing replaces it; Up and Down step one day; the button at its end,
// Alt+Down and F4 open a calendar.

#include <QDate>
#include <QLineEdit>

class QCalendarWidget;

namespace ui {

class DateBox : public QLineEdit {
    Q_OBJECT
public:
    explicit DateBox(QWidget* parent = nullptr);

    // The date the box holds; invalid when its text is empty or reads as no date.
    QDate date() const;
    void setDate(const QDate& date);
    QString displayFormat() const;
    bool calendarPopup() const { return true; }
    // The calendar, shown under the box on the box's date (today when it holds none).
    void showCalendar();
    QCalendarWidget* calendar() const { return calendar_; }

protected:
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* popup_ = nullptr;
    QCalendarWidget* calendar_ = nullptr;
};

}  // namespace ui
