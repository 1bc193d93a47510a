// The sales book without windows: the sheet model of both layouts built from a small
// journal (VAT above, at and below zero, a correction number present and blank, a deleted
// and an undated invoice, one outside the period), an empty period with an empty supplier
// table, two exports in a row; then the written file read back with openpyxl, the command
// `journal-tool salesbook` giving the same workbook, and the writer's failures.

#include "data/database.h"
#include "salesbook/layouts.h"
#include "salesbook/sales_book.h"
#include "salesbook/sheet.h"
#include "salesbook/xlsx_writer.h"
#include "support/decimals.h"
#include "support/journal_database.h"
#include "support/temp_folder.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using data::Decimal;
using salesbook::Cell;
using salesbook::Sheet;
using testing_support::appendRecord;

namespace {

using testing_support::dec;

// One row of the test journal. Amounts stay as text until dec turns them into decimals, so no
// binary fraction gets in. The rows below are filled by position and may stop after summands, so a
// new field belongs at the end with a default; put anywhere else, it would shift the values of the
// existing rows.
struct Invoice {
    int nomer;
    QDate dats;
    const char* summas;
    const char* nds;  // nullptr: never calculated
    const char* summands;
    // nomer1 and dats1 together give the correction text of column B in the layout from 2012.
    // datkdok is shown in column H there and in column E of the earlier layout.
    const char* nomer1 = "";
    QDate dats1 = {};
    QDate datkdok = {};
    bool deleted = false;
    bool marked = false;  // kkll left set by an earlier book
};

// Storage order is not date order: 12 stands before 11, and 10, the earliest, comes last, so a
// book in storage order fails the row checks. Number 14 lies inside January 2012 and is kept out
// only by its deletion, 15 only by its blank date. Number 16 starts with a mark that a January
// book has to clear.
const std::vector<Invoice> kInvoices = {
    {12, QDate(2012, 1, 20), "100.00", nullptr, "100.00", "", {}, {}, false, false},
    {11, QDate(2012, 1, 15), "1000.00", "180.00", "1180.00", " 2 ", QDate(2012, 1, 25), QDate(2012, 1, 16)},
    {13, QDate(2012, 1, 31), "-50.00", "-9.00", "-59.00"},
    {14, QDate(2012, 1, 18), "500.00", "90.00", "590.00", "", {}, {}, true},
    {15, QDate(), "300.00", "54.00", "354.00"},
    {16, QDate(2012, 2, 1), "10.00", "1.80", "11.80", "", {}, {}, false, true},
    {10, QDate(2011, 12, 31), "200.00", "36.00", "236.00", "1", QDate(2012, 1, 2), QDate(2011, 12, 30)},
};

// A database in its own temporary folder, filled from kInvoices, with the period that the last
// book was made for. Making a book changes the marks in regist and the totals in period, so
// results have to be read before the next call of book.
struct Journal {
    explicit Journal(bool withSupplier = true) {
        db = testing_support::openDatabase(folder.path());
        regist = db->table(u"regist");
        post = db->table(u"post");
        if (withSupplier) {
            // The blanks around the name, inn and kpp are deliberate: the sheet is expected to
            // show them trimmed.
            appendRecord(*post, {{QStringLiteral("namep"), QStringLiteral("  ООО «Альфа» ")},
                                 {QStringLiteral("inn"), QStringLiteral(" 7701000001")},
                                 {QStringLiteral("kpp"), QStringLiteral("770101001 ")}});
            // A second supplier shows whether the book takes the right one: the sheet has to name
            // the first. The cursor is therefore put back on the first record before any book is
            // made.
            appendRecord(*post, {{QStringLiteral("namep"), QStringLiteral("ООО «Бета»")}});
            post->first();
        }
        for (const Invoice& i : kInvoices) {
            // The buyer's fields are built from the invoice number, with blanks at their ends, so
            // each row of a sheet shows whose data it holds: invoice 11 gives "Покупатель 11",
            // 5000000011 and 500011 once trimmed.
            testing_support::Fields f = {{QStringLiteral("nomer"), i.nomer},
                                         {QStringLiteral("dats"), i.dats},
                                         {QStringLiteral("summas"), dec(i.summas)},
                                         {QStringLiteral("summands"), dec(i.summands)},
                                         {QStringLiteral("nomer1"), QString::fromUtf8(i.nomer1)},
                                         {QStringLiteral("dats1"), i.dats1},
                                         {QStringLiteral("datkdok"), i.datkdok},
                                         {QStringLiteral("pokup"), QStringLiteral(" Покупатель %1 ").arg(i.nomer)},
                                         {QStringLiteral("innpokup"), QStringLiteral("50000000%1 ").arg(i.nomer)},
                                         {QStringLiteral("kpppokup"), QStringLiteral(" 5000%1").arg(i.nomer)},
                                         {QStringLiteral("kkll"), data::Value(i.marked)}};
            // Without a VAT amount the field is left out of the record altogether, which keeps it
            // blank. Writing 0.00 would lose the case of VAT that was never calculated.
            if (i.nds) f.emplace_back(QStringLiteral("nds"), dec(i.nds));
            appendRecord(*regist, f);
            // The deletion applies to the record just appended, so it has to come before the next
            // append.
            if (i.deleted) QVERIFY(regist->markDeleted().ok());
        }
    }
    // The export's steps for a period, as the window and the command run them.
    Sheet book(const QDate& from, const QDate& to) {
        // On failure QVERIFY executes a bare return, which a function returning a Sheet cannot
        // contain, hence the lambda. A failure is recorded but does not stop the steps that
        // follow. Clearing comes first because the marks of an earlier book would otherwise add
        // its invoices to this one.
        [&] { QVERIFY(salesbook::clearMarks(*regist).ok()); }();
        period.ddd1 = from;
        period.ddd2 = to;
        // This call marks the period's invoices and also fills the totals jjj, iii, hhh and zzz of
        // period, which is why period is a member that the tests can read afterwards.
        data::Result<Sheet> sheet = salesbook::salesBookOfPeriod(period, *db, post.get());
        // There is no sheet to return after a failure, so the whole test program stops here with
        // the message.
        if (!sheet) qFatal("sales book: %s", qPrintable(sheet.message()));
        return std::move(sheet.value());
    }
    // The numbers of the invoices whose mark is set.
    QList<int> marked() const {
        QList<int> numbers;
        // Positions start at 1. Going by position instead of through a view lets a wrong mark on a
        // deleted or undated invoice show up too.
        for (std::uint32_t p = 1; p <= regist->recordCount(); ++p)
            if (regist->record(p).logical(u"kkll")) numbers << int(regist->record(p).number(u"nomer").toDouble());
        // Storage order would give 12 before 11; sorting lets the tests list the expected numbers
        // in ascending order.
        std::sort(numbers.begin(), numbers.end());
        return numbers;
    }

