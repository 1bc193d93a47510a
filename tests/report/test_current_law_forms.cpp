// The editions of the invoice form that the current-law setting prints, rendered to PDF
// and read back with pdftotext: the edition chosen by the date, each edition's header
// lines, column numbers and headings, dashes where the program holds no value, the totals
// caption and the signatures, every text whole on A4 landscape.
#include "invoice/invoice_print_layout.h"
#include "invoice/invoice_printing.h"
#include "data/store_log.h"
#include "law/form_editions.h"
#include "report/report_engine.h"
#include "report/report_fixture.h"

#include <QtTest>

using report_testing::flat;
using report_testing::flatLines;
using report_testing::dec;
using report_testing::pdfPages;
using report_testing::TextMode;

namespace {

// Price times quantity is fixed at 3 × 100.00 = 300.00, so a caller varies just the tax: "22.00"
// with "66.00" gives a taxed line, "без НДС" with "0.00" an exempt one. The rate is not used to
// work out the VAT; the two arguments must agree by the caller's care.
invoice::InvoiceLine line(const QString& name, const char* rate, const char* vat, const QString& nomtam) {
    invoice::InvoiceLine l;
    l.tovar = name;
    l.kod1 = QStringLiteral("796");
    l.edizm = QStringLiteral("шт");
    l.kolvo = dec("3");
    l.cena = dec("100.00");
    l.stoim = dec("300.00");
    // The rate is text because it may hold words instead of a number. The literal arrives as UTF-8
    // bytes, so a Latin-1 conversion would garble «без НДС».
    l.stnds = QString::fromUtf8(rate);
    l.sumnalog = dec(vat);
    // The sum comes wrapped and is dereferenced unchecked, so both addends must be valid decimals:
    // 300.00 + 66.00 gives 366.00.
    l.stoimnds = *(l.stoim + l.sumnalog);
    l.kod2 = QStringLiteral("156");
    l.strana = QStringLiteral("Китай");
    l.nomtam = nomtam;
    return l;
}

// Builds an invoice whose header totals agree with its two lines: 300.00 + 300.00 = 600.00, VAT
// 66.00 + 0.00 = 66.00, and 366.00 + 300.00 = 666.00. Nothing here recomputes them, so a test that
// changes the lines must change the header too. Fields such as the buyer's address and tax number
// stay unset, which gives the forms something to print dashes for.
invoice::InvoiceForm sampleForm(const QDate& dats) {
    invoice::InvoiceForm f;
    invoice::InvoiceHeader& h = f.header;
    h.nomer = data::Decimal::fromInt(512);
    h.dats = dats;
    h.postav = QStringLiteral("ООО «Ромашка»");
    h.adpost = QStringLiteral("г. Москва, ул. Лесная, д. 1");
    h.innpost = QStringLiteral("7701234567");
    h.kpppost = QStringLiteral("770101001");
    h.pokup = QStringLiteral("ЗАО «Василек»");
    h.valnam = QStringLiteral("российский рубль");
    h.valkod = QStringLiteral("643");
    h.summas = dec("600.00");
    h.nds = dec("66.00");
    h.summands = dec("666.00");
    // One taxed and one exempt line together: the exempt one prints «без НДС» in its rate and VAT
    // cells while the VAT total remains a number.
    f.lines.push_back(line(QStringLiteral("Насос центробежный"), "22.00", "66.00", QStringLiteral("10130010/050326/0001234")));
    f.lines.push_back(line(QStringLiteral("Книга учета"), "без НДС", "0.00", QString()));
    // These values repeat the header by hand, since the form is built directly and does not pass
    // through the preparation step. The month word is «февраля» for any date given, which suits
    // the 4 February rows of eachEditionPrinted; the July and November dates of headingsInOneSize
    // are used for the table head alone.
    f.values.regnomer = h.nomer;
    f.values.chislo = h.summands;
    f.values.nads = h.nds;
    f.values.nday = dats.day();
    f.values.nmes = QStringLiteral("февраля");
    f.values.nyear = dats.year();
    f.values.itog1 = QStringLiteral("Шестьсот шестьдесят шесть рублей 00 копеек");
    return f;
}

// The page's text in the order it is drawn (pdftotext -raw): a heading wrapped in its
// cell reads whole, not interleaved with its neighbours.
QString drawnText(const QString& pdf) {
    // A failed start, a timeout of 60 seconds or a non-zero exit code yields an empty string. A
    // caller must therefore look for a text that has to be there before it trusts that another is
    // missing.
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf,
                                          QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
    // A form feed counts as white space here, so page breaks vanish as well and several pages
    // would read as one run.
    return flat(QString::fromUtf8(p.readAllStandardOutput()));
}

// The words of a page with their boxes in points (pdftotext -bbox).
struct WordBox {
    QString text;
    double height = 0;
};
// Reads the word elements of the -bbox output in document order. Failure gives an empty vector,
// which the caller has to tell from a page without words.
std::vector<WordBox> wordBoxes(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf,
                                          QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
    // Three groups are captured: top edge, bottom edge and the word. The horizontal edges are
    // matched but dropped, since just the height is wanted. Being static, the pattern is compiled
    // once for all calls.
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"[0-9.]+\" yMin=\"([0-9.]+)\" xMax=\"[0-9.]+\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    std::vector<WordBox> boxes;
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    for (auto m = word.globalMatch(html); m.hasNext();) {
        const QRegularExpressionMatch w = m.next();
        // Vertical positions grow down the page, so bottom minus top is positive: edges 100.0 and
        // 106.9 give a height of 6.9 points.
        boxes.push_back({w.captured(3), w.captured(2).toDouble() - w.captured(1).toDouble()});
    }
    return boxes;
}

// Shared by the rows of eachEditionPrinted: expected in the editions of 2024 and 2026, and
// required to be missing from the two earlier ones.
const QString kColumn14 =
    QStringLiteral("Стоимость товара, подлежащего прослеживаемости, без налога на добавленную стоимость, в рублях");

}  // namespace

