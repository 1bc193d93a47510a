// The invoice window on a journal of 100 000 invoices and 500 000 lines: opening it on one
// invoice, its reactivation (the line restriction applied again and every control read
// again) and a line recalculation, each painted, against opening the line table `scheta`
// (which has no index file) in the same run. Reading the table file's bytes, as a plain
// copy does, is measured beside it. A summary with the target (1/20) is printed at the end.
// The journal's two operations that look up an invoice's lines among the 500 000 (a new
// invoice, which marks lines left under its number, and the delete of an invoice with its
// lines) are measured against reading scheta's bytes, with the program's durability.
//
//   bench_invoice [benchmark options]
#include "bench_windows.h"
#include "bench_data.h"

#include "data/database.h"
#include "data/table.h"
#include "invoice/invoice_window.h"
#include "invoice/line_grid.h"
#include "journal/invoice_operations.h"
#include "state/app_state.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

using bench::PaintCounter;
using bench::processUntilPainted;

namespace {

using Clock = std::chrono::steady_clock;
double secondsSince(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// Upper limit for a figure's median divided by the median opening of scheta. If opening takes 400
// ms, a figure has to stay under 20 ms.
constexpr double kTarget = 0.05;
constexpr int kInvoice = 50000;  // an invoice in the middle of the table

// Times in seconds, keyed by the label that printSummary() looks up again, so a label changed in a
// benchmark must be changed there too. The map is shared by all runs, and a benchmark registered
// twice under one label adds to the same vector.
std::map<std::string, std::vector<double>>& samples() {
    static std::map<std::string, std::vector<double>> s;
    return s;
}
// Sorts a copy, so the samples keep their order of arrival. With an even count it takes the upper
// of the two middle values: 20 samples give index 10, the 11th smallest. A label without samples
// gives 0, which printSummary() tests for before it divides.
double median(const std::string& name) {
    std::vector<double> s = samples()[name];
    if (s.empty()) return 0;
    std::sort(s.begin(), s.end());
    return s[s.size() / 2];
}

// Ends the process at once through abort(), so no destructors run and no summary is printed after
// a failed step.
void die(const QString& message) {
    std::fprintf(stderr, "%s\n", message.toUtf8().constData());
    std::abort();
}

QString schetaPath() { return bench::benchDatabase().folder + QStringLiteral("/scheta.dbf"); }

// The program's state with the database, `regist` and `scheta` open, `poz1` and
// `regnomer` on the measured invoice.
AppState& appState() {
    // Built once, on the first call. main() makes that call during setup, so opening the database
    // and searching for the invoice fall outside every measured time.
    static AppState state = [] {
        AppState s;
        s.session.workingFolder = bench::benchDatabase().folder;
        auto db = data::Database::open(s.session.workingFolder);
        if (!db) die(db.message());
        s.session.database = std::move(*db);
        data::TableLease regist = s.session.database->table(u"regist");
        // The lease on scheta is dropped as soon as the condition is evaluated. Asking for it here
        // ends the run before anything is measured if the table cannot be had.
        if (!regist || !s.session.database->table(u"scheta")) die(QStringLiteral("no tables"));
        if (!regist->find([](const data::Record& r) { return r.number(u"nomer") == data::Decimal::fromInt(kInvoice); }))
            die(QStringLiteral("no invoice %1").arg(kInvoice));
        // find() has left the table on the matching record, so poz1 and regnomer describe the same
        // invoice. They have to be kept in step.
        s.journal.poz1 = regist->position();
        s.journal.regnomer = data::Decimal::fromInt(kInvoice);
        return s;
    }();
    return state;
}

// ---------------------------------------------------------------- the baselines

void BM_OpenScheta(benchmark::State& state) {
    std::uint32_t records = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        auto t = data::Table::open(schetaPath(), data::Table::Options{});
        // The time is taken before the result is checked and before the table object goes out of
        // scope, so closing it is not counted.
        const double s = secondsSince(t0);
        if (!t) die(t.message());
        records = (*t)->recordCount();
        // The benchmark is registered with UseManualTime(), so this value is what the library
        // reports. The same value is stored for the summary.
        state.SetIterationTime(s);
        samples()["open scheta"].push_back(s);
    }
    state.counters["records"] = double(records);
}

void BM_ReadSchetaBytes(benchmark::State& state) {
    // One buffer of 1 MiB, allocated before the loop and reused, keeps allocation out of the
    // measured read.
    std::vector<char> buffer(1 << 20);
    for (auto _ : state) {
        const auto t0 = Clock::now();
        // Opening the file counts as part of the read. Its closing, in the destructor at the end
        // of the pass, does not.
        QFile file(schetaPath());
        if (!file.open(QIODevice::ReadOnly)) die(file.errorString());
        while (file.read(buffer.data(), qint64(buffer.size())) > 0) {
        }
        const double s = secondsSince(t0);
        state.SetIterationTime(s);
        samples()["read scheta's bytes"].push_back(s);
    }
}

// ---------------------------------------------------------------- the window

std::unique_ptr<invoice::InvoiceWindow> makeWindow() {
    // Every window is built on the one shared AppState, so what a benchmark changes there is seen
    // by the windows made after it.
    auto w = std::make_unique<invoice::InvoiceWindow>(appState(), invoice::invoiceLayout(false), invoice::InvoiceHooks{});
    QFont font = w->font();
    font.setPointSize(12);
    w->setFont(font);
    return w;
}

void BM_OpenInvoiceWindow(benchmark::State& state) {
    int rows = 0;
    for (auto _ : state) {
        // This clock runs over the whole pass, including the destruction of the window, so the
        // total is more than the sum of the construct and the show-and-paint figures.
        const auto t0 = Clock::now();
        auto w = makeWindow();
        samples()["open invoice window: construct"].push_back(secondsSince(t0));
        PaintCounter paints;
        w->lines()->viewport()->installEventFilter(&paints);
        const auto t1 = Clock::now();
        w->show();
        // The counter is new in each pass, so waiting from 0 means waiting for the window's first
        // paint of its lines.
        if (!processUntilPainted(paints, 0)) die(QStringLiteral("no paint"));
        samples()["open invoice window: show and paint"].push_back(secondsSince(t1));
        rows = w->lineModel()->rowCount();
        w->lines()->viewport()->removeEventFilter(&paints);
        w.reset();
        // Handles the events left after the window is destroyed, inside this pass's time and not
        // in the next one's.
        QCoreApplication::processEvents();
        const double s = secondsSince(t0);
        state.SetIterationTime(s);
        samples()["open invoice window"].push_back(s);
    }
    state.counters["lines"] = rows;
}

void BM_Reactivate(benchmark::State& state) {
    auto w = makeWindow();
    PaintCounter paints;
    w->lines()->viewport()->installEventFilter(&paints);
    w->show();
    processUntilPainted(paints, 0);
    for (auto _ : state) {
        // The count is read before the call so that a paint delivered during reactivate() itself
        // is recognised too. With 3 paints so far, the wait is for a fourth.
        const int before = paints.count;
        const auto t0 = Clock::now();
        w->reactivate();
        if (!processUntilPainted(paints, before)) die(QStringLiteral("no paint"));
        const double s = secondsSince(t0);
        state.SetIterationTime(s);
        samples()["reactivation"].push_back(s);
    }
    // The counter is declared after the window and so is destroyed before it. The filter has to
    // come off while both still exist.
    w->lines()->viewport()->removeEventFilter(&paints);
}

void BM_LineRecalculation(benchmark::State& state) {
    auto w = makeWindow();
    PaintCounter paints;
    w->lines()->viewport()->installEventFilter(&paints);
    w->show();
    processUntilPainted(paints, 0);
    // Record number of the line to recalculate, looked up once outside the time. Records are
    // numbered from 1, so 0 stands for no line.
    const std::uint32_t line = w->lineModel()->positionAt(2);
    if (line == 0) die(QStringLiteral("no lines"));
    for (auto _ : state) {
        const int before = paints.count;
        const auto t0 = Clock::now();
        // lines() is used here through the grid's own class, because recalculate() belongs to
        // LineGridView.
        qobject_cast<invoice::LineGridView*>(w->lines())->recalculate(line, invoice::LineTrigger::PriceLeft);
        if (!processUntilPainted(paints, before)) die(QStringLiteral("no paint"));
        const double s = secondsSince(t0);
        state.SetIterationTime(s);
        samples()["line recalculation"].push_back(s);
    }
    w->lines()->viewport()->removeEventFilter(&paints);
}

// ---------------------------------------------------------------- an invoice's lines

// A new invoice under a number no invoice has: the lines under it are looked up (none).
// The invoice made is marked deleted again outside the time.
void BM_NewInvoice(benchmark::State& state) {
    AppState& s = appState();
    data::TableLease regist = s.session.database->table(u"regist");
    // makeInvoice() is handed the journal state, so the chosen invoice is saved here and put back
    // after the loop. Windows opened later depend on it.
    const std::uint32_t poz1 = s.journal.poz1;
    const data::Decimal regnomer = s.journal.regnomer;
    int number = 900000;
    for (auto _ : state) {
        regist->clearRestriction();
        const auto t0 = Clock::now();
        // The number is raised before use: the first pass makes 900001 and the twentieth 900020,
        // far above the 100 000 generated invoices.
        const journal::NumberingOutcome made =
            journal::makeInvoice(s.session, s.journal, s.copied, journal::NumberingVariant::NewInvoice, data::Decimal::fromInt(++number));
        const double sec = secondsSince(t0);
        if (made.kind != journal::NumberingOutcome::Made) die(made.message);
        state.SetIterationTime(sec);
        samples()["new invoice"].push_back(sec);
        // Marks the current record, so it relies on regist still standing on the invoice just
        // made. Nothing may move the table between the two calls.
        if (!regist->markDeleted()) die(QStringLiteral("cannot take the new invoice back"));
    }
    s.journal.poz1 = poz1;
    s.journal.regnomer = regnomer;
    regist->go(poz1);
}

// The delete of an invoice with its five lines; they are recalled outside the time.
void BM_DeleteInvoiceWithLines(benchmark::State& state) {
    AppState& s = appState();
    data::TableLease regist = s.session.database->table(u"regist");
    data::TableLease scheta = s.session.database->table(u"scheta");
    // The neighbour of the invoice the windows show, 50001, so the deletes here leave the lines of
    // 50000 alone.
    const data::Decimal nomer = data::Decimal::fromInt(kInvoice + 1);
    regist->clearRestriction();
    if (!regist->find([&](const data::Record& r) { return r.number(u"nomer") == nomer; })) die(QStringLiteral("no invoice"));
    const std::uint32_t invoice = regist->position();
    std::vector<std::uint32_t> lines;
    // Goes through the records by number, from 1 to recordCount() inclusive, and keeps the lines
    // not yet deleted. This is the list that each pass checks and recalls.
    for (std::uint32_t p = 1; p <= scheta->recordCount(); ++p) {
        if (!scheta->record(p).isDeleted() && scheta->record(p).number(u"schfakt") == nomer) lines.push_back(p);
    }
    if (lines.empty()) die(QStringLiteral("no lines"));
    for (auto _ : state) {
        // The delete is given no invoice number and works from the current record of regist, so
        // the table is set on the invoice before each pass.
        regist->go(invoice);
        const auto t0 = Clock::now();
        const data::Status deleted = journal::deleteInvoiceWithLines(*regist, *scheta);
        const double sec = secondsSince(t0);
        if (!deleted) die(deleted.message());
        state.SetIterationTime(sec);
        samples()["delete invoice with its lines"].push_back(sec);
        for (std::uint32_t p : lines) {
            // Confirms that the delete reached each line, then recalls it, so that the next pass
            // has the same work to do.
            if (!scheta->record(p).isDeleted()) die(QStringLiteral("a line was not deleted"));
            scheta->go(p);
            if (!scheta->recall()) die(QStringLiteral("cannot recall a line"));
        }
        // The table is set on the invoice again before recall(), which acts on the current record.
        regist->go(invoice);
        if (!regist->recall()) die(QStringLiteral("cannot recall the invoice"));
    }
    state.counters["lines"] = double(lines.size());
    regist->go(s.journal.poz1);
}

BENCHMARK(BM_OpenScheta)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ReadSchetaBytes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OpenInvoiceWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_Reactivate)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_LineRecalculation)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_NewInvoice)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_DeleteInvoiceWithLines)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
// Registered a second time so that the bytes are also read after the other benchmarks. Both runs
// share one label, so the summary's median is taken over 10 reads, 5 from each end.
BENCHMARK(BM_ReadSchetaBytes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void printSummary() {
    const double open = median("open scheta");
    const double bytes = median("read scheta's bytes");
    // A benchmark filter on the command line can leave figures without samples. This part needs
    // the byte reads, which it divides by, and the new invoice, but not the opening of scheta.
    if (bytes > 0 && !samples()["new invoice"].empty()) {
        std::printf("\nThe journal's operations on an invoice's lines, ratio to reading scheta's bytes (%d lines, %.1f ms):\n",
                    bench::kLines, bytes * 1e3);
        for (const char* k : {"new invoice", "delete invoice with its lines"}) {
            std::printf("  %-30s %9.3f ms  ratio to the bytes %.3f\n", k, median(k) * 1e3, median(k) / bytes);
        }
    }
    // Without an opening time there is nothing to divide the window's figures by, so the second
    // table is left out.
    if (open <= 0) return;
    std::printf("\nInvoice window on %d lines; medians, ratio to opening scheta (%.1f ms), to reading its bytes (%.1f ms):\n",
                bench::kLines, open * 1e3, bytes * 1e3);
    bool all = true;
    for (const char* k : {"open invoice window: construct", "open invoice window: show and paint"})
        std::printf("  %-36s %9.3f ms\n", k, median(k) * 1e3);
    for (const char* k : {"open invoice window", "reactivation", "line recalculation"}) {
        const double ratio = median(k) / open;
        // One figure at or above the target turns the verdict to NO. With an opening of 400 ms, 12
        // ms gives 0.03 and passes, while 24 ms gives 0.06 and does not.
        all = all && ratio < kTarget;
        std::printf("  %-24s %9.3f ms  ratio %.4f  to the bytes %.3f\n", k, median(k) * 1e3, ratio,
                    bytes > 0 ? median(k) / bytes : 0.0);
    }
    std::printf("  all three under 1/20 of opening scheta: %s\n", all ? "yes" : "NO");
}

}  // namespace

int main(int argc, char** argv) {
    // The last callback drops the database explicitly; the static AppState would otherwise hold it
    // until the process's static objects are destroyed.
    return bench::runWindowBenchmarks(
        argc, argv,
        [] {
            // Has to succeed before appState() is called, since that opens the tables in the
            // folder prepared here.
            if (!bench::prepareBenchDatabase()) return false;
            appState();
            return true;
        },
        printSummary, [] { appState().session.database.reset(); });
}