    // Members are destroyed in reverse order: the leases go first, then the database, and the
    // folder with its files last. Keep folder above db and db above the leases.
    testing_support::TempFolder folder;
    std::unique_ptr<data::Database> db;
    data::TableLease regist, post;
    state::Period period;
};

// Keeps three kinds of emptiness apart: a cell that was not written gives the text "<unwritten>",
// a written cell without a value gives an invalid QVariant, and an empty text gives an empty
// string. A check against QVariant() therefore also proves that the cell exists.
QVariant valueOf(const Sheet& sheet, const char* a1) {
    const Cell* c = sheet.cell(QString::fromLatin1(a1));
    if (!c) return QStringLiteral("<unwritten>");
    if (const auto* t = std::get_if<QString>(&c->value)) return *t;
    if (const auto* n = std::get_if<double>(&c->value)) return *n;
    return QVariant();
}

// A cell that was not written yields the default format, so a comparison with any other format
// fails for it.
salesbook::CellFormat formatOf(const Sheet& sheet, const char* a1) {
    const Cell* c = sheet.cell(QString::fromLatin1(a1));
    return c ? c->format : salesbook::CellFormat{};
}

// Body format: framed, centred, top, wrapped, with its size and number format.
salesbook::CellFormat body(int size, bool numberFormat = false, std::uint8_t lines = salesbook::kFramed) {
    // Filled by position: bold, font size, border lines, number format, then the three switches
    // for centring, top alignment and wrapping.
    return {false, size, lines, numberFormat, true, true, true};
}

// Runs the Python reader on a written workbook and returns its JSON. If the script exits with a
// code other than 0 the result is an empty object, so callers that need the file to be readable
// check for that.
QJsonObject readBack(const QString& path) {
    int code = -1;
    const QString json = testing_support::runPython(QStringLiteral("xlsx_readback.py"), {path}, &code);
    if (code != 0) return {};
    return QJsonDocument::fromJson(json.toUtf8()).object();
}

}  // namespace

// Each test builds its own Journal or folder, so marks, totals and files of one cannot reach
// another. The slot ending in _data supplies the rows for the test of the same name, which runs
// once per row.
class TestSalesBook : public QObject {
    Q_OBJECT
private slots:
    void layoutFrom2012RowsTotalsAndMarks();
    void periodAcross2012UsesTheEarlierLayout();
    void emptyPeriodWithoutSupplier();
    void twoExportsInARow();
    void writtenFileReadsBack_data();
    void writtenFileReadsBack();
    void commandWritesTheSameWorkbook();
    void writeRemovesWhatACutWriteOfTheBookLeft();
    void writerFailuresLeaveNoFile();
    void writerFailuresSayTheCauseInRussianAlone();
};

