// The invoice forms and the registration journal rendered to PDF and read back with
// pdftotext: which form each period gets, the header fields, a line's values, the stored
// totals and their words, the correction, a long invoice over several pages, and the
// journal of a period.

#include "invoice/invoice_print_layout.h"
#include "journal/journal_report_layout.h"
#include "data/store_log.h"
#include "report/form_painter.h"
#include "report/report_engine.h"
#include "report/report_fixture.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>

#include <QtTest>

#include <algorithm>

using report_testing::flat;
using report_testing::dec;
using report_testing::pdfPages;

namespace {

// The figures are consistent: 2.500 × 1234.50 = 3086.25, 18 % of that is 555.525, rounded to
// 555.53, and the two add up to 3641.78. The excise is left unset, which the forms print as «без
// акциза».
invoice::InvoiceLine goods(const QString& name) {
    invoice::InvoiceLine l;
    l.tovar = name;
    l.kod1 = QStringLiteral("796");
    l.edizm = QStringLiteral("шт");
    // Three decimals are stored, but the form drops the trailing zero digits: the tests expect
    // «2.5».
    l.kolvo = dec("2.500");
    l.cena = dec("1234.50");
    l.stoim = dec("3086.25");
    l.stnds = QStringLiteral("18.00");
    l.sumnalog = dec("555.53");
    l.stoimnds = dec("3641.78");
    l.kod2 = QStringLiteral("156");
    l.strana = QStringLiteral("Китай");
    l.nomtam = QStringLiteral("10130010/050312/0001234");
    return l;
}

// An invoice of 5 March 2012 (or another date) whose stored totals differ from its line,
// as after a line added without recalculation; the words are filled as printing would.
invoice::InvoiceForm sampleForm(const QDate& dats = QDate(2012, 3, 5)) {
    // Every field that the forms print in the header is given a distinct text, so a value put in
    // the wrong place is visible in the output. The payment document keeps its date of 2 March
    // 2012 whatever date the invoice gets.
    invoice::InvoiceForm f;
    invoice::InvoiceHeader& h = f.header;
    h.nomer = data::Decimal::fromInt(417);
    h.dats = dats;
    h.postav = QStringLiteral("ООО «Ромашка»");
    h.adpost = QStringLiteral("г. Москва, ул. Лесная, д. 1");
    h.innpost = QStringLiteral("7701234567");
    h.kpppost = QStringLiteral("770101001");
    h.grusoot = QStringLiteral("Склад Ромашки");
    h.adgrusoot = QStringLiteral("г. Химки, Складская 5");
    h.grusopol = QStringLiteral("Магазин Василька");
    h.adgrusopol = QStringLiteral("г. Тверь, Речная 7");
    h.kdok = QStringLiteral("п/п 88");
    h.datkdok = QDate(2012, 3, 2);
    h.pokup = QStringLiteral("ЗАО «Василек»");
    h.adpokup = QStringLiteral("г. Тверь, ул. Полевая, д. 9");
    h.innpokup = QStringLiteral("6901234567");
    h.kpppokup = QStringLiteral("690101001");
    h.valnam = QStringLiteral("Российский рубль");
    h.valkod = QStringLiteral("643");
    h.dir = QStringLiteral("Иванов И.И.");
    h.bux = QStringLiteral("Петрова А.А.");
    // The totals agree with each other, 4000.00 + 720.00 = 4720.00, but not with the line's
    // 3086.25, 555.53 and 3641.78. A form that added up its lines instead of printing the stored
    // figures would therefore be caught.
    h.summas = dec("4000.00");
    h.nds = dec("720.00");
    h.summands = dec("4720.00");
    f.lines.push_back(goods(QStringLiteral("Насос центробежный")));
    f.values.regnomer = h.nomer;
    f.values.chislo = h.summands;
    f.values.nads = h.nds;
    // Without a date the day, month and year keep their defaults and the title ends after «от».
    // The month word is «марта» for any valid date, including those of May and January;
    // formOfEachPeriod builds its expected title on that.
    if (dats.isValid()) {
        f.values.nday = dats.day();
        f.values.nmes = QStringLiteral("марта");
        f.values.nyear = dats.year();
    }
    f.values.itog1 = QStringLiteral("Четыре тысячи семьсот двадцать рублей 00 копеек");
    return f;
}

// One table cell of a width holding a text, in a font; remembers what the cell measured.
class OneCell : public report::Layout {
public:
    // Keeps its own copies of the text and the font, so the cell does not depend on the caller's
    // variables when it is painted later by the export.
    OneCell(const QString& text, const QFont& font, double widthMm) : text_(text), font_(font), widthMm_(widthMm) {}
    QString name() const override { return QStringLiteral("cell"); }
    // Draws a one-column, one-row table at the top left corner through GridTable, so the sizing
    // under test is the table's own. The measured row is read after measure has settled the font
    // size.
    void paint(QPainter& painter, QPagedPaintDevice& device) const override {
        report::GridTable table(&device, {widthMm_}, {Qt::AlignLeft}, font_, font_);
        const report::GridTable::Row row = table.measure(QStringList{text_});
        table.drawRow(painter, row, 0, 0);
        pointSize = row.blocks.front().pointSize();
        boxWidth = row.blocks.front().width();
        // The text's width on one line in the font as requested, before any shrinking. The font is
        // bound to the PDF device so that the result is in the same units as the box width; screen
        // metrics could not be compared with it.
        naturalWidth = QFontMetricsF(QFont(font_, &device)).horizontalAdvance(text_);
    }
    // Filled by paint, which is const, hence mutable. They are 0 until the cell has been rendered,
    // so a test must export it before reading them.
    mutable double pointSize = 0, boxWidth = 0, naturalWidth = 0;

private:
    QString text_;
    QFont font_;
    double widthMm_;
};

// Exports and reads back in reading order. A failed export is just warned about here; the caller
// notices it by the page count. Tests that need table rows read the same file again in the
// physical layout.
QStringList render(const report::Layout& layout, const QString& path) {
    const data::Status written = report::exportPdf(layout, path);
    if (!written.ok()) qWarning() << written.message();
    return pdfPages(path);
}

}  // namespace

