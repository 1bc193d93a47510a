// The journal window on a journal of 100 000 invoices: the program's start (startUp() as
// main() runs it, until the journal has painted the current month) and the journal window
// alone (the database opened and the journal painted) against reading regist.dbf's bytes
// as `cat` does, a change of month and a header click against opening the invoice table
// with all its orders, each in the same run. The window runs on the offscreen platform; every figure waits
// until the list has been painted. A summary with the targets is printed at the end.
//
//   bench_journal [benchmark options]
//
// The generated invoices lie in earlier years, so a few hundred are added in the current
// month (and as many in another month of the current year, the one the month change goes
// to) before the window is measured.
#include "bench_windows.h"
#include "bench_data.h"

#include "app/main_window.h"
#include "app/splash_window.h"
#include "app/startup.h"
#include "state/app_state.h"
#include "data/database.h"
#include "data/schema.h"
#include "data/table.h"
#include "journal/journal_model.h"
#include "journal/journal_window.h"
#include "journal/month_view.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QEvent>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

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

constexpr int kInvoicesThisMonth = 300;
constexpr int kInvoicesOtherMonth = 300;
constexpr double kTarget = 0.05;  // 1/20 of opening the invoice table
constexpr double kStartTarget = 3;  // the start, against reading regist.dbf's bytes

// The times of one measured figure.
struct Figure {
    std::vector<double> samples;
    void add(double s) { samples.push_back(s); }
    double best() const { return samples.empty() ? 0 : *std::min_element(samples.begin(), samples.end()); }
    double median() const {
        if (samples.empty()) return 0;
        std::vector<double> s = samples;
        std::sort(s.begin(), s.end());
        return s[s.size() / 2];
    }
};

std::map<std::string, Figure>& figures() {
    static std::map<std::string, Figure> f;
    return f;
}
double median(const std::string& name) { return figures().count(name) ? figures()[name].median() : 0.0; }
double best(const std::string& name) { return figures().count(name) ? figures()[name].best() : 0.0; }

// The baseline: the best time of opening `regist` with all its orders.
double& openRegistSeconds() {
    static double s = 0;
    return s;
}

std::map<std::string, int>& missedPaints() {
    static std::map<std::string, int> m;
    return m;
}

QString registPath() { return bench::benchDatabase().folder + QStringLiteral("/regist.dbf"); }

// The physical limit of reading regist.dbf, as `cat` reaches it: 128 KiB pieces into one
// reused buffer; the median of five reads, taken once.
double readRegistSeconds() {
    static const double seconds = [] {
        const QByteArray native = QFile::encodeName(registPath());
        std::vector<char> buffer(std::size_t(128) << 10);
        Figure f;
        for (int i = 0; i < 5; ++i) {
            const auto t0 = Clock::now();
            const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) std::abort();
            while (::read(fd, buffer.data(), buffer.size()) > 0) {
            }
            ::close(fd);
            f.add(secondsSince(t0));
        }
        return f.median();
    }();
    return seconds;
}

// The month the month change goes to: another month of the current year.
int otherMonth() {
    const int month = QDate::currentDate().month();
    return month == 1 ? 2 : month - 1;
}

void check(const data::Status& s) {
    if (!s.ok()) {
        std::fprintf(stderr, "%s\n", s.message().toUtf8().constData());
        std::abort();
    }
}