void TestSalesBook::layoutFrom2012RowsTotalsAndMarks() {
    Journal j;
    const Sheet s = j.book(QDate(2012, 1, 1), QDate(2012, 1, 31));
    // The marks: only the period's live, dated invoices; the old mark on 16 is gone.
    QCOMPARE(j.marked(), (QList<int>{11, 12, 13}));
    // From invoices 11, 12 and 13: 1180.00 + 100.00 - 59.00 = 1221.00. Only the VAT above zero
    // enters iii and only its base enters hhh, so the -9.00 of invoice 13 does not reduce 180.00.
    // The blank VAT of invoice 12 counts as zero and puts its 100.00 into zzz.
    QCOMPARE(j.period.jjj, dec("1221.00"));
    QCOMPARE(j.period.iii, dec("180.00"));
    QCOMPARE(j.period.hhh, dec("1000.00"));
    QCOMPARE(j.period.zzz, dec("100.00"));

    QCOMPARE(s.name, QStringLiteral("Книга продаж"));
    QVERIFY(s.gridLines && s.landscape && s.a4);
    QCOMPARE(s.printZoom, 80);
    QCOMPARE(valueOf(s, "A1"), QVariant(QStringLiteral("КНИГА ПРОДАЖ")));
    QCOMPARE(formatOf(s, "A1"), (salesbook::CellFormat{true, 13, 0, false, false, false, false}));
    QCOMPARE(valueOf(s, "A3"), QVariant(QStringLiteral("Продавец: ООО «Альфа»")));
    QCOMPARE(valueOf(s, "A4"), QVariant(QStringLiteral("Идентификационный номер и код причины постановки на учет "
                                                       "налогоплательщика-продавца: ИНН 7701000001  КПП 770101001")));
    QCOMPARE(valueOf(s, "A5"), QVariant(QStringLiteral("Продажа за период с 01.01.2012  по 31.01.2012")));
    // Pairs of column number and width in characters, counted from 1: E, F, G and N. The other
    // columns have no width of their own.
    QCOMPARE(s.columnWidths(), (std::vector<std::pair<int, double>>{{5, 10}, {6, 10}, {7, 10}, {14, 10}}));

    // Heads: merged ranges, N9 and N10 apart, exact texts with their trailing blanks.
    QCOMPARE(s.merges().size(), std::size_t(15));
    QVERIFY(std::find(s.merges().begin(), s.merges().end(), *salesbook::parseRange(QStringLiteral("Q8:Q10"))) !=
            s.merges().end());
    // Column 14 is N. No merged range may start there from row 9 down, or N9 and N10 would become
    // one cell and lose the single blank expected in N10.
    QVERIFY(std::none_of(s.merges().begin(), s.merges().end(),
                         [](const salesbook::Range& r) { return r.firstColumn == 14 && r.firstRow >= 9; }));
    QCOMPARE(valueOf(s, "C7"), QVariant(QStringLiteral("Номер и дата корректи-ровочного счета-фактуры продавца")));
    QCOMPARE(valueOf(s, "J9"), QVariant(QStringLiteral("18 процентов ")));
    QCOMPARE(valueOf(s, "N10"), QVariant(QStringLiteral(" ")));
    QCOMPARE(formatOf(s, "A10"), body(10));  // every cell of a merged head is framed
    QCOMPARE(formatOf(s, "K10"), body(9));
    QCOMPARE(valueOf(s, "A8"), QVariant());  // a merged cell keeps only the top-left value
    QStringList numbers;
    // Builds A11 to Q11 and joins the column numbers into one string, so a wrong or shifted number
    // shows with its neighbours in the failure text.
    for (int c = 1; c <= 17; ++c) numbers << valueOf(s, qPrintable(salesbook::columnName(c) + QStringLiteral("11"))).toString();
    QCOMPARE(numbers.join(u' '), QStringLiteral("1 1а 1б 1в 2 3 3а 3б 4 5а 5б 6а 6б 7 8а 8б 9"));
    QCOMPARE(formatOf(s, "B11"), body(10));

    // Rows in the view's order (date, then number): 11, 12, 13.
    QCOMPARE(valueOf(s, "A12"), QVariant(QStringLiteral("15.01.2012, №11")));
    // The correction number is stored as " 2 " and appears trimmed, after its date.
    QCOMPARE(valueOf(s, "B12"), QVariant(QStringLiteral("25.01.2012, №2")));
    // A missing correction gives an empty text in a written cell, not a cell without a value,
    // hence QVariant(QString()) and not QVariant().
    QCOMPARE(valueOf(s, "B13"), QVariant(QString()));  // no correction
    QCOMPARE(valueOf(s, "C12"), QVariant(QString()));
    QCOMPARE(valueOf(s, "E12"), QVariant(QStringLiteral("Покупатель 11")));
    QCOMPARE(valueOf(s, "F12"), QVariant(QStringLiteral("5000000011")));
    QCOMPARE(valueOf(s, "G12"), QVariant(QStringLiteral("500011")));
    QCOMPARE(valueOf(s, "H12"), QVariant(QStringLiteral("16.01.2012")));
    // Invoice 12 has no datkdok. An empty date keeps its dots here, while the missing correction
    // in column B leaves nothing at all.
    QCOMPARE(valueOf(s, "H13"), QVariant(QStringLiteral("  .  .    ")));
    struct Row {
        int row;
        QVariant total, base, vat, zero;
    };
    const QVariant dash(QStringLiteral("-"));
    // One line per sheet row. Row 12 is invoice 11 with VAT above zero: total, base and VAT. Row
    // 13 is invoice 12 with blank VAT: the base goes to column N and J and K get dashes. Row 14 is
    // invoice 13 with negative VAT: only the total is shown. Row 15 holds the totals.
    for (const Row& r : {Row{12, 1180.0, 1000.0, 180.0, dash}, Row{13, 100.0, dash, dash, 100.0},
                         Row{14, -59.0, dash, dash, dash}, Row{15, 1221.0, 1000.0, 180.0, 100.0}}) {
        const QByteArray n = QByteArray::number(r.row);
        QCOMPARE(valueOf(s, "I" + n), r.total);
        QCOMPARE(valueOf(s, "J" + n), r.base);
        QCOMPARE(valueOf(s, "K" + n), r.vat);
        QCOMPARE(valueOf(s, "N" + n), r.zero);
        // These columns hold a dash in every row checked, the totals row included, and in the
        // larger font without the number format.
        for (const char* c : {"L", "M", "O", "P", "Q"}) {
            QCOMPARE(valueOf(s, QByteArray(c) + n), dash);
            QCOMPARE(formatOf(s, QByteArray(c) + n), body(10));
        }
        for (const char* c : {"I", "J", "K", "N"}) QCOMPARE(formatOf(s, QByteArray(c) + n), body(8, true));
        // The layout ends at Q, the 17th column, so nothing may be written in the 18th.
        QVERIFY(!s.cell(r.row, 18));
    }
    QCOMPARE(formatOf(s, "A13"), body(8));
    QCOMPARE(formatOf(s, "H14"), body(8));

    // Totals row 15: the label and the cells between it and the sales total.
    QCOMPARE(valueOf(s, "A15"), QVariant(QStringLiteral("Всего: (3 записей.)")));
    QCOMPARE(formatOf(s, "A15"),
             (salesbook::CellFormat{true, 10, salesbook::kLeft | salesbook::kTop | salesbook::kBottom, false, false, false, false}));
    // B15 exists but has no value, unlike D15 and E15, which hold one blank. The bottom line runs
    // from A15 through these cells, and H15 closes the frame on the right, next to the sales total
    // in I.
    QCOMPARE(valueOf(s, "B15"), QVariant());
    QCOMPARE(formatOf(s, "B15"), body(10, false, salesbook::kBottom));
    QCOMPARE(formatOf(s, "C15"), body(10, false, salesbook::kBottom));
    QCOMPARE(valueOf(s, "D15"), QVariant(QStringLiteral(" ")));
    QCOMPARE(formatOf(s, "D15"), body(10, false, salesbook::kBottom));
    QCOMPARE(valueOf(s, "E15"), QVariant(QStringLiteral(" ")));
    QCOMPARE(formatOf(s, "H15"), body(10, false, salesbook::kRight | salesbook::kBottom));

    // Signatures from row 14 + n; 16 + n, 18 + n and 13 + n stay empty.
    QCOMPARE(valueOf(s, "A17"), QVariant(QStringLiteral("Руководитель организации")));
    QCOMPARE(valueOf(s, "A18"), QVariant(QStringLiteral("или иное уполномоченное лицо")));
    QCOMPARE(valueOf(s, "A20"), QVariant(QStringLiteral("Индивидуальный предприниматель ")));
    QCOMPARE(valueOf(s, "A23"), QVariant(QStringLiteral("регистрации индивидуального предпринимателя")));
    QCOMPARE(formatOf(s, "A22"), (salesbook::CellFormat{false, 10, 0, false, false, false, false}));
    // With n = 3 rows these are 13 + n, 16 + n and 18 + n. The last signature line is 20 + n,
    // which gives the 23 rows checked below.
    for (int row : {16, 19, 21}) QVERIFY(!s.cell(row, 1));
    QCOMPARE(s.rowCount(), 23);
}

