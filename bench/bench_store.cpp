// The table store on a journal of 100 000 invoices and 500 000 lines. Every figure is
// also given as a ratio measured in the same run: against reading the same file's bytes
// as `cat` does (128 KiB pieces into one reused buffer), or against a full open of the
// invoice table. A summary with the targets is printed at the end.
//
//   bench_store [benchmark options]     (times `journal-tool dump` against pgdbf when it is
//                                          installed, against `cat` otherwise)
//   bench_store --make-database FOLDER    (writes the benchmarks' database into FOLDER/journal
//                                          and the earlier installation's table into
//                                          FOLDER/old, to time whole commands on them)
//   bench_store --measure-memory FOLDER   (internal: a fresh process that opens the whole
//                                          database and prints its peak memory)
#include "bench_data.h"
#include "journal/month_view.h"

#include "data/schema.h"
#include "data/table.h"

#include <QDir>
#include <QProcess>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <sys/mman.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <map>

namespace {

using Clock = std::chrono::steady_clock;
double secondsSince(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// Mean seconds of each measured figure, for the summary.
std::map<std::string, double>& figures() {
    static std::map<std::string, double> f;
    return f;
}

const data::TableSchema& registSchema() { return *data::schema::find(u"regist"); }
QString registPath() { return bench::benchDatabase().folder + QStringLiteral("/regist.dbf"); }

// Fresh memory from the system, as new records get it.
class FreshBuffer {
public:
    explicit FreshBuffer(std::size_t n) : n_(n) {
        p_ = ::mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p_ == MAP_FAILED) std::abort();
    }
    ~FreshBuffer() { ::munmap(p_, n_); }
    FreshBuffer(const FreshBuffer&) = delete;
    FreshBuffer& operator=(const FreshBuffer&) = delete;
    char* data() { return static_cast<char*>(p_); }

private:
    void* p_;
    std::size_t n_;
};

// The physical limit of reading a file, as `cat` reaches it: 128 KiB pieces into one
// buffer that is used again for every piece.
double readBytesOnce(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    static std::vector<char> buffer(std::size_t(128) << 10);
    const auto t0 = Clock::now();
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) std::abort();
    std::size_t total = 0;
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0) std::abort();
        if (n == 0) break;
        total += std::size_t(n);
    }
    ::close(fd);
    benchmark::DoNotOptimize(buffer.data());
    if (total == 0) std::abort();
    return secondsSince(t0);
}

// Touching `bytes` of new memory: what each full copy of the new records costs on top of
// the copying itself.
double freshMemorySeconds(std::size_t bytes) {
    const auto t0 = Clock::now();
    FreshBuffer buffer(bytes);
    std::memset(buffer.data(), ' ', bytes);
    benchmark::DoNotOptimize(buffer.data());
    return secondsSince(t0);
}

// The median of three reads of the whole file into a new buffer.
double readBytesSeconds(const QString& path) {
    double t[3];
    for (double& x : t) x = readBytesOnce(path);
    std::sort(std::begin(t), std::end(t));
    return t[1];
}

