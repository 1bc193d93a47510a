// The amount in words and the date parts of the printed invoice.
#include "invoice/amount_words.h"
#include "invoice/date_words.h"
#include "invoice/invoice_form.h"
#include "invoice/print_values.h"
#include "support/decimals.h"

#include <QtTest>

using data::Decimal;

namespace {

using testing_support::dec;

}  // namespace

// Compares the Russian wording that `retrans` gives for an amount, and the day, month and year
// that `mes` and `mes111` take from a date, with literal expected texts. A table of amounts and
// sentences drives one test; the others check the separate fields of the results, then
// `printValues`, which brings wording and date parts together for one invoice header. The tests
// share no state, so they can run alone or in any order.
class WordsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs this slot with `amountInWords` by the `_data` suffix and runs that test once
    // per row. The column names and types must match the QFETCH calls there. A failure is reported
    // with the row's tag, so tags should stay distinct.
    void amountInWords_data() {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("itog1");
        // With no whole roubles the sentence has no number word: it opens with the raised noun,
        // "Рублей", instead of a word for zero.
        QTest::newRow("0") << "0" << "Рублей 00 копеек";
        QTest::newRow("0.01") << "0.01" << "Рублей 01 копейка";
        // Ends in 1 like 0.01, yet takes "копеек": 11 to 14 override the rule of the last digit.
        QTest::newRow("0.11") << "0.11" << "Рублей 11 копеек";
        // Ten kopecks and more take no leading zero; below ten, one.
        QTest::newRow("0.10") << "0.10" << "Рублей 10 копеек";
        QTest::newRow("10.10") << "10.10" << "Десять рублей 10 копеек";
        QTest::newRow("3.09") << "3.09" << "Три рубля 09 копеек";
        QTest::newRow("1.00") << "1.00" << "Один рубль 00 копеек";
        QTest::newRow("2.50") << "2.50" << "Два рубля 50 копеек";
        QTest::newRow("11.11") << "11.11" << "Одиннадцать рублей 11 копеек";
        // Both halves end in 1 without being 11, so both nouns are singular; the row before,
        // 11.11, has the plural for both.
        QTest::newRow("21.21") << "21.21" << "Двадцать один рубль 21 копейка";
        QTest::newRow("104.03") << "104.03" << "Сто четыре рубля 03 копейки";
        // The blanks between digit groups are part of the input, so parsing has to accept them.
        // "Тысяча" is feminine and needs "одна" and "две", while roubles, millions and milliards
        // take "один" and "два".
        QTest::newRow("1 000.00") << "1 000.00" << "Одна тысяча рублей 00 копеек";
        QTest::newRow("2 000.00") << "2 000.00" << "Две тысячи рублей 00 копеек";
        QTest::newRow("12 345.67") << "12 345.67" << "Двенадцать тысяч триста сорок пять рублей 67 копеек";
        QTest::newRow("50 000.00") << "50 000.00" << "Пятьдесят тысяч рублей 00 копеек";
        QTest::newRow("110 000.00") << "110 000.00" << "Сто десять тысяч рублей 00 копеек";
        QTest::newRow("1 000 000.00") << "1 000 000.00" << "Один миллион рублей 00 копеек";
        // The last three digits are zero and add no number word, but "рублей" must still follow
        // the thousands.
        QTest::newRow("1 001 000.00") << "1 001 000.00" << "Один миллион одна тысяча рублей 00 копеек";
        QTest::newRow("2 000 000 000.00") << "2 000 000 000.00" << "Два миллиарда рублей 00 копеек";
        // Above the range of a 32-bit integer, signed or unsigned, so the whole roubles need a
        // wider type.
        QTest::newRow("9 999 999 999.99")
            << "9 999 999 999.99"
            << "Девять миллиардов девятьсот девяносто девять миллионов девятьсот девяносто девять тысяч девятьсот "
               "девяносто девять рублей 99 копеек";
        QTest::newRow("-5.05") << "-5.05" << "Минус пять рублей 05 копеек";
        // The sign survives without whole roubles. "Минус" then carries the capital and the noun
        // after it stays lower case.
        QTest::newRow("-0.50") << "-0.50" << "Минус рублей 50 копеек";
        // Teens and the kopeck word by its last two digits.
        QTest::newRow("teen roubles, teen kopecks") << "14.12" << "Четырнадцать рублей 12 копеек";
        QTest::newRow("kopecks 22, 25") << "22.22" << "Двадцать два рубля 22 копейки";
        QTest::newRow("kopecks 25") << "35.25" << "Тридцать пять рублей 25 копеек";
        QTest::newRow("teen thousands and millions") << "13 017 010.00"
                                                     << "Тринадцать миллионов семнадцать тысяч десять рублей 00 копеек";
        // An empty group in the middle leaves out its noun too: after "миллионов" comes "пять",
        // with no "тысяч" between.
        QTest::newRow("tens of millions, zero thousands") << "20 000 005.04" << "Двадцать миллионов пять рублей 04 копейки";
        QTest::newRow("hundreds of thousands alone") << "300 000.00" << "Триста тысяч рублей 00 копеек";
        QTest::newRow("one thousand million and one") << "1 000 000 001.00" << "Один миллиард один рубль 00 копеек";
        QTest::newRow("negative, large") << "-1 234 002.00"
                                         << "Минус один миллион двести тридцать четыре тысячи два рубля 00 копеек";
        // Finer than a kopeck: rounded half away from zero before anything is written, so
        // that 0.995 reads as a rouble and never as 100 kopecks.
        QTest::newRow("half a kopeck up") << "1.005" << "Один рубль 01 копейка";
        // 99.5 kopecks round to 100, which must carry into the roubles: 1.00, hence "Один рубль 00
        // копеек".
        QTest::newRow("0.995 is one rouble") << "0.995" << "Один рубль 00 копеек";
        QTest::newRow("-0.995 is minus one rouble") << "-0.995" << "Минус один рубль 00 копеек";
        // Rounds to zero, and the minus goes with it: the sign has to be decided after rounding,
        // not from the amount passed in.
        QTest::newRow("below half a kopeck, negative") << "-0.004" << "Рублей 00 копеек";
        // Past ten digits: the thousand millions take tens and hundreds, then trillions.
        QTest::newRow("11 digits") << "12 000 000 000.00" << "Двенадцать миллиардов рублей 00 копеек";
        QTest::newRow("largest money field") << "999 999 999 999.99"
                                             << "Девятьсот девяносто девять миллиардов девятьсот девяносто девять миллионов "
                                                "девятьсот девяносто девять тысяч девятьсот девяносто девять рублей 99 копеек";
        QTest::newRow("trillions") << "2 000 000 000 001.00" << "Два триллиона один рубль 00 копеек";
        // The largest signed 64-bit value. Scaling it to kopecks in 64 bits would overflow, so
        // this row guards against wording that multiplies by 100 first.
        QTest::newRow("largest whole number") << "9223372036854775807"
                                              << "Девять квинтиллионов двести двадцать три квадриллиона триста семьдесят два "
                                                 "триллиона тридцать шесть миллиардов восемьсот пятьдесят четыре миллиона "
                                                 "семьсот семьдесят пять тысяч восемьсот семь рублей 00 копеек";
        // Its magnitude is one more than the largest positive 64-bit value, so plain negation
        // would overflow; the words end in 808 where the row above ends in 807.
        QTest::newRow("smallest whole number") << "-9223372036854775808"
                                               << "Минус девять квинтиллионов двести двадцать три квадриллиона триста "
                                                  "семьдесят два триллиона тридцать шесть миллиардов восемьсот пятьдесят "
                                                  "четыре миллиона семьсот семьдесят пять тысяч восемьсот восемь рублей 00 копеек";
    }
    void amountInWords() {
        QFETCH(QString, amount);
        QFETCH(QString, itog1);
        std::optional<Decimal> a = Decimal::parse(amount);
        // Builds the value directly if parsing yields nothing for this one amount. The exact text
        // match keeps the fallback from hiding a parse failure in another row.
        if (!a && amount == QStringLiteral("-9223372036854775808")) a = Decimal(INT64_MIN, 0);
        // QVERIFY returns from the test on failure, so the dereference below is reached only with
        // a value.
        QVERIFY(a);
        const invoice::AmountInWords w = invoice::retrans(*a);
        QCOMPARE(w.itog1, itog1);
        // itog is the same text as composed: after "Минус" directly, else after one blank
        // and with its first letter not raised.
        if (w.minuss.isEmpty()) QCOMPARE(w.itog, QLatin1Char(' ') + itog1.left(1).toLower() + itog1.mid(1));
        else QCOMPARE(w.itog, itog1);
    }

    // `kop` holds the kopecks without a leading zero, "3 копейки", while the full sentence pads
    // the same number to "03".
    void partsOfTheAmount() {
        const invoice::AmountInWords w = invoice::retrans(dec(QStringLiteral("104.03")));
        QCOMPARE(w.itog, QStringLiteral(" сто четыре рубля 03 копейки"));
        QCOMPARE(w.kop, QStringLiteral("3 копейки"));
        QVERIFY(w.minuss.isEmpty());
        const invoice::AmountInWords n = invoice::retrans(dec(QStringLiteral("-5.05")));
        QCOMPARE(n.minuss, QStringLiteral("Минус"));
        QCOMPARE(n.itog, QStringLiteral("Минус пять рублей 05 копеек"));
        // With a minus there is no leading blank and the capital is already in place, so the two
        // forms coincide.
        QCOMPARE(n.itog1, n.itog);
        QCOMPARE(n.kop, QStringLiteral("5 копеек"));
        // The constructor takes the unscaled digits and the number of decimals: (121, 2) is 1.21.
        // The -0.50 case shows that `kop` carries no sign.
        QCOMPARE(invoice::retrans(Decimal(0, 2)).kop, QStringLiteral("0 копеек"));
        QCOMPARE(invoice::retrans(Decimal(-50, 2)).kop, QStringLiteral("50 копеек"));
        QCOMPARE(invoice::retrans(Decimal(121, 2)).kop, QStringLiteral("21 копейка"));
        QCOMPARE(invoice::retrans(Decimal(1, 0)).itog, QStringLiteral(" один рубль 00 копеек"));  // a whole number
    }

    void dateParts() {
        const QStringList months = {"января", "февраля", "марта",    "апреля",  "мая",    "июня",
                                    "июля",   "августа", "сентября", "октября", "ноября", "декабря"};
        // Months count from 1 and the list from 0, so month 1 is compared with entry 0, "января".
        for (int m = 1; m <= 12; ++m) QCOMPARE(invoice::genitiveMonth(m), months[m - 1]);
        // Just outside 1 to 12 on either side, the result is an empty string.
        QVERIFY(invoice::genitiveMonth(0).isEmpty());
        QVERIFY(invoice::genitiveMonth(13).isEmpty());

        // The second argument is the month name held before the call; a valid date must replace
        // "мая" with "марта".
        const invoice::InvoiceDateParts d = invoice::mes(QDate(2012, 3, 5), QStringLiteral("мая"));
        QCOMPARE(d.nday, 5);
        QCOMPARE(d.nmes, QStringLiteral("марта"));
        QCOMPARE(d.nyear, 2012);
        QCOMPARE(d.dddd, QDate(2012, 3, 5));
        const invoice::CorrectionDateParts c = invoice::mes111(QDate(2011, 12, 31), QString());
        QCOMPARE(c.nday1, 31);
        QCOMPARE(c.nmes1, QStringLiteral("декабря"));
        QCOMPARE(c.nyear1, 2011);
        QCOMPARE(c.dddd, QDate(2011, 12, 31));

        // An empty date: day and year 0, the month name kept as it was.
        const invoice::InvoiceDateParts e = invoice::mes(QDate(), QStringLiteral("мая"));
        QCOMPARE(e.nday, 0);
        QCOMPARE(e.nyear, 0);
        QCOMPARE(e.nmes, QStringLiteral("мая"));
        QVERIFY(e.dddd.isNull());
        const invoice::CorrectionDateParts ec = invoice::mes111(QDate(), QStringLiteral("июня"));
        QCOMPARE(ec.nday1, 0);
        QCOMPARE(ec.nyear1, 0);
        QCOMPARE(ec.nmes1, QStringLiteral("июня"));
    }

    // Printing empties the month names first, so an empty date prints none; dddd ends as the
    // correction date. The totals are the stored ones, the words those of the stored total.
    void printValuesOfAnInvoice() {
        invoice::InvoiceHeader h;
        h.nomer = Decimal::fromInt(12);
        h.dats = QDate(2012, 3, 5);
        h.summas = dec(QStringLiteral("88.16"));
        h.nds = dec(QStringLiteral("15.87"));
        // Equal to 88.16 + 15.87, so this header alone would not tell a stored total from a
        // recomputed one; the second half, where only the total changes, does.
        h.summands = dec(QStringLiteral("104.03"));
        // The number passed separately, 417, differs from the header's 12 on purpose, to show
        // which of them reaches `regnomer`.
        const invoice::PrintValues t = invoice::printValues(Decimal::fromInt(417), h);
        QCOMPARE(t.regnomer, Decimal::fromInt(417));
        QCOMPARE(t.chislo, dec(QStringLiteral("104.03")));
        QCOMPARE(t.nads, dec(QStringLiteral("15.87")));
        QCOMPARE(t.nday, 5);
        QCOMPARE(t.nmes, QStringLiteral("марта"));
        QCOMPARE(t.nyear, 2012);
        QCOMPARE(t.nday1, 0);
        QVERIFY(t.nmes1.isEmpty());
        QCOMPARE(t.nyear1, 0);
        // Null although the invoice date is set: the correction date is empty and has the last
        // word on `dddd`.
        QVERIFY(t.dddd.isNull());
        QCOMPARE(t.itog1, QStringLiteral("Сто четыре рубля 03 копейки"));
        QCOMPARE(t.itog, QStringLiteral(" сто четыре рубля 03 копейки"));
        QCOMPARE(t.kop, QStringLiteral("3 копейки"));
        QVERIFY(t.minuss.isEmpty());

        // The same header is reused with the roles swapped: no invoice date, a correction date and
        // a negative total of -5.05. The other sums stay as set above.
        h.dats = QDate();
        h.dats1 = QDate(2012, 1, 24);
        h.summands = Decimal(-505, 2);
        const invoice::PrintValues u = invoice::printValues(h.nomer, h);
        QCOMPARE(u.regnomer, Decimal::fromInt(12));
        QCOMPARE(u.nday, 0);
        // Empty rather than a kept name, unlike the direct `mes` call with "мая".
        QVERIFY(u.nmes.isEmpty());
        QCOMPARE(u.nyear, 0);
        QCOMPARE(u.nday1, 24);
        QCOMPARE(u.nmes1, QStringLiteral("января"));
        QCOMPARE(u.dddd, QDate(2012, 1, 24));
        QCOMPARE(u.minuss, QStringLiteral("Минус"));
        // Compared with `retrans` itself, since the literal sentence for -5.05 is already checked
        // in the tests above.
        QCOMPARE(u.itog1, invoice::retrans(Decimal(-505, 2)).itog1);
    }
};

// Creates a QCoreApplication, so the tests need no display. The moc include has to come after the
// class, because a Q_OBJECT class defined in a .cpp file gets its meta-object code that way.
QTEST_GUILESS_MAIN(WordsTest)
#include "test_words.moc"
