// The period restriction that the period dialog puts on the journal's list, over a small
// invoice table: boundary days, a one-day and a reversed period, an invoice without a date
// and a deleted one. It lists what the query of the period's invoices finds.

#include "data/database.h"
#include "journal/month_view.h"
#include "journal/period.h"
#include "queries/invoices_of_period.h"
#include "support/temp_folder.h"

#include <QtTest>

#include <vector>

using namespace journal;

namespace {

struct Row {
    int nomer;
    QDate dats;
    bool deleted = false;
};

// Storage order differs from date order, so a list in storage order would show it.
const std::vector<Row> kInvoices = {
    {7, QDate(2012, 5, 31)},
    {1, QDate(2012, 4, 30)},
    {3, QDate(2012, 5, 10)},
    {2, QDate(2012, 5, 1)},
    {4, QDate(2012, 5, 10)},
    {5, QDate(2012, 5, 10), true},
    {6, QDate()},
    {8, QDate(2012, 6, 1)},
    {9, QDate(2012, 6, 1)},
};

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
            QVERIFY(regist_->setValues({{QStringLiteral("nomer"), r.nomer}, {QStringLiteral("dats"), r.dats}}).ok());
            if (r.deleted) QVERIFY(regist_->markDeleted().ok());
        }
        regist_->setOrder(2);  // by date, as the journal lists
    }

    void period_data() {
        QTest::addColumn<QDate>("ddd1");
        QTest::addColumn<QDate>("ddd2");
        QTest::addColumn<std::vector<int>>("listed");
        const QDate may1(2012, 5, 1), may10(2012, 5, 10), may31(2012, 5, 31);
        QTest::newRow("one day: not the deleted one") << may10 << may10 << std::vector<int>{3, 4};
        QTest::newRow("a month: both boundary days in, the days around out") << may1 << may31 << std::vector<int>{2, 3, 4, 7};
        QTest::newRow("reversed: nothing") << may31 << may1 << std::vector<int>{};
        QTest::newRow("across a month end") << QDate(2012, 4, 30) << may1 << std::vector<int>{1, 2};
        QTest::newRow("everything dated: never the empty date")
            << QDate(1, 1, 1) << QDate(9999, 12, 31) << std::vector<int>{1, 2, 3, 4, 7, 8, 9};
        QTest::newRow("no period chosen yet") << QDate() << QDate() << std::vector<int>{};
    }
    void period() {
        QFETCH(QDate, ddd1);
        QFETCH(QDate, ddd2);
        QFETCH(std::vector<int>, listed);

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
        regist_->setRestriction(queries::periodRestriction(dateField, ddd1, ddd2));
        QCOMPARE(visibleNumbers(), listed);

        // The list and the reports' query of the period agree, whatever the restriction.
        regist_->clearRestriction();
        std::vector<int> queried;
        for (std::uint32_t p : queries::invoicesOfPeriod(*regist_, ddd1, ddd2, 2))
            queried.push_back(int(regist_->record(p).number(u"nomer").wholePart()));
        QCOMPARE(queried, listed);
    }

private:
    // Returns the numbers in the table's current order, here by date, so comparisons check the
    // sequence too.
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

// Only tables and dates are used, so no GUI application is created and no display is needed.
QTEST_GUILESS_MAIN(PeriodTest)
#include "test_period.moc"
