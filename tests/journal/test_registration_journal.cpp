// "Журнал учета" in the journal window: the period dialog, the totals jjj and iii, the
// preview of the registration journal over the invoices of the period in the list's order
// while the journal keeps the period, and the month view back afterwards. A one-day period,
// a reversed one, invoices on the boundary days, and the close box.

#include "journal_fixture.h"

#include "app/modal_helper.h"
#include "app/startup.h"
#include "journal/period_dialog.h"
#include "report/report_engine.h"
#include "report/report_fixture.h"

#include <QComboBox>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>

using journal::JournalWindow;
using journal::PeriodDialog;
using journal_testing::Fixture;
using journal_testing::Invoice;
using report_testing::dec;
using testing_support::Await;

namespace {

// May 2012: a day off each end, both boundary days, two invoices on the 10th (their buyers
// sort against their numbers), one without a date; nds zero and negative among them. Two
// are corrections: one with its number and date, one with a number alone.
void addMay(Fixture& f) {
    struct Row {
        Invoice invoice;
        const char* summands;
        const char* nds;
        const char* nomer1 = "";
        QDate dats1 = {};
    };
    const Row rows[] = {
        {{1, QDate(2012, 4, 30), "", "Апрельский"}, "100.00", "18.00"},
        {{2, QDate(2012, 5, 1), "", "Первомайский"}, "1180.00", "180.00"},
        {{3, QDate(2012, 5, 10), "", "Яблоко"}, "500.00", "0.00", "К-1"},
        {{4, QDate(2012, 5, 10), "", "Берёзка"}, "-118.00", "-18.00"},
        {{5, QDate(2012, 5, 31), "", "Последний"}, "2360.00", "360.00", "7", QDate(2012, 6, 15)},
        {{6, QDate(2012, 6, 1), "", "Июньский"}, "1.00", "1.00"},
        {{7, QDate(), "", "Бездатный"}, "7.00", "7.00"},
    };
    for (const Row& r : rows) {
        f.addInvoice(r.invoice);
        if (!f.regist->setValues({{QStringLiteral("summands"), dec(r.summands)}, {QStringLiteral("nds"), dec(r.nds)},
                                  {QStringLiteral("nomer1"), QString::fromUtf8(r.nomer1)}, {QStringLiteral("dats1"), r.dats1}})
                 .ok())
            qFatal("totals");
    }
}

using testing_support::visibleNumbers;

// The journal window on May 2012.
void showMay(JournalWindow& w) {
    w.show();
    w.yearSpinner()->setValue(2012);
    w.monthList()->setCurrentIndex(4);
}

// What the preview showed, read back from a PDF it painted.
struct PreviewSeen {
    int count = 0;
    QString text;                 // the report's text, runs of blanks made one
    QStringList lines;            // its lines as laid out, runs of blanks made one
    std::vector<int> listed;      // the journal's invoices while the preview was up
    std::vector<int> afterActive; // the same after the journal was told it is active
    data::Decimal jjj, iii;
};

// Answers the period dialog with the two dates and "Далее" (or its close box when
// `confirm` is false), and the preview by painting it to a PDF.
void answer(Fixture& f, JournalWindow& w, const QDate& from, const QDate& to, bool confirm, PreviewSeen& seen) {
    journal_testing::answerPeriod(from, to, confirm);
    const QString pdf = f.folder.file(QStringLiteral("journal.pdf"));
    report::setDialogResponder([&f, &w, &seen, pdf](report::DialogKind kind, QDialog& dialog, QPrinter&) {
        if (kind != report::DialogKind::Preview) return false;
        ++seen.count;
        seen.listed = visibleNumbers(*f.regist);
        seen.jjj = f.state.period.jjj;
        seen.iii = f.state.period.iii;
        if (auto* preview = qobject_cast<QPrintPreviewDialog*>(&dialog)) {
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            printer.setPageOrientation(QPageLayout::Landscape);
            Q_EMIT preview->paintRequested(&printer);
        }
        const QStringList pages = report_testing::pdfPages(pdf);
        seen.text = report_testing::flat(pages.join(u' '));
        for (const QString& page : report_testing::pdfPages(pdf, report_testing::TextMode::Physical))
            seen.lines << report_testing::flatLines(page);
        // The journal becoming active meanwhile keeps the period.
        w.becomeActive();
        seen.afterActive = visibleNumbers(*f.regist);
        return false;
    });
}

}  // namespace

class RegistrationJournalTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { app::installRussianTranslation(*QCoreApplication::instance()); }
    void cleanup() { report::setDialogResponder({}); }

    void periodPreviewedInTheListOrder_data() {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<std::vector<int>>("listed");  // in the order by buyer
        QTest::addColumn<QString>("jjj");
        QTest::addColumn<QString>("iii");
        QTest::addColumn<QString>("totalsRow");
        QTest::newRow("one day") << QDate(2012, 5, 10) << QDate(2012, 5, 10) << std::vector<int>{4, 3} << "382.00"
                                 << "-18.00" << "Итого 382.00 -18.00";
        QTest::newRow("boundary days") << QDate(2012, 5, 1) << QDate(2012, 5, 31) << std::vector<int>{4, 2, 5, 3}
                                       << "3922.00" << "522.00" << "Итого 3 922.00 522.00";
        QTest::newRow("reversed") << QDate(2012, 5, 31) << QDate(2012, 5, 1) << std::vector<int>{} << "0.00" << "0.00"
                                  << "Итого 0.00 0.00";
    }
    void periodPreviewedInTheListOrder() {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(std::vector<int>, listed);
        QFETCH(QString, jjj);
        QFETCH(QString, iii);
        QFETCH(QString, totalsRow);
        Fixture f;
        addMay(f);
        JournalWindow w(f.state, journal::journalLayout(false));
        showMay(w);
        w.headerClicked(w.model()->columnOf("pokup"));  // order by buyer
        QCOMPARE(visibleNumbers(*f.regist), (std::vector<int>{4, 2, 5, 3}));

        PreviewSeen seen;
        answer(f, w, from, to, true, seen);
        w.registrationJournal();

        QCOMPARE(seen.count, 1);
        QCOMPARE(f.state.dialogs.vvv, 1);
        QCOMPARE(f.state.period.ddd1, from);
        QCOMPARE(f.state.period.ddd2, to);
        QCOMPARE(seen.jjj, dec(qPrintable(jjj)));
        QCOMPARE(seen.iii, dec(qPrintable(iii)));
        QCOMPARE(seen.listed, listed);
        QCOMPARE(seen.afterActive, listed);
        // The report: its period, its rows in the list's order, nothing else, the totals.
        const QString period = QStringLiteral("за период с %1 по %2")
                                   .arg(from.toString(QStringLiteral("dd.MM.yyyy")), to.toString(QStringLiteral("dd.MM.yyyy")));
        QVERIFY2(seen.text.contains(period), qPrintable(seen.text));
        const QStringList buyers = {QStringLiteral("Апрельский"), QStringLiteral("Первомайский"), QStringLiteral("Яблоко"),
                                    QStringLiteral("Берёзка"),    QStringLiteral("Последний"),    QStringLiteral("Июньский"),
                                    QStringLiteral("Бездатный")};
        qsizetype at = -1;
        for (int number : listed) {
            const qsizetype found = seen.text.indexOf(buyers[number - 1]);
            QVERIFY2(found > at, qPrintable(buyers[number - 1]));
            at = found;
        }
        for (int number = 1; number <= 7; ++number) {
            if (std::find(listed.begin(), listed.end(), number) == listed.end())
                QVERIFY2(!seen.text.contains(buyers[number - 1]), qPrintable(buyers[number - 1]));
        }
        QVERIFY2(seen.lines.contains(totalsRow), qPrintable(seen.lines.join(u'\n')));
        // A correction's row shows its number and date; one without a date, its number alone.
        const bool hasFive = std::find(listed.begin(), listed.end(), 5) != listed.end();
        const bool hasThree = std::find(listed.begin(), listed.end(), 3) != listed.end();
        QCOMPARE(seen.text.contains(QStringLiteral("7 от 15.06.2012")), hasFive);
        QCOMPARE(seen.text.contains(QStringLiteral("К-1")), hasThree);
        QVERIFY2(!seen.text.contains(QStringLiteral("К-1 от")), qPrintable(seen.text));

        // The preview closed: the hold is gone and the month view is back, in the same order.
        QVERIFY(!journal::periodHeld(f.state.period));
        QCOMPARE(visibleNumbers(*f.regist), (std::vector<int>{4, 2, 5, 3}));
        QVERIFY(f.errors.empty());
    }

    void closeBoxShowsNothing() {
        Fixture f;
        addMay(f);
        JournalWindow w(f.state, journal::journalLayout(false));
        showMay(w);
        f.state.period.ddd1 = QDate(2012, 5, 1);
        f.state.period.ddd2 = QDate(2012, 5, 31);
        f.state.period.jjj = dec("9.99");
        const std::uint32_t current = f.regist->position();
        PreviewSeen seen;
        answer(f, w, QDate(2012, 5, 10), QDate(2012, 5, 10), false, seen);
        w.registrationJournal();
        QCOMPARE(seen.count, 0);
        QCOMPARE(f.state.dialogs.vvv, 0);
        QCOMPARE(f.state.period.ddd1, QDate(2012, 5, 1));
        QCOMPARE(f.state.period.ddd2, QDate(2012, 5, 31));
        QCOMPARE(f.state.period.jjj, dec("9.99"));
        QCOMPARE(visibleNumbers(*f.regist), (std::vector<int>{2, 3, 4, 5}));
        QCOMPARE(f.regist->position(), current);
        QVERIFY(!journal::periodHeld(f.state.period));
    }

    void theButtonRunsIt() {
        Fixture f;
        addMay(f);
        JournalWindow w(f.state, journal::journalLayout(true));
        showMay(w);
        PreviewSeen seen;
        answer(f, w, QDate(2012, 5, 31), QDate(2012, 5, 31), true, seen);
        auto* button = w.findChild<QPushButton*>(QStringLiteral("registrationJournalButton"));
        QVERIFY(button);
        QCOMPARE(button->text(), QStringLiteral("Журнал учета"));
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(seen.count, 1);
        QCOMPARE(seen.listed, std::vector<int>{5});
    }
};

QTEST_MAIN(RegistrationJournalTest)
#include "test_registration_journal.moc"
