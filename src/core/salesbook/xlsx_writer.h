#pragma once
// Writes a sheet model (salesbook/sheet.h) as a workbook file (.xlsx) with one sheet,
// through libxlsxwriter. The file is written under a temporary name beside the target and
// renamed to it once complete, so a failure (a full disk, a folder that cannot be written)
// leaves no half workbook behind; an existing file of the target's name is never replaced.
//
// The sheet's heads are merged over several rows and the book needs them before its rows,
// so the workbook is built in libxlsxwriter's ordinary mode (its constant-memory mode
// writes rows strictly in turn and cannot merge a range over rows already left).

#include "data/result.h"
#include "salesbook/sheet.h"

#include <QString>

#include <functional>

namespace salesbook {

// Called after each row of cells has been handed to the writer: rows done, rows in all.
using WriteProgress = std::function<void(int done, int total)>;

// Writes `sheet` to `path`. Fails, with one Russian message naming the file and the cause,
// when the file exists already, when the folder is missing or cannot be written, when the
// name is longer than the folder takes, or when writing fails (a full disk among the
// causes). libxlsxwriter's own lines on the standard error stream are kept off it.
data::Status writeXlsx(const Sheet& sheet, const QString& path, const WriteProgress& progress = {});

}  // namespace salesbook