// Adds invoices dated in the current month and in otherMonth() of the current year
// through the store, numbered after the generated ones.
void addInvoicesOfThisYear() {
    data::Database::Options options;
    options.durability = data::Durability::Flush;
    auto db = data::Database::open(bench::benchDatabase().folder, options);
    if (!db) {
        std::fprintf(stderr, "%s\n", db.message().toUtf8().constData());
        std::abort();
    }
    data::TableLease regist = (*db)->table(u"regist");
    if (!regist) std::abort();
    const QDate today = QDate::currentDate();
    const QString sellers[] = {QStringLiteral("ООО «Заря»"), QStringLiteral("ЗАО «Меридиан»"), QStringLiteral("АО «Вектор»"),
                               QStringLiteral("ООО «Кедр-М»"), QStringLiteral("ПАО «Энергомаш»")};
    int number = bench::kInvoices;
    const auto add = [&](int year, int month, int count) {
        const int days = QDate(year, month, 1).daysInMonth();
        for (int i = 0; i < count; ++i) {
            check(regist->append());
            check(regist->setValues({{QStringLiteral("nomer"), ++number},
                                     {QStringLiteral("dats"), QDate(year, month, 1 + (i * 7) % days)},
                                     {QStringLiteral("postav"), sellers[(i * 3) % 5]},
                                     {QStringLiteral("pokup"), QStringLiteral("ООО «Покупатель № %1»").arg(i % 97)},
                                     {QStringLiteral("summas"), QStringLiteral("1000.00")},
                                     {QStringLiteral("nds"), QStringLiteral("180.00")},
                                     {QStringLiteral("summands"), QStringLiteral("1180.00")}}));
        }
    };
    add(today.year(), today.month(), kInvoicesThisMonth);
    add(today.year(), otherMonth(), kInvoicesOtherMonth);
    regist.reset();  // a held table does not close
    check((*db)->closeAllTables());
}

// The bench database opened with `regist` open in it.
std::unique_ptr<data::Database> openDatabase() {
    auto db = data::Database::open(bench::benchDatabase().folder);
    if (!db) {
        std::fprintf(stderr, "%s\n", db.message().toUtf8().constData());
        std::abort();
    }
    QString error;
    if (!(*db)->table(u"regist", &error)) {
        std::fprintf(stderr, "%s\n", error.toUtf8().constData());
        std::abort();
    }
    return std::move(*db);
}

// The program's state with the database open and `regist` open in it, so that it stays
// open across the windows made and destroyed here.
AppState& appState() {
    static AppState state = [] {
        AppState s;
        s.session.workingFolder = bench::benchDatabase().folder;
        s.session.database = openDatabase();
        return s;
    }();
    return state;
}

data::TableLease regist() { return appState().session.database->table(u"regist"); }

// The invoice table as it is right after opening: storage order, no restriction.
void resetRegist() {
    const data::TableLease lease = regist();
    data::Table& t = *lease;
    t.clearRestriction();
    t.setOrder(0);
    t.first();
}

// The size and font the main window gives the journal window it holds.
void sizeWindow(journal::JournalWindow& w, bool wide) {
    QFont font = w.font();
    font.setPointSize(12);
    w.setFont(font);
    w.resize(wide ? QSize(1015, 705) : QSize(790, 545));
}

std::string layoutName(bool wide) { return wide ? "wide" : "normal"; }

// A window shown and painted, for the month change and the header click.
struct ShownWindow {
    explicit ShownWindow(bool wide) {
        resetRegist();
        window = std::make_unique<journal::JournalWindow>(appState(), journal::journalLayout(wide));
        sizeWindow(*window, wide);
        window->list()->viewport()->installEventFilter(&paints);
        window->show();
        if (!processUntilPainted(paints, 0)) std::abort();
    }
    ~ShownWindow() {
        window->list()->viewport()->removeEventFilter(&paints);
        window.reset();
        QCoreApplication::processEvents();
    }
    ShownWindow(const ShownWindow&) = delete;
    ShownWindow& operator=(const ShownWindow&) = delete;
    PaintCounter paints;
    std::unique_ptr<journal::JournalWindow> window;
};

// Opens regist with all its orders, closes it; the open's time.
double openRegistOnce(std::uint32_t* records = nullptr) {
    data::Table::Options options;
    options.orders = data::schema::find(u"regist")->orders;
    const auto t0 = Clock::now();
    auto t = data::Table::open(registPath(), options);
    const double s = secondsSince(t0);
    if (!t) {
        std::fprintf(stderr, "%s\n", t.message().toUtf8().constData());
        std::abort();
    }
    if (records) *records = (*t)->recordCount();
    check((*t)->close());
    return s;
}

