// The line recalculation (cost, VAT and total from quantity, price and the rate text) and the
// invoice totals, straight on the core functions and on the journal's tables.
#include "invoice/invoice_lines.h"
#include "invoice/vat.h"

#include "data/database.h"
#include "support/decimals.h"
#include "support/temp_folder.h"

#include <QtTest>

using data::Decimal;
using invoice::LineForm;
using invoice::LineValues;
using Trigger = invoice::LineTrigger;

namespace {

using testing_support::dec;

// "stoim sumnalog stoimnds" of a line, as the grid shows them.
QString shown(const LineValues& v) {
    // Comparing text rather than numbers also checks the scale: a VAT of 0 has to come out as
    // 0.00. The order must stay the same as in the `before` and `after` columns of the data rows.
    return v.stoim.toQString() + QLatin1Char(' ') + v.sumnalog.toQString() + QLatin1Char(' ') + v.stoimnds.toQString();
}

}  // namespace

// The first tests work on values in memory, with Qt Test running a slot once for each row that its
// `_data` twin adds. The last two open a database in a temporary folder, because summing depends
// on stored rows, deletion marks and the current record.
class VatTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Values in a row must follow the order and types of the columns. The three Left triggers are
    // spread over the rows, since they are expected to give the same result; a row that needs the
    // form without the zero-rate step uses CostClicked or CostTyped.
    void lineRecalculation_data() {
        QTest::addColumn<QString>("kolvo");
        QTest::addColumn<QString>("cena");
        QTest::addColumn<QString>("before");  // stoim sumnalog stoimnds before the trigger
        QTest::addColumn<QString>("stnds");
        QTest::addColumn<Trigger>("trigger");
        QTest::addColumn<QString>("after");
        const QString zero = QStringLiteral("0.00 0.00 0.00");
        // VAT and total are nonzero, so a row shows whether they were reset (0.00 and the cost) or
        // left alone (18.00 118.00).
        const QString earlier = QStringLiteral("100.00 18.00 118.00");  // a line that was at 18 % before
        // The rate on top of the cost.
        QTest::newRow("3 x 100 at 18.00") << "3" << "100" << zero << "18.00" << Trigger::QuantityLeft << "300.00 54.00 354.00";
        QTest::newRow("18 as 18.00") << "3" << "100" << zero << "18" << Trigger::PriceLeft << "300.00 54.00 354.00";
        QTest::newRow("180 passes the prefix test") << "3" << "100" << zero << "180" << Trigger::CostLeft << "300.00 54.00 354.00";
        // The blank after 18 breaks the match with "18/118", but the text still begins with 18.
        // The VAT is therefore 300 x 0.18 = 54.00, not the included share 300 x 18 / 118 = 45.76.
        QTest::newRow("18 / 118 with blanks is on top") << "3" << "100" << zero << "18 / 118" << Trigger::QuantityLeft << "300.00 54.00 354.00";
        // 0.25 x 0.18 is exactly 0.045, a half, and goes to 0.05.
        QTest::newRow("cost 0.25: VAT 0.045 rounds up") << "1" << "0.25" << zero << "18.00" << Trigger::PriceLeft << "0.25 0.05 0.30";
        // 2.5 x 0.01 = 0.025 is stored as 0.03, and 0.03 x 0.18 = 0.0054 gives 0.01. Taking the
        // VAT from the unrounded cost would give 0.0045, so 0.00.
        QTest::newRow("cost rounded before the VAT reads it") << "2.5" << "0.01" << zero << "18.00" << Trigger::CostLeft << "0.03 0.01 0.04";
        // 3.525 becomes 3.53, its VAT 0.6354 becomes 0.64, and the sum is 4.17. Rounding 3.525 x
        // 1.18 = 4.1595 directly would give 4.16, and the three shown fields would not add up.
        QTest::newRow("total is stored cost plus stored VAT") << "1.5" << "2.35" << zero << "18.00" << Trigger::QuantityLeft << "3.53 0.64 4.17";
        // The rate included in the cost.
        QTest::newRow("1 x 118 at 18/118") << "1" << "118" << zero << "18/118" << Trigger::PriceLeft << "118.00 18.00 118.00";
        // The VAT is carved out of the cost: 10 x 18 / 118 = 1.525… gives 1.53, and the total
        // equals the cost.
        QTest::newRow("1 x 10 at 18/118") << "1" << "10" << zero << "18/118" << Trigger::CostLeft << "10.00 1.53 10.00";
        QTest::newRow("18/118 with blanks around") << "1" << "10" << zero << "  18/118  " << Trigger::QuantityLeft << "10.00 1.53 10.00";
        // This text also begins with 18, so the longer prefix has to win. Were the plain 18 tested
        // first, the row would give 1.80 and 11.80.
        QTest::newRow("18/1180 begins with 18/118") << "1" << "10" << zero << "18/1180" << Trigger::PriceLeft << "10.00 1.53 10.00";
        // The VAT is rounded once, from the exact share: 0.004576… is 0.00 and 0.074745… is
        // 0.07, where rounding to three decimals first would give 0.005 and 0.075 and so 0.01
        // and 0.08.
        QTest::newRow("0.03 at 18/118: VAT 0.004576 is 0.00") << "1" << "0.03" << zero << "18/118" << Trigger::CostLeft << "0.03 0.00 0.03";
        QTest::newRow("0.49 at 18/118: VAT 0.074745 is 0.07") << "1" << "0.49" << zero << "18/118" << Trigger::QuantityLeft << "0.49 0.07 0.49";
        // The zero rate, full form.
        QTest::newRow("0") << "2" << "50" << earlier << "0" << Trigger::PriceLeft << "100.00 0.00 100.00";
        QTest::newRow("0.00") << "2" << "50" << earlier << "0.00" << Trigger::CostLeft << "100.00 0.00 100.00";
        QTest::newRow("empty") << "2" << "50" << earlier << "" << Trigger::QuantityLeft << "100.00 0.00 100.00";
        QTest::newRow("blank") << "2" << "50" << earlier << "      " << Trigger::PriceLeft << "100.00 0.00 100.00";
        // Text that does not start with a number counts as zero, so words set the VAT to 0.00 and
        // the total to the cost.
        QTest::newRow("words") << "2" << "50" << earlier << "без НДС" << Trigger::CostLeft << "100.00 0.00 100.00";
        // Reading stops at the percent sign, which leaves 0.
        QTest::newRow("0 followed by words") << "2" << "50" << earlier << " 0% " << Trigger::QuantityLeft << "100.00 0.00 100.00";
        // Without the zero-rate step only the cost changes.
        QTest::newRow("0, click into cost") << "2" << "50" << earlier << "0" << Trigger::CostClicked << "100.00 18.00 118.00";
        QTest::newRow("words, typed cost") << "2" << "50" << earlier << "без НДС" << Trigger::CostTyped << "100.00 18.00 118.00";
        // Leaving out the zero-rate step does not turn off the 18 % rules: VAT and total are still
        // computed here.
        QTest::newRow("18.00 without zero step") << "2" << "50" << zero << "18.00" << Trigger::CostClicked << "100.00 18.00 118.00";
        // Other rates: the cost alone; VAT and total are the user's.
        QTest::newRow("10") << "2" << "100" << earlier << "10" << Trigger::PriceLeft << "200.00 18.00 118.00";
        QTest::newRow("20") << "2" << "100" << earlier << "20" << Trigger::CostLeft << "200.00 18.00 118.00";
        // The value is neither zero nor does its text begin with 18, so neither rule applies and
        // VAT and total stay.
        QTest::newRow(".5 is a number, not zero") << "2" << "100" << earlier << ".5" << Trigger::QuantityLeft << "200.00 18.00 118.00";
        // Blanks are ignored around the text but not inside it; joining the digits would wrongly
        // make this 18 %.
        QTest::newRow("1 8 is not 18") << "2" << "100" << earlier << "1 8" << Trigger::PriceLeft << "200.00 18.00 118.00";
        // Signs.
        QTest::newRow("negative quantity") << "-2" << "100" << zero << "18.00" << Trigger::CostLeft << "-200.00 -36.00 -236.00";
        QTest::newRow("negative price, included") << "1" << "-10" << zero << "18/118" << Trigger::QuantityLeft << "-10.00 -1.53 -10.00";
        // -0.025 goes to -0.03, then -0.0054 to -0.01, mirroring the positive row with 2.5 x 0.01.
        QTest::newRow("negative, half away from zero") << "-2.5" << "0.01" << zero << "18.00" << Trigger::PriceLeft << "-0.03 -0.01 -0.04";
        QTest::newRow("both negative") << "-1" << "-0.25" << zero << "18.00" << Trigger::CostLeft << "0.25 0.05 0.30";
        QTest::newRow("negative, zero rate") << "-1" << "7" << zero << "0" << Trigger::QuantityLeft << "-7.00 0.00 -7.00";
        // The largest values that fit their fields.
        QTest::newRow("largest cost") << "1" << "999999999999.99" << zero << "18/118" << Trigger::CostLeft
                                      << "999999999999.99 152542372881.35 999999999999.99";
        // The VAT 152542372881.3534 is rounded to .35. A cost 0.01 higher would have VAT ending in
        // .36 and a total of 1000000000000.00, one digit too long.
        QTest::newRow("largest total") << "1" << "847457627118.63" << zero << "18" << Trigger::QuantityLeft
                                       << "847457627118.63 152542372881.35 999999999999.98";
        QTest::newRow("largest negative total") << "-1" << "847457627118.63" << zero << "18" << Trigger::QuantityLeft
                                                << "-847457627118.63 -152542372881.35 -999999999999.98";
        // A factor 0: nothing changes, the zero-rate step included.
        QTest::newRow("quantity 0") << "0" << "100" << earlier << "18.00" << Trigger::PriceLeft << earlier;
        // The rate 0 would normally clear the VAT, so the unchanged 18.00 shows that the test for
        // a zero factor comes before the rate is applied.
        QTest::newRow("price 0") << "3" << "0" << earlier << "0" << Trigger::CostLeft << earlier;
        QTest::newRow("price 0, included") << "3" << "0.00" << earlier << "18/118" << Trigger::CostTyped << earlier;
    }
    void lineRecalculation() {
        QFETCH(QString, kolvo);
        QFETCH(QString, cena);
        QFETCH(QString, before);
        QFETCH(QString, stnds);
        QFETCH(Trigger, trigger);
        QFETCH(QString, after);
        // The text must hold exactly three values with single blanks between them: cost, VAT and
        // total, in that order.
        const QStringList b = before.split(QLatin1Char(' '));
        const LineValues line{dec(kolvo), dec(cena), dec(b[0]), dec(b[1]), dec(b[2]), stnds};
        auto r = invoice::recalculateLine(line, trigger);
        QVERIFY2(r.ok(), qPrintable(r.message()));
        QCOMPARE(shown(r->line), after);
        // `computed` tells whether the recalculation ran, not whether VAT was found: 2 x 100 at
        // rate 10 still counts as computed, because the cost was renewed.
        QCOMPARE(r->computed, !line.kolvo.isZero() && !line.cena.isZero());
        // The inputs must come back as they went in. The rate text keeps its surrounding blanks,
        // although they are ignored when it is read.
        QCOMPARE(r->line.stnds, stnds);
        QCOMPARE(r->line.kolvo, line.kolvo);
        QCOMPARE(r->line.cena, line.cena);
    }

    // Leaving quantity, price or cost runs the full form; a click into the cost cell and a
    // change typed there run it without the zero-rate step. A typed cost gives way to
    // quantity times price.
    void eachTriggerRunsItsForm() {
        // Decimal takes the digits and the number of decimals, so 99900 with 2 is 999.00. That
        // cost contradicts 2 x 5 on purpose, and the rate 0 is where the two forms differ.
        const LineValues line{Decimal(2, 0), Decimal(5, 0), Decimal(99900, 2), Decimal(1800, 2), Decimal(11800, 2),
                              QStringLiteral("0")};
        for (Trigger trigger : {Trigger::QuantityLeft, Trigger::PriceLeft, Trigger::CostLeft}) {
            auto r = invoice::recalculateLine(line, trigger);
            QVERIFY(r.ok());
            QCOMPARE(shown(r->line), QStringLiteral("10.00 0.00 10.00"));
        }
        // The cost becomes 10.00 here too, but the old VAT and total remain, so the three values
        // need not agree after these triggers.
        for (Trigger trigger : {Trigger::CostClicked, Trigger::CostTyped}) {
            auto r = invoice::recalculateLine(line, trigger);
            QVERIFY(r.ok());
            QCOMPARE(shown(r->line), QStringLiteral("10.00 18.00 118.00"));
        }
    }

    // A result that does not fit its field is a failure that names the field; the caller
    // writes nothing.
    void valuesBeyondTheirFieldsAreRefused_data() {
        QTest::addColumn<QString>("kolvo");
        QTest::addColumn<QString>("cena");
        QTest::addColumn<QString>("stnds");
        QTest::addColumn<QString>("field");
        QTest::newRow("cost past 12 digits") << "1000000" << "1000000" << "18.00" << "«Стоимость»";
        // Without their decimal points both factors have 14 digits, so the product is near 10^28,
        // while a signed 64-bit integer ends near 9.2 x 10^18. This must be reported as a cost
        // that does not fit, not wrap around to a plausible number.
        QTest::newRow("cost past 64 bits") << "99999999999.999" << "999999999999.99" << "0" << "«Стоимость»";
        // The limit applies to the magnitude: -1000000000000 has 13 digits.
        QTest::newRow("negative cost past 12 digits") << "-1000" << "1000000000" << "18/118" << "«Стоимость»";
        // The cost itself fits. Adding the VAT 179999999999.82 gives 1179999999998.82, so the
        // message has to name the total.
        QTest::newRow("total past 12 digits") << "1" << "999999999999.00" << "18" << "«Сумма с НДС»";
    }
    void valuesBeyondTheirFieldsAreRefused() {
        QFETCH(QString, kolvo);
        QFETCH(QString, cena);
        QFETCH(QString, stnds);
        QFETCH(QString, field);
        // Cost, VAT and total start as default values, because the failure must come from the
        // factors and the rate.
        const LineValues line{dec(kolvo), dec(cena), {}, {}, {}, stnds};
        auto r = invoice::recalculateLine(line, LineForm::Full);
        QVERIFY(!r.ok());
        QVERIFY2(r.message().contains(field), qPrintable(r.message()));
        QVERIFY2(r.message().contains(QStringLiteral("12 знаков")), qPrintable(r.message()));
    }

    // The program's 18 % rules read as a rate (kind: 0 none, 1 on top, 2 included).
    void originalRates_data() {
        QTest::addColumn<QString>("stnds");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("percent");
        QTest::newRow("18/118") << "18/118" << 2 << 18;
        QTest::newRow("18.00") << "18.00" << 1 << 18;
        QTest::newRow("tab and blanks") << "\t 18.00 " << 1 << 18;
        QTest::newRow("18 / 118 is on top") << "18 / 118" << 1 << 18;
        // A sign is accepted in front of the number, and minus zero is still zero.
        QTest::newRow("-0.0") << "-0.0" << 1 << 0;
        QTest::newRow("+") << "+" << 1 << 0;
        // The zero rate is a rate on top with 0 percent, not "none": it makes the recalculation
        // write a VAT of 0.00, whereas "none" leaves the typed VAT in place.
        QTest::newRow("без НДС") << "без НДС" << 1 << 0;
        // The number is 18, but the match is on text, and this text does not begin with 18. It is
        // not zero either, so no rule applies.
        QTest::newRow("00018") << "00018" << 0 << 0;
        // The comma must not end the number the way a percent sign does, or this would be taken
        // for the zero rate.
        QTest::newRow("0,5") << "0,5" << 0 << 0;
        QTest::newRow("0.0.5 stops at the second point") << "0.0.5" << 1 << 0;
        QTest::newRow("10") << "10" << 0 << 0;
    }
    void originalRates() {
        QFETCH(QString, stnds);
        QFETCH(int, kind);
        QFETCH(int, percent);
        const law::Rate rate = invoice::originalRate(stnds);
        // The order of this array gives the numbers in the `kind` column their meaning; keep both
        // in step.
        const law::Rate::Kind kinds[] = {law::Rate::Kind::None, law::Rate::Kind::OnTop, law::Rate::Kind::Included};
        QCOMPARE(rate.kind, kinds[kind]);
        // For kind 0 the percent in the row is a filler and is not compared.
        if (rate.computes()) QCOMPARE(rate.percent, Decimal::fromInt(percent));
    }

    // Lines read from and written to `scheta`; "Рассчитать" sums the stored values of the
    // invoice's lines into `regist`, deleted lines, other invoices and excise left out,
    // whatever restriction the line table has.
    void totalsFromTheStoredLines() {
        // Locals are destroyed in reverse order: the table leases go first, then the database,
        // then the folder. Keep the declarations in this order so that the folder outlives what is
        // open in it.
        testing_support::TempFolder folder;
        auto db = data::Database::open(folder.path());
        QVERIFY2(db.ok(), qPrintable(db.message()));
        data::TableLease scheta = (*db)->table(u"scheta");
        data::TableLease regist = (*db)->table(u"regist");
        QVERIFY(scheta && regist);
        struct Line { int schfakt; const char* kolvo; const char* cena; const char* stnds; const char* akciz; bool deleted; };
        // Records 1 to 6 follow this order, which the `go` calls below rely on. For invoice 7,
        // records 1, 3 and 5 bring amounts and record 6 brings zeros; record 4 is deleted and
        // record 2 belongs to invoice 8. The excise of 5.00 and 100.00 would be visible in the
        // sums if it were added.
        const Line lines[] = {{7, "1", "10", "18/118", "5.00", false},  {8, "1", "1000", "18.00", "0", false},
                              {7, "2.5", "0.01", "18.00", "0", false},   {7, "4", "100", "18.00", "0", true},
                              {7, "-1", "7", "0", "100.00", false},      {7, "0", "50", "18.00", "0", false}};
        for (const Line& l : lines) {
            QVERIFY(scheta->append());
            QVERIFY(scheta->setValues({{"schfakt", l.schfakt}, {"kolvo", dec(QString::fromLatin1(l.kolvo))},
                                       {"cena", dec(QString::fromLatin1(l.cena))}, {"stnds", QString::fromLatin1(l.stnds)},
                                       {"akciz", dec(QString::fromLatin1(l.akciz))}}));
            // This works on the current record, so it has to run before the next append moves on.
            auto r = invoice::recalculateCurrentLine(*scheta, Trigger::PriceLeft, nullptr);
            QVERIFY2(r.ok(), qPrintable(r.message()));
            // Marked after the recalculation, so that the deleted line holds 400.00 72.00 472.00
            // and would show up if it were summed.
            if (l.deleted) QVERIFY(scheta->markDeleted());
        }
        scheta->go(1);
        QCOMPARE(shown(invoice::lineOf(scheta->current())), QStringLiteral("10.00 1.53 10.00"));
        scheta->go(6);  // quantity 0: nothing was written
        QCOMPARE(shown(invoice::lineOf(scheta->current())), QStringLiteral("0.00 0.00 0.00"));
        // The restriction hides the lines of invoice 7, so a sum that followed it would come out
        // as zeros.
        scheta->setRestriction([](const data::Record& r) { return r.number(u"schfakt") == Decimal(8, 0); });

        QVERIFY(regist->append());
        // The old totals are 0.01 each, so that values left unwritten would differ from the
        // expected ones.
        QVERIFY(regist->setValues({{"nomer", 7}, {"summas", Decimal(1, 2)}, {"nds", Decimal(1, 2)}, {"summands", Decimal(1, 2)}}));
        QVERIFY(regist->append());
        QVERIFY(regist->setValues({{"nomer", 9}, {"summas", Decimal(500, 2)}, {"nds", Decimal(90, 2)}, {"summands", Decimal(590, 2)}}));

        // The current record of `regist` both selects the lines, by matching `nomer` with
        // `schfakt`, and receives the sums. After the appends it has to be set back to invoice 7.
        regist->go(1);
        auto totals = invoice::recalculateTotals(*scheta, *regist);
        QVERIFY2(totals.ok(), qPrintable(totals.message()));
        // 10.00 + 0.03 - 7.00; 1.53 + 0.01 + 0; 10.00 + 0.04 - 7.00
        QCOMPARE(regist->number(u"summas"), Decimal(303, 2));
        QCOMPARE(regist->number(u"nds"), Decimal(154, 2));
        QCOMPARE(regist->number(u"summands"), Decimal(304, 2));
        // The returned totals must agree with what was written to the record.
        QCOMPARE(totals->summands, Decimal(304, 2));

        regist->go(2);  // no lines: zeros replace the old totals
        QVERIFY(invoice::recalculateTotals(*scheta, *regist).ok());
        QCOMPARE(regist->number(u"summas"), Decimal(0, 2));
        QCOMPARE(regist->number(u"nds"), Decimal(0, 2));
        QCOMPARE(regist->number(u"summands"), Decimal(0, 2));
    }

    // Totals that do not fit their fields are reported and none of the three is written.
    void totalsBeyondTheirFieldsAreRefused() {
        testing_support::TempFolder folder;
        auto db = data::Database::open(folder.path());
        QVERIFY2(db.ok(), qPrintable(db.message()));
        data::TableLease scheta = (*db)->table(u"scheta");
        data::TableLease regist = (*db)->table(u"regist");
        QVERIFY(scheta && regist);
        // Each cost fits with its 12 digits, but two of them make 1200000000000.00. VAT and total
        // add up to 0.00 and 2.00 and would fit, so a single bad field has to stop the writing of
        // all three.
        for (int i = 0; i < 2; ++i) {
            QVERIFY(scheta->append());
            QVERIFY(scheta->setValues({{"schfakt", 3}, {"stoim", dec(QStringLiteral("600000000000.00"))},
                                       {"sumnalog", Decimal(0, 2)}, {"stoimnds", Decimal(100, 2)}}));
        }
        QVERIFY(regist->append());
        QVERIFY(regist->setValues({{"nomer", 3}, {"summas", Decimal(100, 2)}, {"nds", Decimal(200, 2)}, {"summands", Decimal(300, 2)}}));
        auto totals = invoice::recalculateTotals(*scheta, *regist);
        QVERIFY(!totals.ok());
        QVERIFY2(totals.message().contains(QStringLiteral("«Итого сумма»")), qPrintable(totals.message()));
        QCOMPARE(regist->number(u"summas"), Decimal(100, 2));
        QCOMPARE(regist->number(u"nds"), Decimal(200, 2));
        QCOMPARE(regist->number(u"summands"), Decimal(300, 2));
        // Here the last value is the one that does not fit, while the two zeros before it do.
        // Storing field by field would already have replaced 1.00 in `summas`, so all three have
        // to be checked before the first write.
        QVERIFY(!invoice::storeTotals(*regist, {Decimal(0, 2), Decimal(0, 2), dec(QStringLiteral("-1000000000000"))}).ok());
        QCOMPARE(regist->number(u"summas"), Decimal(100, 2));
    }
};

// The guiless main creates a QCoreApplication, so no display is needed. The moc include below is
// required because the class with Q_OBJECT is defined in a .cpp file.
QTEST_GUILESS_MAIN(VatTest)
#include "test_vat.moc"
