// The data the printed forms draw, read from the tables: the layout chosen by the invoice
// date, an invoice's header and lines, and the registration journal's rows and totals.

#include "invoice/invoice_form.h"
#include "journal/journal_report.h"
#include "report/report_fixture.h"

#include <QtTest>

using report_testing::dec;

// Checks the data step of printing without drawing anything: records are appended to a database,
// the loader under test reads them, and its result is compared with values worked out by hand.
// Both database tests make their own report_testing::Database, so no record carries over between
// them. Appending returns a storage position, which the tests use to load a record or to move the
// table's cursor to it before marking it deleted. The choice of layout needs no database and runs
// from a table of dates.
class ReportDataTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void layoutByDate_data() {
        QTest::addColumn<QDate>("dats");
        QTest::addColumn<QString>("layout");
        QTest::newRow("long before") << QDate(2001, 1, 1) << "fak";
        // Each change of layout is tested from both sides: 29.05.2006 still gives "fak" and
        // 30.05.2006 already gives "fak1", so the starting day belongs to the new layout. A
        // comparison off by one day fails one row of the pair.
        QTest::newRow("29.05.2006") << QDate(2006, 5, 29) << "fak";
        QTest::newRow("30.05.2006") << QDate(2006, 5, 30) << "fak1";
        QTest::newRow("23.01.2012") << QDate(2012, 1, 23) << "fak1";
        QTest::newRow("24.01.2012") << QDate(2012, 1, 24) << "fak1new";
        QTest::newRow("later") << QDate(2020, 12, 31) << "fak1new";
        // An invoice without a date takes the newest layout. This needs its own case in the
        // choice: a null QDate sorts before the valid dates, so a plain comparison would give
        // "fak".
        QTest::newRow("empty") << QDate() << "fak1new";
    }
    void layoutByDate() {
        QFETCH(QDate, dats);
        QFETCH(QString, layout);
        QCOMPARE(QString::fromLatin1(invoice::layoutName(invoice::formLayoutFor(dats))), layout);
    }

    void invoiceHeaderLinesAndStartingValues() {
        report_testing::Database db;
        // A second invoice, stored first, so that loading the wrong record or mixing in its lines
        // shows up in the checks.
        db.invoice(7, QDate(2012, 3, 5));
        // The storage position, not the number 12, is what loadInvoiceForm takes.
        const std::uint32_t at = db.invoice(12, QDate(2012, 3, 6),
                                            {{QStringLiteral("postav"), "ООО Ромашка"},
                                             {QStringLiteral("pokup"), "ЗАО Василек"},
                                             {QStringLiteral("innpokup"), "7701234567"},
                                             {QStringLiteral("dir"), "Иванов И.И."},
                                             {QStringLiteral("summas"), dec("100.00")},
                                             {QStringLiteral("nds"), dec("18.00")},
                                             {QStringLiteral("summands"), dec("118.00")},
                                             {QStringLiteral("nomer1"), "2"},
                                             {QStringLiteral("dats1"), QDate(2012, 4, 1)}});
        db.line(12, QStringLiteral("Первая"), {{QStringLiteral("kolvo"), dec("2.5")}});
        db.line(7, QStringLiteral("Чужая"));
        // Stored between the two good lines, so the loader has to step over a deleted record and
        // go on to "Вторая" rather than stop there.
        const std::uint32_t deleted = db.line(12, QStringLiteral("Удаленная"));
        db.line(12, QStringLiteral("Вторая"), {{QStringLiteral("stnds"), "18/118"}});
        // markDeleted works on the current record, so the cursor has to stand on that line first.
        db.scheta->go(deleted);
        QVERIFY(db.scheta->markDeleted().ok());
        // Both cursors are parked on record 1, away from the records about to be read, which gives
        // the position checks at the end a known value.
        db.scheta->go(1);
        db.regist->go(1);

        const auto form = invoice::loadInvoiceForm(*db.regist, *db.scheta, at);
        QVERIFY2(form.ok(), qPrintable(form.message()));
        const invoice::InvoiceForm& f = form.value();
        QCOMPARE(f.header.nomer, data::Decimal::fromInt(12));
        QCOMPARE(f.header.dats, QDate(2012, 3, 6));
        QCOMPARE(f.header.postav, QStringLiteral("ООО Ромашка"));
        QCOMPARE(f.header.pokup, QStringLiteral("ЗАО Василек"));
        QCOMPARE(f.header.innpokup, QStringLiteral("7701234567"));
        QCOMPARE(f.header.dir, QStringLiteral("Иванов И.И."));
        QCOMPARE(f.header.nomer1, QStringLiteral("2"));
        QCOMPARE(f.header.dats1, QDate(2012, 4, 1));
        QCOMPARE(f.header.summas, dec("100"));
        // The lines of this invoice only, not deleted, in storage order.
        QCOMPARE(int(f.lines.size()), 2);
        // Indexing is in range here because a failed QCOMPARE on the size has already left the
        // test.
        QCOMPARE(f.lines[0].tovar, QStringLiteral("Первая"));
        QCOMPARE(f.lines[0].kolvo, dec("2.5"));
        QCOMPARE(f.lines[1].tovar, QStringLiteral("Вторая"));
        QCOMPARE(f.lines[1].stnds, QStringLiteral("18/118"));
        // Printing starts from the stored totals, with no date parts and no words yet.
        QCOMPARE(f.values.regnomer, data::Decimal::fromInt(12));
        // The starting amount is the total with tax (summands, 118), not the sum before tax
        // (summas, 100).
        QCOMPARE(f.values.chislo, dec("118"));
        QCOMPARE(f.values.nads, dec("18"));
        QCOMPARE(f.values.nday, 0);
        QCOMPARE(f.values.nyear1, 0);
        QVERIFY(f.values.nmes.isEmpty() && f.values.itog1.isEmpty());
        // Reading moved no cursor.
        QCOMPARE(db.regist->position(), 1u);
        QCOMPARE(db.scheta->position(), 1u);

        // With two invoices stored, position 99 names no record; the loader must return a failure
        // with a message rather than an empty form.
        const auto missing = invoice::loadInvoiceForm(*db.regist, *db.scheta, 99);
        QVERIFY(!missing.ok());
        QVERIFY(missing.message().contains(QStringLiteral("не найден")));
    }

    void journalRowsOfThePeriodInOrder() {
        report_testing::Database db;
        auto add = [&](int nomer, QDate dats, const char* pokup, const char* summands, const char* nds) {
            return db.invoice(nomer, dats,
                              {{QStringLiteral("pokup"), pokup},
                               {QStringLiteral("summands"), dec(summands)},
                               {QStringLiteral("nds"), dec(nds)}});
        };
        // Storage order differs from both number order and date order, so each sort gives a
        // distinct result. Invoices 5 and 3 lie on the last and first day of March, and 4 and 6
        // one day outside. Rows that must be left out carry 1000.00, so a single one let in would
        // visibly spoil the totals.
        add(5, QDate(2012, 3, 31), "Последний день", "118.00", "18.00");
        add(3, QDate(2012, 3, 1), "Первый день", "59.00", "9.00");
        add(4, QDate(2012, 2, 29), "До периода", "1000.00", "100.00");
        add(6, QDate(2012, 4, 1), "После периода", "1000.00", "100.00");
        add(8, QDate(), "Без даты", "1000.00", "100.00");
        add(9, QDate(2012, 3, 15), "Без НДС", "50.00", "0.00");
        add(2, QDate(2012, 3, 15), "Сторно", "-11.80", "-1.80");
        const std::uint32_t gone = add(10, QDate(2012, 3, 20), "Удаленный", "1000.00", "100.00");
        db.regist->go(gone);
        QVERIFY(db.regist->markDeleted().ok());

        // Reduces a report to its invoice numbers, so that one comparison covers both which rows
        // were chosen and their order.
        auto numbers = [](const journal::JournalReport& r) {
            QList<int> n;
            for (const journal::JournalReportRow& row : r.rows) n << int(row.nomer.wholePart());
            return n;
        };
        const journal::JournalReport byStorage = journal::buildJournalReport(*db.regist, QDate(2012, 3, 1), QDate(2012, 3, 31), 0);
        QCOMPARE(numbers(byStorage), (QList<int>{5, 3, 9, 2}));
        // The negative invoice lowers the totals: 118.00 + 59.00 + 50.00 - 11.80 = 215.20, and for
        // the tax 18.00 + 9.00 + 0.00 - 1.80 = 25.20.
        QCOMPARE(byStorage.jjj, dec("215.20"));
        QCOMPARE(byStorage.iii, dec("25.20"));
        QCOMPARE(byStorage.ddd1, QDate(2012, 3, 1));
        QCOMPARE(byStorage.rows[0].pokup, QStringLiteral("Последний день"));

        // The number order and the date order (ties in storage order).
        QCOMPARE(numbers(journal::buildJournalReport(*db.regist, QDate(2012, 3, 1), QDate(2012, 3, 31), 1)),
                 (QList<int>{2, 3, 5, 9}));
        // Invoices 9 and 2 share 15 March and keep their storage order, 9 before 2; an unstable
        // sort, or a tie broken by number, could swap them.
        QCOMPARE(numbers(journal::buildJournalReport(*db.regist, QDate(2012, 3, 1), QDate(2012, 3, 31), 2)),
                 (QList<int>{3, 9, 2, 5}));

        // One day; a reversed period and a period not chosen hold nothing and total zero.
        const journal::JournalReport oneDay = journal::buildJournalReport(*db.regist, QDate(2012, 3, 15), QDate(2012, 3, 15), 0);
        QCOMPARE(numbers(oneDay), (QList<int>{9, 2}));
        QCOMPARE(oneDay.jjj, dec("38.20"));
        for (const auto& [from, to] : {std::pair{QDate(2012, 3, 31), QDate(2012, 3, 1)}, std::pair{QDate(), QDate()}}) {
            const journal::JournalReport none = journal::buildJournalReport(*db.regist, from, to, 0);
            QVERIFY(none.rows.empty());
            QVERIFY(none.jjj.isZero() && none.iii.isZero());
        }
    }
};

// Nothing here needs a window or a screen, so a core application is enough.
QTEST_GUILESS_MAIN(ReportDataTest)
#include "test_report_data.moc"