// The baseline when its benchmark was filtered out: the best of five opens.
void ensureBaseline() {
    if (openRegistSeconds() > 0) return;
    Figure& f = figures()["open regist"];
    for (int i = 0; i < 5; ++i) f.add(openRegistOnce());
    openRegistSeconds() = f.best();
}

void setRatioCounters(benchmark::State& state, const std::string& name) {
    ensureBaseline();
    const double open = openRegistSeconds();
    state.counters["ratio_to_open"] = open > 0 ? median(name) / open : 0;
    state.counters["best_ratio_to_open"] = open > 0 ? best(name) / open : 0;
}

// ---------------------------------------------------------------- the baseline

void BM_OpenRegistAllOrders(benchmark::State& state) {
    // Registered first and last: the first run is the baseline of every ratio, the last
    // shows whether the machine's speed drifted during the run.
    const bool again = openRegistSeconds() > 0;
    Figure& f = figures()[again ? "open regist, again at the end" : "open regist"];
    std::uint32_t records = 0;
    for (auto _ : state) {
        const double s = openRegistOnce(&records);
        state.SetIterationTime(s);
        f.add(s);
    }
    if (!again) openRegistSeconds() = f.best();
    state.counters["records"] = double(records);
}

// ---------------------------------------------------------------- the window

// Opening: construct the window (regist open, in storage order), show it, process events
// until the list is painted, destroy it.
void BM_OpenWindow(benchmark::State& state) {
    const bool wide = state.range(0) == 1;
    const std::string name = "open window, " + layoutName(wide);
    {
        // The first window of the process also loads fonts and styles: measured apart (the
        // first of each layout is reported).
        resetRegist();
        const auto t0 = Clock::now();
        auto w = std::make_unique<journal::JournalWindow>(appState(), journal::journalLayout(wide));
        sizeWindow(*w, wide);
        PaintCounter paints;
        w->list()->viewport()->installEventFilter(&paints);
        w->show();
        processUntilPainted(paints, 0);
        w->list()->viewport()->removeEventFilter(&paints);
        w.reset();
        QCoreApplication::processEvents();
        figures()[name + ": first in process"].add(secondsSince(t0));
    }
    Figure& f = figures()[name];
    int rows = 0;
    for (auto _ : state) {
        // As at the program's start (and when the journal is opened from the menu after a
        // maintenance operation closed everything): the database and `regist` are opened anew.
        appState().session.database.reset();
        QCoreApplication::processEvents();
        const auto t0 = Clock::now();
        auto db = data::Database::open(appState().session.workingFolder);
        if (!db) {
            std::fprintf(stderr, "%s\n", db.message().toUtf8().constData());
            std::abort();
        }
        appState().session.database = std::move(*db);
        const double opened = secondsSince(t0);
        auto w = std::make_unique<journal::JournalWindow>(appState(), journal::journalLayout(wide));
        sizeWindow(*w, wide);
        const double constructed = secondsSince(t0) - opened;
        PaintCounter paints;
        w->list()->viewport()->installEventFilter(&paints);
        const auto t1 = Clock::now();
        w->show();
        if (!processUntilPainted(paints, 0)) ++missedPaints()[name];
        const double painted = secondsSince(t1);
        const double s = secondsSince(t0);
        rows = w->model()->rowCount();
        w->list()->viewport()->removeEventFilter(&paints);
        const auto t2 = Clock::now();
        w.reset();
        QCoreApplication::processEvents();
        const double destroyed = secondsSince(t2);
        state.SetIterationTime(s);
        f.add(s);
        figures()[name + ": open database"].add(opened);
        figures()[name + ": construct"].add(constructed);
        figures()[name + ": show and paint"].add(painted);
        figures()[name + ": destroy"].add(destroyed);
    }
    setRatioCounters(state, name);
    state.counters["ratio_to_read"] = median(name) / readRegistSeconds();
    state.counters["rows_in_month"] = rows;
    state.SetLabel(name);
}

