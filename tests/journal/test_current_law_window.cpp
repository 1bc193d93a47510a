// The invoice window with the current-law setting, driven as the user does: a new line
// takes the rate of the invoice date, every rate is computed on leaving the cells, and a
// rate other than the date's general one is told in a notice that blocks nothing. With
// the setting off the same invoice keeps the program's 18 % rules.

#include "journal_fixture.h"

#include "invoice/invoice_window.h"
#include "support/line_grid_typing.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

using invoice::InvoiceWindow;
using journal_testing::Fixture;

namespace {

std::unique_ptr<InvoiceWindow> openInvoice(Fixture& f, std::uint32_t position) {
    f.state.journal.poz1 = position;
    f.state.journal.regnomer = f.regist->record(position).number(u"nomer");
    auto w = std::make_unique<InvoiceWindow>(f.state, invoice::invoiceLayout(false), invoice::InvoiceHooks{});
    w->show();
    w->activateWindow();
    if (!QTest::qWaitForWindowActive(w.get())) qWarning("the invoice window did not become active");
    return w;
}

using testing_support::cell;
using testing_support::typeCell;

// "stoim sumnalog stoimnds" of the line in grid row `row`.
QString lineSums(InvoiceWindow& w, Fixture& f, int row) {
    const data::Record r = f.scheta->record(w.lineModel()->positionAt(row));
    return r.number(u"stoim").toQString() + u' ' + r.number(u"sumnalog").toQString() + u' ' + r.number(u"stoimnds").toQString();
}

}  // namespace

class CurrentLawWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void ratesOfTheInvoiceDate_data() {
        QTest::addColumn<bool>("currentLaw");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }
    void ratesOfTheInvoiceDate() {
        QFETCH(bool, currentLaw);
        Fixture f;
        f.state.session.currentLaw = currentLaw;
        const std::uint32_t p = f.addInvoice({12, QDate(2026, 3, 2), "", ""});
        auto w = openInvoice(f, p);

        QTest::mouseClick(w->button("addLineButton"), Qt::LeftButton);
        QTest::mouseClick(w->button("addLineButton"), Qt::LeftButton);
        QTest::mouseClick(w->advanceBox(), Qt::LeftButton);
        QTest::mouseClick(w->button("addLineButton"), Qt::LeftButton);
        QCOMPARE(cell(*w, 0, "stnds").data().toString(), currentLaw ? QStringLiteral("22.00") : QStringLiteral("18.00"));
        QCOMPARE(cell(*w, 2, "stnds").data().toString(), currentLaw ? QStringLiteral("22/122") : QStringLiteral("18/118"));

        // A 22 % line and a 10 % line, typed cell by cell.
        typeCell(*w, 0, "kolvo", QStringLiteral("3"));
        typeCell(*w, 0, "cena", QStringLiteral("100"));
        typeCell(*w, 1, "stnds", QStringLiteral("10"));
        typeCell(*w, 1, "kolvo", QStringLiteral("2"));
        typeCell(*w, 1, "cena", QStringLiteral("50"));
        QCOMPARE(lineSums(*w, f, 0), currentLaw ? QStringLiteral("300.00 66.00 366.00") : QStringLiteral("300.00 54.00 354.00"));
        QCOMPARE(lineSums(*w, f, 1), currentLaw ? QStringLiteral("100.00 10.00 110.00") : QStringLiteral("100.00 0.00 0.00"));
        QVERIFY(f.notices.empty() && f.errors.empty());

        // 18 % on an invoice of 2026: told, and computed all the same.
        typeCell(*w, 2, "stnds", QStringLiteral("18"));
        typeCell(*w, 2, "kolvo", QStringLiteral("1"));
        typeCell(*w, 2, "cena", QStringLiteral("100"));
        QCOMPARE(lineSums(*w, f, 2), QStringLiteral("100.00 18.00 118.00"));
        if (currentLaw) {
            QVERIFY(!f.notices.empty());
            QVERIFY2(f.notices.front().text.contains(QStringLiteral("«18»")) &&
                         f.notices.front().text.contains(QStringLiteral("22 %")),
                     qPrintable(f.notices.front().text));
        } else {
            QVERIFY(f.notices.empty());
        }
        QVERIFY(f.errors.empty());
    }
};

QTEST_MAIN(CurrentLawWindowTest)
#include "test_current_law_window.moc"
