// A directory of 20 000 buyers: opening its window, a search and a header click, each
// against opening the table with its orders through the store in the same run. The table
// is open while the window is measured (as it is while the window opens over it, once the
// store has opened it); each figure waits until the grid has been painted. A summary with
// the target (1/20 of the open) is printed at the end.
//
//   bench_directories [benchmark options]
#include "bench_windows.h"
#include "data/database.h"
#include "data/schema.h"
#include "data/table.h"
#include "directories/directory_window.h"
#include "state/app_state.h"
#include "widgets/grid.h"
#include "widgets/notice.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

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

constexpr int kRecords = 20000;
constexpr double kTarget = 0.05;

std::map<std::string, std::vector<double>>& figures() {
    static std::map<std::string, std::vector<double>> f;
    return f;
}
double median(const std::string& name) {
    std::vector<double> s = figures()[name];
    if (s.empty()) return 0;
    std::sort(s.begin(), s.end());
    return s[s.size() / 2];
}
double best(const std::string& name) {
    const std::vector<double>& s = figures()[name];
    return s.empty() ? 0 : *std::min_element(s.begin(), s.end());
}

void check(const data::Status& s) {
    if (!s.ok()) {
        std::fprintf(stderr, "%s\n", s.message().toUtf8().constData());
        std::abort();
    }
}

QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

// The firm of record i: short names and full names in other orders than storage order.
QString shortName(int i) { return QStringLiteral("Фирма %1").arg((i * 7919) % kRecords, 5, 10, QLatin1Char('0')); }

void makeDirectory() {
    data::Database::Options options;
    options.durability = data::Durability::Flush;
    auto db = data::Database::open(folder().path(), options);
    if (!db) std::abort();
    data::TableLease pol = (*db)->table(u"pol");
    if (!pol) std::abort();
    for (int i = 0; i < kRecords; ++i) {
        check(pol->append());
        check(pol->setValues({{QStringLiteral("kod"), QString::number(i + 1)},
                              {QStringLiteral("kname"), shortName(i)},
                              {QStringLiteral("namep"), QStringLiteral("ООО «Получатель № %1»").arg((i * 31) % kRecords)},
                              {QStringLiteral("adres"), QStringLiteral("г. Москва, ул. Лесная, д. %1").arg(i % 300)},
                              {QStringLiteral("inn"), QStringLiteral("7701%1").arg(i, 6, 10, QLatin1Char('0'))},
                              {QStringLiteral("telef"), QStringLiteral("495 123-45-67")}}));
    }
    pol.reset();  // the database closes only the tables nobody holds
    check((*db)->closeAllTables());
}

AppState& appState() {
    static AppState state = [] {
        AppState s;
        s.session.workingFolder = folder().path();
        auto db = data::Database::open(s.session.workingFolder);
        if (!db) std::abort();
        s.session.database = std::move(*db);
        return s;
    }();
    return state;
}

// Opens pol with its orders through the store and closes it: the time of the open.
double openTableOnce() {
    data::Table::Options options;
    options.orders = data::schema::find(u"pol")->orders;
    const auto t0 = Clock::now();
    auto t = data::Table::open(folder().path() + QStringLiteral("/pol.dbf"), options);
    const double s = secondsSince(t0);
    if (!t) std::abort();
    check((*t)->close());
    return s;
}

data::TableLease pol() {
    data::TableLease t = appState().session.database->table(u"pol");
    if (!t) std::abort();
    return t;
}

void BM_OpenTable(benchmark::State& state) {
    for (auto _ : state) {
        const double s = openTableOnce();
        state.SetIterationTime(s);
        figures()["open pol through the store"].push_back(s);
    }
}

void BM_OpenWindow(benchmark::State& state) {
    pol();
    for (auto _ : state) {
        const auto t0 = Clock::now();
        auto w = std::make_unique<directories::DirectoryWindow>(appState(), directories::directoryDescription("pol"));
        PaintCounter paints;
        w->grid()->viewport()->installEventFilter(&paints);
        w->show();
        processUntilPainted(paints, 0);
        w->grid()->viewport()->removeEventFilter(&paints);
        const double s = secondsSince(t0);
        w.reset();
        QCoreApplication::processEvents();
        state.SetIterationTime(s);
        figures()["open the window"].push_back(s);
    }
}

struct Shown {
    Shown() : window(appState(), directories::directoryDescription("pol")) {
        window.grid()->viewport()->installEventFilter(&paints);
        window.show();
        processUntilPainted(paints, 0);
    }
    ~Shown() { window.grid()->viewport()->removeEventFilter(&paints); }
    directories::DirectoryWindow window;
    PaintCounter paints;
};

// A search for the last short name of the order (the whole order is gone through), and
// one that finds nothing.
void BM_Search(benchmark::State& state) {
    const bool found = state.range(0) == 1;
    const std::string name = found ? "search, the last record" : "search, nothing found";
    Shown shown;
    const data::TableLease lease = pol();
    data::Table& t = *lease;
    const QString text = found ? t.record(t.orderPositions(1).back()).text(u"kname") : QStringLiteral("Фирма x");
    shown.window.searchBox()->setText(text);
    for (auto _ : state) {
        const int before = shown.paints.count;
        t.first();
        processUntilPainted(shown.paints, shown.paints.count);
        const auto t0 = Clock::now();
        shown.window.searchButton()->click();
        figures()[name + ": the call"].push_back(secondsSince(t0));
        processUntilPainted(shown.paints, before);
        const double s = secondsSince(t0);
        if (found == t.atEnd()) std::abort();
        state.SetIterationTime(s);
        figures()[name].push_back(s);
    }
}

// The full-name header, then the short-name header: each click re-orders 20 000 rows.
void BM_HeaderClick(benchmark::State& state) {
    Shown shown;
    QHeaderView* header = shown.window.grid()->horizontalHeader();
    const ui::GridModel* model = shown.window.grid()->gridModel();
    const int full = model->columnOf("namep");
    const int brief = model->columnOf("kname");
    bool toFull = true;
    for (auto _ : state) {
        const int before = shown.paints.count;
        const auto t0 = Clock::now();
        Q_EMIT header->sectionClicked(toFull ? full : brief);
        figures()["header click: the call"].push_back(secondsSince(t0));
        processUntilPainted(shown.paints, before);
        const double s = secondsSince(t0);
        if (pol()->orderTag() != QLatin1String(toFull ? "NAMEP" : "KNAME")) std::abort();
        toFull = !toFull;
        state.SetIterationTime(s);
        figures()["header click"].push_back(s);
    }
}

BENCHMARK(BM_OpenTable)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenWindow)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Search)->Arg(1)->Arg(0)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeaderClick)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

void printSummary() {
    const double open = best("open pol through the store");
    std::printf("\n%d records; opening the table through the store: best %.2f ms (the baseline)\n", kRecords, open * 1000);
    for (const char* name : {"open the window", "search, the last record", "search, the last record: the call", "search, nothing found",
                             "search, nothing found: the call", "header click", "header click: the call"}) {
        const double m = median(name);
        if (m == 0 || open == 0) continue;
        std::printf("  %-26s median %7.2f ms  = %.3f of the open  (target below %.3f: %s)\n", name, m * 1000, m / open,
                    kTarget, m / open < kTarget ? "met" : "MISSED");
    }
}

}  // namespace

int main(int argc, char** argv) {
    return bench::runWindowBenchmarks(
        argc, argv,
        [] {
            // The notice of a search that finds nothing is heard, not shown for its second.
            ui::Notice::setListener([](const QString&, int) {});
            makeDirectory();
            return true;
        },
        printSummary, [] { appState().session.database.reset(); });
}