// A period that starts on the last day of 2011 and ends in 2012 takes the layout of 14 columns for
// all its rows, including those of 2012.
void TestSalesBook::periodAcross2012UsesTheEarlierLayout() {
    Journal j;
    const Sheet s = j.book(QDate(2011, 12, 31), QDate(2012, 1, 31));
    QCOMPARE(j.marked(), (QList<int>{10, 11, 12, 13}));
    QCOMPARE(s.printZoom, 0);
    QCOMPARE(s.columnCount(), 14);
    QCOMPARE(s.columnWidths(), (std::vector<std::pair<int, double>>{{11, 10}}));
    QCOMPARE(valueOf(s, "B7"), QVariant(QStringLiteral("Наименование покупателя")));
    QCOMPARE(valueOf(s, "N8"), QVariant(QStringLiteral("продажи, освобождаемые от налога")));
    QCOMPARE(valueOf(s, "D11"), QVariant(QStringLiteral("3а")));
    // The invoice of 31.12.2011 first; its correction number does not show.
    QCOMPARE(valueOf(s, "A12"), QVariant(QStringLiteral("31.12.2011, №10")));
    // Column B holds the buyer here, where the layout from 2012 has the correction, so the
    // correction number "1" of invoice 10 has no place in this sheet.
    QCOMPARE(valueOf(s, "B12"), QVariant(QStringLiteral("Покупатель 10")));
    QCOMPARE(valueOf(s, "E12"), QVariant(QStringLiteral("30.12.2011")));
    QCOMPARE(valueOf(s, "F12"), QVariant(236.0));
    QCOMPARE(valueOf(s, "K13"), QVariant(QStringLiteral("-")));  // 11 is taxed
    QCOMPARE(valueOf(s, "K14"), QVariant(100.0));                // 12 has no VAT
    QCOMPARE(valueOf(s, "A16"), QVariant(QStringLiteral("Всего: (4 записей.)")));
    // The January total of 1221.00 plus the 236.00 of invoice 10. With four rows the totals stand
    // in row 12 + 4 = 16.
    QCOMPARE(valueOf(s, "F16"), QVariant(1457.0));
    QCOMPARE(valueOf(s, "B16"), QVariant());
    QCOMPARE(valueOf(s, "D16"), QVariant(QStringLiteral(" ")));
    QCOMPARE(formatOf(s, "D16"), body(10, false, salesbook::kBottom));
    QCOMPARE(formatOf(s, "E16"), body(10, false, salesbook::kRight | salesbook::kBottom));
    QCOMPARE(valueOf(s, "A18"), QVariant(QStringLiteral("Руководитель подразделения или уполномоченное лицо")));
    // This layout has a single signature line, at 14 + 4 = 18, and it is also the last row.
    QCOMPARE(s.rowCount(), 18);
    // The first day alone decides: 01.01.2012 takes the layout from 2012.
    QCOMPARE(salesbook::sheetLayoutFor(QDate(2012, 1, 1)).columns.size(), std::size_t(17));
    QCOMPARE(salesbook::sheetLayoutFor(QDate(2011, 12, 31)).columns.size(), std::size_t(14));
}

