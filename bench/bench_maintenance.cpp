// Backup and load of a journal of 100 000 invoices and 500 000 lines, each against plain
// tools on the same files in the same run: the backup against `cp` copying the files of
// the backup set over an earlier copy (as a backup replaces the one before) followed by
// `sync` of the copies, the load against `cp` writing the folder's table files over an
// earlier copy followed by `sync` of them (the bytes a load reads, writes and makes
// durable), and, for reference, against `cat` reading those table files. The files read
// are in the operating system's cache. A summary with the ratios and their targets (1.1
// each) is printed at the end.
//
//   bench_maintenance [benchmark options]
#include "bench_data.h"

#include "data/database.h"
#include "maintenance/backup.h"
#include "maintenance/load.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
double secondsSince(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

std::map<std::string, double>& figures() {
    static std::map<std::string, double> f;
    return f;
}

// Runs a plain tool with its output thrown away; aborts when it fails.
void runTool(const QStringList& args) {
    std::vector<QByteArray> bytes;
    for (const QString& a : args) bytes.push_back(QFile::encodeName(a));
    std::vector<char*> argv;
    for (QByteArray& b : bytes) argv.push_back(b.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) std::abort();
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::abort();
}

struct Setup {
    QTemporaryDir root{QDir::tempPath() + QStringLiteral("/journal-bench-maintenance-XXXXXX")};
    std::unique_ptr<data::Database> db;
    QString media;    // the backups go under here
    QString fbackup;  // the folder loaded from
};

Setup& setup() {
    static Setup s = [] {
        Setup out;
        data::Database::Options options;
        options.createIfMissing = false;
        auto opened = data::Database::open(bench::benchDatabase().folder, options);
        bench::detail::check(opened.status());
        out.db = std::move(*opened);
        out.media = out.root.filePath(QStringLiteral("media"));
        QDir().mkpath(out.media);
        const maintenance::BackupOutcome first = maintenance::backupDatabase(*out.db, out.media);
        if (!first.ok()) bench::detail::fail(first.refusal + first.failures.join(QLatin1Char('\n')));
        out.fbackup = out.media + QStringLiteral("/fbackup");
        return out;
    }();
    return s;
}

// `files` copied into the folder `target` with `cp` over an earlier copy, then the copies
// synced with `sync`, timed.
void copyAndSync(benchmark::State& state, const QStringList& files, const QString& target) {
    QDir().mkpath(target);
    QStringList copy{QStringLiteral("cp")};
    copy << files << target;
    QStringList sync{QStringLiteral("sync")};
    for (const QString& f : files) sync << QDir(target).filePath(QFileInfo(f).fileName());
    runTool(copy);
    runTool(sync);
    for (auto _ : state) {
        const auto t0 = Clock::now();
        runTool(copy);
        runTool(sync);
        state.SetIterationTime(secondsSince(t0));
    }
}

void BM_CopyBackupSetWithCpAndSync(benchmark::State& state) {
    Setup& s = setup();
    // Over a copy made before, as a backup replaces the one before it.
    copyAndSync(state, maintenance::backupSet(s.db->folder()), s.root.filePath(QStringLiteral("cp")));
}

// The source tables copied into a folder over an earlier copy: the bytes a load writes.
void BM_CopySourceTablesWithCpAndSync(benchmark::State& state) {
    Setup& s = setup();
    QStringList files;
    for (const QString& t : maintenance::loadedTables()) files << s.fbackup + QLatin1Char('/') + t + QStringLiteral(".dbf");
    copyAndSync(state, files, s.root.filePath(QStringLiteral("cp-tables")));
}

void BM_Backup(benchmark::State& state) {
    Setup& s = setup();
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const maintenance::BackupOutcome outcome = maintenance::backupDatabase(*s.db, s.media);
        state.SetIterationTime(secondsSince(t0));
        if (!outcome.ok()) state.SkipWithError("backup failed");
    }
}

void BM_ReadSourceTablesWithCat(benchmark::State& state) {
    Setup& s = setup();
    for (auto _ : state) {
        QStringList args{QStringLiteral("cat")};
        for (const QString& t : maintenance::loadedTables()) args << s.fbackup + QLatin1Char('/') + t + QStringLiteral(".dbf");
        const auto t0 = Clock::now();
        runTool(args);
        state.SetIterationTime(secondsSince(t0));
    }
}

void BM_Load(benchmark::State& state) {
    Setup& s = setup();
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const maintenance::LoadOutcome outcome = maintenance::loadDatabase(*s.db, s.fbackup);
        state.SetIterationTime(secondsSince(t0));
        if (!outcome.ok()) state.SkipWithError("load failed");
    }
}

// Each figure is the mean of its iterations, kept for the summary.
class Keeper : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.run_type == Run::RT_Iteration && r.iterations > 0) figures()[r.benchmark_name()] = r.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

BENCHMARK(BM_CopyBackupSetWithCpAndSync)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Backup)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadSourceTablesWithCat)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopySourceTablesWithCpAndSync)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (!bench::prepareBenchDatabase()) return 1;
    try {
        setup();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "setting up failed: %s\n", e.what());
        return 1;
    }
    Keeper keeper;
    benchmark::RunSpecifiedBenchmarks(&keeper);
    auto& f = figures();
    const double cp = f["BM_CopyBackupSetWithCpAndSync/iterations:3/manual_time"];
    const double backup = f["BM_Backup/iterations:3/manual_time"];
    const double cat = f["BM_ReadSourceTablesWithCat/iterations:3/manual_time"];
    const double load = f["BM_Load/iterations:3/manual_time"];
    const double cpTables = f["BM_CopySourceTablesWithCpAndSync/iterations:3/manual_time"];
    std::printf("\nbackup / cp and sync of the same files:     %.2f (target at most 1.1)\n", cp > 0 ? backup / cp : 0.0);
    std::printf("load / cp and sync of the source tables:   %.2f (target at most 1.1)\n", cpTables > 0 ? load / cpTables : 0.0);
    std::printf("load / cat of the source tables:           %.2f (for reference: the same bytes read alone)\n",
                cat > 0 ? load / cat : 0.0);
    benchmark::Shutdown();
    return 0;
}
