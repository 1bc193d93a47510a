// Every date box of the program reads a typed date as it was typed, whatever today is and
// however the box's text was selected: the period dialog's two pickers, the invoice
// window's date boxes, the correction window's date box and the journal list's date cells.
// Each is typed with the keys a user presses, on days of a short February, a leap day, a
// month of 30 days and the last day of a year.

#include "journal_fixture.h"

#include "app/modal_helper.h"
#include "format/formats.h"
#include "format/today.h"
#include "invoice/correction_window.h"
#include "invoice/invoice_window.h"

#include <QLineEdit>
#include <QSpinBox>
#include <QPushButton>

using journal::PeriodDialog;
using journal_testing::Fixture;
using testing_support::Await;

namespace {

QWidget* focused() { return QApplication::focusWidget(); }

// Each key goes to the widget that has the focus when it is pressed, as a keyboard's do.
void pressKeys(const QString& keys) {
    for (QChar c : keys) QTest::keyClicks(focused(), QString(c));
}

// How the date is typed into a box whose whole text the focus has just selected.
enum class Way {
    Digits,     // the eight digits alone
    Points,     // as it is shown, with its points
    SelectAll,  // Ctrl+A first
    Part,       // the whole date, then the day selected with Shift and the arrows and typed again
};

// Types the way's keys into the focused box; the date they make is 31.05.2012, or
// 01.05.2012 after Ctrl+A.
void typeDate(Way way) {
    switch (way) {
    case Way::Digits: pressKeys(QStringLiteral("31052012")); break;
    case Way::Points: pressKeys(QStringLiteral("31.05.2012")); break;
    case Way::SelectAll:
        QTest::keyClick(focused(), Qt::Key_A, Qt::ControlModifier);
        pressKeys(QStringLiteral("01.05.2012"));
        break;
    case Way::Part:
        pressKeys(QStringLiteral("01.05.2012"));
        QTest::keyClick(focused(), Qt::Key_Home);
        QTest::keyClick(focused(), Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(focused(), Qt::Key_Right, Qt::ShiftModifier);
        pressKeys(QStringLiteral("31"));
        break;
    }
}

QDate typedDate(Way way) { return way == Way::SelectAll ? QDate(2012, 5, 1) : QDate(2012, 5, 31); }

enum class Box { PeriodStart, PeriodEnd, InvoiceDate, DocumentDate, CorrectionDate, JournalCell };

// The invoice window on the fixture's invoice at `position`, shown and active.
std::unique_ptr<invoice::InvoiceWindow> openInvoice(Fixture& f, std::uint32_t position) {
    f.state.journal.poz1 = position;
    f.state.journal.regnomer = f.regist->record(position).number(u"nomer");
    auto w = std::make_unique<invoice::InvoiceWindow>(f.state, invoice::invoiceLayout(false), invoice::InvoiceHooks{});
    w->show();
    w->activateWindow();
    if (!QTest::qWaitForWindowActive(w.get())) qWarning("the invoice window did not become active");
    return w;
}

// Types the date into the box and leaves it as a user does; returns the date the program
// took from it.
QDate typeInto(Box box, Way way, Fixture& f) {
    const std::uint32_t p = f.addInvoice({5, QDate(2012, 3, 1), "", ""});
    switch (box) {
    case Box::PeriodStart:
    case Box::PeriodEnd: {
        testing_support::whenShown(Await::ModalDialog, [box, way](QWidget* shown) {
            auto* d = qobject_cast<PeriodDialog*>(shown);
            if (!d || !QTest::qWaitForWindowActive(d)) {
                shown->close();
                return;
            }
            if (box == Box::PeriodEnd) QTest::keyClick(focused(), Qt::Key_Tab);
            typeDate(way);
            QTest::keyClick(focused(), Qt::Key_Return);
            if (d->isVisible()) d->reject();
        });
        if (!PeriodDialog::run(f.state, f.regist, nullptr)) return {};
        return box == Box::PeriodStart ? f.state.period.ddd1 : f.state.period.ddd2;
    }
    case Box::InvoiceDate:
    case Box::DocumentDate: {
        const char* field = box == Box::InvoiceDate ? "dats" : "datkdok";
        auto w = openInvoice(f, p);
        w->box(field)->setFocus(Qt::TabFocusReason);
        typeDate(way);
        QTest::keyClick(focused(), Qt::Key_Tab);
        return f.regist->record(p).date(QLatin1String(field));
    }
    case Box::CorrectionDate: {
        auto w = openInvoice(f, p);
        testing_support::whenShown(Await::ModalDialog, [way](QWidget* shown) {
            auto* c = qobject_cast<invoice::CorrectionWindow*>(shown);
            if (!c || !QTest::qWaitForWindowActive(c)) {
                shown->close();
                return;
            }
            c->dateBox()->setFocus(Qt::TabFocusReason);
            typeDate(way);
            QTest::keyClick(focused(), Qt::Key_Tab);
            c->close();
        });
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("correctionButton")), Qt::LeftButton);
        return f.regist->record(p).date(u"dats1");
    }
    case Box::JournalCell: {
        journal::JournalWindow w(f.state, journal::journalLayout(false));
        w.show();
        w.activateWindow();
        if (!QTest::qWaitForWindowActive(&w)) qWarning("the journal window did not become active");
        w.yearSpinner()->setValue(2012);  // the year view: the invoice is listed
        journal::JournalModel& model = *w.model();
        const QModelIndex cell = model.index(0, model.columnOf("dats"));
        w.list()->setFocus(Qt::OtherFocusReason);
        w.list()->setCurrentIndex(cell);
        typeDate(way);  // the first key opens the cell's editor
        QTest::keyClick(focused(), Qt::Key_Return);
        // The editor commits and closes once the key has been handled.
        if (!QTest::qWaitFor([] { return !qobject_cast<QLineEdit*>(focused()); })) qWarning("the cell's editor stayed open");
        return f.regist->record(p).date(u"dats");
    }
    }
    return {};
}

}  // namespace