// The program's start as main() runs it: app::startUp (the main window, the database
// opened, the settings read, every table closed, the menu, the journal window) and the
// events until the journal's list has painted its month; then the program's exit. The
// ratio is to reading regist.dbf's bytes as `cat` does.
void BM_ProgramStart(benchmark::State& state) {
    const bool wide = state.range(0) == 1;
    const std::string name = "program start, " + layoutName(wide);
    // The program holds the database alone: the benchmarks' own copy is closed meanwhile.
    appState().session.database.reset();
    QCoreApplication::processEvents();
    Figure& f = figures()[name];
    Figure& started = figures()[name + ": startUp()"];
    // The splash window waits 2 s for the user, which is not the program's work.
    app::setSplashListener([](const QString&) {});
    int rows = 0;
    for (auto _ : state) {
        AppState program;
        const auto t0 = Clock::now();
        app::StartUpOutcome outcome = app::startUp(program, appState().session.workingFolder, wide ? 1280 : 800);
        const double sec0 = secondsSince(t0);
        if (!outcome.window) {
            std::fprintf(stderr, "start-up failed: %s\n", outcome.failure.toUtf8().constData());
            std::abort();
        }
        auto* journalWindow = qobject_cast<journal::JournalWindow*>(outcome.window->journalWindow());
        if (!journalWindow || journalWindow->isWide() != wide) std::abort();
        PaintCounter paints;
        journalWindow->list()->viewport()->installEventFilter(&paints);
        if (!processUntilPainted(paints, 0)) ++missedPaints()[name];
        const double sec = secondsSince(t0);
        rows = journalWindow->model()->rowCount();
        journalWindow->list()->viewport()->removeEventFilter(&paints);
        outcome.window->exitWithoutConfirmation();
        outcome.window.reset();
        program.session.database.reset();
        QCoreApplication::processEvents();
        state.SetIterationTime(sec);
        f.add(sec);
        started.add(sec0);
    }
    state.counters["ratio_to_read"] = median(name) / readRegistSeconds();
    state.counters["best_ratio_to_read"] = best(name) / readRegistSeconds();
    state.counters["rows_in_month"] = rows;
    state.SetLabel(name);
    appState().session.database = openDatabase();
}

// A change of month: to otherMonth() and back to the current month, each redrawn.
void BM_ChangeMonth(benchmark::State& state) {
    const bool wide = state.range(0) == 1;
    const std::string name = "change of month, " + layoutName(wide);
    ShownWindow shown(wide);
    QComboBox* months = shown.window->monthList();
    const int here = QDate::currentDate().month() - 1;
    const int there = otherMonth() - 1;
    if (months->currentIndex() != here) std::abort();
    Figure& f = figures()[name];
    int rowsThere = 0, rowsHere = 0;
    Figure& calls = figures()[name + ": the two calls"];
    for (auto _ : state) {
        const auto t0 = Clock::now();
        int before = shown.paints.count;
        months->setCurrentIndex(there);
        double called = secondsSince(t0);
        if (!processUntilPainted(shown.paints, before)) ++missedPaints()[name];
        rowsThere = shown.window->model()->rowCount();
        before = shown.paints.count;
        const auto t1 = Clock::now();
        months->setCurrentIndex(here);
        called += secondsSince(t1);
        if (!processUntilPainted(shown.paints, before)) ++missedPaints()[name];
        rowsHere = shown.window->model()->rowCount();
        const double s = secondsSince(t0);
        state.SetIterationTime(s);
        f.add(s);
        calls.add(called);
    }
    setRatioCounters(state, name);
    state.counters["rows_other_month"] = rowsThere;
    state.counters["rows_this_month"] = rowsHere;
    state.SetLabel(name + " (there and back)");
}

int columnTitled(const journal::JournalModel& model, const QString& title) {
    for (int c = 0; c < model.columnCount(); ++c) {
        if (model.column(c).caption == title) return c;
    }
    std::abort();
}