// A reversed period selects nothing and still has to give a complete sheet: heads, a totals row
// directly below them and the signatures, with blank supplier details instead of an error.
void TestSalesBook::emptyPeriodWithoutSupplier() {
    Journal j(false);
    const Sheet s = j.book(QDate(2012, 3, 31), QDate(2012, 3, 1));  // the end before the start
    QVERIFY(j.marked().isEmpty());
    QCOMPARE(valueOf(s, "A3"), QVariant(QStringLiteral("Продавец: ")));
    QVERIFY(valueOf(s, "A4").toString().endsWith(QStringLiteral("ИНН   КПП ")));
    QCOMPARE(valueOf(s, "A12"), QVariant(QStringLiteral("Всего: (0 записей.)")));
    // In the totals row an empty sum is the number zero. The dash is for invoice rows that have no
    // amount in the column.
    for (const char* c : {"I12", "J12", "K12", "N12"}) QCOMPARE(valueOf(s, c), QVariant(0.0));
    QCOMPARE(valueOf(s, "A14"), QVariant(QStringLiteral("Руководитель организации")));
    QCOMPARE(valueOf(s, "A19"), QVariant(QStringLiteral("Реквизиты свидетельства о государственной")));
    // The row arithmetic is the same as with invoices, now with n = 0: totals in 12, signatures
    // from 14, the last line in 20.
    QCOMPARE(s.rowCount(), 20);
}

// The second book must not carry over invoices marked by the first. The first book also cleared
// the mark that 16 had from the start, so the mark found on 16 afterwards was set by the second.
void TestSalesBook::twoExportsInARow() {
    Journal j;
    j.book(QDate(2011, 12, 1), QDate(2012, 1, 31));
    QCOMPARE(j.marked(), (QList<int>{10, 11, 12, 13}));
    const Sheet s = j.book(QDate(2012, 2, 1), QDate(2012, 2, 29));
    QCOMPARE(j.marked(), (QList<int>{16}));
    QCOMPARE(valueOf(s, "A12"), QVariant(QStringLiteral("01.02.2012, №16")));
    QCOMPARE(valueOf(s, "A13"), QVariant(QStringLiteral("Всего: (1 записей.)")));
    QCOMPARE(j.period.jjj, dec("11.80"));
}

// One row for each layout. Both periods end on 31.01.2012, so only the start makes the difference:
// 17 columns up to Q, or 14 up to N.
void TestSalesBook::writtenFileReadsBack_data() {
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QString>("lastColumn");
    QTest::newRow("from 2012") << QDate(2012, 1, 1) << QStringLiteral("Q");
    QTest::newRow("before 2012") << QDate(2011, 12, 1) << QStringLiteral("N");
}

