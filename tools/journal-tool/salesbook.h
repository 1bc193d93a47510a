#pragma once
// `salesbook FROM TO FILE.xlsx`: the sales book of the period FROM to TO (dd.MM.yyyy, both
// days included) written as a workbook, as the journal window's "Книга продаж" writes it.
// Like the window it clears the sales-book mark on every invoice and sets it on the
// invoices of the period, so the command writes the invoice table; it takes the database's
// lock as the program does, and refuses while the program has the database open.

#include <QString>

namespace tool {

// 0 when the file was written; 1 a bad date, totals too large or a file that cannot be
// written (it is never replaced); 2 no database in the folder.
int runSalesBook(const QString& workingFolder, const QString& from, const QString& to, const QString& xlsxPath);

}  // namespace tool
