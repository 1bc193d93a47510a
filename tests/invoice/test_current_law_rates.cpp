// The current-law rates: one table of invoice date, rate text, advance flag, quantity and
// price run through the line recalculation with the setting on and with it off (the
// program's 18 % rules, which stay as they are), the triggers' forms, and the notice for
// a rate that is not the general one of the date.
#include "invoice/invoice_lines.h"
#include "invoice/vat.h"
#include "law/rates.h"
#include "support/decimals.h"

#include <QtTest>

using data::Decimal;
using invoice::LineForm;
using invoice::LineValues;
using invoice::RateRules;

namespace {

using testing_support::dec;

// What a line holds before the trigger: typed by hand, so a rate that is not computed
// leaves it.
const char kTypedVat[] = "1.11";
const char kTypedTotal[] = "2.22";

// "sumnalog stoimnds" after leaving the price cell of a line with the rate `stnds` (empty:
// the rate a new line of the invoice gets).
QString recalculated(const QDate& dats, const QString& stnds, bool advance, const QString& kolvo, const QString& cena,
                     RateRules rules) {
    const QString rate = !stnds.isEmpty()              ? stnds
                         : rules == RateRules::CurrentLaw ? law::newLineRate(dats, advance)
                                                          : invoice::newLineRate(advance);
    const LineValues line{dec(kolvo), dec(cena), dec(QStringLiteral("0.00")), dec(QString::fromLatin1(kTypedVat)),
                          dec(QString::fromLatin1(kTypedTotal)), rate == QLatin1String("<empty>") ? QString() : rate};
    auto result = invoice::recalculateLine(line, LineForm::Full, rules);
    if (!result) return QStringLiteral("failed: ") + result.message();
    return result->line.sumnalog.toQString() + QLatin1Char(' ') + result->line.stoimnds.toQString();
}

}  // namespace

class CurrentLawRatesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void lineByDateAndRate_data() {
        QTest::addColumn<QDate>("dats");
        QTest::addColumn<QString>("stnds");  // empty: a new line's rate
        QTest::addColumn<bool>("advance");
        QTest::addColumn<QString>("kolvo");
        QTest::addColumn<QString>("cena");
        QTest::addColumn<QString>("on");   // sumnalog stoimnds with the setting on
        QTest::addColumn<QString>("off");  // and off
        const QString typed = QStringLiteral("1.11 2.22");
        const QDate y2026(2026, 3, 10);
        // A new line's rate follows the invoice date; without the setting it is 18 % always.
        QTest::newRow("31.12.2018: 18.00") << QDate(2018, 12, 31) << "" << false << "3" << "100" << "54.00 354.00" << "54.00 354.00";
        QTest::newRow("01.01.2019: 20.00") << QDate(2019, 1, 1) << "" << false << "3" << "100" << "60.00 360.00" << "54.00 354.00";
        QTest::newRow("31.12.2018 advance: 18/118") << QDate(2018, 12, 31) << "" << true << "1" << "118" << "18.00 118.00" << "18.00 118.00";
        QTest::newRow("01.01.2019 advance: 20/120") << QDate(2019, 1, 1) << "" << true << "1" << "120" << "20.00 120.00" << "18.31 120.00";
        QTest::newRow("31.12.2025: 20.00") << QDate(2025, 12, 31) << "" << false << "3" << "100" << "60.00 360.00" << "54.00 354.00";
        QTest::newRow("01.01.2026: 22.00") << QDate(2026, 1, 1) << "" << false << "3" << "100" << "66.00 366.00" << "54.00 354.00";
        QTest::newRow("31.12.2025 advance: 20/120") << QDate(2025, 12, 31) << "" << true << "1" << "10" << "1.67 10.00" << "1.53 10.00";
        QTest::newRow("01.01.2026 advance: 22/122") << QDate(2026, 1, 1) << "" << true << "1" << "122" << "22.00 122.00" << "18.61 122.00";
        QTest::newRow("2003: 20.00") << QDate(2003, 12, 31) << "" << false << "1" << "100" << "20.00 120.00" << "18.00 118.00";
        // The rate text as written, on any date.
        QTest::newRow("22 %") << y2026 << "22 %" << false << "1" << "1000" << "220.00 1220.00" << typed;
        QTest::newRow("22%: 0.055 rounds away from zero") << y2026 << "22%" << false << "1" << "0.25" << "0.06 0.31" << typed;
        QTest::newRow("-1 x 100 at 22") << y2026 << "22" << false << "-1" << "100" << "-22.00 -122.00" << typed;
        QTest::newRow("20.00") << y2026 << "20.00" << false << "3" << "100" << "60.00 360.00" << typed;
        QTest::newRow("20,00 with a comma") << y2026 << "20,00" << false << "3" << "100" << "60.00 360.00" << typed;
        QTest::newRow("10") << y2026 << "10" << false << "3" << "100" << "30.00 330.00" << typed;
        QTest::newRow("10/110") << y2026 << "10/110" << false << "1" << "110" << "10.00 110.00" << typed;
        QTest::newRow("7%") << y2026 << "7%" << false << "1" << "1000" << "70.00 1070.00" << typed;
        QTest::newRow("7/107") << y2026 << "7/107" << false << "1" << "10" << "0.65 10.00" << typed;
        QTest::newRow("5.00") << y2026 << "5.00" << false << "2" << "100" << "10.00 210.00" << typed;
        QTest::newRow("5/105") << y2026 << "5/105" << false << "1" << "10" << "0.48 10.00" << typed;
        QTest::newRow("18/118 on 2026") << y2026 << "18/118" << false << "1" << "10" << "1.53 10.00" << "1.53 10.00";
        QTest::newRow("18.00 on 2026") << y2026 << "18.00" << false << "3" << "100" << "54.00 354.00" << "54.00 354.00";
        QTest::newRow("0") << y2026 << "0" << false << "3" << "100" << "0.00 300.00" << "0.00 300.00";
        QTest::newRow("без НДС") << y2026 << "без НДС" << false << "3" << "100" << "0.00 300.00" << "0.00 300.00";
        QTest::newRow("БЕЗ НДС in capitals") << y2026 << "  БЕЗ НДС " << false << "3" << "100" << "0.00 300.00" << "0.00 300.00";
        // No rate: the setting leaves VAT and total as typed, where the program's zero-rate
        // step or its prefix test computes.
        QTest::newRow("180 is no rate") << y2026 << "180" << false << "1" << "100" << typed << "18.00 118.00";
        QTest::newRow("18/120 is no rate") << y2026 << "18/120" << false << "1" << "120" << typed << "21.60 141.60";
        QTest::newRow("empty") << y2026 << "<empty>" << false << "1" << "100" << typed << "0.00 100.00";
        QTest::newRow("tax agent") << y2026 << "НДС исчисляется налоговым агентом" << false << "1" << "100" << typed << "0.00 100.00";
        // Quantity 0: nothing is computed.
        QTest::newRow("quantity 0") << y2026 << "22" << false << "0" << "100" << typed << typed;
    }
    void lineByDateAndRate() {
        QFETCH(QDate, dats);
        QFETCH(QString, stnds);
        QFETCH(bool, advance);
        QFETCH(QString, kolvo);
        QFETCH(QString, cena);
        QFETCH(QString, on);
        QFETCH(QString, off);
        QCOMPARE(recalculated(dats, stnds, advance, kolvo, cena, RateRules::CurrentLaw), on);
        QCOMPARE(recalculated(dats, stnds, advance, kolvo, cena, RateRules::Original), off);
    }

    // A click into the cost cell (and typing there) skips the zero rate, as without the
    // setting; every other rate is computed.
    void costClickSkipsOnlyTheZeroRates() {
        for (const char* rate : {"0", "без НДС", "22"}) {
            const LineValues line{dec(QStringLiteral("3")), dec(QStringLiteral("100")), dec(QStringLiteral("0.00")),
                                  dec(QStringLiteral("1.11")), dec(QStringLiteral("2.22")), QString::fromUtf8(rate)};
            auto r = invoice::recalculateLine(line, LineForm::WithoutZeroRate, RateRules::CurrentLaw);
            QVERIFY(r && r->computed);
            QCOMPARE(r->line.stoim.toQString(), QStringLiteral("300.00"));
            const bool zero = qstrcmp(rate, "22") != 0;
            QCOMPARE(r->line.sumnalog.toQString(), zero ? QStringLiteral("1.11") : QStringLiteral("66.00"));
        }
    }

    void noticeForARateOtherThanTheDatesGeneralRate_data() {
        QTest::addColumn<QDate>("dats");
        QTest::addColumn<QString>("stnds");
        QTest::addColumn<bool>("told");
        const QDate y2026(2026, 2, 1);
        QTest::newRow("18 on 2026") << y2026 << "18.00" << true;
        QTest::newRow("20/120 on 2026") << y2026 << "20/120" << true;
        QTest::newRow("22 on 2026") << y2026 << "22.00" << false;
        QTest::newRow("22/122 on 2026") << y2026 << "22/122" << false;
        QTest::newRow("22 on 31.12.2025") << QDate(2025, 12, 31) << "22" << true;
        QTest::newRow("20 on 31.12.2025") << QDate(2025, 12, 31) << "20" << false;
        QTest::newRow("18 on 31.12.2018") << QDate(2018, 12, 31) << "18/118" << false;
        QTest::newRow("15 on 2026") << y2026 << "15%" << true;
        for (const char* exempt : {"10", "10/110", "7%", "7/107", "5", "5/105", "0", "без НДС", "текст", ""})
            QTest::newRow(exempt[0] ? exempt : "empty") << y2026 << QString::fromUtf8(exempt) << false;
    }
    void noticeForARateOtherThanTheDatesGeneralRate() {
        QFETCH(QDate, dats);
        QFETCH(QString, stnds);
        QFETCH(bool, told);
        const QString notice = law::rateNotice(stnds, dats);
        QCOMPARE(!notice.isEmpty(), told);
        if (told) {
            QVERIFY2(notice.contains(QString::number(law::generalRate(dats)) + QStringLiteral(" %")), qPrintable(notice));
            QVERIFY2(notice.contains(dats.toString(QStringLiteral("dd.MM.yyyy"))), qPrintable(notice));
        }
    }

    // An undated invoice takes the rate of the day.
    void undatedInvoiceTakesTodaysRate() {
        QCOMPARE(law::newLineRate(QDate(), false, QDate(2026, 5, 1)), QStringLiteral("22.00"));
        QCOMPARE(law::newLineRate(QDate(), true, QDate(2020, 5, 1)), QStringLiteral("20/120"));
    }
};

QTEST_GUILESS_MAIN(CurrentLawRatesTest)
#include "test_current_law_rates.moc"
