#pragma once
// The sales book of a period, without windows: the marks, the totals, the sheet and its
// file. The journal window and `journal-tool salesbook` run the same steps:
//
//   clearMarks(regist)                        kkll := false on every invoice
//   ... the period dialog (the window), or the dates given (the tool) ...
//   markPeriod(period, regist)                jjj, iii, hhh, zzz into the period; kkll := true
//                                             on the invoices of the period
//   queries::openReggi(database, invoices)    the marked invoices among those of the period,
//                                             read by position (no other record is read)
//   buildSalesBook(sheetLayoutFor(ddd1), ...) the sheet, row by row
//   writeXlsx(sheet, freeBookPath(...))       the file (salesbook/xlsx_writer.h)

#include "data/database.h"
#include "data/result.h"
#include "data/table.h"
#include "queries/marked_invoices.h"
#include "salesbook/layouts.h"
#include "salesbook/sheet.h"
#include "state/app_state.h"

#include <QDate>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace salesbook {

// The sheet's name.
QString sheetName();  // "Книга продаж"

// The notice shown while the book is built.
QString waitNotice();  // "ПОДОЖДИТЕ! Идет формирование данных для таблицы EXCEL"

// The seller of the heading: the first record of the supplier table in its current order
// (blank when the table is empty or not there).
struct Seller {
    QString namep, inn, kpp;  // trimmed
};
Seller firstSupplier(const data::Table* post);

// Step 1: the sales-book mark cleared on every invoice record.
data::Status clearMarks(data::Table& regist);

// Steps 5 and 6: the totals of the period into `period` (jjj, iii, hhh, zzz), then the mark
// set on every invoice of the period. Totals too large for a number: nothing is marked and
// the totals are left alone (a Russian message).
// `invoices`, when given, receives the storage positions of the invoices of the period.
data::Status markPeriod(state::Period& period, data::Table& regist, std::vector<std::uint32_t>* invoices = nullptr);

// The date text of an empty date: the program's date form with blanks for its digits.
QString emptyDateText();

// Called after each invoice row: rows written, rows in all.
using BuildProgress = std::function<void(int done, int total)>;

// Steps 9 to 14 into a new sheet: the page, the heading rows, the layout's widths, heads and
// numbering row, one row per row of `reggi` (counted once; its records are those of
// `regist`), the totals row and the signature lines. The totals come from `period`.
Sheet buildSalesBook(const Layout& layout, const Seller& seller, const state::Period& period, const data::Table& regist,
                     const queries::ReggiView& reggi, const BuildProgress& progress = {});

// Everything after the period is known: marks, totals, the view and the sheet. `post` may be
// null (the heading then has no seller). Fails when the marks cannot be written or the view
// cannot be read.
data::Result<Sheet> salesBookOfPeriod(state::Period& period, data::Database& database, const data::Table* post,
                                      const BuildProgress& progress = {});

// The file name of the book of a period: "Книга продаж за 01.01.2012-31.03.2012.xlsx" in
// `folder`, or with " (2)", " (3)", … when that file exists already.
QString freeBookPath(const QString& folder, const QDate& ddd1, const QDate& ddd2);

}  // namespace salesbook
