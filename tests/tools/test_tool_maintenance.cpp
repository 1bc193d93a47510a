// journal-tool backup, load and reindex: the same rules as the program's, the exit status,
// the refusal while the program holds the folder, and a load killed part-way.
#include "maintenance/maintenance_fixture.h"
#include "support/temp_folder.h"

#include "support/tool_run.h"
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QtTest>

using namespace testing_support;

namespace {

ToolRun runTool(const QStringList& args) { return runJournalTool(args); }

// Makes `to` hold the same files as `from`, hidden ones included. The old files go first because
// QFile::copy does not overwrite, and because hidden leftovers of a killed load must not reach the
// next round. Subfolders are neither removed nor copied.
void copyFolder(const QString& from, const QString& to) {
    QDir target(to);
    for (const QString& f : target.entryList(QDir::Files | QDir::Hidden)) target.remove(f);
    for (const QString& f : QDir(from).entryList(QDir::Files | QDir::Hidden)) QVERIFY(QFile::copy(from + QLatin1Char('/') + f, to + QLatin1Char('/') + f));
}

}  // namespace

class ToolMaintenanceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void backupLoadAndReindexFromTheCommandLine();
    void refusedWhileTheProgramRunsOnTheFolder();
    void killedLoadLeavesEveryTableWhole();
};

void ToolMaintenanceTest::backupLoadAndReindexFromTheCommandLine() {
    TempFolder a, b, media;
    {
        auto db = openDatabase(a.path(), flushedOptions());
        fillJournal(*db);
    }
    {
        auto db = openDatabase(b.path(), flushedOptions());
        fillJournal(*db, 6);
    }
    const ToolRun backup = runTool({QStringLiteral("-C"), a.path(), QStringLiteral("backup"), media.path()});
    QCOMPARE(backup.exitCode, 0);
    QVERIFY(QFileInfo::exists(media.path() + QStringLiteral("/fbackup/scheta.dbf")));
    // Backup writes into an fbackup folder under the given path, while load wants that folder
    // itself; given its parent, load fails and says the information is absent.
    const ToolRun parent = runTool({QStringLiteral("-C"), b.path(), QStringLiteral("load"), media.path()});
    QCOMPARE(parent.exitCode, 1);
    QVERIFY2(parent.err.contains(QStringLiteral("отсутствует информация")), qPrintable(parent.err));
    const ToolRun load = runTool({QStringLiteral("-C"), b.path(), QStringLiteral("load"), media.path() + QStringLiteral("/fbackup")});
    QVERIFY2(load.exitCode == 0, qPrintable(load.err));
    QVERIFY(load.out.contains(QStringLiteral("regist: загружено записей 2")));
    const ToolRun reindex = runTool({QStringLiteral("-C"), b.path(), QStringLiteral("reindex")});
    QVERIFY2(reindex.exitCode == 0, qPrintable(reindex.err));
    QVERIFY(reindex.out.contains(QStringLiteral("pol: индексы перестроены")));
    QCOMPARE(runTool({QStringLiteral("-C"), b.path(), QStringLiteral("check")}).exitCode, 0);
    auto source = openDatabase(a.path(), flushedOptions());
    // This one is released by reset() before the next load into b, since the tool refuses a folder
    // that is in use. The one on a may stay open: no later command touches that folder.
    auto target = openDatabase(b.path(), flushedOptions());
    for (const QString& t : dataTables()) QCOMPARE(recordsOf(*target, t), recordsOf(*source, t));
    // A damaged table in the backup: its list of files refuses the whole backup.
    target.reset();
    // The new content is 11 bytes long, the size the refusal quotes below.
    writeFile(media.path() + QStringLiteral("/fbackup/pol.dbf"), "not a table");
    const ToolRun cut = runTool({QStringLiteral("-C"), b.path(), QStringLiteral("load"), media.path() + QStringLiteral("/fbackup")});
    QCOMPARE(cut.exitCode, 1);
    QVERIFY2(cut.err.contains(QStringLiteral("неполон (файл pol.dbf занимает 11 байт")), qPrintable(cut.err));
    // Without the list, as in an earlier version's folder: the others load, the exit status says it failed.
    QVERIFY(QFile::remove(media.path() + QStringLiteral("/fbackup/journal-backup.lst")));
    const ToolRun damaged = runTool({QStringLiteral("-C"), b.path(), QStringLiteral("load"), media.path() + QStringLiteral("/fbackup")});
    QCOMPARE(damaged.exitCode, 1);
    QVERIFY2(damaged.err.contains(QStringLiteral("Таблица pol не загружена")), qPrintable(damaged.err));
}

void ToolMaintenanceTest::refusedWhileTheProgramRunsOnTheFolder() {
    TempFolder a, media;
    auto running = openDatabase(a.path(), flushedOptions());  // holds journal.lck as the program does
    fillJournal(*running);
    // The load is given a folder with no backup in it, yet the same message about the folder being
    // in use is expected: the lock is settled before the archive is looked at.
    for (const QStringList& command : {QStringList{QStringLiteral("backup"), media.path()}, QStringList{QStringLiteral("load"), media.path()},
                                       QStringList{QStringLiteral("reindex")}}) {
        const ToolRun r = runTool(QStringList{QStringLiteral("-C"), a.path()} + command);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QStringLiteral("уже используется другой копией программы")), qPrintable(r.err));
    }
    QVERIFY(!QFileInfo::exists(media.path() + QStringLiteral("/fbackup")));
}

