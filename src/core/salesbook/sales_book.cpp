/*
 * Marks the invoices of a period, sums them up and writes the book into a Sheet in memory.
 * salesBookOfPeriod() ties the steps together: markPeriod() puts the totals into the period and
 * hands on the invoices' positions, openReggi() turns those into a view, and buildSalesBook()
 * writes a row for each record of it. The period carries the totals between the steps, so building
 * before marking would print whatever totals it held. Old marks are not cleared on that path;
 * clearMarks() is a separate call, to be made first.
 */
#include "salesbook/sales_book.h"

#include "format/formats.h"
#include "queries/invoices_of_period.h"
#include "queries/period_totals.h"

#include <QDir>
#include <QFileInfo>
#include <QLatin1StringView>

#include <compare>
#include <utility>

namespace salesbook {
namespace {

const QString kDash = QStringLiteral("-");

// The three cell formats of the book.
void heading(Sheet& sheet, int row, const QString& text, int size, bool bold = false) {
    // Headings stay in column A, unmerged and unwrapped, so a long text runs on over the empty
    // cells to its right.
    sheet.select(row, 1);
    sheet.setValue(text);
    if (bold) sheet.setBold();
    sheet.setFontSize(size);
}

// The text goes into every cell of the range first, and merge() then empties all but the top-left
// one. The frame stays on each cell, so the merged area keeps lines on all its edges.
void head(Sheet& sheet, const HeadCell& cell) {
    // With a bad range nothing is selected: this head is left out and the next ones still follow.
    if (!sheet.select(QString::fromLatin1(cell.range))) return;
    sheet.setValue(QString::fromUtf8(cell.text));
    sheet.setFontSize(cell.fontSize);
    sheet.setBorders(kFramed);
    sheet.centre();
    sheet.alignTop();
    sheet.setWrap();
    if (!sheet.selection().single()) sheet.merge();
}

// The body format on the selected cell, with `lines` in place of the frame.
void body(Sheet& sheet, int size, bool numberFormat, std::uint8_t lines = kFramed) {
    // No value is touched here; callers set it themselves, or leave the cell without one as for a
    // Nothing total.
    sheet.setBorders(lines);
    sheet.centre();
    sheet.alignTop();
    sheet.setWrap();
    sheet.setFontSize(size);
    if (numberFormat) sheet.setNumberFormat();
}

// Goes by column, not by what the row holds: a "-" in a taxed column gets the number format too,
// which does not change how a text is shown.
bool isAmount(RowValue v) {
    return v == RowValue::SalesTotal || v == RowValue::TaxedBase || v == RowValue::TaxedVat || v == RowValue::ZeroRateBase;
}

// The fields of an invoice row, found once.
struct Fields {
    explicit Fields(const data::Table& regist) {
        const auto index = [&](const char* name, int* scale = nullptr) {
            const int i = regist.requireField(QLatin1StringView(name));
            // With a negative index the scale keeps its default, 0 for nomer and 2 for the
            // amounts.
            if (scale && i >= 0) *scale = regist.fields()[std::size_t(i)].decimals;
            return i;
        };
        dats = index("dats");
        nomer = index("nomer", &nomerScale);
        nomer1 = index("nomer1");
        dats1 = index("dats1");
        pokup = index("pokup");
        innpokup = index("innpokup");
        kpppokup = index("kpppokup");
        datkdok = index("datkdok");
        summands = index("summands", &summandsScale);
        summas = index("summas", &summasScale);
        nds = index("nds", &ndsScale);
    }
    int dats, nomer, nomer1, dats1, pokup, innpokup, kpppokup, datkdok, summands, summas, nds;
    // These defaults are set before the constructor body runs, so index() can overwrite them.
    int nomerScale = 0, summandsScale = 2, summasScale = 2, ndsScale = 2;
};

QString dateText(const QDate& date) { return date.isValid() ? format::formatDate(date) : emptyDateText(); }

}  // namespace

QString sheetName() { return QStringLiteral("Книга продаж"); }

QString waitNotice() { return QStringLiteral("ПОДОЖДИТЕ! Идет формирование данных для таблицы EXCEL"); }

QString emptyDateText() {
    // This day and month have two digits each, so the blanks keep their full width even in a form
    // without leading zeros. A form that writes 22.11.2000 becomes two blanks, a dot, two blanks,
    // a dot and four blanks.
    QString text = format::formatDate(QDate(2000, 11, 22));
    for (QChar& c : text)
        if (c.isDigit()) c = QLatin1Char(' ');
    return text;
}

Seller firstSupplier(const data::Table* post) {
    // Without a seller the three texts are empty, and rows 3 and 4 of the sheet show their labels
    // alone.
    if (!post || post->visibleCount() == 0) return {};
    const data::Record r = post->record(post->visibleAt(0));
    return {r.text(u"namep").trimmed(), r.text(u"inn").trimmed(), r.text(u"kpp").trimmed()};
}

data::Status clearMarks(data::Table& regist) {
    const data::Result<int> cleared = regist.replaceAll(u"kkll", data::Value(false));
    if (!cleared) return data::Status::failure(cleared.message());
    return {};
}

// The totals are found first, and neither the period nor the table changes until they are known to
// fit. Marks are set here but not unset, so those of an earlier period stay unless clearMarks()
// ran before. `ofPeriod` is filled only on success.
data::Status markPeriod(state::Period& period, data::Table& regist, std::vector<std::uint32_t>* ofPeriod) {
    std::vector<std::uint32_t> invoices = queries::invoicesOfPeriod(regist, period.ddd1, period.ddd2);
    const queries::SalesBookTotals totals = queries::salesBookTotals(regist, invoices);
    if (totals.tooLarge)
        return data::Status::failure(
            QStringLiteral("Итоги книги продаж за период превышают допустимую величину: книга продаж не сформирована."));
    period.jjj = totals.jjj;
    period.iii = totals.iii;
    period.hhh = totals.hhh;
    period.zzz = totals.zzz;
    // A lookup by storage position, so testing a record takes one step instead of a search through
    // the invoices. The extra slot makes room for a position equal to the record count: 500
    // records give slots 0 to 500.
    std::vector<bool> inPeriod(std::size_t(regist.recordCount()) + 1, false);
    for (std::uint32_t p : invoices) inPeriod[p] = true;
    const data::Result<int> marked = regist.replaceAll(u"kkll", data::Value(true), [&](const data::Record& r) {
        // The size test has to come first, as operator[] does not check its index.
        return r.position() < inPeriod.size() && inPeriod[r.position()];
    });
    if (!marked) return data::Status::failure(marked.message());
    if (ofPeriod) *ofPeriod = std::move(invoices);
    return {};
}

// Rows depend on n, the number of invoices: heads on 7 to 10, numbering on 11, invoices on 12 to
// 11 + n, totals on 12 + n, signatures below. With 3 invoices the totals are on row 15 and a
// signature with offset 14 on row 17; with none the totals are on row 12. Field indexes come from
// `regist` but are used on records of `reggi`, so both need the same fields in the same order.
Sheet buildSalesBook(const Layout& layout, const Seller& seller, const state::Period& period, const data::Table& regist,
                     const queries::ReggiView& reggi, const BuildProgress& progress) {
    Sheet sheet;
    sheet.name = sheetName();
    sheet.gridLines = true;
    sheet.landscape = true;
    sheet.a4 = true;
    sheet.printZoom = layout.printZoom;

    heading(sheet, 1, QStringLiteral("КНИГА ПРОДАЖ"), 13, true);
    heading(sheet, 3, QStringLiteral("Продавец: ") + seller.namep, 10);
    heading(sheet, 4,
            QStringLiteral("Идентификационный номер и код причины постановки на учет налогоплательщика-продавца: ИНН ") +
                seller.inn + QStringLiteral("  КПП ") + seller.kpp,
            10);
    heading(sheet, 5,
            QStringLiteral("Продажа за период с ") + format::formatDate(period.ddd1) + QStringLiteral("  по ") +
                format::formatDate(period.ddd2),
            10);

    for (const auto& [columns, width] : layout.columnWidths) sheet.setColumnWidth(QString::fromLatin1(columns), width);
    for (const HeadCell& cell : layout.heads) head(sheet, cell);
    for (std::size_t c = 0; c < layout.columns.size(); ++c) {
        sheet.select(11, int(c) + 1);
        sheet.setValue(QString::fromUtf8(layout.columns[c].number));
        body(sheet, 10, false);
    }

    const int n = reggi.count();
    // 20 is the largest signature offset in the two layouts, so 20 + n is the last row and the row
    // list need not be reallocated as it grows.
    sheet.reserveRows(20 + n);
    const Fields f(regist);
    const data::Decimal zero;
    for (int s = 1; s <= n; ++s) {
        const data::Record r = reggi.row(s);
        const data::Decimal nds = r.value(f.nds).toDecimal(f.ndsScale);
        const data::Decimal summas = r.value(f.summas).toDecimal(f.summasScale);
        // One comparison serves three columns. With summas 1000 and nds 180 the taxed columns show
        // 1000 and 180 and the zero-rate column "-"; with nds 0 they show "-", "-" and 1000; with
        // a negative nds all three show "-". The sales total is written in each case.
        const auto ndsOrder = nds <=> zero;
        const int row = 11 + s;
        for (std::size_t c = 0; c < layout.columns.size(); ++c) {
            const RowValue v = layout.columns[c].value;
            sheet.select(row, int(c) + 1);
            switch (v) {
            case RowValue::InvoiceReference:
                sheet.setValue(dateText(r.value(f.dats).toDate()) + QStringLiteral(", №") +
                               r.value(f.nomer).toDecimal(f.nomerScale).toQString());
                break;
            case RowValue::CorrectionReference: {
                // The number decides: without it the cell gets an empty text even if dats1 holds a
                // date.
                const QString number = r.value(f.nomer1).toText().trimmed();
                sheet.setValue(number.isEmpty() ? QString()
                                                : dateText(r.value(f.dats1).toDate()) + QStringLiteral(", №") + number);
                break;
            }
            case RowValue::Blank:
                sheet.setValue(QString());
                break;
            case RowValue::BuyerName:
                sheet.setValue(r.value(f.pokup).toText().trimmed());
                break;
            case RowValue::BuyerInn:
                sheet.setValue(r.value(f.innpokup).toText().trimmed());
                break;
            case RowValue::BuyerKpp:
                sheet.setValue(r.value(f.kpppokup).toText().trimmed());
                break;
            case RowValue::PaymentDate:
                sheet.setValue(dateText(r.value(f.datkdok).toDate()));
                break;
            case RowValue::SalesTotal:
                sheet.setValue(r.value(f.summands).toDecimal(f.summandsScale).toDouble());
                break;
            case RowValue::TaxedBase:
                if (ndsOrder > 0) sheet.setValue(summas.toDouble());
                else sheet.setValue(kDash);
                break;
            case RowValue::TaxedVat:
                if (ndsOrder > 0) sheet.setValue(nds.toDouble());
                else sheet.setValue(kDash);
                break;
            case RowValue::ZeroRateBase:
                if (ndsOrder == 0) sheet.setValue(summas.toDouble());
                else sheet.setValue(kDash);
                break;
            case RowValue::Dash:
                sheet.setValue(kDash);
                break;
            }
            // Columns of fixed dashes get size 10; a "-" in place of an amount keeps size 8 like
            // the amounts around it.
            body(sheet, v == RowValue::Dash ? 10 : 8, isAmount(v));
        }
        // Calling an empty std::function throws, hence the test.
        if (progress) progress(s, n);
    }

    const int totals = 12 + n;
    for (std::size_t c = 0; c < layout.columns.size(); ++c) {
        const Column& column = layout.columns[c];
        sheet.select(totals, int(c) + 1);
        switch (column.total) {
        case TotalValue::CountLabel:
            // The label skips body(), so it is neither wrapped nor centred and can run on over the
            // next two columns, whose totals are Nothing in both layouts. A value there would cut
            // it off at column A.
            sheet.setValue(QStringLiteral("Всего: (") + QString::number(n) + QStringLiteral(" записей.)"));
            sheet.setBold();
            sheet.setFontSize(10);
            sheet.setBorders(column.totalLines);
            break;
        case TotalValue::Nothing:
            body(sheet, 10, false, column.totalLines);
            break;
        case TotalValue::Blank:
            // A space counts as a text, so the first of these cells, column D in both layouts, is
            // where the label has to end.
            sheet.setValue(QStringLiteral(" "));
            body(sheet, 10, false, column.totalLines);
            break;
        case TotalValue::Jjj:
        case TotalValue::Hhh:
        case TotalValue::Iii:
        case TotalValue::Zzz: {
            // zzz is taken for whatever is left, so a new kind of amount needs a test here as well
            // as a case label.
            const data::Decimal& value = column.total == TotalValue::Jjj   ? period.jjj
                                         : column.total == TotalValue::Hhh ? period.hhh
                                         : column.total == TotalValue::Iii ? period.iii
                                                                           : period.zzz;
            sheet.setValue(value.toDouble());
            body(sheet, 8, true);
            break;
        }
        case TotalValue::Dash:
            sheet.setValue(kDash);
            body(sheet, 10, false);
            break;
        }
    }
    for (const SignatureLine& line : layout.signatures) heading(sheet, line.offset + n, QString::fromUtf8(line.text), 10);
    return sheet;
}

// A failure at any step returns its message and no sheet; totals and marks already written are not
// taken back.
data::Result<Sheet> salesBookOfPeriod(state::Period& period, data::Database& database, const data::Table* post,
                                      const BuildProgress& progress) {
    QString error;
    const data::TableLease regist = database.table(u"regist", &error);
    if (!regist) return data::Status::failure(error);
    std::vector<std::uint32_t> invoices;
    if (data::Status marked = markPeriod(period, *regist, &invoices); !marked) return marked;
    data::Result<queries::ReggiView> reggi = queries::openReggi(database, invoices);
    if (!reggi) return data::Status::failure(reggi.message());
    Sheet sheet = buildSalesBook(sheetLayoutFor(period.ddd1), firstSupplier(post), period, *regist, reggi.value(), progress);
    // The sheet holds what it writes: the invoice records it was built from are let go.
    regist->releaseReadPages();
    return sheet;
}

QString freeBookPath(const QString& folder, const QDate& ddd1, const QDate& ddd2) {
    const QString form = QStringLiteral("dd.MM.yyyy");
    const QString base = QStringLiteral("Книга продаж за %1-%2").arg(ddd1.toString(form), ddd2.toString(form));
    const QDir dir(folder);
    QString path = dir.filePath(base + QStringLiteral(".xlsx"));
    // Counts up from 2 until a name is free: if the plain name and "(2)" exist, "(3)" is returned.
    // The base holds no percent sign, so the second arg() meets only %2. No file is created here.
    for (int k = 2; QFileInfo::exists(path); ++k) path = dir.filePath(QStringLiteral("%1 (%2).xlsx").arg(base).arg(k));
    return path;
}

}  // namespace salesbook