// A header click: "Поставщик", then "Дата", each redrawn.
void BM_HeaderClick(benchmark::State& state) {
    const bool wide = state.range(0) == 1;
    const std::string name = "header click, " + layoutName(wide);
    ShownWindow shown(wide);
    const int seller = columnTitled(*shown.window->model(), QStringLiteral("Поставщик"));
    const int date = columnTitled(*shown.window->model(), QStringLiteral("Дата"));
    Figure& f = figures()[name];
    Figure& calls = figures()[name + ": the two calls"];
    for (auto _ : state) {
        const auto t0 = Clock::now();
        int before = shown.paints.count;
        shown.window->headerClicked(seller);
        double called = secondsSince(t0);
        if (!processUntilPainted(shown.paints, before)) ++missedPaints()[name];
        if (regist()->orderTag() != QLatin1String(data::schema::regist::kBySeller)) std::abort();
        before = shown.paints.count;
        const auto t1 = Clock::now();
        shown.window->headerClicked(date);
        called += secondsSince(t1);
        if (!processUntilPainted(shown.paints, before)) ++missedPaints()[name];
        if (regist()->orderTag() != QLatin1String(data::schema::regist::kByDate)) std::abort();
        const double s = secondsSince(t0);
        state.SetIterationTime(s);
        f.add(s);
        calls.add(called);
    }
    // Which widgets paint for one header click (and its way back).
    {
        PaintCounter all;
        qApp->installEventFilter(&all);
        const int before = shown.paints.count;
        shown.window->headerClicked(seller);
        processUntilPainted(shown.paints, before);
        shown.window->headerClicked(date);
        processUntilPainted(shown.paints, before + 1);
        qApp->removeEventFilter(&all);
        state.counters["paints_per_two_clicks"] = all.count;
        state.counters["list_paints_per_two_clicks"] = shown.paints.count - before;
        figures()[name + ": paint events of two clicks"].add(all.count);
        figures()[name + ": list paints of two clicks"].add(shown.paints.count - before);
    }
    // What the model's data() costs for the cells one paint draws: the roles an item
    // delegate asks for, for every cell of the rows in sight.
    {
        const QTableView* list = shown.window->list();
        const journal::JournalModel* model = shown.window->model();
        const int top = std::max(0, list->rowAt(0));
        int bottom = list->rowAt(list->viewport()->height() - 1);
        if (bottom < 0) bottom = model->rowCount() - 1;
        const int roles[] = {Qt::FontRole, Qt::TextAlignmentRole, Qt::ForegroundRole, Qt::CheckStateRole,
                             Qt::DecorationRole, Qt::DisplayRole, Qt::BackgroundRole};
        Figure& data = figures()[name + ": model data of one paint"];
        for (int i = 0; i < 50; ++i) {
            const auto t0 = Clock::now();
            for (int row = top; row <= bottom; ++row) {
                for (int c = 0; c < model->columnCount(); ++c) {
                    const QModelIndex index = model->index(row, c);
                    for (int role : roles) benchmark::DoNotOptimize(model->data(index, role));
                }
            }
            data.add(secondsSince(t0));
        }
        figures()[name + ": cells in sight"].add(double((bottom - top + 1) * model->columnCount()));
    }
    // A bare redraw of the list, twice, for comparison: what the events and paints cost
    // when nothing changed.
    Figure& redraw = figures()[name + ": two bare redraws"];
    for (int i = 0; i < 50; ++i) {
        const auto t0 = Clock::now();
        for (int k = 0; k < 2; ++k) {
            const int before = shown.paints.count;
            shown.window->list()->viewport()->update();
            processUntilPainted(shown.paints, before);
        }
        redraw.add(secondsSince(t0));
    }
    setRatioCounters(state, name);
    state.SetLabel(name + " (seller, then date)");
}

// ---------------------------------------------------------------- where the time goes