// Qt Test pairs each slot with the one of the same name ending in _data and runs it once per row.
// The tests share no members; those that write a PDF make their own temp folder, so they can run
// alone or in any order.
class CurrentLawFormsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The dates come in pairs around each change: the last day of one edition and the first day of
    // the next, so a boundary moved by a day fails. With the setting off the answer stays fak1new
    // for all of them.
    void editionByDate_data() {
        QTest::addColumn<QDate>("dats");
        QTest::addColumn<QString>("on");
        QTest::addColumn<QString>("off");
        QTest::newRow("30.09.2017") << QDate(2017, 9, 30) << "fak1new" << "fak1new";
        QTest::newRow("01.10.2017") << QDate(2017, 10, 1) << "fak981" << "fak1new";
        QTest::newRow("30.06.2021") << QDate(2021, 6, 30) << "fak981" << "fak1new";
        QTest::newRow("01.07.2021") << QDate(2021, 7, 1) << "fak534" << "fak1new";
        QTest::newRow("30.09.2024") << QDate(2024, 9, 30) << "fak534" << "fak1new";
        QTest::newRow("01.10.2024") << QDate(2024, 10, 1) << "fak1096" << "fak1new";
        QTest::newRow("31.12.2025") << QDate(2025, 12, 31) << "fak1096" << "fak1new";
        QTest::newRow("01.01.2026") << QDate(2026, 1, 1) << "fak2026" << "fak1new";
        // Dates before the editions begin are not touched by the setting: an invoice of 2005 gets
        // the same old form either way, and one without a date gets fak1new either way.
        QTest::newRow("2005") << QDate(2005, 1, 1) << "fak" << "fak";
        QTest::newRow("no date") << QDate() << "fak1new" << "fak1new";
    }
    void editionByDate() {
        QFETCH(QDate, dats);
        QFETCH(QString, on);
        QFETCH(QString, off);
        QCOMPARE(QString::fromLatin1(invoice::layoutName(invoice::formLayoutFor(dats, true))), on);
        QCOMPARE(QString::fromLatin1(invoice::layoutName(invoice::formLayoutFor(dats, false))), off);
        // Leaving the second argument out must mean the same as false, so callers that know
        // nothing of the setting keep the older choice.
        QCOMPARE(QString::fromLatin1(invoice::layoutName(invoice::formLayoutFor(dats))), off);
    }

    // "Документ" hands the setting's choice to the report engine.
    void printingPreparesTheSettingsForm() {
        report_testing::Database db;
        // The first day of the 2026 edition, where the two states of the setting give different
        // layouts. The returned record position goes into poz1, and regnomer repeats the invoice's
        // number 8. No lines are written to scheta, and the preparation has to succeed without
        // them.
        const std::uint32_t position = db.invoice(8, QDate(2026, 1, 1));
        state::JournalPlace journal;
        journal.poz1 = position;
        journal.regnomer = data::Decimal::fromInt(8);
        invoice::PrintValues print;
        // The same invoice is prepared twice, and the preview is ended after each pass, before the
        // journal place is used again.
        for (const bool on : {true, false}) {
            auto prepared = invoice::prepareInvoicePrint(journal, print, *db.regist, *db.scheta, on);
            QVERIFY(prepared.ok());
            QCOMPARE(prepared->layout, on ? invoice::InvoiceLayout::Fak2026 : invoice::InvoiceLayout::Fak1New);
            invoice::endInvoicePreview(journal, *db.regist);
        }
    }

    // Several captions are prefixes of later ones, so finding the shorter proves nothing about the
    // edition. «Всего к оплате» is also found in «Всего к оплате (9)», and the contract caption in
    // the one ending «(при наличии)»; that is why the 981 row lists the longer texts as absent.
    void eachEditionPrinted_data() {
        QTest::addColumn<QDate>("dats");
        QTest::addColumn<QString>("numbers");  // the numbering row of the goods table
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        QTest::addColumn<QString>("layoutName");
        QTest::addColumn<QString>("totalsCaption");
        const QString contract = QStringLiteral("Идентификатор государственного контракта, договора (соглашения)");
        const QString since2021 = contract + QStringLiteral(" (при наличии)");
        const QString shipment = QStringLiteral("Документ об отгрузке № п/п ____ № ____ от ____");
        const QString advances = QStringLiteral("при получении оплаты, частичной оплаты или иных платежей в счет предстоящих");
        const QString trace = QStringLiteral("Регистрационный номер декларации на товары или регистрационный номер партии товара, "
                                             "подлежащего прослеживаемости");
        const QString certificate = QStringLiteral("(реквизиты свидетельства о государственной регистрации индивидуального предпринимателя)");
        const QString ogrnip = QStringLiteral("(ОГРНИП и дата присвоения)");
        const QString entrepreneur = QStringLiteral("Индивидуальный предприниматель или иное уполномоченное лицо");
        const QString paid9 = QStringLiteral("Всего к оплате (9)");
        const QString note = QStringLiteral("Примечание");
        QTest::newRow("981") << QDate(2019, 2, 4) << "1 1а 2 2а 3 4 5 6 7 8 9 10 10а 11"
                             << QStringList{QStringLiteral("№ 981"), QStringLiteral("(8)"), contract,
                                            QStringLiteral("Регистрационный номер таможенной декларации"),
                                            QStringLiteral("Код вида товара"), entrepreneur, certificate, note,
                                            QStringLiteral("Всего к оплате")}
                             << QStringList{QStringLiteral("(5а)"), QStringLiteral("(5б)"), since2021, paid9, kColumn14,
                                            QStringLiteral("№ п/п")}
                             << "fak981" << "Всего к оплате";
        QTest::newRow("534") << QDate(2022, 2, 4) << "1 1а 1б 2 2а 3 4 5 6 7 8 9 10 10а 11 12 12а 13"
                             << QStringList{QStringLiteral("№ 534"), QStringLiteral("(5а)"), shipment, QStringLiteral("(8)"),
                                            since2021, trace, QStringLiteral("№ п/п"), paid9, certificate}
                             << QStringList{QStringLiteral("(5б)"), kColumn14, note, ogrnip} << "fak534" << "Всего к оплате (9)";
        QTest::newRow("1096") << QDate(2025, 2, 4) << "1 1а 1б 2 2а 3 4 5 6 7 8 9 10 10а 11 12 12а 13 14"
                              << QStringList{QStringLiteral("№ 1096"), QStringLiteral("(5а)"), kColumn14, paid9, certificate}
                              << QStringList{QStringLiteral("(5б)"), note, ogrnip} << "fak1096" << "Всего к оплате (9)";
        // The column numbers equal those of the 1096 row, so this edition is told apart by its
        // texts: «(5б)», the advances line, and the ОГРНИП caption in place of the certificate
        // one.
        QTest::newRow("2026") << QDate(2026, 2, 4) << "1 1а 1б 2 2а 3 4 5 6 7 8 9 10 10а 11 12 12а 13 14"
                              << QStringList{QStringLiteral("№ 26"), QStringLiteral("(5а)"), QStringLiteral("(5б)"), advances,
                                             QStringLiteral("К счету-фактуре (счетам-фактурам), выставленному"),
                                             QStringLiteral("передачи имущественных прав № ____ от ____, исправление № ____ от ____"), kColumn14, paid9, entrepreneur,
                                             ogrnip}
                              << QStringList{note, certificate} << "fak2026" << "Всего к оплате (9)";
    }
    void eachEditionPrinted() {
        QFETCH(QDate, dats);
        QFETCH(QString, numbers);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        QFETCH(QString, layoutName);
        QFETCH(QString, totalsCaption);
        const auto layout = invoice::layoutForInvoice(sampleForm(dats), true);
        // The result of editionFor is dereferenced unchecked, so each row's date must fall within
        // an edition; a date such as 2005 does not belong in this table.
        const law::FormEdition& edition = law::formEdition(*law::editionFor(dats));
        QCOMPARE(layout->name(), layoutName);

        // The goods table fits the page between its margins (A4 landscape, 10 mm each side).
        double width = 0;
        for (const law::FormColumn& c : law::columnsOf(edition)) width += c.widthMm;
        QVERIFY2(width <= 297 - 20, qPrintable(QString::number(width)));

        QStringList logged;
        data::setStoreLog([&](const QString& message) { logged << message; });
        testing_support::TempFolder folder;
        const QString pdf = folder.file(QStringLiteral("form.pdf"));
        const data::Status written = report::exportPdf(*layout, pdf);
        // The sink holds a reference to the local list, and a failed check returns from the test
        // at once. It is therefore taken off before the first check that follows, or later
        // messages would be written to a destroyed list.
        data::setStoreLog({});
        QVERIFY2(written.ok(), qPrintable(written.message()));
        // A message about a text set smaller is accepted here; just a break inside a word fails
        // the edition.
        for (const QString& m : logged) QVERIFY2(!m.contains(QStringLiteral("внутри слова")), qPrintable(m));

        // A failed read gives an empty list, so this check also guards the call of first() below.
        QCOMPARE(pdfPages(pdf).size(), 1);
        const QString text = drawnText(pdf);
        // The wanted texts are checked first: on an empty page text the absent ones would all
        // pass.
        for (const QString& p : present) QVERIFY2(text.contains(p), qPrintable(p));
        for (const QString& a : absent) QVERIFY2(!text.contains(a), qPrintable(a));
        // The values: the customs declaration in column 11, «без НДС» for the exempt
        // line's rate and VAT, dashes for what the program does not hold.
        QVERIFY(text.contains(QStringLiteral("10130010/050326/0001234")));
        QCOMPARE(text.count(QStringLiteral("без НДС")), 2);
        QVERIFY(text.contains(QStringLiteral("--")));

        const QStringList lines = flatLines(pdfPages(pdf, TextMode::Physical).first());
        // The list is searched for an equal line, not a part of one, so a missing, extra or
        // reordered column number fails.
        QVERIFY2(lines.contains(numbers), qPrintable(lines.join(QLatin1Char('\n'))));
        // The totals row: without VAT, «Х» for the excise, the VAT and the total.
        const auto totals = std::find_if(lines.begin(), lines.end(), [&](const QString& l) { return l.startsWith(totalsCaption); });
        QVERIFY(totals != lines.end());
        // The search above accepts a longer caption, but this comparison is exact, so a 981 form
        // that printed «(9)» fails here. The amounts stay below a thousand and so contain no
        // grouping blanks.
        QCOMPARE(*totals, totalsCaption + QStringLiteral(" 600.00 Х 66.00 666.00"));
    }

    // The traceability columns 13 and 14 are wide enough for their headings' longest words at
    // the head's size (eachEditionPrinted checks that the table still fits the page). A
    // word's box height on the page follows the size it is set in.
    void headingsInOneSize_data() {
        QTest::addColumn<QDate>("dats");
        QTest::addColumn<QStringList>("words");  // words found only in the headings of columns 13 and 14
        // This edition has no column 14, so «рублях», a word of that column's heading, is looked
        // for in the later two alone.
        QTest::newRow("534") << QDate(2021, 7, 5) << QStringList{QStringLiteral("используемой")};
        QTest::newRow("1096") << QDate(2024, 11, 5) << QStringList{QStringLiteral("используемой"), QStringLiteral("рублях")};
        QTest::newRow("2026") << QDate(2026, 2, 4) << QStringList{QStringLiteral("используемой"), QStringLiteral("рублях")};
    }
    void headingsInOneSize() {
        QFETCH(QDate, dats);
        QFETCH(QStringList, words);
        testing_support::TempFolder folder;
        const QString pdf = folder.file(QStringLiteral("form.pdf"));
        QVERIFY(report::exportPdf(*invoice::layoutForInvoice(sampleForm(dats), true), pdf).ok());
        const std::vector<WordBox> boxes = wordBoxes(pdf);
        QVERIFY(!boxes.empty());
        // Takes the first box whose word matches exactly. A heading word broken in two is not
        // found, gives 0 and fails the lower bound below.
        const auto heightOf = [&](const QString& word) {
            const auto at = std::find_if(boxes.begin(), boxes.end(), [&](const WordBox& b) { return b.text == word; });
            return at == boxes.end() ? 0.0 : at->height;
        };
        // The numbering row under the head is set in the head's own size.
        const double headSize = heightOf(QStringLiteral("12а"));
        QVERIFY(headSize > 0);
        for (const QString& word : words) {
            const double height = heightOf(word);
            // Three percent either way: against a head of 7.0 points, heights between 6.79 and
            // 7.21 pass.
            QVERIFY2(height > headSize * 0.97 && height < headSize * 1.03,
                     qPrintable(QStringLiteral("%1: %2 against %3").arg(word).arg(height).arg(headSize)));
        }
    }

    // An invoice whose every line is exempt reads «без НДС» under the VAT total.
    void allExemptTotals() {
        invoice::InvoiceForm form = sampleForm(QDate(2026, 2, 4));
        // Removing the taxed line leaves the exempt one of 300.00. The totals row prints the
        // header's figures, so these are set to match by hand; the amount in words still belongs
        // to the old total and is not looked at.
        form.lines.erase(form.lines.begin());
        form.header.nds = dec("0.00");
        form.header.summas = dec("300.00");
        form.header.summands = dec("300.00");
        testing_support::TempFolder folder;
        const QString pdf = folder.file(QStringLiteral("exempt.pdf"));
        QVERIFY(report::exportPdf(*invoice::layoutForInvoice(form, true), pdf).ok());
        const QStringList lines = flatLines(pdfPages(pdf, TextMode::Physical).first());
        QVERIFY2(lines.contains(QStringLiteral("Всего к оплате (9) 300.00 Х без НДС 300.00")), qPrintable(lines.join(QLatin1Char('\n'))));
    }
};

// Rendering needs fonts, so the test runs under a GUI application object, which this macro
// creates. The moc file is included after it because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(CurrentLawFormsTest)
#include "test_current_law_forms.moc"
