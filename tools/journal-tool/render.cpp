/*
 * Builds a page layout from tables opened for reading only and exports it as a PDF. Both commands
 * check their arguments first, open the tables they need, have the invoice or journal code compose
 * the content, and hand the layout to write(), which prints the result and gives the exit code.
 */
#include "render.h"

#include "open_table.h"
#include "period_arguments.h"

#include "check.h"
#include "locate.h"
#include "output.h"
#include "readonly_fs.h"

#include "data/schema.h"
#include "data/table.h"
#include "invoice/invoice_form.h"
#include "invoice/invoice_print_layout.h"
#include "invoice/print_values.h"
#include "journal/journal_report.h"
#include "journal/journal_report_layout.h"
#include "law/current_law.h"
#include "report/report_engine.h"
#include "tables/order_tag.h"

#include <QDate>
#include <QDir>

#include <memory>

namespace tool {
namespace {

constexpr int kExitFailed = 1;

int write(const report::Layout& layout, const QString& pdfPath) {
    const data::Status written = report::exportPdf(layout, pdfPath);
    if (!written.ok()) {
        printLine(stderr, written.message());
        return kExitFailed;
    }
    printLine(stdout, QStringLiteral("Записан файл %1 (%2)").arg(QDir::toNativeSeparators(pdfPath), layout.name()));
    return kExitOk;
}

}  // namespace

int runPrint(const QString& workingFolder, const QString& number, const QString& pdfPath) {
    data::Decimal nomer;
    // Checked before the folder is looked at, so a bad number gives kExitFailed even where there
    // is no database; a table that will not open gives kExitUsage.
    if (!readInvoiceNumber(number, nomer)) return kExitFailed;

    // Declared ahead of the tables, which read through it, so that it is destroyed after them.
    ReadOnlyFileSystem fs;
    const std::unique_ptr<data::Table> regist = openReadOnlyTable(workingFolder, "regist", fs, {data::schema::regist::kByNumber});
    if (!regist) return kExitUsage;
    const std::unique_ptr<data::Table> scheta = openReadOnlyTable(workingFolder, "scheta", fs, {});
    if (!scheta) return kExitUsage;

    // The order on the number finds the invoice (the first one not marked deleted, in
    // storage order among several of the same number), not a pass over the whole table.
    const std::uint32_t position = regist->findKey(u"nomer", nomer) ? regist->position() : 0;
    // Positions count from 1, which leaves 0 free to mean that no invoice was found.
    if (!position) {
        printLine(stderr, QStringLiteral("Счет-фактура № %1 не найден в журнале.").arg(nomer.toQString()));
        return kExitFailed;
    }
    auto loaded = invoice::loadInvoiceForm(*regist, *scheta, position);
    if (!loaded) {
        printLine(stderr, loaded.message());
        return kExitFailed;
    }
    invoice::InvoiceForm form = std::move(*loaded);
    // The printed values are derived from the loaded header, so they are filled in after the form
    // is loaded and before a layout is chosen.
    form.values = invoice::printValues(form.header.nomer, form.header);
    // The form the program would print: with the current-law setting, the edition of the date.
    const std::unique_ptr<data::Table> nast = openReadOnlyTable(workingFolder, "nast", fs, {});
    // Without `nast` the invoice is still printed, with the setting taken as off; the reason the
    // table did not open has been printed by then.
    const bool currentLaw = nast && law::currentLawIn(*nast);
    return write(*invoice::layoutForInvoice(form, currentLaw), pdfPath);
}

int runJournal(const QString& workingFolder, const QString& from, const QString& to, const QString& pdfPath) {
    QDate ddd1;
    QDate ddd2;
    if (!readPeriod(from, to, ddd1, ddd2)) return kExitFailed;
    ReadOnlyFileSystem fs;
    const std::unique_ptr<data::Table> regist = openReadOnlyTable(workingFolder, "regist", fs, {data::schema::regist::kByDate});
    if (!regist) return kExitUsage;
    // The report takes the order by its number in this open table, not by its tag, so the number
    // is looked up here. It depends on kByDate having been named in the open above.
    const int byDate = tables::orderNumber(*regist, data::schema::regist::kByDate);
    const journal::JournalReport report = journal::buildJournalReport(*regist, ddd1, ddd2, byDate);
    // Totals beyond the permitted size stop the command before write(), so no PDF is begun.
    if (report.tooLarge) {
        printLine(stderr, QStringLiteral("Итоги журнала учета за период превышают допустимую величину: журнал не сформирован."));
        return kExitFailed;
    }
    return write(journal::JournalReportLayout(report), pdfPath);
}

}  // namespace tool