// What any append of `bytes` must pay at least: writing them to a new file and making
// them durable.
double writeAndSyncSeconds(const QString& dir, std::size_t bytes) {
    const QByteArray path = QFile::encodeName(dir + QStringLiteral("/write-baseline.bin"));
    std::vector<char> buffer(bytes, ' ');
    const auto t0 = Clock::now();
    const int fd = ::open(path.constData(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
    if (fd < 0 || ::pwrite(fd, buffer.data(), bytes, 0) != ssize_t(bytes) || ::fdatasync(fd) != 0) std::abort();
    ::close(fd);
    const double s = secondsSince(t0);
    ::unlink(path.constData());
    return s;
}

// The physical limit of appending a table of the same layout: `cp` of the source file,
// then an fdatasync of the copy.
double copyAndSyncSeconds(const QString& source, const QString& dir) {
    const QString copy = dir + QStringLiteral("/copy-baseline.dbf");
    const auto t0 = Clock::now();
    if (QProcess::execute(QStringLiteral("cp"), {source, copy}) != 0) std::abort();
    const int fd = ::open(QFile::encodeName(copy).constData(), O_WRONLY);
    if (fd < 0 || ::fdatasync(fd) != 0) std::abort();
    ::close(fd);
    const double s = secondsSince(t0);
    QFile::remove(copy);
    return s;
}

std::unique_ptr<data::Table> openRegist(const std::vector<data::OrderDefinition>& orders, data::Durability d = data::Durability::Flush) {
    data::Table::Options o;
    o.orders = orders;
    o.durability = d;
    auto t = data::Table::open(registPath(), o);
    if (!t) {
        std::fprintf(stderr, "%s\n", t.message().toUtf8().constData());
        std::abort();
    }
    return std::move(*t);
}

// The month view exactly as the journal window applies it: its test on the raw date bytes
// and the stretch of dates in the date order that the test can pass.
void applyMonthView(data::Table& t, int year, int month) {
    const QString g = QString::number(year), m = QString::number(month);
    t.setRestriction(journal::monthView(t.fieldIndex(u"dats"), g, m), journal::monthViewRange(2, g, m));
}

void BM_ReadRegistBytes(benchmark::State& state) {
    double best = 1e30;
    for (auto _ : state) {
        const double s = readBytesOnce(registPath());
        state.SetIterationTime(s);
        best = std::min(best, s);
    }
    figures()["read regist"] = best;
    state.SetBytesProcessed(std::int64_t(state.iterations()) * QFileInfo(registPath()).size());
}

void BM_OpenRegistAllOrders(benchmark::State& state) {
    double best = 1e30;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        auto t = openRegist(registSchema().orders);
        const double s = secondsSince(t0);
        benchmark::DoNotOptimize(t->visibleCount());
        state.SetIterationTime(s);
        best = std::min(best, s);
    }
    const double mean = best;
    figures()["open regist"] = mean;
    state.counters["ratio_to_read"] = mean / figures()["read regist"];
}

// Where an open's time goes: no order (read and check the file), then each order alone.
void BM_OpenRegistBreakdown(benchmark::State& state) {
    const int order = int(state.range(0));
    std::vector<data::OrderDefinition> orders;
    if (order > 0) orders.push_back(registSchema().orders[std::size_t(order - 1)]);
    double best = 1e30;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        auto t = openRegist(orders);
        const double s = secondsSince(t0);
        state.SetIterationTime(s);
        best = std::min(best, s);
    }
    const double mean = best;
    const std::string name = order == 0 ? "open regist, no order" : std::string("open regist, order ") + registSchema().orders[std::size_t(order - 1)].tag;
    figures()[name] = mean;
    state.SetLabel(name);
    state.counters["ratio_to_read"] = mean / figures()["read regist"];
}

// The journal's month view: a month restriction on the date order, then the first 30 rows
// read as the grid reads them.
void BM_MonthViewFirst30Rows(benchmark::State& state) {
    auto t = openRegist(registSchema().orders);
    t->setOrder(2);
    const int fields[] = {t->fieldIndex(u"nomer"), t->fieldIndex(u"dats"), t->fieldIndex(u"postav"), t->fieldIndex(u"pokup"),
                          t->fieldIndex(u"summands")};
    double best = 1e30;
    int month = 0;
    std::size_t rows = 0;
    for (auto _ : state) {
        const int year = 2010 + (month / 12) % 6;
        const int m = 1 + month % 12;
        ++month;
        const auto t0 = Clock::now();
        applyMonthView(*t, year, m);
        t->first();
        for (int row = 0; row < 30 && row < t->visibleCount(); ++row) {
            const data::Record r = t->record(t->visibleAt(row));
            for (int f : fields) benchmark::DoNotOptimize(r.value(f));
        }
        const double s = secondsSince(t0);
        rows += std::size_t(t->visibleCount());
        state.SetIterationTime(s);
        best = std::min(best, s);
    }
    const double mean = best;
    figures()["month view"] = mean;
    state.counters["fraction_of_open"] = mean / figures()["open regist"];
    state.counters["rows_in_month"] = double(rows) / double(state.iterations());
}