void TestSalesBook::writtenFileReadsBack() {
    QFETCH(QDate, from);
    QFETCH(QString, lastColumn);
    Journal j;
    const Sheet s = j.book(from, QDate(2012, 1, 31));
    const QString path = salesbook::freeBookPath(j.folder.path(), from, QDate(2012, 1, 31));
    QVERIFY(path.endsWith(QStringLiteral("Книга продаж за %1-31.01.2012.xlsx").arg(from.toString(u"dd.MM.yyyy"))));
    QVERIFY(salesbook::writeXlsx(s, path).ok());
    // The plain name is taken once the file is written, so the same request now gets the name with
    // (2). Asking for a path does not itself reserve it, which is why the first path is still free
    // at the write.
    QVERIFY(salesbook::freeBookPath(j.folder.path(), from, QDate(2012, 1, 31)).endsWith(QStringLiteral("31.01.2012 (2).xlsx")));
    const QJsonObject book = readBack(path);
    QVERIFY(!book.isEmpty());
    QCOMPARE(book[u"sheets"].toVariant().toStringList(), QStringList{QStringLiteral("Книга продаж")});
    QCOMPARE(book[u"orientation"].toString(), QStringLiteral("landscape"));
    QCOMPARE(book[u"paperSize"].toInt(), 9);  // A4, not a spreadsheet's fallback to Letter
    QCOMPARE(book[u"scale"].toInt(), s.printZoom);  // none: 0
    QVERIFY(book[u"gridLines"].toBool());
    QStringList merged;
    for (const salesbook::Range& r : s.merges()) merged << salesbook::rangeName(r);
    // Sorted as text, so the comparison does not depend on the order in which the model merged its
    // ranges.
    merged.sort();
    QCOMPARE(book[u"merged"].toVariant().toStringList(), merged);
    const QJsonObject widths = book[u"widths"].toObject();
    // The loop below looks only at the model's columns; equal sizes rule out extra widths in the
    // file.
    QCOMPARE(widths.size(), qsizetype(s.columnWidths().size()));
    for (const auto& [column, width] : s.columnWidths()) {
        // A width of 10 characters is stored as 10.7109375 (the cell padding added).
        QCOMPARE(widths[salesbook::columnName(column)].toDouble(), 10.7109375);
    }
    // Parsing Q1 or N1 turns the letter into its column number, 17 or 14.
    QCOMPARE(book[u"maxColumn"].toInt(), salesbook::parseRange(lastColumn + QStringLiteral("1"))->firstColumn);
    QCOMPARE(book[u"maxRow"].toInt(), s.rowCount());

    // Every cell of the model, as the reader finds it.
    const QJsonObject cells = book[u"cells"].toObject();
    int compared = 0;
    for (int r = 1; r <= s.rowCount(); ++r) {
        for (int c = 1; c <= s.columnCount(); ++c) {
            const Cell* cell = s.cell(r, c);
            const QString a1 = salesbook::columnName(c) + QString::number(r);
            if (!cell) {
                // A cell the model does not have must be absent from the file as well, even as an
                // empty formatted one.
                QVERIFY2(!cells.contains(a1), qPrintable(a1));
                continue;
            }
            const QJsonObject x = cells[a1].toObject();
            // A cell missing from the JSON reads as an empty object; it is caught here, with its
            // address, before its values are compared.
            QVERIFY2(!x.isEmpty(), qPrintable(a1));
            const auto* text = std::get_if<QString>(&cell->value);
            const auto* number = std::get_if<double>(&cell->value);
            if (number) {
                QCOMPARE(x[u"kind"].toString(), QStringLiteral("number"));
                QCOMPARE(x[u"value"].toDouble(), *number);
            } else if (text && !text->isEmpty()) {
                QCOMPARE(x[u"kind"].toString(), QStringLiteral("text"));
                QCOMPARE(x[u"value"].toString(), *text);
            } else {
                // An empty text and a missing value come back alike: a cell with a format and no
                // content.
                QCOMPARE(x[u"kind"].toString(), QStringLiteral("none"));
            }
            const salesbook::CellFormat& f = cell->format;
            // A font size of 0 in the model means that none was set, and the file then has the
            // default of 11.
            QVERIFY2(x[u"size"].toDouble() == (f.fontSize ? double(f.fontSize) : 11.0), qPrintable(a1));
            QCOMPARE(x[u"bold"].toBool(), f.bold);
            // A default QJsonValue is null and differs from the undefined value of a missing key,
            // so the reader has to report an absent line explicitly as null.
            const auto line = [](bool on) { return on ? QJsonValue(QStringLiteral("thin")) : QJsonValue(); };
            QCOMPARE(x[u"left"], line(f.borders & salesbook::kLeft));
            QCOMPARE(x[u"right"], line(f.borders & salesbook::kRight));
            QCOMPARE(x[u"top"], line(f.borders & salesbook::kTop));
            QCOMPARE(x[u"bottom"], line(f.borders & salesbook::kBottom));
            QCOMPARE(x[u"horizontal"], f.centred ? QJsonValue(QStringLiteral("center")) : QJsonValue());
            QCOMPARE(x[u"vertical"], f.top ? QJsonValue(QStringLiteral("top")) : QJsonValue());
            QCOMPARE(x[u"wrap"].toBool(), f.wrap);
            QCOMPARE(x[u"format"].toString(), f.numberFormat ? QStringLiteral("0.00") : QStringLiteral("General"));
            ++compared;
        }
    }
    // The loops cover only the model's rows and columns. Equal counts show that the file has no
    // cells beyond them.
    QCOMPARE(cells.size(), qsizetype(compared));
    // A few cells by name, so that a fault shared by the model and the file shows too.
    QCOMPARE(cells[lastColumn == u"Q" ? u"J9" : u"G9"].toObject()[u"value"].toString(), QStringLiteral("18 процентов "));
    // The first ten characters of A12 are the date of the first invoice: 11 in the later layout,
    // 10 in the earlier one.
    QCOMPARE(cells[u"A12"].toObject()[u"value"].toString().left(10), from.year() == 2012 ? QStringLiteral("15.01.2012")
                                                                                        : QStringLiteral("31.12.2011"));
}

