// The invoice being edited without a window: the line restriction, the currency defaults,
// adding and deleting lines, and the recalculation each trigger runs on the current line.

#include "data/database.h"
#include "invoice/invoice_lines.h"
#include "support/decimals.h"
#include "support/journal_database.h"
#include "support/temp_folder.h"

#include <QtTest>

#include <memory>

using data::Decimal;

namespace {

// Checks the editing of invoice lines on real tables in a temporary folder. Each test fills the
// tables of a Db, calls a function of the invoice namespace and reads the tables back. Most of
// those functions work on the current record and the visible rows, so a test first places the
// cursor, and many checks are about where it ends up. Record numbers start at 1 and visible rows
// at 0; visibleAt() turns a row into a record number.
struct Db {
    Db() {
        db = testing_support::openDatabase(folder.path());
        regist = db->table(u"regist");
        scheta = db->table(u"scheta");
    }
    // Returns the record number of the new line and leaves that line current; tests rely on this
    // when they call setValues() straight afterwards.
    std::uint32_t line(int schfakt, const QString& tovar) {
        return testing_support::appendRecord(*scheta, {{QStringLiteral("schfakt"), schfakt}, {QStringLiteral("tovar"), tovar}});
    }
    // Lists the names in the order of the visible rows. It reads by record number and does not use
    // the cursor, so a test can call it and then check position().
    QStringList shown() const {
        QStringList names;
        for (int row = 0; row < scheta->visibleCount(); ++row) names << scheta->record(scheta->visibleAt(row)).text(u"tovar");
        return names;
    }
    // Members are destroyed in reverse order, so the leases go first, then the database, and the
    // folder last. The folder must stay declared first, or it would be removed while the tables
    // are still open.
    testing_support::TempFolder folder;
    std::unique_ptr<data::Database> db;
    data::TableLease regist;
    data::TableLease scheta;
};

using testing_support::dec;

}  // namespace

