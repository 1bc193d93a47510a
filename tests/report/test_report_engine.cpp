// The report engine: the preview window in Russian with its pages, the printer dialog
// answered both ways, the PDF with the form font embedded, a file that cannot be written,
// and the division of a table into pages.

#include "app/startup.h"
#include "journal/journal_report_layout.h"
#include "report/form_painter.h"
#include "report/report_engine.h"
#include "report/report_fixture.h"
#include "widgets/error_handler.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QPrintPreviewWidget>
#include <QScreen>
#include <QPrinter>
#include <QProcess>
#include <QtTest>

using report_testing::pdfPages;

namespace {

// Runs the report engine on journals built in memory, with no database, and checks what comes out:
// dialogs, PDF files and page breaks. The dialog tests install a responder that the engine calls
// with the open dialog and its printer; its return value confirms or cancels, so no human is
// needed. A responder has to be set before report::preview or report::print is called, and it is
// removed after each test. The PDF tests call exportPdf directly, and pagination is checked on
// bare row heights.
journal::JournalReport journalOf(int invoices) {
    journal::JournalReport r;
    r.ddd1 = QDate(2012, 1, 1);
    r.ddd2 = QDate(2012, 12, 31);
    for (int i = 1; i <= invoices; ++i) {
        journal::JournalReportRow row;
        row.nomer = data::Decimal::fromInt(i);
        row.dats = QDate(2012, 1, 1);
        row.pokup = QStringLiteral("Покупатель №%1").arg(i);
        r.rows.push_back(row);
    }
    return r;
}

}  // namespace

class ReportEngineTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the tests, so the translation is in place when the first dialog creates its
    // texts.
    void initTestCase() { app::installRussianTranslation(*QCoreApplication::instance()); }
    // Runs after each test, failed ones included. The responders capture the test's local
    // variables by reference, so one left installed would write to variables that no longer exist.
    void cleanup() {
        report::setDialogResponder({});
        ui::setErrorListener({});
    }

    void previewIsRussianShowsThePagesAndWaits() {
        // Enough rows to need more than one page, which the page count below relies on.
        const journal::JournalReportLayout layout(journalOf(120));
        int calls = 0;
        int pages = 0;
        QStringList texts;
        QString title;
        QPageLayout::Orientation orientation = QPageLayout::Portrait;
        bool filled = false;  // the preview takes the whole screen
        // The responder only records what it sees, and the checks follow once preview has
        // returned: the QCOMPARE and QVERIFY macros leave by a plain return, which a lambda
        // returning bool cannot contain.
        report::setDialogResponder([&](report::DialogKind kind, QDialog& dialog, QPrinter& printer) {
            ++calls;
            // A print dialog opened from the preview would be cancelled here, but it is already
            // counted, so the check for exactly one call would still catch it.
            if (kind != report::DialogKind::Preview) return false;
            auto* view = dialog.findChild<QPrintPreviewWidget*>();
            if (view) {
                // Generates the pages now, so that pageCount does not depend on whether the window
                // has been painted yet.
                view->updatePreview();
                pages = view->pageCount();
            }
            // An action may carry the expected wording as its text or as its tooltip, so both are
            // collected.
            for (QAction* a : dialog.findChildren<QAction*>()) texts << a->text() << a->toolTip();
            title = dialog.windowTitle();
            filled = dialog.size() == QGuiApplication::primaryScreen()->availableGeometry().size();
            orientation = printer.pageLayout().orientation();
            return false;
        });
        report::preview(layout, nullptr);
        // The responder ran inside the preview's own loop, and the preview is closed again.
        QCOMPARE(calls, 1);
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY2(pages >= 2, qPrintable(QString::number(pages)));
        QCOMPARE(orientation, QPageLayout::Landscape);
        QVERIFY(filled);
        // The journal's title and period, not the form's name.
        QCOMPARE(title, QStringLiteral("Журнал учета выставленных счетов-фактур за период с 01.01.2012 по 31.12.2012"));
        // Zoom, page navigation and printing, in Russian.
        for (const QString& expected : {QStringLiteral("Печать"), QStringLiteral("Следующая страница"),
                                        QStringLiteral("Увеличить")})
            QVERIFY2(texts.contains(expected), qPrintable(texts.join(u'|')));
    }

    void printerDialogConfirmedOrCancelled() {
        const journal::JournalReportLayout layout(journalOf(3));
        testing_support::TempFolder folder;
        const QString target = folder.file(QStringLiteral("printed.pdf"));
        // Starts with the wrong kind on purpose: if the responder is never called, the comparison
        // with Print fails.
        report::DialogKind seen = report::DialogKind::Preview;
        bool toFile = false;
        QString suggested;
        report::setDialogResponder([&](report::DialogKind kind, QDialog&, QPrinter& printer) {
            seen = kind;
            // The engine's own format and file name have to be read before the lines below
            // overwrite them.
            toFile = printer.outputFormat() == QPrinter::PdfFormat;
            suggested = printer.outputFileName();
            // Sends the output to a PDF in the temporary folder, so the test can read the result
            // and uses no paper even where a printer is installed.
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(target);
            return true;
        });
        report::print(layout, nullptr);
        QCOMPARE(seen, report::DialogKind::Print);
        const QStringList pages = pdfPages(target);
        QCOMPARE(pages.size(), 1);
        QVERIFY(pages.first().contains(QStringLiteral("Покупатель №3")));
        // Writing to a file (no printer installed, as here), the dialog offers the whole
        // title as the file's name, its year included.
        if (toFile) {
            // The title ends in a date with dots, "31.12.2012". Code that took the part after the
            // last dot for a file extension would cut the name to "31.12.pdf".
            QCOMPARE(QFileInfo(suggested).fileName(), layout.title() + QStringLiteral(".pdf"));
            QVERIFY(suggested.endsWith(QStringLiteral("31.12.2012.pdf")));
        }

        // Cancelled: nothing is printed and the program goes on.
        const QString cancelled = folder.file(QStringLiteral("cancelled.pdf"));
        // The printer is given a valid target even though the answer is no, so if printing went
        // ahead, the file would appear and give it away.
        report::setDialogResponder([&](report::DialogKind, QDialog&, QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(cancelled);
            return false;
        });
        report::print(layout, nullptr);
        QVERIFY(!QFile::exists(cancelled));
        QVERIFY(!QApplication::activeModalWidget());
    }

    void pdfEmbedsTheFormFont() {
        testing_support::TempFolder folder;
        const QString path = folder.file(QStringLiteral("fonts.pdf"));
        QVERIFY(report::exportPdf(journal::JournalReportLayout(journalOf(2)), path).ok());
        QProcess p;
        p.start(QStringLiteral("pdffonts"), {path});
        // False also when pdffonts cannot be started, so the tool has to be installed for this
        // test to pass.
        QVERIFY(p.waitForFinished(60000));
        const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        QVERIFY2(lines.size() >= 3, qPrintable(lines.join(u'\n')));
        // The first two lines of the listing are the column headings and a rule of dashes; the
        // fonts follow, at least one by the check above.
        for (const QString& line : lines.mid(2)) {
            const QStringList columns = line.simplified().split(u' ');
            QVERIFY2(columns.first().startsWith(QStringLiteral("DejaVuSans")), qPrintable(line));
            // The font type may be two words ("CID TrueType"), which shifts the columns, so the
            // embedded flag is found as the one right after the encoding, Identity-H. Without that
            // encoding indexOf gives -1 and the lookup lands on column 0, the font's name, which
            // is not "yes", so the check fails without running out of range.
            QVERIFY2(columns.contains(QStringLiteral("yes")) && columns.at(columns.indexOf(QStringLiteral("Identity-H")) + 1) ==
                                                                  QStringLiteral("yes"),
                     qPrintable(line));
        }
    }

    void unwritableFileIsARussianFailure() {
        testing_support::TempFolder folder;
        // The parent folders do not exist, so creating the file fails whatever rights the user
        // running the test has.
        const QString path = folder.file(QStringLiteral("нет/такой/папки/отчет.pdf"));
        const data::Status s = report::exportPdf(journal::JournalReportLayout(journalOf(1)), path);
        QVERIFY(!s.ok());
        QVERIFY2(s.message().startsWith(QStringLiteral("Не удалось создать файл")), qPrintable(s.message()));
        QVERIFY(s.message().contains(QStringLiteral("отчет.pdf")));

        // An existing file is replaced only by a whole new one.
        const QString existing = folder.file(QStringLiteral("old.pdf"));
        testing_support::writeFile(existing, "old");
        QVERIFY(report::exportPdf(journal::JournalReportLayout(journalOf(1)), existing).ok());
        QVERIFY(testing_support::readFile(existing).startsWith("%PDF"));
    }

    void pagination_data() {
        QTest::addColumn<double>("first");
        QTest::addColumn<double>("other");
        QTest::addColumn<QList<double>>("rows");
        QTest::addColumn<double>("tail");
        // The end is exclusive: "0-2 2-4t" means rows 0 and 1 on the first page, then rows 2 and 3
        // with the tail on the second.
        QTest::addColumn<QString>("pages");  // first-end, with t for the tail
        // head 10 on every page
        QTest::newRow("no rows") << 100.0 << 100.0 << QList<double>{} << 20.0 << "0-0t";
        QTest::newRow("all fit") << 100.0 << 100.0 << QList<double>{10, 10, 10} << 20.0 << "0-3t";
        // 10 + 30 + 30 + 30 = 100: a page filled to the last unit still counts as fitting.
        QTest::newRow("tail fits exactly") << 100.0 << 100.0 << QList<double>{30, 30} << 30.0 << "0-2t";
        // The first page holds 10 + 20 + 20 = 50 exactly; the other two rows go to the second
        // page, measured against 100.
        QTest::newRow("first page smaller") << 50.0 << 100.0 << QList<double>{20, 20, 20, 20} << 0.0 << "0-2 2-4t";
        // The rows alone fit (10 + 90 = 100) but leave no room for the tail. The last row moves
        // over with it, so the tail does not stand on a page without rows.
        QTest::newRow("tail takes the last row along") << 100.0 << 100.0 << QList<double>{30, 30, 30} << 20.0 << "0-2 2-3t";
        // Here 10 + 85 + 20 is too much, but moving the only row would empty the first page, so
        // the tail goes alone: "1-1t" is a page with no rows.
        QTest::newRow("one row and no room for the tail") << 100.0 << 100.0 << QList<double>{85} << 20.0 << "0-1 1-1t";
        // A row of 150 can fit on no page, so it gets one to itself; pagination has to move past
        // it rather than wait for a page with enough room.
        QTest::newRow("row taller than a page") << 100.0 << 100.0 << QList<double>{150, 10} << 5.0 << "0-1 1-2t";
    }
    void pagination() {
        QFETCH(double, first);
        QFETCH(double, other);
        QFETCH(QList<double>, rows);
        QFETCH(double, tail);
        QFETCH(QString, pages);
        QStringList got;
        // The slices are written as one string, so a failure shows the whole division at once.
        for (const report::PageSlice& s : report::paginate(first, other, 10, std::vector<double>(rows.begin(), rows.end()), tail))
            got << QStringLiteral("%1-%2%3").arg(s.first).arg(s.end).arg(s.tail ? QStringLiteral("t") : QString());
        QCOMPARE(got.join(u' '), pages);
    }
};

// Dialogs and the preview are widgets, so this test needs the full QApplication that QTEST_MAIN
// creates when the widgets module is used.
QTEST_MAIN(ReportEngineTest)
#include "test_report_engine.moc"