// Runs the command as a separate process on the same database and compares its workbook, marks and
// exit codes with what the direct calls give.
void TestSalesBook::commandWritesTheSameWorkbook() {
    Journal j;
    const Sheet s = j.book(QDate(2012, 1, 1), QDate(2012, 1, 31));
    const QString direct = j.folder.file(QStringLiteral("direct.xlsx"));
    QVERIFY(salesbook::writeXlsx(s, direct).ok());
    // The command marks the invoices itself: an earlier book's marks are cleared first.
    j.book(QDate(2012, 2, 1), QDate(2012, 2, 29));
    // The database and both leases are given up here, so the command works on what is stored in
    // the folder and not on tables this process still holds open.
    j.db.reset();
    j.regist = {};
    j.post = {};
    const QString byTool = j.folder.file(QStringLiteral("tool.xlsx"));
    QProcess tool;
    tool.start(QStringLiteral(JOURNAL_TOOL_PATH),
               {QStringLiteral("-C"), j.folder.path(), QStringLiteral("salesbook"), QStringLiteral("01.01.2012"),
                QStringLiteral("31.01.2012"), byTool});
    QVERIFY(tool.waitForFinished(60000));
    QCOMPARE(tool.exitCode(), 0);
    // Both files are compared as the reader sees them, by content and format, not byte by byte.
    QCOMPARE(readBack(byTool), readBack(direct));
    // Opened again to see the marks that the command stored. The book of February had left only 16
    // marked, so finding 11, 12 and 13 shows that the command both cleared and set marks.
    j.db = testing_support::openDatabase(j.folder.path());
    j.regist = j.db->table(u"regist");
    QCOMPARE(j.marked(), (QList<int>{11, 12, 13}));
    // Released again before the command is started on this folder for the two refused calls.
    j.regist = {};
    j.db.reset();
    // The file is never replaced, and a bad date writes nothing.
    for (const QStringList& args : {QStringList{QStringLiteral("01.01.2012"), QStringLiteral("31.01.2012"), byTool},
                                    QStringList{QStringLiteral("2012-01-01"), QStringLiteral("31.01.2012"),
                                                j.folder.file(QStringLiteral("bad.xlsx"))}}) {
        tool.start(QStringLiteral(JOURNAL_TOOL_PATH),
                   QStringList{QStringLiteral("-C"), j.folder.path(), QStringLiteral("salesbook")} + args);
        QVERIFY(tool.waitForFinished(60000));
        // Both refusals, an existing target and a date in the wrong form, end with exit code 1 and
        // a text on the error stream.
        QCOMPARE(tool.exitCode(), 1);
        QVERIFY(!QString::fromUtf8(tool.readAllStandardError()).isEmpty());
    }
    QVERIFY(!QFile::exists(j.folder.file(QStringLiteral("bad.xlsx"))));
}

// First a write that succeeds, to have a file with known content and permissions, then writes that
// must fail without changing that file or leaving a temporary one.
void TestSalesBook::writerFailuresLeaveNoFile() {
    testing_support::TempFolder folder;
    Sheet s;
    s.name = QStringLiteral("Книга продаж");
    // Soft hyphens and blanks at either end reach the file as they are.
    const QString text = QStringLiteral("  корректи\u00ADровочного ");
    // Select sets the range that the next calls work on: the text goes to B2:C3 and the merge
    // joins the same cells, so the reader finds it in B2.
    s.select(QStringLiteral("B2:C3"));
    s.setValue(text);
    s.merge();
    const QString path = folder.file(QStringLiteral("книга.xlsx"));
    // The mask is fixed so that the expected mode does not depend on how the test was started:
    // 0666 without the bits of 022 is 0644.
    const mode_t mask = ::umask(022);
    QVERIFY(salesbook::writeXlsx(s, path).ok());
    ::umask(mask);
    // A file of the user's like any other, not the private mode of its temporary name.
    struct stat written {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &written), 0);
    // st_mode also carries the file type; only the permission bits are compared.
    QCOMPARE(written.st_mode & 0777, mode_t(0644));
    const QJsonObject book = readBack(path);
    QCOMPARE(book[u"cells"].toObject()[u"B2"].toObject()[u"value"].toString(), text);
    QCOMPARE(book[u"merged"].toVariant().toStringList(), QStringList{QStringLiteral("B2:C3")});

    // An existing file is not replaced.
    const QByteArray before = testing_support::readFile(path);
    const data::Status again = salesbook::writeXlsx(s, path);
    QVERIFY(!again.ok());
    QVERIFY(again.message().contains(QStringLiteral("уже существует")));
    QCOMPARE(testing_support::readFile(path), before);

    // A folder that is not there, or that cannot be written: a message, and nothing left.
    const data::Status missing = salesbook::writeXlsx(s, folder.file(QStringLiteral("нет/книга.xlsx")));
    QVERIFY(!missing.ok());
    QVERIFY(missing.message().contains(QStringLiteral("нельзя записать")));
    const QString locked = folder.file(QStringLiteral("locked"));
    QVERIFY(QDir().mkdir(locked));
    // 0500 lets the owner list and enter the folder but not create files in it.
    QVERIFY(::chmod(QFile::encodeName(locked).constData(), 0500) == 0);
    // Root may write in spite of the mode, so the refusal cannot be brought about; the test ends
    // here as skipped instead of failing.
    if (::access(QFile::encodeName(locked).constData(), W_OK) == 0) QSKIP("running as root: every folder can be written");
    const data::Status refused = salesbook::writeXlsx(s, locked + QStringLiteral("/книга.xlsx"));
    QVERIFY(!refused.ok());
    QVERIFY(refused.message().contains(QStringLiteral("нельзя записать")));
    // Hidden entries are listed too, because the temporary names start with a dot.
    QVERIFY(QDir(locked).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden).isEmpty());
}

