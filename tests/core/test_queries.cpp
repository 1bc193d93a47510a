// The named queries over the invoices and their lines, on small tables: an invoice's live
// lines through the lookup, a period's invoices in an order, and the registration
// journal's and the sales book's totals side by side over invoices with VAT above, at and
// below zero, one whose VAT was never calculated, a deleted one, an undated one and
// invoices outside the period; the sales book's view of the marked invoices.

#include "data/database.h"
#include "data/schema.h"
#include "queries/invoices_of_period.h"
#include "queries/lines_of_invoice.h"
#include "queries/marked_invoices.h"
#include "queries/period_totals.h"
#include "support/decimals.h"
#include "support/temp_folder.h"

#include <QtTest>

#include <algorithm>
#include <memory>
#include <vector>

using data::Decimal;

namespace {

using testing_support::dec;

struct Invoice {
    int nomer;
    QDate dats;
    const char* summas;
    const char* nds;  // nullptr: never calculated, the field left blank
    const char* summands;
    bool deleted = false;
};

// Storage order differs from date order, so a list in storage order would show it.
const std::vector<Invoice> kInvoices = {
    {7, QDate(2012, 5, 31), "10.00", "1.80", "11.80"},
    {1, QDate(2012, 4, 30), "100.00", "18.00", "118.00"},
    {3, QDate(2012, 5, 10), "100.00", "0.00", "100.00"},
    {2, QDate(2012, 5, 1), "200.00", "36.00", "236.00"},
    {4, QDate(2012, 5, 10), "-50.00", "-9.00", "-59.00"},
    {5, QDate(2012, 5, 10), "1000.00", "180.00", "1180.00", true},
    {6, QDate(), "500.00", "50.00", "550.00"},
    {10, QDate(2012, 5, 10), "25.00", nullptr, "25.00"},
    {8, QDate(2012, 6, 1), "0.10", "0.20", "0.30"},
    {9, QDate(2012, 6, 1), "0.20", "0.10", "0.30"},
};

struct Tables {
    Tables() {
        auto opened = data::Database::open(folder.path());
        if (!opened.ok()) qFatal("database: %s", qPrintable(opened.message()));
        db = std::move(opened.value());
        regist = db->table(u"regist");
        scheta = db->table(u"scheta");
    }
    void addInvoices() {
        for (const Invoice& i : kInvoices) {
            std::vector<std::pair<QString, data::Value>> values = {{QStringLiteral("nomer"), i.nomer},
                                                                   {QStringLiteral("dats"), i.dats},
                                                                   {QStringLiteral("summas"), dec(i.summas)},
                                                                   {QStringLiteral("summands"), dec(i.summands)}};
            if (i.nds) values.emplace_back(QStringLiteral("nds"), dec(i.nds));
            if (!regist->append(values) || (i.deleted && !regist->markDeleted())) qFatal("invoice");
        }
    }
    std::uint32_t line(int schfakt) {
        if (!scheta->append({{QStringLiteral("schfakt"), schfakt}})) qFatal("line");
        return scheta->position();
    }
    std::vector<int> numbers(const std::vector<std::uint32_t>& positions) const {
        std::vector<int> n;
        for (std::uint32_t p : positions) n.push_back(int(regist->record(p).number(u"nomer").wholePart()));
        return n;
    }
    testing_support::TempFolder folder;
    std::unique_ptr<data::Database> db;
    data::TableLease regist;
    data::TableLease scheta;
};

using Positions = std::vector<std::uint32_t>;

}  // namespace

class QueriesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { invoices_.addInvoices(); }

    // Lines of other invoices whose numbers look alike, a deleted line, a line moved in
    // from another invoice after the lookup was built, and numbers with decimals.
    void liveLinesOfAnInvoice() {
        Tables t;
        const std::uint32_t first = t.line(12);
        t.line(120);
        t.line(1);
        const std::uint32_t gone = t.line(12);
        t.line(-12);
        const std::uint32_t second = t.line(12);
        const std::uint32_t moved = t.line(7);
        t.scheta->go(gone);
        QVERIFY(t.scheta->markDeleted().ok());
        QCOMPARE(queries::liveLinesOf(*t.scheta, Decimal::fromInt(12)), (Positions{first, second}));
        QCOMPARE(queries::liveLinesOf(*t.scheta, Decimal::fromInt(-12)), (Positions{5}));

        t.scheta->go(moved);
        QVERIFY(t.scheta->setValue(u"schfakt", 12).ok());
        // Neither the table's restriction nor its cursor counts, and neither changes.
        t.scheta->setRestriction([](const data::Record&) { return false; });
        t.scheta->go(0);
        QCOMPARE(queries::liveLinesOf(*t.scheta, Decimal::fromInt(12)), (Positions{first, second, moved}));
        QCOMPARE(queries::liveLinesOf(*t.scheta, dec("12.00")), (Positions{first, second, moved}));
        QVERIFY(t.scheta->atEnd());
        QCOMPARE(t.scheta->visibleCount(), 0);

        QVERIFY(queries::liveLinesOf(*t.scheta, dec("12.5")).empty());
        QVERIFY(queries::liveLinesOf(*t.scheta, Decimal::fromInt(77)).empty());
        QVERIFY(queries::isLineOf(t.scheta->record(first), t.scheta->fieldIndex(u"schfakt"), Decimal::fromInt(12)));
        QVERIFY(!queries::isLineOf(t.scheta->record(2), t.scheta->fieldIndex(u"schfakt"), Decimal::fromInt(12)));
    }

    void theRuleOnOneDate() {
        const QDate from(2012, 5, 1), to(2012, 5, 31);
        QVERIFY(queries::inPeriod(from, from, to));
        QVERIFY(queries::inPeriod(to, from, to));
        QVERIFY(!queries::inPeriod(QDate(), from, to));
        QVERIFY(!queries::inPeriod(from.addDays(-1), from, to));
        QVERIFY(!queries::inPeriod(to.addDays(1), from, to));
        QVERIFY(!queries::inPeriod(from, to, from));
        QVERIFY(!queries::inPeriod(from, QDate(), to));
    }

    // Each row: the period, its invoices in date order, the registration journal's jjj and
    // iii, and the sales book's jjj, iii, hhh and zzz.
    void periodInvoicesAndTotals_data() {
        QTest::addColumn<QDate>("ddd1");
        QTest::addColumn<QDate>("ddd2");
        QTest::addColumn<std::vector<int>>("listed");
        QTest::addColumn<QStringList>("journal");
        QTest::addColumn<QStringList>("salesBook");
        const QDate may1(2012, 5, 1), may10(2012, 5, 10), may31(2012, 5, 31);
        const QStringList zeros2{"0.00", "0.00"}, zeros4{"0.00", "0.00", "0.00", "0.00"};
        QTest::newRow("one day: VAT zero, negative and never calculated; not the deleted one")
            << may10 << may10 << std::vector<int>{3, 4, 10} << QStringList{"66.00", "-9.00"}
            << QStringList{"66.00", "0.00", "0.00", "125.00"};
        QTest::newRow("a month: both boundary days in, the days around out")
            << may1 << may31 << std::vector<int>{2, 3, 4, 10, 7} << QStringList{"313.80", "28.80"}
            << QStringList{"313.80", "37.80", "210.00", "125.00"};
        QTest::newRow("across a month end: VAT above zero only")
            << QDate(2012, 4, 30) << may1 << std::vector<int>{1, 2} << QStringList{"354.00", "54.00"}
            << QStringList{"354.00", "54.00", "300.00", "0.00"};
        QTest::newRow("everything dated: never the empty date")
            << QDate(1, 1, 1) << QDate(9999, 12, 31) << std::vector<int>{1, 2, 3, 4, 10, 7, 8, 9}
            << QStringList{"432.40", "47.10"} << QStringList{"432.40", "56.10", "310.30", "125.00"};
        QTest::newRow("tenths add up exactly") << QDate(2012, 6, 1) << QDate(2012, 6, 1) << std::vector<int>{8, 9}
                                               << QStringList{"0.60", "0.30"}
                                               << QStringList{"0.60", "0.30", "0.30", "0.00"};
        QTest::newRow("reversed: nothing") << may31 << may1 << std::vector<int>{} << zeros2 << zeros4;
        QTest::newRow("no period chosen yet") << QDate() << QDate() << std::vector<int>{} << zeros2 << zeros4;
    }
    void periodInvoicesAndTotals() {
        QFETCH(QDate, ddd1);
        QFETCH(QDate, ddd2);
        QFETCH(std::vector<int>, listed);
        QFETCH(QStringList, journal);
        QFETCH(QStringList, salesBook);
        const data::Table& regist = *invoices_.regist;

        // Another restriction on the table and its cursor at the end change nothing.
        invoices_.regist->setRestriction([](const data::Record& r) { return r.number(u"nomer").wholePart() == 1; });
        invoices_.regist->go(0);
        const int byDate = regist.orderNumber(data::schema::regist::kByDate);
        const Positions inDateOrder = queries::invoicesOfPeriod(regist, ddd1, ddd2, byDate);
        QCOMPARE(invoices_.numbers(inDateOrder), listed);
        QVERIFY(regist.atEnd());
        invoices_.regist->clearRestriction();

        // Without an order (0, or a number the table has no order for): storage order.
        Positions ascending = inDateOrder;
        std::sort(ascending.begin(), ascending.end());
        QCOMPARE(queries::invoicesOfPeriod(regist, ddd1, ddd2), ascending);
        QCOMPARE(queries::invoicesOfPeriod(regist, ddd1, ddd2, regist.orderCount() + 1), ascending);

        const queries::RegistrationJournalTotals j = queries::registrationJournalTotals(regist, inDateOrder);
        QVERIFY(!j.tooLarge);
        QCOMPARE((QStringList{j.jjj.toQString(), j.iii.toQString()}), journal);
        const queries::SalesBookTotals s = queries::salesBookTotals(regist, inDateOrder);
        QVERIFY(!s.tooLarge);
        QCOMPARE((QStringList{s.jjj.toQString(), s.iii.toQString(), s.hhh.toQString(), s.zzz.toQString()}), salesBook);
    }

    // The named sums one by one, in the order asked, over invoices given by position.
    void namedSumsInTheOrderAsked() {
        const data::Table& regist = *invoices_.regist;
        const Positions some = {3, 4, 5, 8};  // VAT 0, 36, -9 and blank
        const auto sums = queries::sumInvoices(regist, some,
                                               {queries::kBaseOfZeroVatInvoices, queries::kVatWhateverItsSign,
                                                queries::kVatOfTaxedInvoices, queries::kBaseOfTaxedInvoices,
                                                queries::kTotalWithVat});
        QVERIFY(sums.has_value());
        QStringList texts;
        for (const Decimal& d : *sums) texts << d.toQString();
        QCOMPARE(texts, (QStringList{"125.00", "27.00", "36.00", "200.00", "302.00"}));
    }

    void reggiListsMarkedLiveInvoicesByDateThenNumber() {
        testing_support::TempFolder folder;
        auto db = data::Database::open(folder.path());
        QVERIFY(db);
        data::TableLease r = (*db)->table(u"regist");
        struct Inv { int nomer; QDate date; bool mark; bool deleted; };
        const Inv invoices[] = {{5, QDate(2024, 2, 1), true, false}, {3, QDate(2024, 1, 15), true, false},
                                {4, QDate(2024, 1, 15), true, false}, {1, QDate(2024, 1, 10), false, false},
                                {2, QDate(2024, 1, 11), true, true}};
        for (const Inv& i : invoices) {
            QVERIFY(r->append());
            QVERIFY(r->setValues({{"nomer", i.nomer}, {"dats", i.date}, {"kkll", i.mark}, {"summands", Decimal(i.nomer * 100, 2)}}));
            if (i.deleted) QVERIFY(r->markDeleted());
        }
        r->setRestriction([](const data::Record&) { return false; });  // the view ignores the cursor
        auto view = queries::openReggi(**db);
        QVERIFY(view);
        QCOMPARE(view->count(), 3);
        QList<int> numbers;
        for (int row = 1; row <= view->count(); ++row) numbers << int(view->row(row).number(u"nomer").wholePart());
        QCOMPARE(numbers, (QList<int>{3, 4, 5}));
        QCOMPARE(view->row(3).number(u"summands"), Decimal(500, 2));
    }

private:
    Tables invoices_;
};

QTEST_GUILESS_MAIN(QueriesTest)
#include "test_queries.moc"
