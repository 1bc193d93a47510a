/*
 * Holds two fixed tables that describe the printed sales book and picks one of them by a date.
 * Each table is built on the first call for it and then shared by reference. buildSalesBook() in
 * salesbook/sales_book.cpp walks a table in order: widths, head cells, numbering row, invoice
 * rows, totals row, signature lines. Heads name their cells by A1 range while columns count from A
 * by their place in the list, so the two lists of one table have to be edited together.
 */
#include "salesbook/layouts.h"

#include "salesbook/sheet.h"

namespace salesbook {
namespace {

// No side lines of its own, so the cell stays open towards its neighbours.
constexpr std::uint8_t kBottomOnly = kBottom;
constexpr std::uint8_t kRightBottom = kRight | kBottom;
// 1 + 4 + 8 = 13, the frame without its right line: the count label in column A stays open towards
// column B.
constexpr std::uint8_t kLabelLines = kLeft | kTop | kBottom;

}  // namespace

// The head ranges cover A7:Q10 without gap or overlap, 17 columns by 4 rows or 68 cells. An
// overlap would cost a merge, because Sheet::merge() drops an earlier one that shares a cell with
// the new one.
const Layout& layoutFrom2012() {
    // The lines given for a column count only where its total is CountLabel, Nothing or Blank;
    // buildSalesBook() frames amounts and dashes on all four sides whatever stands here. Entries
    // go by place: the ninth, "4", is column I, under the head I7:I10. A signature offset must be
    // greater than 12, since the totals row is 12 + n.
    static const Layout layout{
        "с 2012 года",
        80,
        {{"E:E", 10}, {"F:F", 10}, {"G:G", 10}, {"N:N", 10}},
        {
            {"A7:A10", "Дата и номер счета-фактуры продавца", 10},
            {"B7:B10", "Номер и дата исправления счета-фактуры продавца", 10},
            {"C7:C10", "Номер и дата корректи-ровочного счета-фактуры продавца", 10},
            {"D7:D10", "Номер и дата исправле-ния кор-ректиро-вочного счета-фактуры продавца", 10},
            {"E7:E10", "Наименование покупателя", 10},
            {"F7:F10", "ИНН покупателя", 10},
            {"G7:G10", "КПП покупателя", 10},
            {"H7:H10", "Дата оплаты счета-фактуры продавца", 10},
            {"I7:I10", "Всего продаж, включая НДС", 10},
            {"J7:Q7", "В том числе", 10},
            {"J8:P8", "продажи, облагаемые налогом по ставке", 10},
            {"J9:K9", "18 процентов ", 9},
            {"L9:M9", "10 процентов ", 9},
            {"N9", "0 процентов ", 9},
            {"O9:P9", "20 процентов ", 9},
            {"J10", "стоимость продаж без НДС", 9},
            {"K10", "сумма НДС", 9},
            {"L10", "стоимость продаж без НДС", 9},
            {"M10", "сумма НДС", 9},
            {"N10", " ", 9},
            {"O10", "стоимость продаж без НДС", 9},
            {"P10", "сумма НДС", 9},
            {"Q8:Q10", "стоимость продаж, освобож- даемых от налога", 10},
        },
        {
            {"1", RowValue::InvoiceReference, TotalValue::CountLabel, kLabelLines},
            {"1а", RowValue::CorrectionReference, TotalValue::Nothing, kBottomOnly},
            {"1б", RowValue::Blank, TotalValue::Nothing, kBottomOnly},
            {"1в", RowValue::Blank, TotalValue::Blank, kBottomOnly},
            {"2", RowValue::BuyerName, TotalValue::Blank, kRightBottom},
            {"3", RowValue::BuyerInn, TotalValue::Blank, kRightBottom},
            {"3а", RowValue::BuyerKpp, TotalValue::Blank, kRightBottom},
            {"3б", RowValue::PaymentDate, TotalValue::Blank, kRightBottom},
            {"4", RowValue::SalesTotal, TotalValue::Jjj, kFramed},
            {"5а", RowValue::TaxedBase, TotalValue::Hhh, kFramed},
            {"5б", RowValue::TaxedVat, TotalValue::Iii, kFramed},
            {"6а", RowValue::Dash, TotalValue::Dash, kFramed},
            {"6б", RowValue::Dash, TotalValue::Dash, kFramed},
            {"7", RowValue::ZeroRateBase, TotalValue::Zzz, kFramed},
            {"8а", RowValue::Dash, TotalValue::Dash, kFramed},
            {"8б", RowValue::Dash, TotalValue::Dash, kFramed},
            {"9", RowValue::Dash, TotalValue::Dash, kFramed},
        },
        {
            {14, "Руководитель организации"},
            {15, "или иное уполномоченное лицо"},
            {17, "Индивидуальный предприниматель "},
            {19, "Реквизиты свидетельства о государственной"},
            {20, "регистрации индивидуального предпринимателя"},
        },
    };
    return layout;
}

// Without the columns 1а, 1б and 1в, everything after the invoice reference stands three columns
// further left: the sales total is in F, not I, and the zero-rate base in K, not N. Heads and
// columns both carry that shift. The heads cover A7:N10, 14 by 4 or 56 cells.
const Layout& layoutBefore2012() {
    static const Layout layout{
        "до 2012 года",
        0,
        {{"K:K", 10}},
        {
            {"A7:A10", "Дата и номер счета-фактуры продавца", 10},
            {"B7:B10", "Наименование покупателя", 10},
            {"C7:C10", "ИНН покупателя", 10},
            {"D7:D10", "КПП покупателя", 10},
            {"E7:E10", "Дата оплаты счета-фактуры продавца", 10},
            {"F7:F10", "Всего продаж, включая НДС", 10},
            {"G7:N7", "В том числе", 10},
            {"G8:M8", "продажи, облагаемые налогом по ставке", 10},
            {"G9:H9", "18 процентов ", 9},
            {"I9:J9", "10 процентов ", 9},
            {"K9", "0 процентов ", 9},
            {"L9:M9", "20 процентов ", 9},
            {"G10", "стоимость продаж без НДС", 9},
            {"H10", "сумма НДС", 9},
            {"I10", "стоимость продаж без НДС", 9},
            {"J10", "сумма НДС", 9},
            {"K10", " ", 9},
            {"L10", "стоимость продаж без НДС", 9},
            {"M10", "сумма НДС", 9},
            {"N8:N10", "продажи, освобождаемые от налога", 10},
        },
        {
            {"1", RowValue::InvoiceReference, TotalValue::CountLabel, kLabelLines},
            {"2", RowValue::BuyerName, TotalValue::Nothing, kBottomOnly},
            {"3", RowValue::BuyerInn, TotalValue::Nothing, kBottomOnly},
            {"3а", RowValue::BuyerKpp, TotalValue::Blank, kBottomOnly},
            {"3б", RowValue::PaymentDate, TotalValue::Blank, kRightBottom},
            {"4", RowValue::SalesTotal, TotalValue::Jjj, kFramed},
            {"5а", RowValue::TaxedBase, TotalValue::Hhh, kFramed},
            {"5б", RowValue::TaxedVat, TotalValue::Iii, kFramed},
            {"6а", RowValue::Dash, TotalValue::Dash, kFramed},
            {"6б", RowValue::Dash, TotalValue::Dash, kFramed},
            {"7", RowValue::ZeroRateBase, TotalValue::Zzz, kFramed},
            {"8а", RowValue::Dash, TotalValue::Dash, kFramed},
            {"8б", RowValue::Dash, TotalValue::Dash, kFramed},
            {"9", RowValue::Dash, TotalValue::Dash, kFramed},
        },
        {
            {14, "Руководитель подразделения или уполномоченное лицо"},
        },
    };
    return layout;
}

// Only the first day decides: a period that runs from 31.12.2011 into 2012 gets the older layout
// for all its rows.
const Layout& sheetLayoutFor(const QDate& ddd1) {
    // An invalid date falls to the older layout.
    return ddd1.isValid() && ddd1 >= QDate(2012, 1, 1) ? layoutFrom2012() : layoutBefore2012();
}

}  // namespace salesbook