// The numbering dialog's test for a number in use, as the dialog asks it right after a
// start: all invoices visible (the journal lifted its restriction), the date order active;
// numbers in use and free ones in turn.
void BM_NumberInUse(benchmark::State& state) {
    auto t = openRegist(registSchema().orders);
    t->setOrder(2);
    t->clearRestriction();
    double best = 1e30;
    std::vector<double> samples;
    int k = 0;
    for (auto _ : state) {
        const int number = (k++ % 2 == 0) ? 1 + (k * 7919) % bench::kInvoices : bench::kInvoices + 1 + k;
        const auto t0 = Clock::now();
        const bool found = t->findKey(u"nomer", data::Decimal::fromInt(number));
        const double s = secondsSince(t0);
        if (found != (number <= bench::kInvoices)) std::abort();
        state.SetIterationTime(s);
        samples.push_back(s);
        best = std::min(best, s);
    }
    std::sort(samples.begin(), samples.end());
    figures()["number in use"] = samples[samples.size() / 2];
    state.counters["fraction_of_open"] = samples[samples.size() / 2] / figures()["open regist"];
}

// A header click: another order over the same restriction (0: no restriction, 1: a month).
void BM_SwitchOrder(benchmark::State& state) {
    auto t = openRegist(registSchema().orders);
    if (state.range(0) == 1) applyMonthView(*t, 2013, 3);
    double best = 1e30;
    int order = 1;
    for (auto _ : state) {
        order = order % 4 + 1;
        const auto t0 = Clock::now();
        t->setOrder(order);
        t->first();
        const double s = secondsSince(t0);
        state.SetIterationTime(s);
        best = std::min(best, s);
    }
    const double mean = best;
    const std::string name = state.range(0) == 1 ? "switch order, month view" : "switch order, all invoices";
    figures()[name] = mean;
    state.SetLabel(name);
    state.counters["fraction_of_open"] = mean / figures()["open regist"];
}

// Loading: every record of another table file appended by field name into an empty
// invoice table (0: the earlier installation's layout and code page; 1: the same layout,
// as from a backup).
// Loading: every record of another table file appended by field name into an empty
// invoice table (0: the earlier installation's layout and code page; 1: the same layout,
// as from a backup), against its physical limit measured around each run: for the same
// layout `cp` of the source and an fdatasync of the copy, for a narrower one writing the
// new records' bytes to a new file and an fdatasync.
void BM_AppendFromFile(benchmark::State& state) {
    const bool sameLayout = state.range(0) == 1;
    const QString source = sameLayout ? registPath() : bench::benchDatabase().legacyTable;
    QTemporaryDir dir;
    double best = 1e30, closing = 0, openingSource = 0;
    std::size_t appendedBytes = 0;
    std::vector<double> ratios, limits;
    int n = 0;
    for (auto _ : state) {
        const QString target = dir.filePath(QStringLiteral("regist%1.dbf").arg(n++));
        const auto& s = registSchema();
        if (!data::Table::create(target, s.fields, s.orders, QByteArray("journal.dbc"))) std::abort();
        data::Table::Options o;
        o.orders = s.orders;
        o.mode = data::OpenMode::Exclusive;
        o.durability = data::Durability::Sync;
        auto t = data::Table::open(target, o);
        if (!t) std::abort();
        const auto t0 = Clock::now();
        auto appended = (*t)->appendFrom(source);
        const double sec = secondsSince(t0);
        if (!appended || *appended < 100000) std::abort();
        appendedBytes = std::size_t(*appended) * (*t)->header().recordLength;
        const auto t1 = Clock::now();
        if (!(*t)->close()) std::abort();
        closing += secondsSince(t1);
        t->reset();
        QFile::remove(target);
        // The part of appendFrom that only opens the other file.
        const auto t2 = Clock::now();
        auto src = data::Table::open(source, data::Table::Options{});
        openingSource += secondsSince(t2);
        src = data::Status();
        const double limit = sameLayout ? copyAndSyncSeconds(source, dir.path()) : writeAndSyncSeconds(dir.path(), appendedBytes);
        limits.push_back(limit);
        ratios.push_back(sec / limit);
        state.SetIterationTime(sec);
        best = std::min(best, sec);
    }
    std::sort(ratios.begin(), ratios.end());
    std::sort(limits.begin(), limits.end());
    const double iters = double(state.iterations());
    const std::string name = sameLayout ? "append from file, same layout" : "append from file, earlier layout";
    figures()[name] = best;
    figures()[name + ": ratio to the limit"] = ratios[ratios.size() / 2];
    figures()[name + ": limit"] = limits[limits.size() / 2];
    figures()[name + ": read source"] = readBytesSeconds(source);
    figures()[name + ": open source"] = openingSource / iters;
    figures()[name + ": close (index write)"] = closing / iters;
    figures()[name + ": fresh memory"] = freshMemorySeconds(appendedBytes);
    state.SetLabel(name);
    state.counters["ratio_to_limit"] = ratios[ratios.size() / 2];
    state.counters["close_index_s"] = closing / iters;
}

