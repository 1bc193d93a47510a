// journal-tool print and journal: an invoice's form and the registration journal of a
// period written to PDF without any window or display, read back with pdftotext; an unknown
// number, a bad date and a file that cannot be written fail with a Russian message and exit
// status 1; check keeps working without a display.
#include "report/report_fixture.h"

#include "support/tool_run.h"
#include "support/invoice_417.h"
#include <QProcessEnvironment>
#include <QtTest>

#include <map>

using report_testing::flat;
using report_testing::dec;
using report_testing::pdfPages;

namespace {

using testing_support::ToolRun;

// Runs the tool in `folder` with no display of any kind in its environment; `changed`
// adds to or replaces in that environment (an empty value removes the variable).
ToolRun runTool(const QString& folder, const QStringList& args, const std::map<QString, QString>& changed = {}) {
    // Starts from the whole system environment and takes away only the variables that choose a
    // platform or a display. The changes are applied after that, so a caller could put one of them
    // back.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) env.remove(QLatin1String(name));
    for (const auto& [name, value] : changed) {
        if (value.isEmpty()) env.remove(name);
        else env.insert(name, value);
    }
    return testing_support::runJournalTool(QStringList{QStringLiteral("-C"), folder} + args, env);
}

// Invoices on each side of the forms' boundary days, one of 5 March 2012 with a line and a
// correction, one deleted, and the period of May 2012 with its boundary days.
struct Journal {
    // Builds the records the tests share, then closes the database. The order of the calls
    // matters: markDeleted() acts on the record just added, so each deletion must directly follow
    // its invoice.
    Journal() : made(std::make_unique<report_testing::Database>()) {
        report_testing::Database& db = *made;
        folder = db.folder.path();
        db.invoice(417, QDate(2012, 3, 5),
                   {{QStringLiteral("pokup"), QStringLiteral("ЗАО «Василек»")},
                    {QStringLiteral("nds"), dec("180.00")},
                    {QStringLiteral("summands"), dec("1180.00")},
                    {QStringLiteral("nomer1"), QStringLiteral("2")},
                    {QStringLiteral("dats1"), QDate(2012, 4, 10)}});
        db.line(417, QStringLiteral("Насос центробежный"), {{QStringLiteral("stoimnds"), dec("1180.00")}});
        // A line of number 418, for which no invoice is made: it must not appear on the form of
        // 417.
        db.line(418, QStringLiteral("Чужой товар"));
        // Two pairs of neighbouring days, 29 and 30 May 2006 and 23 and 24 January 2012, so that a
        // boundary moved by a single day changes the form chosen for one of them. Number 24 covers
        // an empty date.
        db.invoice(20, QDate(2006, 5, 29));
        db.invoice(21, QDate(2006, 5, 30));
        db.invoice(22, QDate(2012, 1, 23));
        db.invoice(23, QDate(2012, 1, 24));
        db.invoice(24, QDate());
        db.invoice(99, QDate(2012, 5, 15), {{QStringLiteral("pokup"), QStringLiteral("Удаленный")}});
        // A failure here ends the run, since the tests on deleted invoices would mean nothing
        // without the mark.
        if (!db.regist->markDeleted().ok()) qFatal("delete");
        db.invoice(30, QDate(2012, 4, 30), {{QStringLiteral("pokup"), QStringLiteral("Апрельский")}});
        // The last day of May is added before the first, so showing them in date order takes more
        // than following the order of the records.
        db.invoice(32, QDate(2012, 5, 31),
                   {{QStringLiteral("pokup"), QStringLiteral("Последний")}, {QStringLiteral("summands"), dec("2360.00")},
                    {QStringLiteral("nds"), dec("360.00")}});
        db.invoice(31, QDate(2012, 5, 1),
                   {{QStringLiteral("pokup"), QStringLiteral("Первый")}, {QStringLiteral("summands"), dec("1000.00")},
                    {QStringLiteral("nds"), dec("-10.00")}});
        db.invoice(33, QDate(2012, 6, 1), {{QStringLiteral("pokup"), QStringLiteral("Июньский")}});
        // Number 40 twice: the first marked deleted, the second in use.
        db.invoice(40, QDate(2012, 7, 2), {{QStringLiteral("pokup"), QStringLiteral("Удаленный сороковой")}});
        if (!db.regist->markDeleted().ok()) qFatal("delete");
        db.invoice(40, QDate(2012, 7, 3), {{QStringLiteral("pokup"), QStringLiteral("Живой сороковой")}});
        db.database.reset();  // closed: the tool reads what a finished run of the program leaves
    }
    QString pdf(const QString& name) const { return made->folder.file(name); }