// A temporary file left by an interrupted write is named after its book: a dot, the book's name, a
// hyphen, six characters and .part. Writing книга.xlsx removes the leftover of that name and must
// leave the one of another book alone.
void TestSalesBook::writeRemovesWhatACutWriteOfTheBookLeft() {
    testing_support::TempFolder folder;
    Sheet s;
    s.name = QStringLiteral("Книга продаж");
    s.select(QStringLiteral("A1"));
    s.setValue(QStringLiteral("1"));
    const QString cut = folder.file(QStringLiteral(".книга-Ab12Cd.part"));
    const QString other = folder.file(QStringLiteral(".другая-Ab12Cd.part"));
    testing_support::writeFile(cut, "cut short");
    testing_support::writeFile(other, "another book's");
    QVERIFY(salesbook::writeXlsx(s, folder.file(QStringLiteral("книга.xlsx"))).ok());
    QVERIFY(!QFileInfo::exists(cut));
    QVERIFY(QFileInfo::exists(other));
    // Two files remain: the finished book and the other book's leftover. A temporary file of this
    // write would make it three.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

// What the process wrote to its standard error stream while `run` ran.
template <typename Run>
QByteArray stderrOf(Run run) {
    // Text already buffered belongs to the real stream and has to leave before the descriptor is
    // switched.
    std::fflush(stderr);
    // mkstemp writes the chosen name into this array, so it must be a modifiable array and not a
    // pointer to a literal.
    char name[] = "/tmp/stderr-XXXXXX";
    const int sink = ::mkstemp(name);
    // A copy of the real descriptor, needed to restore it afterwards. The switch is made on the
    // descriptor, so output from C code that bypasses Qt is caught as well.
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(sink, STDERR_FILENO);
    run();
    // Flushed while the descriptor still points to the file; otherwise buffered text would go to
    // the real stream and the result would look empty.
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    ::close(sink);
    // Read through its name, since the descriptor is closed by now, and therefore before the file
    // is unlinked.
    QByteArray text = testing_support::readFile(QString::fromLatin1(name));
    ::unlink(name);
    return text;
}

// Each failure is one Russian message naming its true cause, and the writer's library
// prints nothing of its own.
void TestSalesBook::writerFailuresSayTheCauseInRussianAlone() {
    testing_support::TempFolder folder;
    Sheet s;
    s.name = QStringLiteral("Книга продаж");
    // Forty rows give the write enough steps for its progress call to report 20 before it is
    // finished.
    for (int r = 1; r <= 40; ++r) {
        s.select(QStringLiteral("A%1").arg(r));
        s.setValue(QStringLiteral("строка %1").arg(r));
    }
    // The folder goes away while the book is written: the library fails to create the file.
    const QString gone = folder.file(QStringLiteral("уйдёт"));
    QVERIFY(QDir().mkdir(gone));
    // Declared outside the lambda because stderrOf returns only the captured text, and the status
    // of the write is needed as well.
    data::Status removed;
    const QByteArray printed = stderrOf([&] {
        removed = salesbook::writeXlsx(s, gone + QStringLiteral("/книга.xlsx"), [&](int done, int) {
            // The folder existed when the write began, so a check made only at the start cannot
            // find this failure.
            if (done == 20) QDir(gone).removeRecursively();
        });
    });
    QVERIFY(!removed.ok());
    QVERIFY2(printed.isEmpty(), printed.constData());
    QVERIFY2(removed.message().contains(QStringLiteral("такой папки нет")), qPrintable(removed.message()));
    // The cause is the vanished folder, so the message must not speak of a lack of disk space.
    QVERIFY2(!removed.message().contains(QStringLiteral("места")), qPrintable(removed.message()));

    // A name the folder cannot take is said to be too long, before anything is written.
    const QString tooLong = folder.file(QString(200, QChar(0x0416)) + QStringLiteral(".xlsx"));
    const data::Status refused = salesbook::writeXlsx(s, tooLong);
    QVERIFY(!refused.ok());
    QVERIFY2(refused.message().contains(QStringLiteral("слишком длинное")), qPrintable(refused.message()));
    QVERIFY(QDir(folder.path()).entryList({QStringLiteral(".*.part")}, QDir::Files | QDir::Hidden).isEmpty());

    // A name that fits is written, though a temporary name made longer from it would not fit.
    const QString longest = folder.file(QString(250, QLatin1Char('k')) + QStringLiteral(".xlsx"));
    const data::Status written = salesbook::writeXlsx(s, longest);
    QVERIFY2(written.ok(), qPrintable(written.message()));
    // The last row is read back to show that the book under the longest name is complete.
    QCOMPARE(readBack(longest)[u"cells"].toObject()[u"A40"].toObject()[u"value"].toString(), QStringLiteral("строка 40"));
}

// Starts the tests with a core application only, so they run without a display; QProcess needs no
// more than that.
QTEST_GUILESS_MAIN(TestSalesBook)
#include "test_sales_book.moc"
