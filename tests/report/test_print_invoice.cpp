// "Документ": the values printing leaves in the program state, the invoice table restricted
// to the invoice, the form of the invoice's period, the preview that leaves the window open,
// and the printer dialog (confirmed or cancelled) after which the printed invoice is made
// current again (tests/app/test_invoice_sequence.cpp runs the windows around these steps).
// The dialogs are answered by the report engine's responder.

#include "app/startup.h"
#include "invoice/invoice_printing.h"
#include "invoice/print_invoice.h"
#include "report/report_engine.h"
#include "report/report_fixture.h"
#include "state/app_state.h"
#include "widgets/error_handler.h"
#include "support/invoice_417.h"

#include <QApplication>
#include <QDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QtTest>

using report_testing::flat;
using report_testing::dec;
using report_testing::pdfPages;

namespace {

// A database with three invoices; the second is the one printed: its stored totals
// (1 000.00 + 180.00 = 1 180.00) are not those of its line, as after a line added without
// recalculation.
struct Printing {
    Printing() {
        state.session.database = testing_support::openDatabase(folder.path());
        state.session.workingFolder = folder.path();
        regist = state.session.database->table(u"regist");
        scheta = state.session.database->table(u"scheta");
        add(regist, {{QStringLiteral("nomer"), 7}, {QStringLiteral("dats"), QDate(2012, 3, 1)}});
        poz1 = add(regist, {{QStringLiteral("nomer"), 417},
                            {QStringLiteral("dats"), QDate(2012, 3, 5)},
                            {QStringLiteral("pokup"), QStringLiteral("ЗАО «Василек»")},
                            {QStringLiteral("summas"), dec("1000.00")},
                            {QStringLiteral("nds"), dec("180.00")},
                            {QStringLiteral("summands"), dec("1180.00")},
                            {QStringLiteral("nomer1"), QStringLiteral("2")},
                            {QStringLiteral("dats1"), QDate(2012, 4, 10)}});
        add(regist, {{QStringLiteral("nomer"), 418}, {QStringLiteral("dats"), QDate(2012, 3, 6)}});
        add(scheta, {{QStringLiteral("schfakt"), 417},
                     {QStringLiteral("tovar"), QStringLiteral("Насос центробежный")},
                     {QStringLiteral("stoim"), dec("2000.00")},
                     {QStringLiteral("sumnalog"), dec("360.00")},
                     {QStringLiteral("stoimnds"), dec("2360.00")}});
        add(scheta, {{QStringLiteral("schfakt"), 418}, {QStringLiteral("tovar"), QStringLiteral("Чужой товар")}});
        // As the invoice window leaves them: its invoice current, the journal's view on.
        regist->setRestriction([](const data::Record& r) { return r.date(u"dats").month() == 3; });
        regist->go(poz1);
        state.journal.regnomer = data::Decimal::fromInt(417);
        state.journal.poz1 = poz1;
        ui::setErrorListener([this](const QString& message) { errors << message; });
    }
    ~Printing() { ui::setErrorListener({}); }

    static std::uint32_t add(const data::TableLease& table, const report_testing::Fields& fields) {
        return testing_support::appendRecord(*table, fields);
    }
    void setDate(const char* field, const QDate& date) {
        regist->go(poz1);
        if (!regist->setValue(QLatin1String(field), date).ok()) qFatal("date");
    }

    testing_support::TempFolder folder;
    AppState state;
    data::TableLease regist;
    data::TableLease scheta;
    std::uint32_t poz1 = 0;
    QStringList errors;
};

using testing_support::visibleNumbers;

}  // namespace

class PrintInvoiceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { app::installRussianTranslation(*QCoreApplication::instance()); }
    // Responders capture locals of the test by reference, so they must not outlive it; Qt Test
    // calls this after every test function and data row, failed ones included.
    void cleanup() { report::setDialogResponder({}); }

    void preparationFillsTheStateAndRestrictsTheTable() {
        Printing p;
        auto prepared = invoice::prepareInvoicePrint(p.state.journal, p.state.print, *p.regist, *p.scheta);
        QVERIFY2(prepared.ok(), qPrintable(prepared.message()));
        QCOMPARE(visibleNumbers(*p.regist), std::vector<int>{417});
        QCOMPARE(p.regist->position(), p.poz1);
        // The stored totals, not the line's.
        QCOMPARE(p.state.print.chislo, dec("1180.00"));
        QCOMPARE(p.state.print.nads, dec("180.00"));
        QCOMPARE(p.state.print.itog1, QStringLiteral("Одна тысяча сто восемьдесят рублей 00 копеек"));
        QCOMPARE(p.state.print.itog, QStringLiteral(" одна тысяча сто восемьдесят рублей 00 копеек"));
        QCOMPARE(p.state.print.kop, QStringLiteral("0 копеек"));
        QCOMPARE(p.state.print.minuss, QString());
        QCOMPARE(p.state.print.nday, 5);
        QCOMPARE(p.state.print.nmes, QStringLiteral("марта"));
        QCOMPARE(p.state.print.nyear, 2012);
        QCOMPARE(p.state.print.nday1, 10);
        QCOMPARE(p.state.print.nmes1, QStringLiteral("апреля"));
        QCOMPARE(p.state.print.nyear1, 2012);
        QCOMPARE(p.state.print.dddd, QDate(2012, 4, 10));  // the correction date, split last
        QCOMPARE(prepared->layout, invoice::InvoiceLayout::Fak1New);
        QCOMPARE(prepared->form.values.itog1, p.state.print.itog1);
        QCOMPARE(prepared->form.lines.size(), std::size_t(1));

        // The same invoice without dates afterwards: nothing of the first printing remains.
        p.setDate("dats", QDate());
        p.setDate("dats1", QDate());
        prepared = invoice::prepareInvoicePrint(p.state.journal, p.state.print, *p.regist, *p.scheta);
        QVERIFY(prepared.ok());
        QCOMPARE(p.state.print.nday, 0);
        QCOMPARE(p.state.print.nmes, QString());
        QCOMPARE(p.state.print.nyear, 0);
        QCOMPARE(p.state.print.nday1, 0);
        QCOMPARE(p.state.print.nmes1, QString());
        QCOMPARE(p.state.print.nyear1, 0);
        QVERIFY(!p.state.print.dddd.isValid());
        QCOMPARE(prepared->layout, invoice::InvoiceLayout::Fak1New);
    }

    // One computation: the form draws the values the state keeps, every one of them, and
    // they are those journal-tool prints for the invoice (invoice::printValues).
    void theFormDrawsThePrintValuesTheStateKeeps() {
        Printing p;
        p.regist->go(p.poz1);
        if (!p.regist->setValue(u"summands"_qs, dec("-1180.55")).ok()) qFatal("summands");
        auto prepared = invoice::prepareInvoicePrint(p.state.journal, p.state.print, *p.regist, *p.scheta);
        QVERIFY2(prepared.ok(), qPrintable(prepared.message()));
        const auto fields = [](const invoice::PrintValues& v) {
            return QStringList{v.regnomer.toQString(), v.chislo.toQString(), v.nads.toQString(), v.dddd.toString(Qt::ISODate),
                               QString::number(v.nday), v.nmes, QString::number(v.nyear), QString::number(v.nday1), v.nmes1,
                               QString::number(v.nyear1), v.itog, v.itog1, v.kop, v.minuss};
        };
        QCOMPARE(fields(prepared->form.values), fields(p.state.print));
        QCOMPARE(fields(p.state.print), fields(invoice::printValues(data::Decimal::fromInt(417), prepared->form.header)));
        QCOMPARE(p.state.print.minuss, QStringLiteral("Минус"));
        QCOMPARE(p.state.print.kop, QStringLiteral("55 копеек"));
    }

    void previewShowsTheFormOfThePeriodAndLeavesTheWindowOpen_data() {
        QTest::addColumn<QDate>("dats");
        QTest::addColumn<QString>("marker");  // a text only the form of the period has
        QTest::addColumn<QString>("title");
        const QString fak = QStringLiteral("Номер грузовой таможенной декларации");
        const QString fak1 = QStringLiteral("имущественных прав, всего без налога");
        const QString fak1new = QStringLiteral("ИСПРАВЛЕНИЕ №");
        QTest::newRow("29.05.2006") << QDate(2006, 5, 29) << fak << "Счет-фактура № 417 от 29.05.2006";
        QTest::newRow("30.05.2006") << QDate(2006, 5, 30) << fak1 << "Счет-фактура № 417 от 30.05.2006";
        QTest::newRow("23.01.2012") << QDate(2012, 1, 23) << fak1 << "Счет-фактура № 417 от 23.01.2012";
        QTest::newRow("24.01.2012") << QDate(2012, 1, 24) << fak1new << "Счет-фактура № 417 от 24.01.2012";
        QTest::newRow("no date") << QDate() << fak1new << "Счет-фактура № 417";
    }
    void previewShowsTheFormOfThePeriodAndLeavesTheWindowOpen() {
        QFETCH(QDate, dats);
        QFETCH(QString, marker);
        QFETCH(QString, title);
        Printing p;
        p.setDate("dats", dats);
        QDialog window;
        window.show();
        int previews = 0;
        QString windowTitle, docName;
        std::vector<int> listedDuringPreview;
        const QString shown = p.folder.file(QStringLiteral("preview.pdf"));
        report::setDialogResponder([&](report::DialogKind kind, QDialog& dialog, QPrinter& printer) {
            if (kind == report::DialogKind::Preview) ++previews;
            windowTitle = dialog.windowTitle();
            docName = printer.docName();
            listedDuringPreview = visibleNumbers(*p.regist);
            // What the preview shows, through its own print button's path, to a file.
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(shown);
            if (auto* view = dialog.findChild<QPrintPreviewWidget*>()) view->print();
            return false;
        });
        invoice::previewInvoice(p.state, &window);
        QCOMPARE(previews, 1);
        // The window reads the invoice's number and date in Russian, not the form's name.
        QCOMPARE(windowTitle, title);
        QCOMPARE(docName, title);
        const QStringList pages = pdfPages(shown);
        QVERIFY(!pages.isEmpty());
        QVERIFY2(flat(pages.first()).contains(marker), qPrintable(pages.first()));
        QCOMPARE(listedDuringPreview, std::vector<int>{417});
        // Afterwards: no restriction at all, the invoice current, the window open as it was.
        QCOMPARE(visibleNumbers(*p.regist), (std::vector<int>{7, 417, 418}));
        QCOMPARE(p.regist->position(), p.poz1);
        QVERIFY(window.isVisible());
        QVERIFY2(p.errors.isEmpty(), qPrintable(p.errors.join(u'\n')));
    }

    void printerDialogThenThePrintedInvoiceIsCurrent_data() {
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("printed") << true;
        QTest::newRow("cancelled") << false;
    }
    void printerDialogThenThePrintedInvoiceIsCurrent() {
        QFETCH(bool, confirmed);
        Printing p;
        const QString pdf = p.folder.file(QStringLiteral("printed.pdf"));
        QDialog window;
        window.show();
        report::DialogKind seen = report::DialogKind::Preview;
        report::setDialogResponder([&](report::DialogKind kind, QDialog&, QPrinter& printer) {
            seen = kind;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return confirmed;
        });
        const data::TableLease regist = invoice::printOnPrinter(p.state, &window);
        QCOMPARE(seen, report::DialogKind::Print);
        QVERIFY(regist);
        QVERIFY(window.isVisible());  // printing closes no window
        // The step after it: the record at poz1 is current and regnomer its number (set
        // from the record, whatever it held).
        p.state.journal.regnomer = data::Decimal::fromInt(7);
        QVERIFY(invoice::returnToPrintedInvoice(p.state.journal, *regist).ok());
        QCOMPARE(p.state.journal.regnomer, data::Decimal::fromInt(417));
        QCOMPARE(p.regist->position(), p.poz1);
        // The restriction to the invoice stays until the journal replaces it.
        QCOMPARE(visibleNumbers(*p.regist), std::vector<int>{417});
        QVERIFY2(p.errors.isEmpty(), qPrintable(p.errors.join(u'\n')));

        QCOMPARE(QFile::exists(pdf), confirmed);
        if (!confirmed) return;
        const QStringList pages = pdfPages(pdf);
        QCOMPARE(pages.size(), 1);
        const QString text = flat(pages.first());
        for (const QString& e : testing_support::invoice417PrintedTexts())
            QVERIFY2(text.contains(e), qPrintable(e + QStringLiteral("\n") + text));
        QVERIFY(!text.contains(QStringLiteral("Чужой товар")));
    }

    void anInvoiceThatIsNotThereIsAFailure() {
        Printing p;
        p.state.journal.poz1 = 99;
        bool dialogShown = false;
        report::setDialogResponder([&](report::DialogKind, QDialog&, QPrinter&) { return dialogShown = true; });
        QVERIFY(!invoice::printOnPrinter(p.state, nullptr));
        QVERIFY(!dialogShown);
        QCOMPARE(p.errors.size(), 1);
        QVERIFY2(p.errors.first().startsWith(QStringLiteral("Счет-фактура для печати не найден")), qPrintable(p.errors.first()));
        QCOMPARE(visibleNumbers(*p.regist), (std::vector<int>{7, 417, 418}));  // as it was
    }
};

// Creates a QApplication, which the windows and print dialogs of these tests need.
QTEST_MAIN(PrintInvoiceTest)
#include "test_print_invoice.moc"
