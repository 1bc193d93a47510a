/*
 * Writes electronic invoices to files, either one invoice by its number or all those of a period.
 * Both commands parse their arguments first, then open the same four tables read-only and hand
 * them to the einvoice functions, which build and write the files. They differ in the order regist
 * is opened with, by number or by date. Failed arguments and failed writing end with exit code 1,
 * a required table that does not open with kExitUsage.
 */
#include "einvoice.h"

#include "open_table.h"
#include "period_arguments.h"

#include "check.h"
#include "locate.h"
#include "output.h"
#include "readonly_fs.h"

#include "data/schema.h"
#include "data/table.h"
#include "einvoice/invoice_files.h"

#include <QDateTime>
#include <QDir>

#include <memory>

namespace tool {
namespace {

// The same value as kExitFaults in check.h.
constexpr int kExitFailed = 1;

// The file system comes first so that it is destroyed last, after the tables opened through it.
struct Tables {
    ReadOnlyFileSystem fs;
    std::unique_ptr<data::Table> regist, scheta, post, pol;
};

// After true, regist and scheta are set, but post and pol may still be null; callers pass them on
// as plain pointers.
bool open(const QString& workingFolder, Tables& t, const char* registOrder) {
    t.regist = openReadOnlyTable(workingFolder, "regist", t.fs, {registOrder});
    if (!t.regist) return false;
    t.scheta = openReadOnlyTable(workingFolder, "scheta", t.fs, {});
    if (!t.scheta) return false;
    // The directories give the consignor's and consignee's numbers; without them the
    // checks say what is missing.
    t.post = openReadOnlyTable(workingFolder, "post", t.fs, {}, false);
    t.pol = openReadOnlyTable(workingFolder, "pol", t.fs, {}, false);
    return true;
}

}  // namespace

int runEinvoice(const QString& workingFolder, const QString& number, const QString& path) {
    data::Decimal nomer;
    if (!readInvoiceNumber(number, nomer)) return kExitFailed;
    Tables t;
    if (!open(workingFolder, t, data::schema::regist::kByNumber)) return kExitUsage;
    // Record positions start at 1, so 0 is free to mean "not found".
    const std::uint32_t position = t.regist->findKey(u"nomer", nomer) ? t.regist->position() : 0;
    if (!position) {
        printLine(stderr, QStringLiteral("Счет-фактура № %1 не найден в журнале.").arg(nomer.toQString()));
        return kExitFailed;
    }
    auto source = einvoice::sourceAt(*t.regist, *t.scheta, t.post.get(), t.pol.get(), position);
    // Gathering the data and writing the file share one status, so either failure is reported by
    // the same branch below.
    const data::Status written =
        source ? einvoice::writeInvoiceFile(*source, path, QDateTime::currentDateTime()) : source.status();
    if (!written) {
        printLine(stderr, written.message());
        return kExitFailed;
    }
    printLine(stdout, QStringLiteral("Записан файл %1").arg(QDir::toNativeSeparators(path)));
    return kExitOk;
}

int runEinvoicePeriod(const QString& workingFolder, const QString& from, const QString& to, const QString& folder) {
    QDate ddd1;
    QDate ddd2;
    if (!readPeriod(from, to, ddd1, ddd2)) return kExitFailed;
    Tables t;
    if (!open(workingFolder, t, data::schema::regist::kByDate)) return kExitUsage;
    auto files = einvoice::writePeriodFiles(*t.regist, *t.scheta, t.post.get(), t.pol.get(), ddd1, ddd2, folder,
                                            QDateTime::currentDateTime());
    if (!files) {
        printLine(stderr, files.message());
        return kExitFailed;
    }
    for (const QString& name : files->written) printLine(stdout, QStringLiteral("Записан файл %1").arg(name));
    for (const QString& fault : files->faults) printLine(stderr, fault);
    printLine(stdout, QStringLiteral("Счетов-фактур за период: %1, записано файлов: %2.").arg(files->invoices).arg(files->written.size()));
    // One faulty invoice does not hide the others: the written files and the totals are printed
    // first, and only the exit code tells that something was left out.
    return files->faults.isEmpty() ? kExitOk : kExitFailed;
}

}  // namespace tool