    // Kept for its folder, which pdf() needs after the database itself is closed.
    std::unique_ptr<report_testing::Database> made;
    QString folder;
};

}  // namespace

class ToolPdfTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void printWritesTheInvoiceForm() {
        Journal j;
        const QString pdf = j.pdf(QStringLiteral("417.pdf"));
        const ToolRun run = runTool(j.folder, {QStringLiteral("print"), QStringLiteral("417"), pdf});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        const QStringList pages = pdfPages(pdf);
        QCOMPARE(pages.size(), 1);
        const QString text = flat(pages.first());
        for (const QString& e : testing_support::invoice417PrintedTexts())
            QVERIFY2(text.contains(e), qPrintable(e + QStringLiteral("\n") + text));
        QVERIFY(!text.contains(QStringLiteral("Чужой товар")));
    }

    void printTakesTheInvoiceInUseOfItsNumber() {
        Journal j;
        const QString pdf = j.pdf(QStringLiteral("40.pdf"));
        // Both records bear the number 40 and the deleted one comes first, so a search that
        // stopped at the first match would print the wrong buyer or find nothing.
        const ToolRun run = runTool(j.folder, {QStringLiteral("print"), QStringLiteral("40"), pdf});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        const QString text = flat(pdfPages(pdf).join(u' '));
        QVERIFY2(text.contains(QStringLiteral("Живой сороковой")), qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("Удаленный сороковой")));
    }

    void printChoosesTheFormByDate_data() {
        QTest::addColumn<QString>("nomer");
        QTest::addColumn<QString>("layout");
        QTest::newRow("29.05.2006") << "20" << "fak";
        QTest::newRow("30.05.2006") << "21" << "fak1";
        QTest::newRow("23.01.2012") << "22" << "fak1";
        QTest::newRow("24.01.2012") << "23" << "fak1new";
        QTest::newRow("no date") << "24" << "fak1new";
    }
    void printChoosesTheFormByDate() {
        QFETCH(QString, nomer);
        QFETCH(QString, layout);
        Journal j;
        const QString pdf = j.pdf(nomer + QStringLiteral(".pdf"));
        const ToolRun run = runTool(j.folder, {QStringLiteral("print"), nomer, pdf});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        // The parentheses are part of the text looked for: "(fak1)" is not found in "(fak1new)",
        // while the bare name would be.
        QVERIFY2(run.out.contains(QStringLiteral("(%1)").arg(layout)), qPrintable(run.out));
        const QString text = flat(pdfPages(pdf).join(u' '));
        // What tells the three forms apart on paper.
        QCOMPARE(text.contains(QStringLiteral("Номер грузовой таможенной декларации")), layout == QLatin1String("fak"));
        // Each mark is checked both ways, present on its own form and absent from the others; fak1
        // is recognised by having neither.
        QCOMPARE(text.contains(QStringLiteral("ИСПРАВЛЕНИЕ №")), layout == QLatin1String("fak1new"));
    }

    void printRefusesWhatIsNotAnInvoice_data() {
        QTest::addColumn<QString>("nomer");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown") << "500" << "Счет-фактура № 500 не найден";
        // A deleted invoice gets the same answer as a number that is not in the journal.
        QTest::newRow("deleted") << "99" << "Счет-фактура № 99 не найден";
        QTest::newRow("not a number") << "сорок" << "Неверный номер счета-фактуры «сорок»";
        // This reads as a number but not as a whole one, so it is refused as malformed and not
        // looked up as 4 or 5.
        QTest::newRow("fraction") << "4.5" << "Неверный номер счета-фактуры «4.5»";
    }
    void printRefusesWhatIsNotAnInvoice() {
        QFETCH(QString, nomer);
        QFETCH(QString, message);
        Journal j;
        const QString pdf = j.pdf(QStringLiteral("x.pdf"));
        const ToolRun run = runTool(j.folder, {QStringLiteral("print"), nomer, pdf});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        // The refusal must not leave even an empty file at the given path.
        QVERIFY(!QFile::exists(pdf));
    }

    void journalWritesThePeriod() {
        Journal j;
        const QString pdf = j.pdf(QStringLiteral("may.pdf"));
        const ToolRun run =
            runTool(j.folder, {QStringLiteral("journal"), QStringLiteral("01.05.2012"), QStringLiteral("31.05.2012"), pdf});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        const QStringList pages = pdfPages(pdf);
        QCOMPARE(pages.size(), 1);
        const QString text = flat(pages.first());
        QVERIFY(text.contains(QStringLiteral("за период с 01.05.2012 по 31.05.2012")));
        // The boundary days in date order; not the days off each end, nor the deleted one.
        QVERIFY2(text.indexOf(QStringLiteral("Первый")) >= 0 &&
                     text.indexOf(QStringLiteral("Первый")) < text.indexOf(QStringLiteral("Последний")),
                 qPrintable(text));
        // 30 April and 1 June lie one day outside the period; the third buyer's invoice is dated
        // 15 May and is absent only because it is deleted.
        for (const QString& absent : {QStringLiteral("Апрельский"), QStringLiteral("Июньский"), QStringLiteral("Удаленный")})
            QVERIFY2(!text.contains(absent), qPrintable(absent));
        QStringList lines;
        // The pages are read a second time in Physical mode because the totals are compared as one
        // whole line.
        for (const QString& page : pdfPages(pdf, report_testing::TextMode::Physical)) lines << report_testing::flatLines(page);
        // The two invoices in use in May add up to 1000.00 + 2360.00 = 3360.00 and -10.00 + 360.00
        // = 350.00, so a negative tax lowers its total.
        QVERIFY2(lines.contains(QStringLiteral("Итого 3 360.00 350.00")), qPrintable(lines.join(u'\n')));
    }

    void badDatesAndUnwritableFilesFail_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("no such day") << QStringList{"journal", "31.02.2012", "31.05.2012", "j.pdf"} << "Неверная дата «31.02.2012»";
        QTest::newRow("other form") << QStringList{"journal", "01.05.2012", "2012-05-31", "j.pdf"} << "Неверная дата «2012-05-31»";
        // Day, month and year are all shortened here; the form accepted in the other rows has two,
        // two and four digits.
        QTest::newRow("short year") << QStringList{"journal", "1.5.12", "31.05.2012", "j.pdf"} << "Неверная дата «1.5.12»";
        // The invoice exists, so what fails is creating a file in folders that do not exist.
        QTest::newRow("no folder") << QStringList{"print", "417", "нет/папки/j.pdf"} << "Не удалось создать файл";
    }
    void badDatesAndUnwritableFilesFail() {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        Journal j;
        // The last argument is a bare name in the data rows and becomes a path under the journal's
        // own folder, which is also the path looked for after the run.
        args.last() = j.pdf(args.last());
        const ToolRun run = runTool(j.folder, args);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        QVERIFY(!QFile::exists(args.last()));
    }

    // As root or over su there is no runtime folder: the tool says nothing it was not asked
    // for, and leaves no folder of its own behind.
    void paintingWithoutARuntimeFolderIsQuiet_data() {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("print") << QStringList{"print", "417", "417.pdf"};
        QTest::newRow("journal") << QStringList{"journal", "01.05.2012", "31.05.2012", "may.pdf"};
    }
    void paintingWithoutARuntimeFolderIsQuiet() {
        QFETCH(QStringList, args);
        Journal j;
        args.last() = j.pdf(args.last());
        testing_support::TempFolder temp;
        // The empty value removes XDG_RUNTIME_DIR, and TMPDIR points to a fresh folder, so a
        // temporary folder the tool made there and left would be found by the listing below.
        const ToolRun run = runTool(j.folder, args, {{QStringLiteral("XDG_RUNTIME_DIR"), QString()},
                                                     {QStringLiteral("TMPDIR"), temp.path()}});
        QCOMPARE(run.exitCode, 0);
        // Qt warns on standard error when it needs a runtime folder and XDG_RUNTIME_DIR is unset;
        // the empty text shows that no such warning got out.
        QCOMPARE(run.err, QString());
        QVERIFY(run.out.startsWith(QStringLiteral("Записан файл")));
        QVERIFY(QFile::exists(args.last()));
        QCOMPARE(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }

    void checkNeedsNoDisplay() {
        Journal j;
        const ToolRun run = runTool(j.folder, {QStringLiteral("check")});
        QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
    }
};

// Only the tool's environment is stripped of its display variables; this process keeps its own.
QTEST_MAIN(ToolPdfTest)
#include "test_tool_pdf.moc"
