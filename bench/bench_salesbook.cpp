// The sales book of 20 000 invoices: the marks and totals, the sheet built from the view and
// the workbook written (as "Книга продаж" and `journal-tool salesbook` do it), against the
// baseline of writing the same number of plain cells (the same values, no formats, no
// merges) with libxlsxwriter in the same run. The summary at the end gives the ratio
// (target: within 2x) and the process's peak memory (target: under 200 MB).
//
//   bench_salesbook [benchmark options]

#include "data/database.h"
#include "salesbook/sales_book.h"
#include "salesbook/xlsx_writer.h"
#include "state/app_state.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

namespace {

constexpr int kInvoices = 20000;

// Fills a fresh database in a temporary folder with kInvoices rows of `regist` and one row of
// `post`. Opening the database or appending an invoice ends the process on failure, so no figure
// is taken from a half-filled journal.
struct Journal {
    Journal() {
        data::Database::Options options;
        options.durability = data::Durability::Flush;
        auto opened = data::Database::open(dir.path(), options);
        if (!opened) qFatal("database: %s", qPrintable(opened.message()));
        db = std::move(opened.value());
        regist = db->table(u"regist");
        post = db->table(u"post");
        (void)post->append({{QStringLiteral("namep"), QStringLiteral("ООО «Торговый дом»")},
                            {QStringLiteral("inn"), QStringLiteral("7701234567")},
                            {QStringLiteral("kpp"), QStringLiteral("770101001")}});
        // The values follow from `i` alone, so each run of the program measures the same data. The
        // day offset `i % 365` is at most 364, which gives 30 December 2012 in a leap year, so
        // each `dats` lies within the period that buildBook asks for.
        for (int i = 1; i <= kInvoices; ++i) {
            const data::Decimal summas = data::Decimal::fromDouble(100.0 + i % 977, 2);
            // Each fifth invoice has a default Decimal as its `nds`. Row 1 gets `summas` 101.00,
            // `nds` 18.18 and `summands` 119.18; row 5 gets 105.00 and no `nds`.
            const data::Decimal nds = i % 5 == 0 ? data::Decimal() : data::Decimal::fromDouble((100.0 + i % 977) * 0.18, 2);
            const data::Status s = regist->append(
                {{QStringLiteral("nomer"), i},
                 {QStringLiteral("dats"), QDate(2012, 1, 1).addDays(i % 365)},
                 {QStringLiteral("pokup"), QStringLiteral("ООО «Покупатель номер %1»").arg(i % 1500)},
                 {QStringLiteral("innpokup"), QStringLiteral("50%1").arg(10000000 + i % 1500)},
                 {QStringLiteral("kpppokup"), QStringLiteral("500101%1").arg(100 + i % 800)},
                 {QStringLiteral("datkdok"), i % 3 ? QDate(2012, 1, 1).addDays(i % 365) : QDate()},
                 {QStringLiteral("nomer1"), i % 50 ? QString() : QString::number(i % 7 + 1)},
                 {QStringLiteral("dats1"), QDate(2012, 12, 31)},
                 {QStringLiteral("summas"), summas},
                 {QStringLiteral("nds"), nds},
                 {QStringLiteral("summands"), data::Decimal::fromDouble(summas.toDouble() + nds.toDouble(), 2)}});
            if (!s) qFatal("append: %s", qPrintable(s.message()));
        }
    }
    // Members are destroyed in reverse order: the leases go first, then the database, and the
    // folder is removed last, when nothing has its files open. Keep `dir` at the top.
    QTemporaryDir dir;
    std::unique_ptr<data::Database> db;
    data::TableLease regist, post;
};

// Built on the first call and shared by both benchmarks. main makes that call before the
// benchmarks start, so filling the tables is in none of the timings.
Journal& journal() {
    static Journal j;
    return j;
}

// The fastest of the runs of each, the figure least disturbed by other work on the machine.
double salesBookSeconds = 0, plainSeconds = 0;
double buildSeconds = 0;  // of the fastest sales book: the marks, totals, view and sheet, before the file
// Zero stands for "no run yet": from 0, a run of 0.9 s is taken as it is, then 0.8 s replaces it
// and 0.85 s does not.
void keepFastest(double& best, double seconds) { best = best > 0 ? std::min(best, seconds) : seconds; }
long cellsWritten = 0;

// Marks are cleared first so that a run does not start from those the run before left in the
// shared `regist`. The caller owns `period`, whose bounds are set here.
salesbook::Sheet buildBook(state::Period& period) {
    Journal& j = journal();
    (void)salesbook::clearMarks(*j.regist);
    period.ddd1 = QDate(2012, 1, 1);
    period.ddd2 = QDate(2012, 12, 31);
    auto sheet = salesbook::salesBookOfPeriod(period, *j.db, j.post.get());
    if (!sheet) qFatal("sales book: %s", qPrintable(sheet.message()));
    return std::move(sheet.value());
}

void BM_SalesBook(benchmark::State& st) {
    const QString path = journal().dir.filePath(QStringLiteral("book.xlsx"));
    for (auto _ : st) {
        // Removing the old file comes before the clock starts, so its cost is not counted.
        QFile::remove(path);
        const auto t0 = std::chrono::steady_clock::now();
        state::Period period;
        const salesbook::Sheet sheet = buildBook(period);
        const auto t1 = std::chrono::steady_clock::now();
        if (!salesbook::writeXlsx(sheet, path)) qFatal("write");
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        // This test has to come before keepFastest, which overwrites the best time: after it,
        // `seconds` could no longer be below the best and buildSeconds would stay at 0.
        if (salesBookSeconds == 0 || seconds < salesBookSeconds)
            buildSeconds = std::chrono::duration<double>(t1 - t0).count();
        keepFastest(salesBookSeconds, seconds);
        st.SetIterationTime(seconds);
    }
}

// The same values, cell for cell, written plain with libxlsxwriter.
void BM_PlainCells(benchmark::State& st) {
    state::Period period;
    // The sheet is built once, outside the loop, so the baseline times only the writing of its
    // cells.
    const salesbook::Sheet sheet = buildBook(period);
    const QByteArray path = QFile::encodeName(journal().dir.filePath(QStringLiteral("plain.xlsx")));
    for (auto _ : st) {
        QFile::remove(QString::fromLocal8Bit(path));
        const auto t0 = std::chrono::steady_clock::now();
        lxw_workbook* wb = workbook_new(path.constData());
        lxw_worksheet* ws = workbook_add_worksheet(wb, "Книга продаж");
        long cells = 0;
        QByteArray text;
        // Sheet rows count from 1 and libxlsxwriter's from 0, hence `r - 1`; the columns count
        // from 0 in both.
        for (int r = 1; r <= sheet.rowCount(); ++r) {
            const std::vector<salesbook::Cell>& row = sheet.row(r);
            for (std::size_t c = 0; c < row.size(); ++c) {
                // Empty strings, and values that are neither text nor number, are neither written
                // nor counted.
                if (const auto* t = std::get_if<QString>(&row[c].value); t && !t->isEmpty()) {
                    text = t->toUtf8();
                    worksheet_write_string(ws, lxw_row_t(r - 1), lxw_col_t(c), text.constData(), nullptr);
                    ++cells;
                } else if (const auto* n = std::get_if<double>(&row[c].value)) {
                    worksheet_write_number(ws, lxw_row_t(r - 1), lxw_col_t(c), *n, nullptr);
                    ++cells;
                }
            }
        }
        // libxlsxwriter assembles and writes the file in workbook_close, which also frees the
        // workbook, so the clock is read only after it.
        if (workbook_close(wb) != LXW_NO_ERROR) qFatal("plain write");
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        keepFastest(plainSeconds, seconds);
        // Assigned, not added up, so the summary shows the cells of one file and not of all the
        // iterations.
        cellsWritten = cells;
        st.SetIterationTime(seconds);
    }
}

// UseManualTime makes the library report the times given to SetIterationTime, which leaves out the
// file removal in each pass.
BENCHMARK(BM_PlainCells)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SalesBook)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    journal();
    rusage before{};
    // ru_maxrss is a high-water mark that never falls, so this reading holds the peak of filling
    // the journal, and the later one covers the whole process, the baseline included. Linux gives
    // it in kilobytes, hence the division by 1024.
    getrusage(RUSAGE_SELF, &before);
    benchmark::RunSpecifiedBenchmarks();
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    std::printf("\nsales book of %d invoices, built and written: %.0f ms (fastest run)\n", kInvoices, salesBookSeconds * 1000);
    std::printf("  of which the marks, totals, view and sheet model: %.0f ms\n", buildSeconds * 1000);
    std::printf("baseline, %ld plain cells with libxlsxwriter: %.0f ms (fastest run)\n", cellsWritten, plainSeconds * 1000);
    // Prints 0.00 when a benchmark filter has left out the baseline; otherwise 1.2 s against 0.8 s
    // gives 1.50x.
    std::printf("ratio: %.2fx (target: within 2x)\n", plainSeconds > 0 ? salesBookSeconds / plainSeconds : 0.0);
    std::printf("peak memory of the process: %.0f MB (after building the journal: %.0f MB; target: under 200 MB)\n",
                double(after.ru_maxrss) / 1024, double(before.ru_maxrss) / 1024);
    benchmark::Shutdown();
    return 0;
}