// Works with four folders: source holds the big journal that is backed up to media, pristine the
// old state, and work a fresh copy of pristine for each delay, so that a round does not start from
// what the last one left.
void ToolMaintenanceTest::killedLoadLeavesEveryTableWhole() {
    TempFolder source, pristine, work, media;
    {
        auto db = openDatabase(source.path(), flushedOptions());
        auto regist = db->table(u"regist");
        auto scheta = db->table(u"scheta");
        // The volume stretches the load: 10000 invoices and 20000 lines give a kill after some
        // milliseconds a chance to fall inside the writing or the renames.
        for (int n = 1; n <= 10000; ++n) {
            appendRecord(*regist, {{QStringLiteral("nomer"), n}, {QStringLiteral("pokup"), QStringLiteral("Покупатель %1").arg(n)}});
            appendRecord(*scheta, {{QStringLiteral("schfakt"), n}, {QStringLiteral("tovar"), QStringLiteral("Товар %1").arg(n)}});
            appendRecord(*scheta, {{QStringLiteral("schfakt"), n}, {QStringLiteral("tovar"), QStringLiteral("Услуга %1").arg(n)}});
        }
        fillJournal(*db);
    }
    QCOMPARE(runTool({QStringLiteral("-C"), source.path(), QStringLiteral("backup"), media.path()}).exitCode, 0);
    {
        auto db = openDatabase(pristine.path(), flushedOptions());
        fillJournal(*db, 4);
        // Every table differs from the backup's, so a table left old among new ones shows.
        for (const auto& [table, field] : {std::pair{u"fils", "fname"}, {u"login", "userid"}, {u"pol", "kod"}, {u"post", "kod"},
                                           {u"tovar", "kod"}, {u"dopol", "ndop"}}) {
            appendRecord(*db->table(table), {{QString::fromLatin1(field), QStringLiteral("другой")}});
        }
    }
    std::map<QString, QStringList> oldRecords, newRecords;
    {
        auto a = openDatabase(source.path(), flushedOptions());
        auto b = openDatabase(pristine.path(), flushedOptions());
        for (const QString& t : dataTables()) {
            newRecords[t] = recordsOf(*a, t);
            oldRecords[t] = recordsOf(*b, t);
        }
    }
    // Tables that hold the same records in both states cannot show whether they were replaced, so
    // they are left out of the number the rounds compare with.
    int differing = 0;  // tables whose records the load changes
    for (const QString& t : dataTables()) differing += newRecords[t] != oldRecords[t] ? 1 : 0;
    int intents = 0;
    // The delays spread the kill over different stages of the load. Where each one falls depends
    // on the machine, so the number that hit the renames is printed at the end and not asserted.
    for (int delay : {5, 20, 40, 70, 100, 150, 220, 300, 450, 700}) {
        copyFolder(pristine.path(), work.path());
        QProcess p;
        p.setProgram(QStringLiteral(JOURNAL_TOOL_PATH));
        p.setArguments({QStringLiteral("-C"), work.path(), QStringLiteral("load"), media.path() + QStringLiteral("/fbackup")});
        p.start();
        QVERIFY(p.waitForStarted());
        QThread::msleep(std::uint64_t(delay));
        // kill() gives the process no chance to clean up, so what remains on disk is what the load
        // had written by then.
        p.kill();
        p.waitForFinished();
        // Cut in the middle of its renames: the check says so (it completes nothing itself).
        if (QFileInfo::exists(work.file(QStringLiteral("journal-load.intent")))) {
            // The check has to come before the database is opened below, because opening it for
            // writing completes the load and there would be nothing left to report.
            const ToolRun cut = runTool({QStringLiteral("-C"), work.path(), QStringLiteral("check")});
            QCOMPARE(cut.exitCode, 1);
            QVERIFY2(cut.out.contains(QStringLiteral("загрузка из архива была прервана и не завершена")), qPrintable(cut.out));
            ++intents;
        }
        // Every table is the old one or the new one, never a part; the index files agree
        // with their tables once the database has been opened (a missing one is rebuilt).
        int replaced = 0;
        {
            // Opening the database finishes a load that had reached its renames, so the records
            // read here are the state after recovery. The block closes it again before the check
            // and the second load below.
            auto db = openDatabase(work.path(), flushedOptions());
            for (const QString& t : dataTables()) {
                const QStringList now = recordsOf(*db, t);
                const bool isNew = now == newRecords[t];
                QVERIFY2(isNew || now == oldRecords[t], qPrintable(QStringLiteral("%1 после %2 мс").arg(t).arg(delay)));
                // A table equal in both states passes as new but is not counted as replaced, which
                // keeps this count comparable with `differing`.
                if (isNew && now != oldRecords[t]) ++replaced;
            }
        }
        // All or nothing over the whole database: if 8 tables differ, 0 or 8 replaced pass, while
        // 3 would mean a mix of old and new tables.
        QVERIFY2(replaced == 0 || replaced == differing,
                 qPrintable(QStringLiteral("после %1 мс заменены %2 таблиц из %3").arg(delay).arg(replaced).arg(differing)));
        const ToolRun check = runTool({QStringLiteral("-C"), work.path(), QStringLiteral("check")});
        QVERIFY2(check.exitCode == 0, qPrintable(check.out + check.err));
        // The next load finishes what was cut short.
        const ToolRun again = runTool({QStringLiteral("-C"), work.path(), QStringLiteral("load"), media.path() + QStringLiteral("/fbackup")});
        QVERIFY2(again.exitCode == 0, qPrintable(again.err));
        // The .load-* names begin with a dot, so the listing needs QDir::Hidden to see such
        // leftovers at all.
        QVERIFY(QDir(work.path()).entryList({QStringLiteral(".load-*")}, QDir::Files | QDir::Hidden).isEmpty());
    }
    qInfo("loads killed in the middle of the renames: %d of 10", intents);
}

QTEST_GUILESS_MAIN(ToolMaintenanceTest)
#include "test_tool_maintenance.moc"
