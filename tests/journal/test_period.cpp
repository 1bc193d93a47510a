// The period restriction and the period totals over a small invoice table: boundary days,
// a one-day and a reversed period, an invoice without a date, a deleted one, and VAT that
// is zero or negative.

#include "data/database.h"
#include "journal/month_view.h"
#include "journal/period.h"
#include "support/temp_folder.h"

#include <QtTest>

#include <vector>

using namespace journal;

namespace {

struct Row {
    int nomer;
    QDate dats;
    const char* summands;
    const char* nds;
    bool deleted = false;
};

// Storage order differs from date order, so a list in storage order would show it.
const std::vector<Row> kInvoices = {
    {7, QDate(2012, 5, 31), "11.80", "1.80"},
    {1, QDate(2012, 4, 30), "118.00", "18.00"},
    {3, QDate(2012, 5, 10), "100.00", "0.00"},
    {2, QDate(2012, 5, 1), "236.00", "36.00"},
    {4, QDate(2012, 5, 10), "-59.00", "-9.00"},
    {5, QDate(2012, 5, 10), "1000.00", "180.00", true},
    {6, QDate(), "500.00", "50.00"},
    {8, QDate(2012, 6, 1), "0.10", "0.20"},
    {9, QDate(2012, 6, 1), "0.20", "0.10"},
};

data::Decimal money(const char* text) { return *data::Decimal::parse(std::string_view(text)); }

}  // namespace

class PeriodTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        auto db = data::Database::open(folder_.path());
        QVERIFY2(db.ok(), qPrintable(db.message()));
        db_ = std::move(db.value());
        regist_ = db_->table(u"regist");
        QVERIFY(regist_);
        for (const Row& r : kInvoices) {
            QVERIFY(regist_->append().ok());
            QVERIFY(regist_->setValues({{QStringLiteral("nomer"), r.nomer},
                                        {QStringLiteral("dats"), r.dats},
                                        {QStringLiteral("summands"), money(r.summands)},
                                        {QStringLiteral("nds"), money(r.nds)}})
                        .ok());
            if (r.deleted) QVERIFY(regist_->markDeleted().ok());
        }
        regist_->setOrder(2);  // by date, as the journal lists
    }

    void period_data() {
        QTest::addColumn<QDate>("ddd1");
        QTest::addColumn<QDate>("ddd2");
        QTest::addColumn<std::vector<int>>("listed");
        QTest::addColumn<QString>("jjj");
        QTest::addColumn<QString>("iii");
        const QDate may1(2012, 5, 1), may10(2012, 5, 10), may31(2012, 5, 31);
        QTest::newRow("one day: zero and negative VAT, not the deleted one")
            << may10 << may10 << std::vector<int>{3, 4} << "41.00" << "-9.00";
        QTest::newRow("a month: both boundary days in, the days around out")
            << may1 << may31 << std::vector<int>{2, 3, 4, 7} << "288.80" << "28.80";
        QTest::newRow("reversed: nothing") << may31 << may1 << std::vector<int>{} << "0.00" << "0.00";
        QTest::newRow("across a month end") << QDate(2012, 4, 30) << may1 << std::vector<int>{1, 2} << "354.00" << "54.00";
        QTest::newRow("everything dated: never the empty date")
            << QDate(1, 1, 1) << QDate(9999, 12, 31) << std::vector<int>{1, 2, 3, 4, 7, 8, 9} << "407.10" << "47.10";
        QTest::newRow("tenths add up exactly") << QDate(2012, 6, 1) << QDate(2012, 6, 1) << std::vector<int>{8, 9} << "0.30"
                                               << "0.30";
        QTest::newRow("no period chosen yet") << QDate() << QDate() << std::vector<int>{} << "0.00" << "0.00";
    }
    void period() {
        QFETCH(QDate, ddd1);
        QFETCH(QDate, ddd2);
        QFETCH(std::vector<int>, listed);
        QFETCH(QString, jjj);
        QFETCH(QString, iii);

        // The period replaces whatever the journal had, here the month view of May.
        const int dateField = regist_->fieldIndex(u"dats");
        regist_->setRestriction(monthView(dateField, QStringLiteral("2012"), QStringLiteral("5")),
                                monthViewRange(2, QStringLiteral("2012"), QStringLiteral("5")));
        regist_->first();
        const std::uint32_t cursor = regist_->position();
        QVERIFY(applyPeriod(*regist_, ddd1, ddd2));
        QCOMPARE(visibleNumbers(), listed);
        QCOMPARE(regist_->position(), cursor);

        // The stretch on the date order takes nothing away from the plain test.
        regist_->setRestriction(periodRestriction(dateField, ddd1, ddd2));
        QCOMPARE(visibleNumbers(), listed);

        // The totals do not depend on the table's restriction.
        regist_->clearRestriction();
        const PeriodTotals totals = periodTotals(*regist_, ddd1, ddd2);
        QCOMPARE(totals.jjj.toQString(), jjj);
        QCOMPARE(totals.iii.toQString(), iii);
        QCOMPARE(totals.count, int(listed.size()));
    }

    void theRuleOnOneDate() {
        const QDate from(2012, 5, 1), to(2012, 5, 31);
        QVERIFY(inPeriod(from, from, to));
        QVERIFY(inPeriod(to, from, to));
        QVERIFY(!inPeriod(QDate(), from, to));
        QVERIFY(!inPeriod(from.addDays(-1), from, to));
        QVERIFY(!inPeriod(to.addDays(1), from, to));
        QVERIFY(!inPeriod(from, to, from));
    }

private:
    std::vector<int> visibleNumbers() const {
        std::vector<int> numbers;
        for (int row = 0; row < regist_->visibleCount(); ++row)
            numbers.push_back(int(regist_->record(regist_->visibleAt(row)).number(u"nomer").wholePart()));
        return numbers;
    }

    testing_support::TempFolder folder_;
    std::unique_ptr<data::Database> db_;
    data::TableLease regist_;
};

QTEST_GUILESS_MAIN(PeriodTest)
#include "test_period.moc"