Q_DECLARE_METATYPE(Way)
Q_DECLARE_METATYPE(Box)

class DateTypingTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aTypedDateIsReadAsTyped_data() {
        QTest::addColumn<Box>("box");
        QTest::addColumn<Way>("way");
        QTest::addColumn<QDate>("today");
        const std::pair<Box, const char*> boxes[] = {
            {Box::PeriodStart, "period from"},   {Box::PeriodEnd, "period to"},
            {Box::InvoiceDate, "invoice date"},  {Box::DocumentDate, "payment document date"},
            {Box::CorrectionDate, "correction"}, {Box::JournalCell, "journal cell"}};
        const std::pair<Way, const char*> ways[] = {
            {Way::Digits, "digits"}, {Way::Points, "points"}, {Way::SelectAll, "ctrl+a"}, {Way::Part, "day selected"}};
        const QDate days[] = {QDate(2027, 2, 10), QDate(2028, 2, 29), QDate(2027, 4, 15), QDate(2027, 12, 31)};
        for (const auto& [box, boxName] : boxes)
            for (const auto& [way, wayName] : ways)
                for (const QDate& day : days)
                    QTest::addRow("%s, %s, today %s", boxName, wayName, qPrintable(day.toString(Qt::ISODate)))
                        << box << way << day;
    }
    void aTypedDateIsReadAsTyped() {
        QFETCH(Box, box);
        QFETCH(Way, way);
        QFETCH(QDate, today);
        Fixture f;
        format::setToday(today);
        QCOMPARE(typeInto(box, way, f), typedDate(way));
        QVERIFY(f.errors.empty());
        QVERIFY(f.notices.empty());
    }

    // Under a clock set for the whole run (CI's run under libfaketime sets
    // JOURNAL_EXPECT_TODAY to its day), the program's today is that day.
    void theProgramsTodayIsTheSystemDay() {
        const QByteArray expected = qgetenv("JOURNAL_EXPECT_TODAY");
        if (expected.isEmpty()) QSKIP("no clock set for this run");
        const QDate day = QDate::fromString(QString::fromLatin1(expected), Qt::ISODate);
        QVERIFY(day.isValid());
        QCOMPARE(QDate::currentDate(), day);
        QCOMPARE(format::today(), day);
    }

    // A picker left holding no date does not confirm: the user is told in Russian, the text
    // stays as typed, and nothing is stored.
    void aPickerWithNoDateIsNamed_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("notice");
        QTest::newRow("no such day") << "31.02.2012"
                                     << "Неверная дата «31.02.2012» в поле «с»: введите дату в виде ДД.ММ.ГГГГ.";
        QTest::newRow("cleared") << "" << "Введите дату в поле «с» в виде ДД.ММ.ГГГГ.";
    }
    void aPickerWithNoDateIsNamed() {
        QFETCH(QString, typed);
        QFETCH(QString, notice);
        Fixture f;
        struct Seen {
            bool open = false, focusOnStart = false;
            QString text;
        } seen;
        testing_support::whenShown(Await::ModalDialog, [&](QWidget* shown) {
            auto* d = qobject_cast<PeriodDialog*>(shown);
            if (!d || !QTest::qWaitForWindowActive(d)) {
                shown->close();
                return;
            }
            QTest::keyClick(focused(), Qt::Key_Delete);  // the whole date is selected
            pressKeys(typed);
            QTest::keyClick(focused(), Qt::Key_Tab);
            QTest::keyClick(focused(), Qt::Key_Return);
            seen = {d->isVisible(), focused() == d->startPicker(), d->startPicker()->text()};
            d->reject();
        });
        QVERIFY(!PeriodDialog::run(f.state, f.regist, nullptr));
        QVERIFY(seen.open);
        QVERIFY(seen.focusOnStart);
        QCOMPARE(seen.text, typed);
        QCOMPARE(f.notices.size(), std::size_t(1));
        QCOMPARE(f.notices[0].text, notice);
        QCOMPARE(f.state.dialogs.vvv, 0);
        QVERIFY(!f.state.period.ddd1.isValid());
    }
};

QTEST_MAIN(DateTypingTest)
#include "test_date_typing.moc"