// The store's part of each figure, with no window, as the window asks it of the table:
// opening (date order over all invoices, the first record, the month view on its stretch
// of dates), a change of month (the other month's view and the first record) and a header
// click (another order under the month view). For comparison: the month view without its
// stretch of dates, which tests every record.
void BM_StoreParts(benchmark::State& state) {
    const data::TableLease lease = regist();
    data::Table& t = *lease;
    using data::schema::regist::kByDate;
    using data::schema::regist::kBySeller;
    const int dateOrderNumber = t.orderNumber(kByDate);
    const int dats = t.fieldIndex(u"dats");
    const QDate today = QDate::currentDate();
    const QString g = QString::number(today.year()), m = QString::number(today.month()),
                  other = QString::number(otherMonth());
    const auto view = [&](const QString& month) {
        t.setRestriction(journal::monthView(dats, g, month), journal::monthViewRange(dateOrderNumber, g, month));
    };
    Figure& dateOrder = figures()["store: date order over all invoices + first"];
    Figure& opening = figures()["store: month view on its dates"];
    Figure& month = figures()["store: other month's view + first"];
    Figure& order = figures()["store: seller order under the month view + first"];
    Figure& unranged = figures()["store: month view testing every record"];
    for (auto _ : state) {
        resetRegist();
        const auto t0 = Clock::now();
        t.setOrder(kByDate);
        t.first();
        dateOrder.add(secondsSince(t0));

        auto t1 = Clock::now();
        view(m);
        opening.add(secondsSince(t1));

        t1 = Clock::now();
        view(other);
        t.first();
        month.add(secondsSince(t1));
        view(m);

        t1 = Clock::now();
        t.setOrder(kBySeller);
        t.first();
        order.add(secondsSince(t1));
        t.setOrder(kByDate);

        t1 = Clock::now();
        t.setRestriction(journal::monthView(dats, g, m));
        unranged.add(secondsSince(t1));
        state.SetIterationTime(secondsSince(t0));
    }
    resetRegist();
}