// One run of a command with its standard output thrown away: wall seconds and the peak
// memory of the process. The peak comes from GNU time, which runs the command as its own
// small child (a child of this large process would report this process's peak); without
// it the peak is unknown (0).
struct CommandRun {
    double seconds = 0;
    long peakKb = 0;
};

CommandRun runCommand(const std::vector<std::string>& command) {
    static const QString peakFile = QDir::tempPath() + QStringLiteral("/journal-bench-peak-%1.txt").arg(::getpid());
    std::vector<std::string> argv;
    const bool timed = ::access("/usr/bin/time", X_OK) == 0;
    if (timed) argv = {"/usr/bin/time", "-f", "%M", "-o", QFile::encodeName(peakFile).toStdString()};
    argv.insert(argv.end(), command.begin(), command.end());
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const auto t0 = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) std::abort();
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) std::abort();
    CommandRun r;
    r.seconds = secondsSince(t0);
    posix_spawn_file_actions_destroy(&actions);
    if (timed) {
        QFile f(peakFile);
        if (f.open(QIODevice::ReadOnly)) r.peakKb = f.readAll().trimmed().toLong();
        f.remove();
    }
    return r;
}

// `journal-tool dump` of a table (0: regist, 1: scheta) against pgdbf converting the same
// file from code page 1251 to UTF-8, run in turn, the ratio taken pair by pair; without
// pgdbf on the machine, against `cat` of the file.
void BM_DumpTable(benchmark::State& state) {
    const char* table = state.range(0) == 0 ? "regist" : "scheta";
    const std::string path = (bench::benchDatabase().folder + QStringLiteral("/%1.dbf").arg(QLatin1String(table))).toStdString();
    const bool pgdbf = ::access("/usr/bin/pgdbf", X_OK) == 0;
    const std::vector<std::string> baseline =
        pgdbf ? std::vector<std::string>{"/usr/bin/pgdbf", "-s", "cp1251", path} : std::vector<std::string>{"/bin/cat", path};
    std::vector<double> ratios;
    long peak = 0, baselinePeak = 0;
    double best = 1e30;
    for (auto _ : state) {
        const CommandRun dump = runCommand({JOURNAL_TOOL_PATH, "dump", path});
        const CommandRun other = runCommand(baseline);
        ratios.push_back(dump.seconds / other.seconds);
        peak = std::max(peak, dump.peakKb);
        baselinePeak = std::max(baselinePeak, other.peakKb);
        best = std::min(best, dump.seconds);
        state.SetIterationTime(dump.seconds);
    }
    std::sort(ratios.begin(), ratios.end());
    const std::string name = std::string("dump ") + table;
    figures()[name] = ratios[ratios.size() / 2];
    figures()[name + ": peak MiB"] = double(peak) / 1024;
    figures()[name + ": baseline peak MiB"] = double(baselinePeak) / 1024;
    figures()[name + ": against pgdbf"] = pgdbf ? 1 : 0;
    state.counters["ratio_to_baseline"] = ratios[ratios.size() / 2];
    state.counters["peak_MiB"] = double(peak) / 1024;
    state.SetLabel(pgdbf ? name + " against pgdbf" : name + " against cat (no pgdbf)");
}