// Where tables are needed, a test makes a fresh Db, so record numbers can be written as constants:
// the first line added is 1, the second 2.
class InvoiceLinesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Of the six lines, records 1, 4 and 6 belong to invoice 12 and 4 is deleted, which leaves 1
    // and 6. The lines of 120, 1 and -12 would slip in if the number were compared as a piece of
    // text or without its sign.
    void restrictionShowsTheInvoicesLinesInTheOrderAdded() {
        Db d;
        d.line(12, QStringLiteral("первая"));
        d.line(120, QStringLiteral("чужая 120"));
        d.line(1, QStringLiteral("чужая 1"));
        const std::uint32_t gone = d.line(12, QStringLiteral("удаленная"));
        d.line(-12, QStringLiteral("чужая -12"));
        d.line(12, QStringLiteral("вторая"));
        // markDeleted() acts on the current record, so the cursor is moved there first.
        d.scheta->go(gone);
        QVERIFY(d.scheta->markDeleted().ok());
        d.scheta->go(2);  // a line of another invoice is current

        invoice::restrictToInvoice(*d.scheta, Decimal::fromInt(12));
        QCOMPARE(d.shown(), (QStringList{QStringLiteral("первая"), QStringLiteral("вторая")}));
        QCOMPARE(d.scheta->position(), 1u);  // the current line was not listed: the first is

        // A line of the invoice that is current stays current when the restriction comes again.
        d.scheta->go(6);
        invoice::restrictToInvoice(*d.scheta, Decimal::fromInt(12));
        QCOMPARE(d.scheta->position(), 6u);

        // No line belongs to invoice 77, so the list is empty and the cursor stands past the end,
        // not on a hidden line.
        invoice::restrictToInvoice(*d.scheta, Decimal::fromInt(77));
        QVERIFY(d.shown().isEmpty());
        QVERIFY(d.scheta->atEnd());
    }

    void currencyDefaultsFillOnlyBlankFields_data() {
        QTest::addColumn<QString>("valnam");
        QTest::addColumn<QString>("valkod");
        QTest::addColumn<QString>("nameAfter");
        QTest::addColumn<QString>("codeAfter");
        // A code of three spaces counts as blank, just like an empty string. Each field is judged
        // on its own, as the next row shows: the name is kept and only the code is filled.
        QTest::newRow("both blank") << "" << "   " << "российский рубль" << "643";
        QTest::newRow("name given") << "доллар США" << "" << "доллар США" << "643";
        QTest::newRow("both given") << "евро" << "978" << "евро" << "978";
    }
    void currencyDefaultsFillOnlyBlankFields() {
        QFETCH(QString, valnam);
        QFETCH(QString, valkod);
        QFETCH(QString, nameAfter);
        QFETCH(QString, codeAfter);
        Db d;
        QVERIFY(d.regist->append().ok());
        QVERIFY(d.regist->setValues({{QStringLiteral("valnam"), valnam}, {QStringLiteral("valkod"), valkod}}).ok());
        QVERIFY(invoice::storeCurrencyDefaults(*d.regist).ok());
        QCOMPARE(d.regist->text(u"valnam"), nameAfter);
        QCOMPARE(d.regist->text(u"valkod"), codeAfter);
        // Record numbers start at 1, so going to 0 leaves no record current.
        d.regist->go(0);
        QVERIFY(!invoice::storeCurrencyDefaults(*d.regist).ok());  // no invoice: a failure, not a write
    }

    void addedLinesTakeTheRateOfTheInvoice() {
        Db d;
        // The restriction is set while the table is still empty. The lines added below carry
        // number 5, so they must appear in it without a new call.
        invoice::restrictToInvoice(*d.scheta, Decimal::fromInt(5));
        // The last argument picks the rate: true gives "18/118", where the tax is contained in the
        // amount, and false gives the plain "18.00".
        QVERIFY(invoice::addLine(*d.scheta, Decimal::fromInt(5), true).ok());
        QVERIFY(invoice::addLine(*d.scheta, Decimal::fromInt(5), false).ok());
        QCOMPARE(d.scheta->visibleCount(), 2);
        QCOMPARE(d.scheta->position(), 2u);  // the new line is current
        const data::Record advance = d.scheta->record(1), normal = d.scheta->record(2);
        QCOMPARE(advance.text(u"stnds"), QStringLiteral("18/118"));
        QCOMPARE(normal.text(u"stnds"), QStringLiteral("18.00"));
        for (const data::Record& r : {advance, normal}) {
            QCOMPARE(r.number(u"schfakt"), Decimal::fromInt(5));
            QCOMPARE(r.text(u"edizm"), QStringLiteral("шт"));
            QCOMPARE(r.text(u"kod1"), QStringLiteral("796"));
            QCOMPARE(r.text(u"tovar"), QString());
            QVERIFY(r.number(u"kolvo").isZero() && r.number(u"cena").isZero() && r.number(u"stoim").isZero());
        }
    }

    // The cursor steps down one line after either answer, so from "b" it reaches "c". On the last
    // line there is nowhere to step: it stays on "c" after No and falls back to "b" once "c" is
    // deleted.
    void deleteMovesOneLineDownWhateverTheAnswer_data() {
        QTest::addColumn<int>("currentRow");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<QString>("currentAfter");
        const QStringList all{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
        QTest::newRow("middle, No") << 1 << false << all << "c";
        QTest::newRow("middle, Yes") << 1 << true << QStringList{QStringLiteral("a"), QStringLiteral("c")} << "c";
        QTest::newRow("last, No") << 2 << false << all << "c";
        QTest::newRow("last, Yes") << 2 << true << QStringList{QStringLiteral("a"), QStringLiteral("b")} << "b";
    }
    void deleteMovesOneLineDownWhateverTheAnswer() {
        QFETCH(int, currentRow);
        QFETCH(bool, yes);
        QFETCH(QStringList, left);
        QFETCH(QString, currentAfter);
        Db d;
        for (const char* name : {"a", "b", "c"}) d.line(3, QString::fromLatin1(name));
        // This line directly follows "c" in the table, so a step that ignored the restriction
        // would land on it and the "last" rows would fail.
        d.line(4, QStringLiteral("other"));
        invoice::restrictToInvoice(*d.scheta, Decimal::fromInt(3));
        d.scheta->go(d.scheta->visibleAt(currentRow));
        // The answer is passed in as a flag, so the deletion can be tested without showing the
        // question.
        QVERIFY(invoice::deleteLine(*d.scheta, yes).ok());
        QCOMPARE(d.shown(), left);
        QCOMPARE(d.scheta->text(u"tovar"), currentAfter);
    }

    // With no neighbour left in either direction the cursor must go past the end and not stay on
    // the deleted line.
    void deletingTheOnlyLineLeavesNoneCurrent() {
        Db d;
        d.line(3, QStringLiteral("a"));
        invoice::restrictToInvoice(*d.scheta, Decimal::fromInt(3));
        QVERIFY(invoice::deleteLine(*d.scheta, true).ok());
        QVERIFY(d.shown().isEmpty());
        QVERIFY(d.scheta->atEnd());
    }

    void eachTriggerStoresItsRecalculation_data() {
        QTest::addColumn<int>("trigger");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("expected");  // cost VAT total as stored
        using T = invoice::LineTrigger;
        // The line: quantity 2 at price 50, and VAT and total left from an earlier 18 %.
        QTest::newRow("quantity left, 0") << int(T::QuantityLeft) << "0" << "100.00 0.00 100.00";
        // Leaving a cell with a rate of 0, words or nothing clears the old tax: 2 * 50 = 100.00,
        // VAT 0.00, total 100.00.
        QTest::newRow("price left, words") << int(T::PriceLeft) << "без НДС" << "100.00 0.00 100.00";
        QTest::newRow("cost left, empty") << int(T::CostLeft) << "" << "100.00 0.00 100.00";
        // Clicking or typing in the cost with the same rate of 0 renews the cost only; the earlier
        // VAT of 18.00 and total of 118.00 stay.
        QTest::newRow("cost clicked, 0") << int(T::CostClicked) << "0" << "100.00 18.00 118.00";
        QTest::newRow("cost typed, 0") << int(T::CostTyped) << "0" << "100.00 18.00 118.00";
        // The tax is contained in the cost: 100 * 18 / 118 = 15.254, stored as 15.25, and the
        // total equals the cost.
        QTest::newRow("cost typed, 18/118") << int(T::CostTyped) << "18/118" << "100.00 15.25 100.00";
        // Only the cost is renewed for this rate; 18.00 and 118.00 are the values the line already
        // had.
        QTest::newRow("quantity left, 10") << int(T::QuantityLeft) << "10" << "100.00 18.00 118.00";
    }
    void eachTriggerStoresItsRecalculation() {
        QFETCH(int, trigger);
        QFETCH(QString, rate);
        QFETCH(QString, expected);
        Db d;
        d.line(1, QStringLiteral("x"));
        d.line(1, QStringLiteral("y"));
        // The values go to "y", the line added last. The cost starts at 7, which does not match 2
        // * 50, so a stored 100.00 proves that it was recalculated.
        QVERIFY(d.scheta->setValues({{QStringLiteral("kolvo"), 2}, {QStringLiteral("cena"), dec("50")},
                                     {QStringLiteral("stoim"), dec("7")}, {QStringLiteral("sumnalog"), dec("18")},
                                     {QStringLiteral("stoimnds"), dec("118")}, {QStringLiteral("stnds"), rate}}).ok());
        std::uint32_t mark = 0;
        const auto result = invoice::recalculateCurrentLine(*d.scheta, invoice::LineTrigger(trigger), &mark);
        QVERIFY(result.ok());
        // The mark receives the record number of the recalculated line, here 2 for "y".
        QCOMPARE(mark, 2u);
        const QString stored = d.scheta->number(u"stoim").toQString() + u' ' + d.scheta->number(u"sumnalog").toQString() +
                               u' ' + d.scheta->number(u"stoimnds").toQString();
        QCOMPARE(stored, expected);
    }

    void aZeroFactorOrAnOverflowStoresNothingButMovesTheMark() {
        Db d;
        d.line(1, QStringLiteral("x"));
        // The quantity is zero, so there is no product to store: the cost must keep its 7 and not
        // become 0, while the call still succeeds.
        QVERIFY(d.scheta->setValues({{QStringLiteral("kolvo"), 0}, {QStringLiteral("cena"), dec("50")},
                                     {QStringLiteral("stoim"), dec("7")}, {QStringLiteral("stnds"), QStringLiteral("0")}}).ok());
        std::uint32_t mark = 0;
        QVERIFY(invoice::recalculateCurrentLine(*d.scheta, invoice::LineTrigger::QuantityLeft, &mark).ok());
        QCOMPARE(mark, 1u);
        QCOMPARE(d.scheta->number(u"stoim"), dec("7"));

        // 1000000 * 1000000 is 10 to the power of 12, more than the cost can hold, so this call
        // must fail with a message that names the cost.
        QVERIFY(d.scheta->setValues({{QStringLiteral("kolvo"), 1000000}, {QStringLiteral("cena"), dec("1000000")},
                                     {QStringLiteral("stnds"), QStringLiteral("18.00")}}).ok());
        // Reset so that the check after the refused call proves the mark was set again and is not
        // left from the first call.
        mark = 0;
        const auto refused = invoice::recalculateCurrentLine(*d.scheta, invoice::LineTrigger::PriceLeft, &mark);
        QVERIFY(!refused.ok());
        QVERIFY(refused.status().message().contains(QStringLiteral("Стоимость")));
        QCOMPARE(mark, 1u);
        QCOMPARE(d.scheta->number(u"stoim"), dec("7"));
        // The VAT is still zero too, so a refused recalculation leaves no part of its result
        // behind.
        QVERIFY(d.scheta->number(u"sumnalog").isZero());
    }

    // Leaving the quantity, price or cost recalculates the line; leaving another cell does
    // not. A line recalculated away from the cursor is stored and marked, and the cursor
    // goes back to the line it stood on.
    void aLineIsRecalculatedWhereverTheCursorStands() {
        using T = invoice::LineTrigger;
        QCOMPARE(invoice::triggerOnLeaving(QLatin1String("kolvo")), std::optional(T::QuantityLeft));
        QCOMPARE(invoice::triggerOnLeaving(QLatin1String("cena")), std::optional(T::PriceLeft));
        QCOMPARE(invoice::triggerOnLeaving(QLatin1String("stoim")), std::optional(T::CostLeft));
        for (const char* other : {"tovar", "akciz", "sumnalog", "stnds"}) QVERIFY(!invoice::triggerOnLeaving(QLatin1String(other)));

        Db d;
        const std::uint32_t first = d.line(1, QStringLiteral("x"));
        QVERIFY(d.scheta->setValues({{QStringLiteral("kolvo"), 3}, {QStringLiteral("cena"), dec("10")},
                                     {QStringLiteral("stnds"), QStringLiteral("18.00")}}).ok());
        const std::uint32_t second = d.line(1, QStringLiteral("y"));
        std::uint32_t mark = 0;
        // The cursor is on the second line, which was added last, while the first is recalculated.
        // The mark must name the first line and the cursor must return to the second.
        QVERIFY(invoice::recalculateLineAt(*d.scheta, first, T::PriceLeft, &mark).ok());
        QCOMPARE(d.scheta->position(), second);
        QCOMPARE(mark, first);
        // 3 * 10 = 30.00, plus 18 % or 5.40, makes 35.40.
        QCOMPARE(d.scheta->record(first).number(u"stoimnds"), dec("35.40"));
        // The line under the cursor has no cost yet; a value here would mean that the wrong line
        // was recalculated.
        QVERIFY(d.scheta->record(second).number(u"stoim").isZero());
    }
};

// Only a core application is created, so these tests run without a display.
QTEST_GUILESS_MAIN(InvoiceLinesTest)
#include "test_invoice_lines.moc"