// The tests share one temp folder and are otherwise independent. Each reads back a file it has
// just written, so a name used again by another data row is simply overwritten.
class PrintFormsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The dates stand on both sides of each change: 29 and 30 May 2006, 23 and 24 January 2012.
    // The absent texts belong to the neighbouring form, so a form chosen a day early or late fails
    // on its text as well as on its name.
    void formOfEachPeriod_data() {
        QTest::addColumn<QDate>("dats");
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        const QString annex2006 = QStringLiteral("Приложение № 1 к Правилам ведения журналов учета");
        const QString annex2012 = QStringLiteral("от 26 декабря 2011 г. № 1137");
        const QString rights = QStringLiteral("имущественных прав, всего без налога");
        const QStringList fak = {annex2006, QStringLiteral("Номер грузовой таможенной декларации"),
                                 QStringLiteral("Стоимость товаров (работ, услуг), всего без налога")};
        const QStringList fak1 = {annex2006, rights, QStringLiteral("Страна происхождения")};
        // The two parts of the unit heading are listed as separate texts, so the check does not
        // depend on their being read one right after the other.
        const QStringList fak1new = {annex2012, QStringLiteral("ИСПРАВЛЕНИЕ №"), QStringLiteral("(1а)"),
                                     QStringLiteral("Валюта: наименование, код"), QStringLiteral("10а"),
                                     QStringLiteral("условное"), QStringLiteral("(национальное)")};
        QTest::newRow("29.05.2006") << QDate(2006, 5, 29) << "fak" << fak
                                    << QStringList{rights, QStringLiteral("ИСПРАВЛЕНИЕ"), annex2012};
        QTest::newRow("30.05.2006") << QDate(2006, 5, 30) << "fak1" << fak1
                                    << QStringList{QStringLiteral("грузовой"), QStringLiteral("ИСПРАВЛЕНИЕ"), annex2012};
        QTest::newRow("23.01.2012") << QDate(2012, 1, 23) << "fak1" << fak1
                                    << QStringList{QStringLiteral("Валюта"), QStringLiteral("(2а)")};
        QTest::newRow("24.01.2012") << QDate(2012, 1, 24) << "fak1new" << fak1new << QStringList{annex2006};
        // A null date gets the form of 2012, the same as an invoice dated on its first day.
        QTest::newRow("no date") << QDate() << "fak1new" << fak1new << QStringList{annex2006};
    }
    void formOfEachPeriod() {
        QFETCH(QDate, dats);
        QFETCH(QString, layout);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        // Called without the second argument, so the current-law setting is off and the date alone
        // chooses among the three older forms.
        const auto chosen = invoice::layoutForInvoice(sampleForm(dats));
        QCOMPARE(chosen->name(), layout);
        const QStringList pages = render(*chosen, folder_.file(layout + QStringLiteral(".pdf")));
        // Besides proving that a single line fits one page, this stops the test before first() is
        // called on an empty list.
        QCOMPARE(pages.size(), 1);
        const QString text = flat(pages.first());
        for (const QString& p : present) QVERIFY2(text.contains(p), qPrintable(p));
        for (const QString& a : absent) QVERIFY2(!text.contains(a), qPrintable(a));
        // Every form: its title, the stored totals, the words and the signatures.
        for (const QString& p : {QStringLiteral("СЧЕТ-ФАКТУРА №"), QStringLiteral("417"),
                                 QStringLiteral("Всего к оплате"), QStringLiteral("4 720.00"),
                                 QStringLiteral("Четыре тысячи семьсот двадцать рублей 00 копеек"),
                                 QStringLiteral("Главный бухгалтер"), QStringLiteral("Петрова А.А."),
                                 QStringLiteral("Индивидуальный предприниматель"), QStringLiteral("Лист 1 из 1")})
            QVERIFY2(text.contains(p), qPrintable(p));
        // The title line: the date written out, nothing for an invoice without one.
        const QStringList lines = report_testing::flatLines(
            pdfPages(folder_.file(layout + QStringLiteral(".pdf")), report_testing::TextMode::Physical).first());
        // For 29 May 2006 this gives «СЧЕТ-ФАКТУРА № 417 от 29 марта 2006 г.»: day and year come
        // from the date, the month word from the values that sampleForm fills.
        const QString expectedTitle = dats.isValid()
            ? QStringLiteral("СЧЕТ-ФАКТУРА № 417 от %1 марта %2 г.").arg(dats.day()).arg(dats.year())
            : QStringLiteral("СЧЕТ-ФАКТУРА № 417 от");
        // A form may print the line mark «(1)» after the title, and one check serves all the
        // forms, so both endings are accepted. The lines are compared whole, so for the undated
        // invoice anything else after «от» fails. On failure the first six lines are shown.
        QVERIFY2(lines.contains(expectedTitle) || lines.contains(expectedTitle + QStringLiteral(" (1)")),
                 qPrintable(lines.mid(0, 6).join(u'\n')));
    }

    void headerLineAndTotals() {
        const QStringList pages = render(*invoice::layoutForInvoice(sampleForm()), folder_.file(QStringLiteral("f.pdf")));
        QCOMPARE(pages.size(), 1);
        const QString text = flat(pages.first());
        // These searches show that each value is on the page, not where: «720.00» is also found
        // inside «4 720.00». The whole-row comparisons at the end of the test settle the places.
        const QStringList expected = {
            QStringLiteral("5 марта 2012 г."),
            QStringLiteral("Продавец ООО «Ромашка»"),
            QStringLiteral("г. Москва, ул. Лесная, д. 1"),
            QStringLiteral("7701234567/770101001"),
            QStringLiteral("Склад Ромашки, г. Химки, Складская 5"),
            QStringLiteral("Магазин Василька, г. Тверь, Речная 7"),
            QStringLiteral("п/п 88 от 02.03.2012"),
            QStringLiteral("ЗАО «Василек»"),
            QStringLiteral("г. Тверь, ул. Полевая, д. 9"),
            QStringLiteral("6901234567/690101001"),
            QStringLiteral("Российский рубль, 643"),
            // the line: name, unit code and name, quantity, price, cost, excise, rate, VAT,
            // total, country code and name, declaration
            QStringLiteral("Насос центробежный"), QStringLiteral("796"), QStringLiteral("шт"), QStringLiteral("2.5"),
            QStringLiteral("1 234.50"), QStringLiteral("3 086.25"), QStringLiteral("без акциза"), QStringLiteral("18.00"),
            QStringLiteral("555.53"), QStringLiteral("3 641.78"), QStringLiteral("156"), QStringLiteral("Китай"),
            QStringLiteral("10130010/050312/0001234"),
            // the stored totals, not the line's
            QStringLiteral("720.00"), QStringLiteral("4 720.00"),
            QStringLiteral("Иванов И.И."), QStringLiteral("(ф.и.о.)"), QStringLiteral("(подпись)"),
            QStringLiteral("Руководитель организации или иное уполномоченное лицо"),
            QStringLiteral("Примечание. Первый экземпляр - покупателю, второй экземпляр - продавцу."),
        };
        for (const QString& e : expected) QVERIFY2(text.contains(e), qPrintable(e));
        // No correction: a dash in both places.
        QVERIFY2(text.contains(QStringLiteral("ИСПРАВЛЕНИЕ № -- от --")), qPrintable(text.left(600)));
        // The column numbers under the head, and the line's values, each a row in order.
        const QStringList rows = report_testing::flatLines(pdfPages(folder_.file(QStringLiteral("f.pdf")),
                                                                    report_testing::TextMode::Physical).first());
        // Thirteen column numbers, and the row compared next has thirteen values in the same
        // order: column 7 holds the rate 18.00, column 8 the VAT 555.53, column 11 the
        // declaration.
        QVERIFY(rows.contains(QStringLiteral("1 2 2а 3 4 5 6 7 8 9 10 10а 11")));
        QVERIFY2(rows.contains(QStringLiteral("Насос центробежный 796 шт 2.5 1 234.50 3 086.25 без акциза 18.00 "
                                              "555.53 3 641.78 156 Китай 10130010/050312/0001234")),
                 qPrintable(rows.join(u'\n')));
        // In this form the totals row carries the VAT and the total with VAT alone; the stored
        // 4000.00 is not in it. The line's own 555.53 here would mean that the totals had been
        // recomputed.
        QVERIFY(rows.contains(QStringLiteral("Всего к оплате 720.00 4 720.00")));
    }

    void correctionNumberAndDate() {
        // A correction needs both parts set: the number and date in the header, and the date's
        // day, month word and year in the values, which printing would otherwise fill. The
        // expected text «ИСПРАВЛЕНИЕ № 3 от 10 апреля 2012 г.» replaces the dashes seen in
        // headerLineAndTotals.
        invoice::InvoiceForm f = sampleForm();
        f.header.nomer1 = QStringLiteral("3");
        f.header.dats1 = QDate(2012, 4, 10);
        f.values.dddd = f.header.dats1;
        f.values.nday1 = 10;
        f.values.nmes1 = QStringLiteral("апреля");
        f.values.nyear1 = 2012;
        // The invoice has one line, so once its excise is set the words «без акциза» must be gone
        // from the whole form, with 12.00 printed instead.
        f.lines.front().akciz = dec("12.00");
        const QString text = flat(render(*invoice::layoutForInvoice(f), folder_.file(QStringLiteral("c.pdf"))).join(u' '));
        QVERIFY2(text.contains(QStringLiteral("ИСПРАВЛЕНИЕ № 3 от 10 апреля 2012 г.")), qPrintable(text.left(600)));
        QVERIFY(text.contains(QStringLiteral("12.00")));
        QVERIFY(!text.contains(QStringLiteral("без акциза")));
    }

    void longInvoiceOverPages() {
        invoice::InvoiceForm f = sampleForm();
        f.lines.clear();
        // The numbers are padded to three digits so that no name is part of another: «Товар-1»
        // would also be counted inside «Товар-10», while «Товар-001» occurs once.
        for (int i = 1; i <= 60; ++i) f.lines.push_back(goods(QStringLiteral("Товар-%1").arg(i, 3, 10, QLatin1Char('0'))));
        // A name far wider than its column wraps and keeps its end.
        f.lines[30].tovar = QStringLiteral("Очень длинное наименование товара, которое не помещается в одну строку "
                                           "столбца и должно переноситься на следующие строки ячейки ХВОСТНАИМЕНОВАНИЯ");
        const QStringList pages = render(*invoice::layoutForInvoice(f), folder_.file(QStringLiteral("long.pdf")));
        QVERIFY2(pages.size() >= 2, qPrintable(QString::number(pages.size())));
        const QStringList physical = pdfPages(folder_.file(QStringLiteral("long.pdf")), report_testing::TextMode::Physical);
        QCOMPARE(physical.size(), pages.size());
        // The numbering row is looked for on each page in the physical layout, where it is one
        // line of text; the table head has to be repeated after every page break.
        for (const QString& page : physical)
            QVERIFY(report_testing::flatLines(page).contains(QStringLiteral("1 2 2а 3 4 5 6 7 8 9 10 10а 11")));
        const int n = int(pages.size());
        QString all;
        for (int p = 0; p < n; ++p) {
            const QString text = flat(pages[p]);
            QVERIFY2(text.contains(QStringLiteral("Сумма налога, предъявляемая покупателю")), qPrintable(QString::number(p)));
            QVERIFY(text.contains(QStringLiteral("Лист %1 из %2").arg(p + 1).arg(n)));
            // Comparing two truth values checks both directions: the totals and signatures must be
            // on the last page and on no other, and the seller's details on the first and on no
            // other.
            QCOMPARE(text.contains(QStringLiteral("Всего к оплате")), p == n - 1);
            QCOMPARE(text.contains(QStringLiteral("Главный бухгалтер")), p == n - 1);
            QCOMPARE(text.contains(QStringLiteral("Продавец")), p == 0);
            // The blank keeps the last word of one page from running into the first word of the
            // next.
            all += text + u' ';
        }
        for (int i = 1; i <= 60; ++i) {
            // Index 30 is the thirty-first line, the one renamed to the long text above, so
            // «Товар-031» does not exist. A count of exactly 1 for the others shows that no row is
            // lost or drawn twice at a page break.
            if (i == 31) continue;
            QCOMPARE(all.count(QStringLiteral("Товар-%1").arg(i, 3, 10, QLatin1Char('0'))), 1);
        }
        // Both the end and the beginning of the long name are looked for, so a text cut at either
        // side of its cell fails.
        QVERIFY(all.contains(QStringLiteral("ХВОСТНАИМЕНОВАНИЯ")));
        QVERIFY(all.contains(QStringLiteral("Очень длинное")));
        // Rows are in order across the pages.
        QVERIFY(all.indexOf(QStringLiteral("Товар-030")) < all.indexOf(QStringLiteral("Товар-032")));
    }

    void journalOfAPeriod() {
        // The report's totals are given, not computed here, and agree with the rows: 11800.00 +
        // 590.00 = 12390.00 and 1800.00 + 90.00 = 1890.00. The two rows are dated on the first and
        // the last day of the period.
        journal::JournalReport r;
        r.ddd1 = QDate(2012, 3, 1);
        r.ddd2 = QDate(2012, 3, 31);
        r.jjj = dec("12390.00");
        r.iii = dec("1890.00");
        journal::JournalReportRow a;
        a.nomer = data::Decimal::fromInt(15);
        a.dats = QDate(2012, 3, 1);
        a.pokup = QStringLiteral("ЗАО «Василек»");
        a.innpokup = QStringLiteral("6901234567");
        a.kpppokup = QStringLiteral("690101001");
        a.summands = dec("11800.00");
        a.nds = dec("1800.00");
        // The correction is dated after the period's end and still has to be printed in its
        // invoice's row, as «2 от 02.04.2012».
        a.nomer1 = QStringLiteral("2");
        a.dats1 = QDate(2012, 4, 2);
        // This buyer has no tax numbers and the invoice no correction, so the row also covers
        // cells with nothing to print.
        journal::JournalReportRow b;
        b.nomer = data::Decimal::fromInt(16);
        b.dats = QDate(2012, 3, 31);
        b.pokup = QStringLiteral("ИП Сидоров");
        b.summands = dec("590.00");
        b.nds = dec("90.00");
        r.rows = {a, b};
        const QStringList pages = render(journal::JournalReportLayout(r), folder_.file(QStringLiteral("j.pdf")));
        QCOMPARE(pages.size(), 1);
        const QString text = flat(pages.first());
        for (const QString& e :
             {QStringLiteral("Журнал учета выставленных счетов-фактур"), QStringLiteral("за период с 01.03.2012 по 31.03.2012"),
              QStringLiteral("Номер и дата исправления"), QStringLiteral("в т.ч. НДС"), QStringLiteral("01.03.2012"),
              QStringLiteral("ЗАО «Василек»"), QStringLiteral("6901234567/690101001"), QStringLiteral("11 800.00"),
              QStringLiteral("1 800.00"), QStringLiteral("2 от 02.04.2012"), QStringLiteral("ИП Сидоров"),
              QStringLiteral("590.00"), QStringLiteral("Итого"), QStringLiteral("12 390.00"), QStringLiteral("1 890.00"),
              QStringLiteral("Лист 1 из 1")})
            QVERIFY2(text.contains(e), qPrintable(e));
        QVERIFY(text.indexOf(QStringLiteral("ЗАО «Василек»")) < text.indexOf(QStringLiteral("ИП Сидоров")));
    }

    void emptyJournalAndALongOne() {
        // The period is given backwards on purpose: the heading must print the two dates as they
        // stand, without swapping them. With no rows there is still one page with its total line,
        // and the unset sums read 0.00.
        journal::JournalReport empty;
        empty.ddd1 = QDate(2012, 3, 31);
        empty.ddd2 = QDate(2012, 3, 1);
        const QStringList pages = render(journal::JournalReportLayout(empty), folder_.file(QStringLiteral("e.pdf")));
        QCOMPARE(pages.size(), 1);
        const QString text = flat(pages.first());
        QVERIFY(text.contains(QStringLiteral("за период с 31.03.2012 по 01.03.2012")));
        QVERIFY2(text.contains(QStringLiteral("Итого 0.00 0.00")), qPrintable(text));

        journal::JournalReport many;
        many.ddd1 = QDate(2012, 1, 1);
        many.ddd2 = QDate(2012, 12, 31);
        // The numbers run from 1001 to 1120, all four digits long, so none is part of another, and
        // the year 2012 in the dates lies outside that range. The dates run from 2 January to 30
        // April.
        for (int i = 1; i <= 120; ++i) {
            journal::JournalReportRow row;
            row.nomer = data::Decimal::fromInt(1000 + i);
            row.dats = QDate(2012, 1, 1).addDays(i);
            row.pokup = QStringLiteral("Покупатель");
            many.rows.push_back(row);
        }
        const QStringList long_ = render(journal::JournalReportLayout(many), folder_.file(QStringLiteral("m.pdf")));
        QVERIFY(long_.size() >= 2);
        QString all;
        for (int p = 0; p < long_.size(); ++p) {
            // The page text is searched as read, without joining its lines, so the column heading
            // has to stand on one line on each page.
            QVERIFY(long_[p].contains(QStringLiteral("Наименование покупателя")));
            QVERIFY(long_[p].contains(QStringLiteral("Лист %1 из %2").arg(p + 1).arg(long_.size())));
            all += long_[p];
        }
        for (int i = 1; i <= 120; ++i) QVERIFY(all.contains(QString::number(1000 + i)));
        QVERIFY(long_.last().contains(QStringLiteral("Итого")));
        // The total closes the journal once, after its last row, and must not appear as a subtotal
        // at the foot of the first page.
        QVERIFY(!long_.first().contains(QStringLiteral("Итого")));
    }

    // An amount wider than its column is set smaller on one line, never broken at the blanks
    // that group its digits: each reads whole on one line of the page, in the line's cells and
    // the totals of the 2012 form and of an edition, and in the journal's rows and total.
    void anAmountIsOneWord_data() {
        // The value picks the branch of the test and also names its PDF, so the three rows write
        // three different files.
        QTest::addColumn<QString>("form");  // "invoice", "edition" or "journal"
        QTest::newRow("the 1137 form") << "invoice";
        QTest::newRow("an edition of 2024") << "edition";
        QTest::newRow("the registration journal") << "journal";
    }
    void anAmountIsOneWord() {
        QFETCH(QString, form);
        const QString path = folder_.file(form + QStringLiteral("-amounts.pdf"));
        QStringList amounts;
        if (form == QLatin1String("journal")) {
            // The totals are larger than the single row's amounts, so finding 100 001 866 878.86
            // shows that the total column holds a long figure by itself, apart from the row's 99
            // 999 999 999.99.
            journal::JournalReport r;
            r.ddd1 = QDate(2012, 3, 1);
            r.ddd2 = QDate(2012, 3, 31);
            r.jjj = dec("100001866878.86");
            r.iii = dec("15254521049.32");
            journal::JournalReportRow row;
            row.nomer = data::Decimal::fromInt(15);
            row.dats = QDate(2012, 3, 1);
            row.pokup = QStringLiteral("ЗАО «Василек»");
            row.summands = dec("99999999999.99");
            row.nds = dec("15254521049.32");
            r.rows = {row};
            render(journal::JournalReportLayout(r), path);
            amounts = {QStringLiteral("100 001 866 878.86"), QStringLiteral("15 254 521 049.32"),
                       QStringLiteral("99 999 999 999.99")};
        } else {
            // The date of 5 November 2024 matters together with the flag passed to
            // layoutForInvoice below: with the setting on it selects the edition of 2024, and with
            // it off both dates would give the 2012 form.
            invoice::InvoiceForm f = sampleForm(form == QLatin1String("edition") ? QDate(2024, 11, 5) : QDate(2012, 3, 5));
            invoice::InvoiceLine& l = f.lines.front();
            // The amounts fit together: 1000000 × 10000.00 = 10000000000.00, with 18 % VAT of
            // 1800000000.00 and 11800000000.00 in all. The quantity is expected without grouping,
            // as «1000000», while the money amounts have their digits grouped by blanks.
            l.kolvo = dec("1000000.000");
            l.cena = dec("10000.00");
            l.stoim = dec("10000000000.00");
            l.sumnalog = dec("1800000000.00");
            l.stoimnds = dec("11800000000.00");
            f.header.summas = dec("10000000000.00");
            f.header.nds = dec("1800000000.00");
            f.header.summands = dec("11800000000.00");
            render(*invoice::layoutForInvoice(f, form == QLatin1String("edition")), path);
            amounts = {QStringLiteral("1000000"), QStringLiteral("10 000.00"), QStringLiteral("10 000 000 000.00"),
                       QStringLiteral("1 800 000 000.00"), QStringLiteral("11 800 000 000.00")};
        }
        // The physical layout is needed here: an amount broken at a blank would stand on two
        // lines, whereas reading order joined into one run would hide the break.
        const QStringList pages = pdfPages(path, report_testing::TextMode::Physical);
        QCOMPARE(pages.size(), 1);
        const QStringList lines = report_testing::flatLines(pages.first());
        for (const QString& amount : amounts) {
            // Blanks on both sides: the amount is not the end of a longer number cut short.
            const QString word = u' ' + amount + u' ';
            // The line is padded as well, so an amount at its very start or end can match. The
            // leading blank matters for «1 800 000 000.00», which is also the tail of «11 800 000
            // 000.00» and would be found there without it.
            const bool whole = std::any_of(lines.begin(), lines.end(), [&](const QString& line) {
                return (u' ' + line + u' ').contains(word);
            });
            QVERIFY2(whole, qPrintable(amount + u'\n' + lines.join(u'\n')));
        }
    }

    // Whatever font the machine has: a text wider than its box is set smaller, whole, and the
    // log says so; a word that would need less than half the size is broken instead, and the
    // log says that too; a text that fits is left as it is and not logged. DejaVu Sans is the wide
    // face a machine without the condensed one falls back to; the boxes are the 2012 form's
    // "(национальное)" column and the journal's ИНН/КПП column.
    void aTextWiderThanItsBoxShrinksWholeAndIsLogged_data() {
        // The last two columns describe the expected course: tooWide asks for a smaller size and
        // one log message, and broken adds a break inside a word. A broken row must be too wide as
        // well, since the test returns early for a text that fits.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("family");  // empty: the form font
        QTest::addColumn<double>("pointSize");
        QTest::addColumn<double>("widthMm");
        QTest::addColumn<bool>("tooWide");
        QTest::addColumn<bool>("broken");
        QTest::newRow("wide font, the unit's head")
            << "условное обозначение (национальное)" << "DejaVu Sans" << 6.0 << 19.0 << true << false;
        QTest::newRow("wide font, ИНН/КПП") << "6901234567/690101001" << "DejaVu Sans" << 8.0 << 36.0 << true << false;
        QTest::newRow("narrow box, several words") << "Насос центробежный консольный" << "" << 7.0 << 12.0 << true << false;
        // At 7 points the size may not go below 3.5, and the long word does not fit 8 mm even
        // then, so a break is expected. The row before it has a box of 12 mm, where shrinking is
        // enough.
        QTest::newRow("far too narrow") << "Насос центробежный" << "" << 7.0 << 8.0 << true << true;
        // Wide enough for the wide face too, on a machine that lacks the condensed one.
        QTest::newRow("fits") << "6901234567/690101001" << "" << 8.0 << 60.0 << false << false;
    }
    void aTextWiderThanItsBoxShrinksWholeAndIsLogged() {
        QFETCH(QString, text);
        QFETCH(QString, family);
        QFETCH(double, pointSize);
        QFETCH(double, widthMm);
        QFETCH(bool, tooWide);
        QFETCH(bool, broken);
        // The font is loaded from a fixed path, and -1 means that it could not be. The test then
        // fails at once, because a substituted font could have other widths and the row would no
        // longer show what it claims.
        if (!family.isEmpty())
            QVERIFY(QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")) >= 0);
        // Replacing just the family keeps the size and the other settings of the form font.
        QFont font = report::formFont(pointSize);
        if (!family.isEmpty()) font.setFamily(family);
        QStringList logged;
        data::setStoreLog([&](const QString& message) { logged << message; });
        const OneCell cell(text, font, widthMm);
        const QString path = folder_.file(QStringLiteral("cell.pdf"));
        const QStringList pages = render(cell, path);
        // The sink refers to the local list, so it is removed before any check can return from the
        // test.
        data::setStoreLog({});
        // The case is what it claims: the text alone is wider than its box, or not.
        QCOMPARE(cell.naturalWidth > cell.boxWidth, tooWide);
        QCOMPARE(pages.size(), 1);
        // Every letter is there; unless the log says a word was broken, every word whole.
        const QRegularExpression blanks(QStringLiteral("\\s+"));
        // Blanks are removed from both sides because wrapping puts line breaks between words, or
        // inside one when it is broken. What is left must still contain all the letters in their
        // order.
        QVERIFY2(QString(pages.first()).remove(blanks).contains(QString(text).remove(blanks)), qPrintable(pages.first()));
        if (!broken) {
            QVERIFY2(flat(pages.first()).contains(text), qPrintable(pages.first()));
            // Each word must also be a complete item between blanks, so a word with other letters
            // attached to it does not pass.
            for (const QString& word : text.split(u' '))
                QVERIFY2(pages.first().split(blanks).contains(word), qPrintable(pages.first()));
        }
        // A text that fits keeps its requested size and leaves the log empty. The checks after
        // this block hold for shrunk texts alone, hence the return.
        if (!tooWide) {
            QCOMPARE(cell.pointSize, pointSize);
            QCOMPARE(logged, QStringList());
            return;
        }
        // The lower bound applies to a broken word too: a 7-point text may be set at 3.5 points
        // but no smaller, and beyond that the word is broken instead.
        QVERIFY2(cell.pointSize < pointSize && cell.pointSize >= pointSize / 2, qPrintable(QString::number(cell.pointSize)));
        // One message per text, even when it is both shrunk and broken: the break is told in the
        // same message, which also quotes the text in full.
        QCOMPARE(logged.size(), 1);
        QVERIFY2(logged.first().contains(QStringLiteral("«%1»").arg(text)) &&
                     logged.first().contains(QStringLiteral("не помещается")),
                 qPrintable(logged.first()));
        QCOMPARE(logged.first().contains(QStringLiteral("с переносом внутри слова")), broken);
    }

private:
    // Lives as long as the test object, so a PDF stays available for a second reading within the
    // same test.
    testing_support::TempFolder folder_;
};

// Font metrics and painting need a GUI application object, which this macro sets up before it runs
// the slots.
QTEST_MAIN(PrintFormsTest)
#include "test_print_forms.moc"
