// The in-memory lookup of records by a number field: what it finds after appends, edits,
// a change of many records and a pack, checked against a plain scan of the records.

#include "data/database.h"
#include "support/temp_folder.h"

#include <QtTest>

#include <memory>

using data::Decimal;

namespace {

// Positions come out in ascending order, and the result is compared whole, so the lookup must
// return them in that order too. Deletion marks are not looked at: a marked record still counts.
std::vector<std::uint32_t> scan(const data::Table& t, int field, std::int64_t n) {
    std::vector<std::uint32_t> out;
    for (std::uint32_t p = 1; p <= t.recordCount(); ++p) {
        if (t.record(p).value(field).toDecimal(0) == Decimal::fromInt(n)) out.push_back(p);
    }
    return out;
}

}  // namespace

class NumberLookupTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void followsEveryKindOfWrite() {
        testing_support::TempFolder folder;
        auto db = data::Database::open(folder.path());
        QVERIFY(db.ok());
        data::TableLease t = (*db)->table(u"scheta");
        const int field = t->fieldIndex(u"schfakt");
        const auto add = [&](int n) {
            QVERIFY(t->append().ok());
            QVERIFY(t->setValue(u"schfakt", n).ok());
        };
        for (int n : {12, 7, 12, 120, 12}) add(n);
        const auto agrees = [&](const char* when) {
            // 13 is in no record at first, so the empty answer is compared as well; 120 begins
            // with the digits of 12 but must stay apart from it.
            for (std::int64_t n : {7, 12, 13, 120}) {
                if (t->positionsOfNumber(field, Decimal::fromInt(n)) != scan(*t, field, n))
                    QFAIL(qPrintable(QStringLiteral("%1: number %2").arg(QLatin1String(when)).arg(n)));
            }
        };
        agrees("built");
        add(12);
        add(13);
        agrees("after appends");
        // Record 1 goes from 12 to 13, leaving 12 at positions 3, 5, 6 and 13 at 1, 7.
        t->go(1);
        QVERIFY(t->setValue(u"schfakt", 13).ok());
        agrees("after an edit");
        t->go(2);
        QVERIFY(t->markDeleted().ok());
        QCOMPARE(t->positionsOfNumber(field, Decimal::fromInt(7)), (std::vector<std::uint32_t>{2}));  // marked ones too
        // Records 1 and 7 join record 4 under 120, and 13 has no records again.
        QVERIFY(t->replaceAll(u"schfakt", 120, [](const data::Record& r) { return r.number(u"schfakt") == Decimal::fromInt(13); }).ok());
        agrees("after replaceAll");
        // The lease is given up first so that the table can be closed and reopened for the
        // exclusive use that pack needs.
        t.reset();
        QVERIFY((*db)->closeTable(u"scheta").ok());
        auto exclusive = (*db)->openTable(u"scheta", data::OpenMode::Exclusive);
        QVERIFY(exclusive.ok());
        t = *exclusive;
        // Asks once before the pack, so that the lookup is used on the old positions. Dropping
        // marked record 2 then moves 12 from 3, 5, 6 to 2, 4, 5.
        QVERIFY(!t->positionsOfNumber(field, Decimal::fromInt(12)).empty());
        QVERIFY(t->pack().ok());
        agrees("after pack");
        // A fraction must not be cut to 12 and find its records.
        QVERIFY(t->positionsOfNumber(field, *Decimal::parse(QStringLiteral("12.5"))).empty());
    }
};

QTEST_GUILESS_MAIN(NumberLookupTest)
#include "test_number_lookup.moc"