BENCHMARK(BM_OpenRegistAllOrders)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProgramStart)->Arg(0)->Arg(1)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenWindow)->Arg(0)->Arg(1)->UseManualTime()->Iterations(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChangeMonth)->Arg(0)->Arg(1)->UseManualTime()->Iterations(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeaderClick)->Arg(0)->Arg(1)->UseManualTime()->Iterations(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreParts)->UseManualTime()->Iterations(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenRegistAllOrders)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void printSummary() {
    ensureBaseline();
    // The lower of the baselines at the start and at the end of the run, so that a
    // machine slowed down while the first was taken does not flatter the ratios.
    double open = openRegistSeconds();
    if (figures().count("open regist, again at the end")) open = std::min(open, best("open regist, again at the end"));
    std::printf("\n==== Summary (median of each figure's runs against the best open of regist in this run,\n"
                "     the lower of the opens at its start and at its end) ====\n");
    std::printf("database: %d generated invoices + %d in the current month + %d in month %d, %d lines\n", bench::kInvoices,
                kInvoicesThisMonth, kInvoicesOtherMonth, otherMonth(), bench::kLines);
    std::printf("  open regist with its 4 orders at the start (best)           %9.2f ms (median %.2f ms)\n",
                best("open regist") * 1e3, median("open regist") * 1e3);
    if (figures().count("open regist, again at the end"))
        std::printf("  open regist with its 4 orders at the end (best)             %9.2f ms\n",
                    best("open regist, again at the end") * 1e3);
    std::printf("  baseline of the ratios below                                %9.2f ms\n", open * 1e3);
    bool all = true;
    for (bool wide : {false, true}) {
        std::printf("  -- %s layout\n", layoutName(wide).c_str());
        {
            // The program's start as main() runs it, until the journal's month is painted,
            // against reading regist.dbf's bytes as `cat` does.
            const std::string name = "program start, " + layoutName(wide);
            const double r = median(name) / readRegistSeconds();
            const bool met = r <= kStartTarget;
            if (!wide) all = all && met;
            std::printf("  %-58s %9.3f ms  ratio to reading regist.dbf (%.2f ms) %.3f (best %.3f)  target <= %.0f: %s\n",
                        "program start: startUp(), journal's month painted", median(name) * 1e3, readRegistSeconds() * 1e3, r,
                        best(name) / readRegistSeconds(), kStartTarget, met ? "met" : "MISSED");
            std::printf("    of which startUp() itself %.3f ms\n", median(name + ": startUp()") * 1e3);
            if (missedPaints().count(name)) std::printf("    (%d waits ended without a paint)\n", missedPaints()[name]);
        }
        {
            // The journal window alone: the database opened, the journal on the current
            // month painted, against reading regist.dbf's bytes.
            const std::string name = "open window, " + layoutName(wide);
            const double r = median(name) / readRegistSeconds();
            std::printf("  %-58s %9.3f ms  ratio to reading regist.dbf (%.2f ms) %.3f (best %.3f)\n",
                        "journal window: open database, journal painted", median(name) * 1e3, readRegistSeconds() * 1e3, r,
                        best(name) / readRegistSeconds());
            if (missedPaints().count(name)) std::printf("    (%d waits ended without a paint)\n", missedPaints()[name]);
        }
        for (const char* what : {"change of month", "header click"}) {
            const std::string name = std::string(what) + ", " + layoutName(wide);
            const double r = median(name) / open;
            const bool met = r < kTarget;
            if (!wide) all = all && met;
            std::printf("  %-58s %9.3f ms  ratio %.4f (best %.4f)  target < %.2f: %s\n", name.c_str(), median(name) * 1e3, r,
                        best(name) / open, kTarget, met ? "met" : "MISSED");
            if (missedPaints().count(name)) std::printf("    (%d waits ended without a paint)\n", missedPaints()[name]);
        }
        for (const char* what : {"change of month", "header click"}) {
            const std::string name = std::string(what) + ", " + layoutName(wide);
            std::printf("    %s: the two calls %.3f ms, the events and paints after them %.3f ms\n", what,
                        median(name + ": the two calls") * 1e3, (median(name) - median(name + ": the two calls")) * 1e3);
        }
        const std::string h = "header click, " + layoutName(wide);
        std::printf("    two bare redraws of the list (nothing changed) %.3f ms; two header clicks deliver %.0f paint events,"
                    " %.0f of them to the list\n",
                    median(h + ": two bare redraws") * 1e3, best(h + ": paint events of two clicks"),
                    best(h + ": list paints of two clicks"));
        std::printf("    one paint of the list draws %.0f cells; the model's data() for them takes %.3f ms\n",
                    best(h + ": cells in sight"), median(h + ": model data of one paint") * 1e3);
        const std::string o = "open window, " + layoutName(wide);
        std::printf("    start: open database %.3f ms, construct %.3f ms, show and paint %.3f ms, destroy %.3f ms; first of this layout %.1f ms\n",
                    median(o + ": open database") * 1e3, median(o + ": construct") * 1e3, median(o + ": show and paint") * 1e3, median(o + ": destroy") * 1e3,
                    best(o + ": first in process") * 1e3);
    }
    std::printf("  -- the store's part (no window)\n");
    for (const char* k : {"store: date order over all invoices + first", "store: month view on its dates",
                          "store: other month's view + first", "store: seller order under the month view + first",
                          "store: month view testing every record"}) {
        std::printf("  %-58s %9.3f ms  ratio %.4f\n", k, median(k) * 1e3, median(k) / open);
    }
    std::printf("  normal layout: start within %.0fx reading regist.dbf, month change and header click under 1/20 of opening regist: %s\n",
                kStartTarget, all ? "yes" : "NO");
}

}  // namespace

int main(int argc, char** argv) {
    return bench::runWindowBenchmarks(
        argc, argv,
        [] {
            if (!bench::prepareBenchDatabase()) return false;
            addInvoicesOfThisYear();
            return true;
        },
        printSummary, [] { appState().session.database.reset(); });
}
