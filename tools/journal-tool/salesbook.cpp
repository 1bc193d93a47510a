/*
 * Makes the sales book of a period in a fixed sequence: read the dates, open the database for
 * writing, clear the old marks, build the sheet, write the workbook. Each step that fails prints
 * its reason and ends the run.
 */
#include "salesbook.h"

#include "check.h"
#include "open_database.h"
#include "output.h"
#include "period_arguments.h"

#include "data/database.h"
#include "salesbook/sales_book.h"
#include "salesbook/xlsx_writer.h"
#include "state/app_state.h"

#include <QDir>

namespace tool {
namespace {

constexpr int kExitFailed = 1;

}  // namespace

int runSalesBook(const QString& workingFolder, const QString& from, const QString& to, const QString& xlsxPath) {
    state::Period period;
    if (!readPeriod(from, to, period.ddd1, period.ddd2)) return kExitFailed;
    int code = kExitOk;
    const std::unique_ptr<data::Database> opened = openDatabaseForWriting(workingFolder, code);
    if (!opened) return code;
    data::Database& database = *opened;
    QString error;
    // The leases are declared after the database, so they are released before it closes.
    const data::TableLease regist = database.table(u"regist", &error);
    if (!regist) {
        printLine(stderr, error);
        return kExitFailed;
    }
    // Unlike `regist`, this table is not insisted on: no error text is asked for, and post.get()
    // is null when there is no lease.
    const data::TableLease post = database.table(u"post");
    // Clearing has to come before the sheet is built, since that is where the period's invoices
    // get their marks. Nothing here puts the old marks back if a later step fails.
    if (const data::Status cleared = salesbook::clearMarks(*regist); !cleared) {
        printLine(stderr, cleared.message());
        return kExitFailed;
    }
    data::Result<salesbook::Sheet> sheet = salesbook::salesBookOfPeriod(period, database, post.get());
    if (!sheet) {
        printLine(stderr, sheet.message());
        return kExitFailed;
    }
    if (const data::Status written = salesbook::writeXlsx(sheet.value(), xlsxPath); !written) {
        printLine(stderr, written.message());
        return kExitFailed;
    }
    printLine(stdout, QStringLiteral("Записан файл %1 (книга продаж, форма %2)")
                          .arg(QDir::toNativeSeparators(xlsxPath), QString::fromUtf8(salesbook::sheetLayoutFor(period.ddd1).name)));
    return kExitOk;
}

}  // namespace tool
