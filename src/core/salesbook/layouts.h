#pragma once
// The sales book's two sheet layouts as data: the layout from 2012 (17 columns, A to Q) and
// the one before 2012 (14 columns, A to N). A layout says whether the print zoom is set,
// which columns are given a width, the column heads of rows 7 to 10 with their texts and
// font sizes, the numbering row, which value each column shows in an invoice row and what it
// holds in the totals row, and the signature lines under the totals. The book's builder
// (salesbook/sales_book.h) reads nothing else from it.

#include <QDate>

#include <cstdint>
#include <vector>

namespace salesbook {

// What a column shows in an invoice row.
enum class RowValue {
    InvoiceReference,     // date text of dats, ", №", nomer
    CorrectionReference,  // date text of dats1, ", №", nomer1; empty when nomer1 is blank
    Blank,                // empty text
    BuyerName,            // pokup, trimmed
    BuyerInn,             // innpokup, trimmed
    BuyerKpp,             // kpppokup, trimmed
    PaymentDate,          // date text of datkdok; the date form in blanks when it is empty
    SalesTotal,           // summands
    TaxedBase,            // summas when nds > 0, else "-"
    TaxedVat,             // nds when nds > 0, else "-"
    ZeroRateBase,         // summas when nds = 0, else "-"
    Dash,                 // "-"
};

// What a column holds in the totals row.
enum class TotalValue {
    CountLabel,  // "Всего: (n записей.)"
    Nothing,     // no value, lines only
    Blank,       // " "
    Jjj,         // total with VAT
    Hhh,         // base of the taxed invoices
    Iii,         // VAT of the taxed invoices
    Zzz,         // base of the invoices without VAT
    Dash,        // "-"
};

struct HeadCell {
    const char* range;  // A1 range; several cells are merged into one
    const char* text;   // exact, UTF-8
    int fontSize;
};

struct Column {
    const char* number;  // the numbering row's text, UTF-8
    RowValue value;
    TotalValue total;
    std::uint8_t totalLines;  // the lines of the totals-row cell left of the sales total (Edge bits)
};

struct SignatureLine {
    int offset;  // the line is on row offset + n (n invoice rows)
    const char* text;
};

struct Layout {
    const char* name;
    int printZoom;  // per cent; 0: not set
    std::vector<std::pair<const char*, double>> columnWidths;  // "E:E", width in character units
    std::vector<HeadCell> heads;                                // in the order they are written
    std::vector<Column> columns;                                // from column A
    std::vector<SignatureLine> signatures;
};

const Layout& layoutFrom2012();
const Layout& layoutBefore2012();
// The layout a period's first day calls for: from 2012 when it is 01.01.2012 or later.
const Layout& sheetLayoutFor(const QDate& ddd1);

}  // namespace salesbook