// 1 000 new invoices as the numbering dialog and the invoice window make them: append,
// then the header fields (0: durable writes, the program's mode; 1: flushed only).
void BM_Append1000Invoices(benchmark::State& state) {
    const data::Durability d = state.range(0) == 0 ? data::Durability::Sync : data::Durability::Flush;
    auto t = openRegist(registSchema().orders, d);
    double best = 1e30;
    int number = 900000;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int i = 0; i < 1000; ++i) {
            if (!t->append()) std::abort();
            if (!t->setValues({{QStringLiteral("nomer"), ++number},
                               {QStringLiteral("dats"), QDate(2016, 1, 1 + i % 28)},
                               {QStringLiteral("postav"), QStringLiteral("ООО «Заря»")},
                               {QStringLiteral("pokup"), QStringLiteral("ЗАО «Меридиан-%1»").arg(i % 97)},
                               {QStringLiteral("adpokup"), QStringLiteral("г. Тверь, ул. Садовая, д. %1").arg(i)},
                               {QStringLiteral("summas"), QStringLiteral("1000.00")},
                               {QStringLiteral("nds"), QStringLiteral("180.00")},
                               {QStringLiteral("summands"), QStringLiteral("1180.00")}}))
                std::abort();
        }
        const double s = secondsSince(t0);
        state.SetIterationTime(s);
        best = std::min(best, s);
    }
    const double mean = best;
    const std::string name = d == data::Durability::Sync ? "append 1000 invoices, sync" : "append 1000 invoices, flush";
    figures()[name] = mean;
    state.SetLabel(name);
    state.counters["ratio_to_read"] = mean / figures()["read regist"];
    state.counters["us_per_invoice"] = mean * 1e3;
    const auto t1 = Clock::now();
    if (!t->close()) std::abort();
    figures()[name + ": close (index write)"] = secondsSince(t1);
}

// The cost the index file adds to an edit: 500 edits of the buyer (an ordered field, so
// its tag's pages are rewritten) against 500 edits of the buyer's address (the record
// alone), on the same records in the same run (0: durable writes, 1: flushed only).
void BM_EditOrderedField(benchmark::State& state) {
    const data::Durability d = state.range(0) == 0 ? data::Durability::Sync : data::Durability::Flush;
    auto t = openRegist(registSchema().orders, d);
    const std::uint32_t n = t->recordCount();
    auto edits = [&](const char* field, int round) {
        const auto t0 = Clock::now();
        for (std::uint32_t i = 0; i < 500; ++i) {
            t->go(1 + (i * 7919u + std::uint32_t(round) * 104729u) % n);
            if (!t->setValue(QString::fromLatin1(field), QStringLiteral("ЗАО «Правка-%1-%2»").arg(round).arg(i))) std::abort();
        }
        return secondsSince(t0);
    };
    double ordered = 1e30, plain = 1e30;
    int round = 0;
    for (auto _ : state) {
        const double withIndex = edits("pokup", ++round);
        plain = std::min(plain, edits("adpokup", round));
        ordered = std::min(ordered, withIndex);
        state.SetIterationTime(withIndex);
    }
    state.SetLabel(d == data::Durability::Sync ? "edit an ordered field, sync" : "edit an ordered field, flush");
    state.counters["ratio_to_record_alone"] = ordered / plain;
    state.counters["us_per_edit"] = ordered / 500 * 1e6;
    if (!t->close()) std::abort();
}

