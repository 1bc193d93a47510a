// The month and year tests of the journal list, the month number of a month-list text and
// the money mask read back: pure functions, no window.

#include "journal/journal_model.h"
#include "format/formats.h"
#include "journal/month_view.h"

#include "data/database.h"
#include "support/temp_folder.h"

#include <QtTest>

using namespace journal;

// Checks the year and month filters in two ways, then the parsing of month names and money. The
// slots ending in _data fill tables of named rows, and Qt Test runs the slot of the same base name
// once per row, so a QFETCH name and type must match a column there. The date rows pin yearPasses
// and monthPasses to literal results; restrictionsFollowTheTextRule then takes those two functions
// as the reference for the record predicates and the date ranges. A wrong text rule therefore
// shows up in the date rows, and a disagreement between the forms in the table test.
class MonthViewTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void dateTests_data() {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("g");
        QTest::addColumn<QString>("m");
        QTest::addColumn<bool>("inYear");
        QTest::addColumn<bool>("inMonth");
        QTest::newRow("january in january") << "20120115" << "2012" << "1" << true << true;
        // With month 1, the months 10, 11 and 12 must be refused: the month is matched as a whole
        // number, not by its first digit as the year is.
        QTest::newRow("october not in january") << "20121001" << "2012" << "1" << true << false;
        QTest::newRow("november not in january") << "20121130" << "2012" << "1" << true << false;
        QTest::newRow("december not in january") << "20121231" << "2012" << "1" << true << false;
        QTest::newRow("october in october") << "20121001" << "2012" << "10" << true << true;
        QTest::newRow("january not in october") << "20120110" << "2012" << "10" << true << false;
        QTest::newRow("december of the year before") << "20111231" << "2012" << "1" << false << false;
        QTest::newRow("that december") << "20111231" << "2011" << "12" << true << true;
        QTest::newRow("empty date") << "        " << "2012" << "1" << false << false;
        // A blank date counts as year 0, so the typed year 0 accepts it, yet it belongs to no
        // month: January is still refused.
        QTest::newRow("empty date, year 0") << "        " << "0" << "1" << true << false;
        // A partly typed year matches as a prefix, so the list can filter while the user types: 2,
        // 20 and 201 all accept 2012.
        QTest::newRow("year typed: 2") << "20120301" << "2" << "3" << true << true;
        QTest::newRow("year typed: 20") << "20120301" << "20" << "3" << true << true;
        QTest::newRow("year typed: 201") << "20120301" << "201" << "3" << true << true;
        // The month is March as asked, but 1999 does not begin with 20. monthPasses needs the year
        // to pass as well.
        QTest::newRow("year typed: 20, other century") << "19990301" << "20" << "3" << false << false;
        QTest::newRow("another year") << "20120301" << "2013" << "3" << false << false;
        QTest::newRow("no year yet") << "20120301" << "" << "3" << true << true;
        // The stored year 0999 is compared without its leading zero, so 999 matches and the typed
        // text 0999 does not.
        QTest::newRow("year below 1000") << "09990505" << "999" << "5" << true << true;
        QTest::newRow("year below 1000, zero typed") << "09990505" << "0999" << "5" << false << false;
    }
    void dateTests() {
        QFETCH(QString, raw);
        QFETCH(QString, g);
        QFETCH(QString, m);
        QFETCH(bool, inYear);
        QFETCH(bool, inMonth);
        const std::string r = raw.toStdString(), year = g.toStdString(), month = m.toStdString();
        QCOMPARE(yearPasses(r, year), inYear);
        QCOMPARE(monthPasses(r, year, month), inMonth);
    }

    // The restrictions the list uses agree with the text rule on every stored date.
    void restrictionsFollowTheTextRule() {
        // Locals are destroyed in reverse order: the table lease goes first, then the database,
        // then the folder it was opened in. Keep the declarations in this order.
        testing_support::TempFolder folder;
        auto db = data::Database::open(folder.path());
        QVERIFY2(db.ok(), qPrintable(db.message()));
        data::TableLease regist = (*db)->table(u"regist");
        QVERIFY(regist);
        // The years 999 and 99 try the leading-zero rule on stored dates, and the null QDate at
        // the end gives a record with no date.
        const QList<QDate> dates = {QDate(2012, 1, 15), QDate(2012, 10, 1),  QDate(2012, 12, 31), QDate(2011, 12, 31),
                                    QDate(1999, 3, 5),  QDate(999, 5, 5),    QDate(99, 11, 2),    QDate(2021, 3, 3),
                                    QDate(2012, 3, 9),  QDate()};
        for (const QDate& d : dates) {
            QVERIFY(regist->append().ok());
            // setValue names no record, so it relies on the append just before it to have made the
            // new record the current one.
            QVERIFY(regist->setValue(u"dats", d).ok());
        }
        const int field = regist->fieldIndex(u"dats");
        const QStringList years = {"", "0", "2", "20", "201", "2012", "2013", "999", "0999", "99", "9", "1999"};
        const QStringList months = {"1", "3", "5", "10", "11", "12", "01", "0"};
        int passed = 0;
        // Record numbers start at 1 and run up to recordCount inclusive, unlike the visible rows
        // further down, which start at 0.
        for (std::uint32_t p = 1; p <= regist->recordCount(); ++p) {
            const data::Record record = regist->record(p);
            // The string_view owns no characters, so the record stays in a named local for as long
            // as raw is read.
            const std::string_view raw = record.raw(field);
            for (const QString& g : years) {
                const bool year = yearPasses(raw, g.toStdString());
                QVERIFY2(yearView(field, g)(record) == year, qPrintable(QStringLiteral("%1 / %2").arg(p).arg(g)));
                for (const QString& m : months) {
                    const bool month = monthPasses(raw, g.toStdString(), m.toStdString());
                    QVERIFY2(monthView(field, g, m)(record) == month,
                             qPrintable(QStringLiteral("%1 / %2 / %3").arg(p).arg(g, m)));
                    // Adds 1 for a pass and 0 for a refusal. The record of 15 January 2012 alone
                    // gives five passes for month 1, with the years empty, 2, 20, 201 and 2012.
                    passed += month;
                }
            }
        }
        QVERIFY(passed > 10);  // the cases are not all refusals
        // With the stretch of dates that narrows the scan, the table shows the same rows.
        regist->setOrder(2);
        for (const QString& g : years) {
            for (const QString& m : months) {
                regist->setRestriction(monthView(field, g, m));
                std::vector<std::uint32_t> plain;
                for (int r = 0; r < regist->visibleCount(); ++r) plain.push_back(regist->visibleAt(r));
                // The predicate is passed again together with the range. The range may therefore
                // be wider than the matching dates, but it must not cut off a matching record, or
                // narrowed comes out shorter than plain.
                regist->setRestriction(monthView(field, g, m), monthViewRange(2, g, m));
                std::vector<std::uint32_t> narrowed;
                for (int r = 0; r < regist->visibleCount(); ++r) narrowed.push_back(regist->visibleAt(r));
                // Comparing the vectors checks the record numbers and their sequence, not just how
                // many rows are shown.
                QVERIFY2(plain == narrowed, qPrintable(QStringLiteral("month %1 / %2").arg(g, m)));
            }
            regist->setRestriction(yearView(field, g));
            const int plainCount = regist->visibleCount();
            regist->setRestriction(yearView(field, g), yearViewRange(2, g));
            // For the year alone only the number of visible rows is compared.
            QVERIFY2(regist->visibleCount() == plainCount, qPrintable(QStringLiteral("year %1").arg(g)));
        }
    }

    void monthNumbers_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("number");
        QTest::newRow("январь") << "январь" << 1;
        QTest::newRow("февраль") << "февраль" << 2;
        QTest::newRow("blanks around") << "  март  " << 3;
        QTest::newRow("май, not март") << "май" << 5;
        // The text only has to begin with a month name; an ending after it is ignored.
        QTest::newRow("begins with the name") << "сентябрьский" << 9;
        QTest::newRow("декабрь") << "декабрь" << 12;
        // A text that begins with no full month name falls back to 1, so a result of 1 does not
        // prove that January was given. The match is also case-sensitive, as the capital letter
        // row shows.
        QTest::newRow("part of a name") << "ма" << 1;
        QTest::newRow("capital letter") << "Март" << 1;
        QTest::newRow("no name") << "xyz" << 1;
        QTest::newRow("empty") << "" << 1;
    }
    void monthNumbers() {
        QFETCH(QString, text);
        QFETCH(int, number);
        QCOMPARE(monthNumber(text), number);
    }

    void monthNamesInOrder() {
        QCOMPARE(monthNames().size(), 12);
        QCOMPARE(monthNames().first(), QStringLiteral("январь"));
        // The list is zero-based while month numbers start at 1, so index 9 holds month 10.
        QCOMPARE(monthNames().at(9), QStringLiteral("октябрь"));
        QCOMPARE(monthNames().last(), QStringLiteral("декабрь"));
    }

    void money_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<qint64>("units");
        // Units are hundredths: the blanks between the groups are dropped and 1 234 567.89 becomes
        // 123456789.
        QTest::newRow("masked") << "  1 234 567.89" << true << qint64(123456789);
        // A comma is accepted as the decimal separator, and a single decimal is filled up to two:
        // 1234,5 gives 123450.
        QTest::newRow("comma, one decimal") << "1234,5" << true << qint64(123450);
        QTest::newRow("whole") << "100" << true << qint64(10000);
        QTest::newRow("empty is zero") << "" << true << qint64(0);
        QTest::newRow("negative") << "-12.30" << true << qint64(-1230);
        QTest::newRow("twelve digits") << "999 999 999 999.99" << true << qint64(99999999999999);
        // The limit is twelve digits before the separator; a longer number is refused, not cut.
        // The units in refused rows are placeholders that money() does not compare.
        QTest::newRow("thirteen digits") << "1 000 000 000 000" << false << qint64(0);
        QTest::newRow("three decimals") << "1.005" << false << qint64(0);
        QTest::newRow("letters") << "12a" << false << qint64(0);
        QTest::newRow("point alone") << "." << false << qint64(0);
    }
    void money() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(qint64, units);
        const std::optional<data::Decimal> value = format::parseMoney(text);
        QCOMPARE(value.has_value(), valid);
        // A failed QCOMPARE leaves the function, so once valid is true here the optional holds a
        // value and can be dereferenced.
        if (valid) {
            QCOMPARE(value->scale(), 2);
            QCOMPARE(qint64(value->units()), units);
        }
    }
};

// Supplies a main that creates no application object, so a test added here cannot rely on one or
// on an event loop.
QTEST_APPLESS_MAIN(MonthViewTest)
#include "test_month_view.moc"
