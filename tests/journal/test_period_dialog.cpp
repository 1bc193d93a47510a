// The period dialog `vibper`: what it shows on opening, "Далее" by keyboard alone with a
// one-day and a reversed period, and the close box and Esc after an earlier confirmed choice.

#include "journal_fixture.h"

#include "app/modal_helper.h"
#include "format/formats.h"
#include "journal/month_view.h"
#include "journal/period_dialog.h"
#include "widgets/date_box.h"
#include "support/journal_database.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

using journal::PeriodDialog;
using journal_testing::Fixture;
using journal_testing::Invoice;
using testing_support::Await;

namespace {

// The invoice numbers the table shows, in its order.
using testing_support::visibleNumbers;

QWidget* focused() { return QApplication::focusWidget(); }

// Runs `act` on the dialog once it is shown modally; a dialog left open is closed, so no
// test hangs. Returns what run() returned.
bool runDialog(Fixture& f, std::function<void(PeriodDialog&)> act, QWidget* parent = nullptr) {
    testing_support::whenShown(Await::ModalDialog, [act](QWidget* w) {
        auto* dialog = qobject_cast<PeriodDialog*>(w);
        if (!dialog) {
            QWARN("the modal window is not the period dialog");
            w->close();
            return;
        }
        if (!QTest::qWaitForWindowActive(dialog)) QWARN("the period dialog did not become active");
        act(*dialog);
        if (dialog->isVisible()) dialog->reject();
    });
    return PeriodDialog::run(f.state, f.regist, parent);
}

// May 2012: the boundary days, two invoices on the 10th, one a day off each end, one
// without a date.
void addMay(Fixture& f) {
    f.addInvoice({1, QDate(2012, 4, 30), "", ""});
    f.addInvoice({2, QDate(2012, 5, 1), "", ""});
    f.addInvoice({3, QDate(2012, 5, 10), "", ""});
    f.addInvoice({4, QDate(2012, 5, 10), "", ""});
    f.addInvoice({5, QDate(2012, 5, 31), "", ""});
    f.addInvoice({6, QDate(2012, 6, 1), "", ""});
    f.addInvoice({7, QDate(), "", ""});
    f.regist->setOrder(2);
}

// The journal's month view, which the period replaces.
void monthViewOf(Fixture& f, const char* g, const char* m) {
    f.regist->setRestriction(journal::monthView(f.regist->fieldIndex(u"dats"), QLatin1String(g), QLatin1String(m)));
}

}  // namespace

class PeriodDialogTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Both pickers at today whatever was chosen before, vvv 0, the window as given;
    // the close box then stores nothing.
    void openingShowsToday() {
        Fixture f;
        addMay(f);
        monthViewOf(f, "2012", "6");
        f.state.dialogs.vvv = 1;
        f.state.period.ddd1 = QDate(2012, 5, 1);
        f.state.period.ddd2 = QDate(2012, 5, 31);
        // A small parent in the corner: a dialog centred on it would sit far from the
        // screen's centre.
        QWidget parent;
        parent.setGeometry(0, 0, 120, 80);
        parent.show();

        struct Seen {
            QString name, title, heading, period, start, end, next, format;
            QDate startDate, endDate;
            int vvv = -1;
            bool popups = false, modal = false, focusOnStart = false;
            QPoint centre, screenCentre;
        } seen;
        const QDate today = format::today();
        const bool confirmed = runDialog(f, [&](PeriodDialog& d) {
            seen.name = d.objectName();
            seen.title = d.windowTitle();
            seen.heading = d.findChild<QLabel*>(QStringLiteral("headingLabel"))->text();
            seen.period = d.findChild<QLabel*>(QStringLiteral("periodLabel"))->text();
            seen.start = d.findChild<QLabel*>(QStringLiteral("startLabel"))->text();
            seen.end = d.findChild<QLabel*>(QStringLiteral("endLabel"))->text();
            seen.next = d.nextButton()->text();
            seen.format = d.startPicker()->displayFormat();
            seen.startDate = d.startPicker()->date();
            seen.endDate = d.endPicker()->date();
            seen.vvv = f.state.dialogs.vvv;
            seen.popups = d.startPicker()->calendarPopup() && d.endPicker()->calendarPopup();
            seen.modal = d.isModal();
            seen.focusOnStart = focused() == d.startPicker();
            seen.centre = d.frameGeometry().center();
            seen.screenCentre = d.screen()->availableGeometry().center();
            d.close();  // the close box
        }, &parent);

        QCOMPARE(seen.name, QStringLiteral("vibper"));
        QCOMPARE(seen.title, QStringLiteral("Выбор периода"));
        QCOMPARE(seen.heading, QStringLiteral("Сформировать за период"));
        QCOMPARE(seen.period, QStringLiteral("за период"));
        QCOMPARE(seen.start, QStringLiteral("с"));
        QCOMPARE(seen.end, QStringLiteral("по"));
        QCOMPARE(seen.next, QStringLiteral("Далее"));
        QCOMPARE(seen.format, format::shortDateFormat());
        QVERIFY(seen.popups);
        QVERIFY(seen.modal);
        QVERIFY(seen.focusOnStart);
        QCOMPARE(seen.startDate, today);
        QCOMPARE(seen.endDate, today);
        QCOMPARE(seen.vvv, 0);
        QVERIFY2((seen.centre - seen.screenCentre).manhattanLength() <= 2, "not centred on the screen");

        QVERIFY(!confirmed);
        QCOMPARE(f.state.dialogs.vvv, 0);
        QCOMPARE(f.state.period.ddd1, QDate(2012, 5, 1));
        QCOMPARE(f.state.period.ddd2, QDate(2012, 5, 31));
        QCOMPARE(visibleNumbers(*f.regist), (std::vector<int>{6}));  // the month view stays
        QVERIFY(f.errors.empty());
    }

    // Keyboard alone: type the first day, Tab, type the last day, Enter. The period
    // replaces the month view; the dates are not compared. A date is typed as its digits
    // alone or as it is shown, with its points (test_date_typing types every date box in
    // every way on several days).
    void confirmedByKeyboard_data() {
        QTest::addColumn<QString>("fromTyped");
        QTest::addColumn<QString>("toTyped");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<std::vector<int>>("listed");
        QTest::newRow("one day") << "10052012" << "10052012" << QDate(2012, 5, 10) << QDate(2012, 5, 10)
                                 << std::vector<int>{3, 4};
        QTest::newRow("boundary days") << "01052012" << "31052012" << QDate(2012, 5, 1) << QDate(2012, 5, 31)
                                       << std::vector<int>{2, 3, 4, 5};
        QTest::newRow("reversed") << "31052012" << "01052012" << QDate(2012, 5, 31) << QDate(2012, 5, 1)
                                  << std::vector<int>{};
        QTest::newRow("with points") << "01.05.2012" << "31.05.2012" << QDate(2012, 5, 1) << QDate(2012, 5, 31)
                                     << std::vector<int>{2, 3, 4, 5};
        QTest::newRow("short, with points") << "1.5.2012" << "10.5.2012" << QDate(2012, 5, 1)
                                            << QDate(2012, 5, 10) << std::vector<int>{2, 3, 4};
    }
    void confirmedByKeyboard() {
        QFETCH(QString, fromTyped);
        QFETCH(QString, toTyped);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(std::vector<int>, listed);
        Fixture f;
        addMay(f);
        monthViewOf(f, "2012", "6");
        f.regist->first();
        const std::uint32_t cursor = f.regist->position();

        struct Seen {
            bool tabToEnd = false, tabToNext = false, backToStart = false, closed = false;
        } seen;
        const bool confirmed = runDialog(f, [&](PeriodDialog& d) {
            QTest::keyClicks(focused(), fromTyped);
            QTest::keyClick(focused(), Qt::Key_Tab);
            seen.tabToEnd = focused() == d.endPicker();
            QTest::keyClick(focused(), Qt::Key_Tab);
            seen.tabToNext = focused() == d.nextButton();
            QTest::keyClick(focused(), Qt::Key_Backtab);
            QTest::keyClick(focused(), Qt::Key_Backtab);
            seen.backToStart = focused() == d.startPicker();
            QTest::keyClick(focused(), Qt::Key_Tab);
            QTest::keyClicks(focused(), toTyped);
            QTest::keyClick(focused(), Qt::Key_Return);
            seen.closed = !d.isVisible();
        });

        QVERIFY(seen.tabToEnd);
        QVERIFY(seen.tabToNext);
        QVERIFY(seen.backToStart);
        QVERIFY2(seen.closed, "Enter in the end picker did not confirm");
        QVERIFY(confirmed);
        QCOMPARE(f.state.dialogs.vvv, 1);
        QCOMPARE(f.state.period.ddd1, from);
        QCOMPARE(f.state.period.ddd2, to);
        QCOMPARE(visibleNumbers(*f.regist), listed);
        QCOMPARE(f.regist->position(), cursor);
        QVERIFY(f.errors.empty());
        QVERIFY(f.notices.empty());
    }

    // After a confirmed period, opening again and leaving by the close box or by Esc keeps
    // the earlier period and the restriction, even with other dates picked; vvv is 0.
    void leavingAfterAConfirmedChoiceKeepsIt() {
        Fixture f;
        addMay(f);
        const bool first = runDialog(f, [](PeriodDialog& d) {
            d.startPicker()->setDate(QDate(2012, 5, 1));
            d.endPicker()->setDate(QDate(2012, 5, 1));
            QTest::mouseClick(d.nextButton(), Qt::LeftButton);
        });
        QVERIFY(first);
        QCOMPARE(visibleNumbers(*f.regist), (std::vector<int>{2}));

        for (const bool byEscape : {false, true}) {
            QDate shownStart;
            const bool again = runDialog(f, [&](PeriodDialog& d) {
                shownStart = d.startPicker()->date();
                d.startPicker()->setDate(QDate(2012, 4, 1));
                d.endPicker()->setDate(QDate(2012, 6, 30));
                if (byEscape) QTest::keyClick(focused(), Qt::Key_Escape);
                else d.close();
            });
            QVERIFY(!again);
            QCOMPARE(shownStart, format::today());
            QCOMPARE(f.state.dialogs.vvv, 0);
            QCOMPARE(f.state.period.ddd1, QDate(2012, 5, 1));
            QCOMPARE(f.state.period.ddd2, QDate(2012, 5, 1));
            QCOMPARE(visibleNumbers(*f.regist), (std::vector<int>{2}));
        }
    }

    // A report holds the restriction across the dialog and its output; holds nest.
    void holdsNest() {
        Fixture f;
        QVERIFY(!journal::periodHeld(f.state.period));
        {
            journal::PeriodHold outer(f.state.period);
            {
                journal::PeriodHold inner(f.state.period);
                QVERIFY(journal::periodHeld(f.state.period));
            }
            QVERIFY(journal::periodHeld(f.state.period));
        }
        QVERIFY(!journal::periodHeld(f.state.period));
    }
};

QTEST_MAIN(PeriodDialogTest)
#include "test_period_dialog.moc"