BENCHMARK(BM_ReadRegistBytes)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenRegistAllOrders)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenRegistBreakdown)->DenseRange(0, 4)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MonthViewFirst30Rows)->UseManualTime()->Iterations(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NumberInUse)->UseManualTime()->Iterations(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SwitchOrder)->Arg(0)->Arg(1)->UseManualTime()->Iterations(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AppendFromFile)->Arg(0)->Arg(1)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DumpTable)->Arg(0)->Arg(1)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Append1000Invoices)->Arg(0)->Arg(1)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditOrderedField)->Arg(0)->Arg(1)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

long statusKb(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(in, line)) {
        if (line.compare(0, prefix.size(), prefix) == 0) return std::stol(line.substr(prefix.size()));
    }
    return -1;
}

// In a fresh process: open the database and every one of its tables, then report.
int measureMemory(const QString& folder) {
    const long before = statusKb("VmHWM");
    const auto t0 = Clock::now();
    data::Database::Options options;
    options.createIfMissing = false;
    auto db = data::Database::open(folder, options);
    if (!db) return 3;
    for (const data::TableSchema& s : data::schema::tables()) {
        if (!(*db)->table(QString::fromLatin1(s.name))) return 4;
    }
    const double opened = secondsSince(t0);
    std::printf("%ld %ld %ld %.6f\n", before, statusKb("VmHWM"), statusKb("VmRSS"), opened);
    return 0;
}

struct Memory {
    long beforeKb = -1, peakKb = -1, rssKb = -1;
    double openSeconds = 0;
};

Memory memoryOfWholeDatabase() {
    QProcess p;
    p.start(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget(), {QStringLiteral("--measure-memory"), bench::benchDatabase().folder});
    p.waitForFinished(300000);
    Memory m;
    const QList<QByteArray> parts = p.readAllStandardOutput().trimmed().split(' ');
    if (p.exitCode() == 0 && parts.size() == 4) {
        m.beforeKb = parts[0].toLong();
        m.peakKb = parts[1].toLong();
        m.rssKb = parts[2].toLong();
        m.openSeconds = parts[3].toDouble();
    }
    return m;
}

void printSummary(const Memory& memory) {
    auto& f = figures();
    auto get = [&](const std::string& k) { return f.count(k) ? f[k] : 0.0; };
    const double read = get("read regist"), open = get("open regist");
    std::printf("\n==== Summary (best of each benchmark's runs; ratios against figures of the same run) ====\n");
    std::printf("database: %d invoices, %d lines, %.1f MB of files (regist.dbf %.1f MB), generated in %.1f s\n",
                bench::kInvoices, bench::kLines, double(bench::benchDatabase().databaseBytes) / 1e6,
                double(bench::benchDatabase().registBytes) / 1e6, bench::benchDatabase().generationSeconds);
    auto row = [](const char* what, double value, const char* unit, const char* target, bool met) {
        std::printf("  %-58s %10.4f %-4s %-14s %s\n", what, value, unit, target, met ? "met" : "MISSED");
    };
    std::printf("  read regist.dbf bytes (baseline)                           %10.1f ms\n", read * 1e3);
    std::printf("  open regist with its 4 orders                              %10.1f ms\n", open * 1e3);
    row("open regist with all orders / read bytes", open / read, "x", "within 5x", open / read <= 5);
    std::printf("    breakdown: no order %.1f ms", get("open regist, no order") * 1e3);
    for (const data::OrderDefinition& o : registSchema().orders)
        std::printf(", +%s %.1f ms", o.tag, (get(std::string("open regist, order ") + o.tag) - get("open regist, no order")) * 1e3);
    std::printf("\n");
    row("month restriction + first 30 rows / open", get("month view") / open, "", "under 0.02", get("month view") / open < 0.02);
    std::printf("    (%.3f ms)\n", get("month view") * 1e3);
    row("numbering: test for a number in use / open (median)", get("number in use") / open, "", "under 1/200",
        get("number in use") / open < 1.0 / 200);
    std::printf("    (%.4f ms)\n", get("number in use") * 1e3);
    for (const char* k : {"switch order, all invoices", "switch order, month view"}) {
        const std::string label = std::string(k) + " / open";
        row(label.c_str(), get(k) / open, "", "small fraction", get(k) / open < 0.05);
        std::printf("    (%.3f ms)\n", get(k) * 1e3);
    }
    for (const char* k : {"append 1000 invoices, sync", "append 1000 invoices, flush"}) {
        const std::string label = std::string(k) + " / read bytes";
        std::printf("  %-58s %10.4f x    (%.1f ms, %.0f us per invoice; closing then writes the index in %.1f ms)\n",
                    label.c_str(), get(k) / read, get(k) * 1e3, get(k) * 1e3, get(std::string(k) + ": close (index write)") * 1e3);
    }
    for (const char* k : {"append from file, earlier layout", "append from file, same layout"}) {
        const std::string base(k);
        const double r = get(base + ": ratio to the limit");
        const std::string label = base + " / its limit (median of pairs)";
        row(label.c_str(), r, "x", "within 2x", r <= 2);
        std::printf("    (best %.1f ms; the limit %.1f ms: %s; reading the source's bytes %.1f ms;\n"
                    "     opening the source as a table %.1f ms; each copy of the new records into new memory at least %.1f ms;\n"
                    "     closing then writes the index in %.1f ms)\n",
                    get(base) * 1e3, get(base + ": limit") * 1e3,
                    base.find("same") != std::string::npos ? "cp of the source and an fdatasync" : "writing the new records' bytes and an fdatasync",
                    get(base + ": read source") * 1e3, get(base + ": open source") * 1e3, get(base + ": fresh memory") * 1e3,
                    get(base + ": close (index write)") * 1e3);
    }
    for (const char* table : {"regist", "scheta"}) {
        const std::string name = std::string("dump ") + table;
        if (!f.count(name)) continue;
        const bool pgdbf = get(name + ": against pgdbf") > 0;
        const std::string label = name + (pgdbf ? " / pgdbf (median of pairs)" : " / cat (median of pairs)");
        row(label.c_str(), get(name), "x", pgdbf ? "under 1x" : "(no pgdbf)", pgdbf && get(name) < 1);
        if (get(name + ": peak MiB") > 0)
            std::printf("    (peak memory %.1f MiB, target under 64 MiB: %s; the baseline's %.1f MiB)\n", get(name + ": peak MiB"),
                        get(name + ": peak MiB") < 64 ? "met" : "MISSED", get(name + ": baseline peak MiB"));
        else
            std::printf("    (peak memory unknown: /usr/bin/time is not installed)\n");
    }
    if (memory.peakKb > 0) {
        const double files = double(bench::benchDatabase().databaseBytes) / 1024.0;
        row("peak memory (VmHWM) with the whole database open / files", double(memory.peakKb) / files, "x", "under 2x",
            double(memory.peakKb) / files < 2);
        std::printf("    (peak %.1f MB, of which %.1f MB before opening; files %.1f MB; all 12 tables opened in %.0f ms)\n",
                    double(memory.peakKb) / 1024, double(memory.beforeKb) / 1024, files / 1024, memory.openSeconds * 1e3);
    } else {
        std::printf("  peak memory: the measuring process failed\n");
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--make-database") {
        try {
            const bench::BenchDatabase db = bench::detail::generate(QString::fromLocal8Bit(argv[2]));
            std::printf("%s\n%s\n", db.folder.toLocal8Bit().constData(), db.legacyTable.toLocal8Bit().constData());
            return 0;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
    }
    if (argc == 3 && std::string(argv[1]) == "--measure-memory") return measureMemory(QString::fromLocal8Bit(argv[2]));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (!bench::prepareBenchDatabase()) return 1;
    const Memory memory = memoryOfWholeDatabase();
    benchmark::RunSpecifiedBenchmarks();
    printSummary(memory);
    benchmark::Shutdown();
    return 0;
}
