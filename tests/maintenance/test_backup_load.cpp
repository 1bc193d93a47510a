// Backup, load and reindexing without windows: what each does to the files and tables.
#include "maintenance_fixture.h"
#include "support/fault_file_system.h"
#include "support/temp_folder.h"

#include "data/cdx_file.h"
#include "data/store_log.h"
#include "maintenance/backup.h"
#include "maintenance/backup_manifest.h"
#include "data/interrupted.h"
#include "maintenance/load.h"
#include "maintenance/reindex.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

#include <map>
#include <unistd.h>

using namespace testing_support;

namespace {

// The store's rebuilds of index files found out of step, heard while this lives.
struct StoreLog {
    // Stays empty when the index files agree with their tables, which is how the tests tell a
    // correct index from one the store quietly rebuilt on opening.
    QStringList messages;
    // The handler keeps a pointer to this object, so it must not be copied or moved while it
    // listens. It has to exist before the tables are opened, or their rebuilds go unheard.
    StoreLog() { data::setStoreLog([this](const QString& m) { messages << m; }); }
    // Clears the handler instead of restoring an earlier one, so two of these must not overlap.
    // Without it the store would write into a destroyed list.
    ~StoreLog() { data::setStoreLog({}); }
};

// Has a Python script build the table from a JSON request, so that the load meets a file the store
// did not write itself. `deleted` holds record indexes counted from zero: {1} marks the second
// record. A failed check here returns to the caller, which has to look at
// QTest::currentTestFailed() before it goes on.
void makeTable(const QString& path, const QString& fields, const QString& codepage, const QJsonArray& records, const QJsonArray& deleted = {}) {
    const QJsonObject request{{"path", path}, {"fields", fields}, {"codepage", codepage}, {"dialect", "container"},
                              {"records", records}, {"deleted", deleted}};
    const QString requestPath = path + QStringLiteral(".json");
    writeFile(requestPath, QJsonDocument(request).toJson());
    int code = -1;
    runPython(QStringLiteral("dbf_make.py"), {requestPath}, &code);
    QCOMPARE(code, 0);
    // The request lies in the folder that is loaded later, so it is taken away to leave the table
    // file alone there.
    QFile::remove(requestPath);
}

// The database sign of a folder: three container files, their contents never read.
void putSign(const QString& folder) {
    // A folder without the sign is turned down by loadDatabase() with signMissing and no table
    // read, so a folder put together by hand needs these files before it can be loaded.
    for (const char* n : {"journal.dbc", "journal.dct", "journal.dcx"}) writeFile(QDir(folder).filePath(QLatin1String(n)), "x");
}

}  // namespace

// Each test builds its own databases in temporary folders, so none depends on what another left.
// They share three ways of disturbing a run: a step callback that returns false to stop a backup
// or load where a kill would, a file system that fails on a chosen path, and files planted or
// damaged between runs. Afterwards they compare records and folder contents, and often open the
// database again, since opening finishes or clears what a cut run left.
class BackupLoadTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void roundTripEqualsTheOriginalTableByTable();
    void secondBackupReplacesTheFirstAndSparesOtherFiles();
    void parentOfTheBackupHasNoSignAndChangesNothing();
    void folderWithSomeTablesReplacesOnlyThose();
    void olderStructureLoadsByFieldName_data();
    void olderStructureLoadsByFieldName();
    void largeTableLoadsPieceByPieceWithItsIndex_data();
    void largeTableLoadsPieceByPieceWithItsIndex();
    void damagedTableKeepsItsRecordsAndTheRestLoads();
    void unwritableBackupFolderIsRefusedAndKept();
    void backupFaultsKeepThePreviousBackup_data();
    void backupFaultsKeepThePreviousBackup();
    void backupOntoTheDatabaseItselfIsRefused_data();
    void backupOntoTheDatabaseItselfIsRefused();
    void linkBesideTheBackupLeavesTheDatabaseWhole_data();
    void linkBesideTheBackupLeavesTheDatabaseWhole();
    void backupCutShortKeepsThePreviousWhole_data();
    void backupCutShortKeepsThePreviousWhole();
    void loadRefusesABackupCutShort_data();
    void loadRefusesABackupCutShort();
    void loadCutShortEndsWhollyOldOrWhollyNew_data();
    void loadCutShortEndsWhollyOldOrWhollyNew();
    void loadFaultsEndWhollyOldOrWhollyNew_data();
    void loadFaultsEndWhollyOldOrWhollyNew();
    void aFailingReplacementKeepsItsTableAndTheRestLoad_data();
    void aFailingReplacementKeepsItsTableAndTheRestLoad();
    void openRemovesWhatRunsCutShortLeft();
    void intentOfNoLoadMovesNothing_data();
    void intentOfNoLoadMovesNothing();
    void heldTableRefusesEveryStep();
    void reindexRestoresADamagedIndexAndSparesTheOthers();
    void reindexGoesOnPastATableAnotherProgramHolds();
};

// Backs up a database of 3 invoices and loads it into one of 5. The different fills matter: a load
// that did nothing, or added records instead of replacing them, would not give the source's
// records.
void BackupLoadTest::roundTripEqualsTheOriginalTableByTable() {
    TempFolder a, b, media;
    auto source = openDatabase(a.path(), flushedOptions());
    fillJournal(*source);
    const maintenance::BackupOutcome backup = maintenance::backupDatabase(*source, media.path());
    QVERIFY2(backup.ok(), qPrintable(backup.refusal + backup.failures.join(QLatin1Char('\n'))));
    // The 17 steps in their order; no settings, help text or folder records.
    QCOMPARE(backup.copied, (QStringList{"fils.dbf", "fils.cdx", "regist.dbf", "regist.cdx", "post.dbf", "post.cdx", "pol.dbf",
                                          "pol.cdx", "tovar.dbf", "tovar.cdx", "dopol.dbf", "dopol.cdx", "login.dbf", "scheta.dbf",
                                          "journal.dbc", "journal.dct", "journal.dcx"}));

    auto target = openDatabase(b.path(), flushedOptions());
    fillJournal(*target, 5);
    {
        // The leases end with this block. One still held would make the load refuse, as
        // heldTableRefusesEveryStep() shows.
        auto nast = target->table(u"nast");
        nast->go(1);
        QVERIFY(nast->setValue(u"svet", QStringLiteral("Серый")));
        auto arput = target->table(u"arput");
        arput->go(1);
        QVERIFY(arput->setValue(u"put", QStringLiteral("/media/usb")));
    }
    // The load is given the fbackup folder itself, which backupDatabase() made inside the chosen
    // one.
    const maintenance::LoadOutcome load = maintenance::loadDatabase(*target, QDir(media.path()).filePath(QStringLiteral("fbackup")));
    QVERIFY2(load.ok(), qPrintable(load.messages().join(QLatin1Char('\n'))));
    QCOMPARE(int(load.tables.size()), 8);
    for (const QString& t : dataTables()) QCOMPARE(recordsOf(*target, t), recordsOf(*source, t));
    // Records marked deleted were left out: only live records are in the loaded files.
    QCOMPARE(target->table(u"regist")->recordCount(), 2u);
    // Six lines were written and one was marked deleted, so five arrive.
    QCOMPARE(target->table(u"scheta")->recordCount(), 5u);
    // The users are the loaded ones; settings and folder records stay.
    QCOMPARE(recordsOf(*target, QStringLiteral("login")), QStringList{QStringLiteral("admin|%1||1").arg(adminHash())});
    target->table(u"nast")->go(1);
    QCOMPARE(target->table(u"nast")->text(u"svet").trimmed(), QStringLiteral("Серый"));
    target->table(u"arput")->go(1);
    QCOMPARE(target->table(u"arput")->text(u"put").trimmed(), QStringLiteral("/media/usb"));
    // Nothing of a replacement is left beside the tables, and the index files agree with
    // them: opening the tables again rebuilds none.
    QVERIFY(QDir(b.path()).entryList({QStringLiteral(".load-*")}, QDir::Files | QDir::Hidden).isEmpty());
    // The database must be closed before it is opened again, and the log set up in between, so
    // that it hears what the second opening does.
    target.reset();
    StoreLog log;
    auto reopened = openDatabase(b.path(), flushedOptions());
    for (const QString& t : dataTables()) QVERIFY(reopened->table(t));
    QVERIFY2(log.messages.isEmpty(), qPrintable(log.messages.join(QLatin1Char('\n'))));
    reopened->table(u"regist")->setOrder(data::schema::regist::kByNumber);
    // Finding invoice 3 by its number goes through the loaded index order and not through a scan
    // of the records.
    QVERIFY(reopened->table(u"regist")->findKey(u"nomer", 3));
}

// Plants files of several kinds in a finished backup and backs up again. Table and memo files that
// are not part of the new set go, whatever the case of their extension, and so does a half-written
// copy; a file of another kind stays.
void BackupLoadTest::secondBackupReplacesTheFirstAndSparesOtherFiles() {
    TempFolder a, media;
    auto db = openDatabase(a.path(), flushedOptions());
    fillJournal(*db);
    QVERIFY(maintenance::backupDatabase(*db, media.path()).ok());
    const QString fbackup = QDir(media.path()).filePath(QStringLiteral("fbackup"));
    writeFile(fbackup + QStringLiteral("/readme.txt"), "заметка");
    writeFile(fbackup + QStringLiteral("/OLD.FPT"), "memo");
    writeFile(fbackup + QStringLiteral("/other.dbf"), "table");
    writeFile(fbackup + QStringLiteral("/regist.dbf.4242-7.tmp"), "a copy cut short");
    // The extra record makes the second set differ from the first, so the comparison of regist.dbf
    // below fails if the old file is still there.
    appendRecord(*db->table(u"regist"), {{QStringLiteral("nomer"), 77}});
    const maintenance::BackupOutcome second = maintenance::backupDatabase(*db, media.path());
    QVERIFY(second.ok());
    QCOMPARE(readFile(fbackup + QStringLiteral("/readme.txt")), QByteArray("заметка"));
    QVERIFY(!QFileInfo::exists(fbackup + QStringLiteral("/OLD.FPT")));
    QVERIFY(!QFileInfo::exists(fbackup + QStringLiteral("/other.dbf")));
    QVERIFY(!QFileInfo::exists(fbackup + QStringLiteral("/regist.dbf.4242-7.tmp")));
    QCOMPARE(readFile(fbackup + QStringLiteral("/regist.dbf")), readFile(a.file(QStringLiteral("regist.dbf"))));
    QCOMPARE(QDir(fbackup).entryList(QDir::Files | QDir::Hidden).size(), 19);  // 17 files, their list and the note
}

// Choosing the folder above fbackup must be harmless. The load finds no sign there, says so
// through signMissing, and leaves before it lists or changes a table.
void BackupLoadTest::parentOfTheBackupHasNoSignAndChangesNothing() {
    TempFolder a, b, media;
    auto source = openDatabase(a.path(), flushedOptions());
    fillJournal(*source);
    QVERIFY(maintenance::backupDatabase(*source, media.path()).ok());
    auto target = openDatabase(b.path(), flushedOptions());
    fillJournal(*target, 4);
    const QStringList before = recordsOf(*target, QStringLiteral("regist"));
    const maintenance::LoadOutcome load = maintenance::loadDatabase(*target, media.path());
    QVERIFY(load.signMissing);
    QVERIFY(load.tables.empty());
    QCOMPARE(recordsOf(*target, QStringLiteral("regist")), before);
}

// A folder without a list of files may hold just some of the tables. Those it lacks are neither an
// error nor emptied, and a file name in capitals is matched to its table.
void BackupLoadTest::folderWithSomeTablesReplacesOnlyThose() {
    TempFolder a, b, folder;
    auto source = openDatabase(a.path(), flushedOptions());
    fillJournal(*source);
    // Closed first, so that the file copied below is complete on disk and no longer in use.
    source->closeAllTables();
    putSign(folder.path());
    QVERIFY(QFile::copy(a.file(QStringLiteral("post.dbf")), folder.file(QStringLiteral("POST.DBF"))));
    auto target = openDatabase(b.path(), flushedOptions());
    fillJournal(*target, 4);
    // A record the source does not have: it must be gone after the load, which shows that the
    // table was replaced and not added to.
    appendRecord(*target->table(u"post"), {{QStringLiteral("namep"), QStringLiteral("Второй")}});
    const QStringList regist = recordsOf(*target, QStringLiteral("regist"));
    const maintenance::LoadOutcome load = maintenance::loadDatabase(*target, folder.path());
    QVERIFY(load.ok());
    // The folder holds one table, so the result lists one; tables that were not found get no
    // entry.
    QCOMPARE(int(load.tables.size()), 1);
    QCOMPARE(load.tables[0].table, QStringLiteral("post"));
    QCOMPARE(recordsOf(*target, QStringLiteral("post")), recordsOf(*source, QStringLiteral("post")));
    QCOMPARE(recordsOf(*target, QStringLiteral("regist")), regist);
}

// Both code pages carry the same Russian text in different bytes, so a load that ignored the code
// page of the file would fail one of the rows.
void BackupLoadTest::olderStructureLoadsByFieldName_data() {
    QTest::addColumn<QString>("codepage");
    QTest::newRow("1251") << QStringLiteral("cp1251");
    QTest::newRow("866") << QStringLiteral("cp866");
}

// Loads tables whose structure differs from the program's. Fields are matched by name, not by
// position or width: unknown ones are dropped, absent ones stay empty, and a value that does not
// fit is shortened or rounded and reported.
void BackupLoadTest::olderStructureLoadsByFieldName() {
    QFETCH(QString, codepage);
    TempFolder old, b;
    putSign(old.path());
    // 230 characters fit the old field of 250 but not the program's field of 200, so this value
    // has to be cut.
    const QString longBuyer = QString(QStringLiteral("Ж")).repeated(230);
    // Fewer fields, other widths, a field we do not have, a code where we keep text.
    makeTable(old.file(QStringLiteral("REGIST.DBF")), QStringLiteral("NOMER N(6,0); DATS D; POKUP C(250); SUMMANDS N(12,3); AVANS L; PRIMECH C(30)"),
              codepage,
              QJsonArray{QJsonObject{{"nomer", "5"}, {"dats", "2005-01-02"}, {"pokup", "ООО \"Щука\""}, {"summands", "10.50"}, {"avans", true},
                                     {"primech", "не переносится"}},
                         QJsonObject{{"nomer", "6"}, {"pokup", "удалённый"}},
                         QJsonObject{{"nomer", "7"}, {"pokup", longBuyer}, {"summands", "1.125"}}},
              QJsonArray{1});
    // This older login table has no PWHASH field, so the loaded record has an empty hash beside
    // the password text.
    makeTable(old.file(QStringLiteral("login.dbf")), QStringLiteral("USERID C(20); PASSWORD C(20); LEVEL C(5)"), codepage,
              QJsonArray{QJsonObject{{"userid", "иванов"}, {"password", "секрет"}, {"level", "2"}}});
    // Here the code is a number, while the program keeps it as text: 42 must arrive as "42",
    // without the blanks that pad a numeric field.
    makeTable(old.file(QStringLiteral("pol.dbf")), QStringLiteral("KOD N(5,0); KNAME C(30)"), codepage,
              QJsonArray{QJsonObject{{"kod", "42"}, {"kname", "Ёлка"}}});
    // A failed check inside makeTable() returns from the helper alone, so the test has to stop
    // here itself.
    if (QTest::currentTestFailed()) return;

    auto target = openDatabase(b.path(), flushedOptions());
    fillJournal(*target);
    const QStringList post = recordsOf(*target, QStringLiteral("post"));
    const maintenance::LoadOutcome load = maintenance::loadDatabase(*target, old.path());
    QVERIFY2(load.ok(), qPrintable(load.messages().join(QLatin1Char('\n'))));
    // The folder holds regist, login and pol. As fils is not there, regist is the first entry of
    // the result, which the checks of its changes rely on.
    QCOMPARE(int(load.tables.size()), 3);

    auto regist = target->table(u"regist");
    QCOMPARE(regist->recordCount(), 2u);  // the deleted one left out
    const data::Record first = regist->record(1);
    QCOMPARE(first.number(u"nomer"), data::Decimal::fromInt(5));
    QCOMPARE(first.date(u"dats"), QDate(2005, 1, 2));
    QCOMPARE(first.text(u"pokup"), QStringLiteral("ООО \"Щука\""));
    // 10.500 in the old field loses just a zero on its way to two decimals, so it is not counted
    // as a change, unlike 1.125 below.
    QCOMPARE(first.number(u"summands").toString(), std::string("10.50"));
    QVERIFY(first.logical(u"avans"));
    QVERIFY(first.text(u"postav").isEmpty());  // a field the old table lacks stays empty
    QVERIFY(!first.date(u"datkdok").isValid());
    // The record marked deleted stood between the two live ones, so the third record of the old
    // file is now at position 2.
    QCOMPARE(regist->record(2).text(u"pokup"), longBuyer.left(200));
    // The two values that had to change are reported with their table and field.
    const auto& changes = load.tables[0].changes;
    // Changes are gathered by field, with a count and one example. The short buyer and the amount
    // 10.50 fit, so each of the two fields has a count of 1.
    QCOMPARE(int(changes.size()), 2);
    QCOMPARE(changes[0].field, QStringLiteral("pokup"));
    QCOMPARE(changes[0].count, 1);
    QCOMPARE(changes[1].field, QStringLiteral("summands"));
    QCOMPARE(changes[1].count, 1);
    QVERIFY2(changes[0].example.endsWith(QStringLiteral("(знаков: 230) обрезано до 200 знаков")), qPrintable(changes[0].example));
    // 1.125 lies exactly between 1.12 and 1.13 and is rounded up.
    QCOMPARE(changes[1].example, QStringLiteral("«1.125» стало «1.13»"));
    QVERIFY(load.messages().join(QLatin1Char('\n')).contains(QStringLiteral("Таблица regist, поле summands")));
    // Clear-text passwords of an earlier installation arrive as they are, to be hashed at the
    // first login; the code held as a number arrives as its text.
    QCOMPARE(recordsOf(*target, QStringLiteral("login")), QStringList{QStringLiteral("иванов||секрет|2")});
    QCOMPARE(target->table(u"pol")->record(1).text(u"kod"), QStringLiteral("42"));
    QCOMPARE(target->table(u"pol")->record(1).text(u"kname"), QStringLiteral("Ёлка"));
    // post was filled by fillJournal() and has no file in the old folder, so its records must be
    // those read before the load.
    QCOMPARE(recordsOf(*target, QStringLiteral("post")), post);  // not in the folder
    // The tables keep the program's structure.
    QCOMPARE(regist->fields()[std::size_t(regist->fieldIndex(u"pokup"))].length, 200);
}

// The rows take the two ways a record can arrive: copied whole when the layouts agree, or
// converted field by field from another layout and code page.
void BackupLoadTest::largeTableLoadsPieceByPieceWithItsIndex_data() {
    QTest::addColumn<bool>("sameLayout");
    QTest::newRow("a backup: records copied as they are") << true;
    QTest::newRow("an earlier installation: records converted, 866") << false;
}

// A table many times larger than the pieces the load reads and writes, with records marked
// deleted here and there and in a run longer than a piece: every live record arrives, in
// its order, and the index file holds every key of every tag in the order the table's
// orders sort them.
void BackupLoadTest::largeTableLoadsPieceByPieceWithItsIndex() {
    QFETCH(bool, sameLayout);
    constexpr int kRecords = 400;
    // Deletes 178 of the 400 records and leaves 222: the run 150 to 290 is 141 long, and 37
    // multiples of 7 lie outside it. The size check below needs a record of at least 1311 bytes,
    // so a piece of 128 KiB holds at most 99 of them and the run spans more than one piece.
    const auto deleted = [](int n) { return n % 7 == 0 || (n >= 150 && n <= 290); };
    // Just 37 different buyers for 400 records, so many index keys are equal and the order among
    // equals is tested too.
    const auto buyer = [](int n) { return QStringLiteral("Покупатель %1").arg(n % 37); };
    const auto seller = [](int n) { return n % 3 == 0 ? QStringLiteral("ООО \"Ромашка\"") : QStringLiteral("АО \"Берёза\" %1").arg(n % 5); };
    // Dates jump about and repeat after 90 records: n = 1 and n = 91 both give 18 January 2012.
    // The file order is therefore not the date order.
    const auto date = [](int n) { return QDate(2012, 1, 1).addDays((n * 17) % 90); };
    TempFolder a, b, folder;
    putSign(folder.path());
    const QString source = folder.file(QStringLiteral("regist.dbf"));
    if (sameLayout) {
        auto db = openDatabase(a.path(), flushedOptions());
        auto regist = db->table(u"regist");
        for (int n = 1; n <= kRecords; ++n) {
            // Numbers run down from 400 to 1 while positions run up, so an index by number that
            // merely kept the file order would be wrong.
            appendRecord(*regist, {{QStringLiteral("nomer"), kRecords + 1 - n},
                                   {QStringLiteral("dats"), date(n)},
                                   {QStringLiteral("postav"), seller(n)},
                                   {QStringLiteral("pokup"), buyer(n)}});
            // Marks the record just appended, which is still the current one.
            if (deleted(n)) QVERIFY(regist->markDeleted());
        }
        // The lease has to go before the tables can be closed, and they are closed before the file
        // is copied so that the copy holds all 400 records.
        regist.reset();
        QVERIFY(db->closeAllTables());
        QVERIFY(QFile::copy(a.file(QStringLiteral("regist.dbf")), source));
    } else {
        QJsonArray records, marked;
        for (int n = 1; n <= kRecords; ++n) {
            records.append(QJsonObject{{"nomer", QString::number(kRecords + 1 - n)}, {"dats", date(n).toString(Qt::ISODate)},
                                       {"postav", seller(n)}, {"pokup", buyer(n)}});
            // The script counts records from zero, while n starts at 1.
            if (deleted(n)) marked.append(n - 1);
        }
        // The fields have another order and other widths than the program's table, so the records
        // cannot be copied as they are. The values fit the program's fields, and the load must
        // report no changes.
        makeTable(source, QStringLiteral("NOMER N(6,0); POKUP C(60); DATS D; POSTAV C(40)"), QStringLiteral("cp866"), records, marked);
        if (QTest::currentTestFailed()) return;
    }
    auto target = openDatabase(b.path(), flushedOptions());
    fillJournal(*target, 5);
    // Pieces of 128 KiB hold whole records of the larger of the two layouts: several here.
    QVERIFY(kRecords * int(target->table(u"regist")->header().recordLength) > 4 * 128 * 1024);
    const maintenance::LoadOutcome load = maintenance::loadDatabase(*target, folder.path());
    QVERIFY2(load.ok(), qPrintable(load.messages().join(QLatin1Char('\n'))));
    QVERIFY(load.tables[0].changes.empty());
    // The live numbers in file order, which is the order the loaded records must keep.
    std::vector<int> live;
    for (int n = 1; n <= kRecords; ++n) {
        if (!deleted(n)) live.push_back(n);
    }
    QCOMPARE(load.tables[0].records, int(live.size()));
    // Closes the files, so that the checks below read what is on disk and not what the load left
    // in memory.
    target.reset();

    StoreLog log;  // the index file agrees with the table: nothing is rebuilt
    auto reopened = openDatabase(b.path(), flushedOptions());
    auto regist = reopened->table(u"regist");
    QVERIFY2(log.messages.isEmpty(), qPrintable(log.messages.join(QLatin1Char('\n'))));
    QCOMPARE(regist->recordCount(), std::uint32_t(live.size()));
    // Position i + 1 must hold the i-th live record. One record lost or doubled at the edge of a
    // piece would shift those after it and show here.
    for (std::size_t i = 0; i < live.size(); ++i) {
        const int n = live[i];
        const data::Record r = regist->record(std::uint32_t(i + 1));
        QCOMPARE(r.number(u"nomer"), data::Decimal::fromInt(kRecords + 1 - n));
        QCOMPARE(r.date(u"dats"), date(n));
        QCOMPARE(r.text(u"postav").trimmed(), seller(n));
        QCOMPARE(r.text(u"pokup").trimmed(), buyer(n));
    }
    // The index file is read back directly, apart from the store's own lookups. The parser has to
    // be told which tags hold text keys, so the callback finds the field named by the tag's
    // expression and looks at its type.
    auto tags = data::cdx::parse(readFile(b.file(QStringLiteral("regist.cdx"))), QStringLiteral("regist.cdx"), [&](const data::CdxTag& tag) {
        return regist->fields()[std::size_t(regist->fieldIndex(QString::fromLatin1(tag.expression)))].type == 'C';
    });
    QVERIFY2(tags, qPrintable(tags.message()));
    QCOMPARE(int(tags->size()), regist->orderCount());
    for (int order = 1; order <= regist->orderCount(); ++order) {
        // Orders are counted from 1 and the parsed tags from 0, and both follow the same sequence.
        const data::CdxTag& tag = (*tags)[std::size_t(order - 1)];
        QCOMPARE(tag.name, QByteArray(regist->orderDefinition(order).tag));
        // The positions as the table itself sorts them. Comparing position and key at each place
        // also finds equal keys stored in another order, which a comparison of keys alone would
        // miss.
        const std::vector<std::uint32_t>& sorted = regist->orderPositions(order);
        QCOMPARE(tag.keys.size(), sorted.size());
        for (std::size_t k = 0; k < sorted.size(); ++k) {
            QCOMPARE(tag.keys[k].second, sorted[k]);
            QCOMPARE(tag.keys[k].first, regist->indexKey(order, sorted[k]));
        }
    }
}

// One unreadable table must not stop the others. The list of files is removed from the backup,
// because with it the load would refuse the whole folder, as loadRefusesABackupCutShort() shows,
// and never reach the single table.
void BackupLoadTest::damagedTableKeepsItsRecordsAndTheRestLoads() {
    TempFolder a, b, media;
    auto source = openDatabase(a.path(), flushedOptions());
    fillJournal(*source);
    QVERIFY(maintenance::backupDatabase(*source, media.path()).ok());
    const QString fbackup = QDir(media.path()).filePath(QStringLiteral("fbackup"));
    // A table file cut short in the middle of its records: the header counts more than it holds.
    QByteArray damaged = readFile(fbackup + QStringLiteral("/regist.dbf"));
    // Taking 700 bytes off the end leaves the header as it was, so its record count no longer
    // matches the size of the file.
    damaged.truncate(damaged.size() - 700);
    writeFile(fbackup + QStringLiteral("/regist.dbf"), damaged);
    // Without the list of files, as the folder of an earlier version: the tables it holds load.
    QVERIFY(QFile::remove(QDir(fbackup).filePath(QLatin1String(maintenance::kManifestName))));
    auto target = openDatabase(b.path(), flushedOptions());
    fillJournal(*target, 5);
    const QStringList regist = recordsOf(*target, QStringLiteral("regist"));
    const maintenance::LoadOutcome load = maintenance::loadDatabase(*target, fbackup);
    QVERIFY(!load.ok());
    QCOMPARE(int(load.tables.size()), 8);
    // Entries come in the order of loading, where fils is first and regist second.
    QCOMPARE(load.tables[1].table, QStringLiteral("regist"));
    QVERIFY(!load.tables[1].replaced);
    QVERIFY(!load.tables[1].failure.isEmpty());
    QVERIFY2(load.messages().join(QLatin1Char('\n')).contains(QStringLiteral("Таблица regist не загружена, её прежние записи сохранены")),
             qPrintable(load.messages().join(QLatin1Char('\n'))));
    QCOMPARE(recordsOf(*target, QStringLiteral("regist")), regist);
    for (const QString& t : dataTables()) {
        if (t != QLatin1String("regist")) QCOMPARE(recordsOf(*target, t), recordsOf(*source, t));
    }
    // The replacement that failed must not leave its half-built file behind either.
    QVERIFY(QDir(b.path()).entryList({QStringLiteral(".load-*")}, QDir::Files | QDir::Hidden).isEmpty());
}

// When the backup folder takes no new files, the backup gives a refusal with the reason and copies
// nothing. The earlier set and the database both stay as they were.
void BackupLoadTest::unwritableBackupFolderIsRefusedAndKept() {
    TempFolder a, media;
    // Declared before the database, which is given a pointer to it: locals are destroyed in
    // reverse order, so the database closes while the file system still exists.
    FaultFileSystem fs;
    data::Database::Options options = flushedOptions();
    options.fs = &fs;
    auto db = openDatabase(a.path(), options);
    fillJournal(*db);
    QVERIFY(maintenance::backupDatabase(*db, media.path()).ok());
    const QString fbackup = QDir(media.path()).filePath(QStringLiteral("fbackup"));
    const QByteArray before = readFile(fbackup + QStringLiteral("/regist.dbf"));
    const QStringList regist = recordsOf(*db, QStringLiteral("regist"));
    // Makes the database differ from the earlier backup, so a regist.dbf that was replaced after
    // all would not match the bytes read before.
    appendRecord(*db->table(u"regist"), {{QStringLiteral("nomer"), 9}});
    // The old backup folder takes no files (permissions would not stop the superuser).
    fs.deniedOnCreate = QStringLiteral("/fbackup/");
    const maintenance::BackupOutcome outcome = maintenance::backupDatabase(*db, media.path());
    QVERIFY2(outcome.refusal.contains(QStringLiteral("нельзя записать")) && outcome.refusal.contains(QStringLiteral("нет прав")),
             qPrintable(outcome.refusal));
    QVERIFY(outcome.copied.isEmpty());
    QCOMPARE(readFile(fbackup + QStringLiteral("/regist.dbf")), before);
    QCOMPARE(recordsOf(*db, QStringLiteral("regist")).size(), regist.size() + 1);  // the database as it was
}

// Each row breaks one operation and leaves the other names empty. The paths show how a backup is
// made: the new set grows in .fbackup.new beside fbackup, and the list of files belongs to that
// set as well.
void BackupLoadTest::backupFaultsKeepThePreviousBackup_data() {
    QTest::addColumn<QString>("fullOnCreate");
    QTest::addColumn<QString>("shortWriteTo");
    QTest::addColumn<QString>("failSyncOf");
    QTest::addColumn<QString>("failRenameTo");
    QTest::addColumn<QString>("reason");
    QTest::newRow("full disk") << "/.fbackup.new/regist.dbf" << "" << "" << "" << "нет места";
    QTest::newRow("short write") << "" << "/.fbackup.new/scheta.dbf" << "" << "" << "ошибка записи";
    QTest::newRow("the sync fails") << "" << "" << "/.fbackup.new/post.cdx" << "" << "сбросить данные";
    // Copies are written under another name and renamed when complete, so even the rename of a
    // finished file can fail.
    QTest::newRow("the rename fails") << "" << "" << "" << "/.fbackup.new/journal.dbc" << "переименовать";
    QTest::newRow("no room for the list") << "/.fbackup.new/journal-backup.lst" << "" << "" << "" << "нет места";
}

// A folder that fails while the new set is copied (through the store's file interface)
// leaves the backup before it whole and nothing of the new set.
void BackupLoadTest::backupFaultsKeepThePreviousBackup() {
    QFETCH(QString, fullOnCreate);
    QFETCH(QString, shortWriteTo);
    QFETCH(QString, failSyncOf);
    QFETCH(QString, failRenameTo);
    QFETCH(QString, reason);
    TempFolder a, media;
    FaultFileSystem fs;
    data::Database::Options options = flushedOptions();
    options.fs = &fs;
    auto db = openDatabase(a.path(), options);
    fillJournal(*db);
    QVERIFY(maintenance::backupDatabase(*db, media.path()).ok());
    const QString fbackup = QDir(media.path()).filePath(QStringLiteral("fbackup"));
    // Names and bytes of the whole earlier set, hidden files included, so that a file added, lost
    // or altered is noticed.
    std::map<QString, QByteArray> before;
    for (const QString& name : QDir(fbackup).entryList(QDir::Files | QDir::Hidden)) before[name] = readFile(QDir(fbackup).filePath(name));
    appendRecord(*db->table(u"regist"), {{QStringLiteral("nomer"), 9}});
    // The faults are armed after the first backup, which has to succeed to give the second one
    // something to preserve.
    fs.fullOnCreate = fullOnCreate;
    fs.shortWriteTo = shortWriteTo;
    fs.writeRoom = 100;
    fs.failSyncOf = failSyncOf;
    fs.failRenameTo = failRenameTo;
    const maintenance::BackupOutcome outcome = maintenance::backupDatabase(*db, media.path());
    // Exactly one fault: none would mean that the row's path was never met and the test proved
    // nothing, and more would mean that the backup went on after the first.
    QCOMPARE(fs.faults, 1);
    QVERIFY(!outcome.ok());
    QVERIFY2(outcome.refusal.startsWith(QStringLiteral("Архивирование не выполнено")) && outcome.refusal.contains(reason) &&
                 outcome.refusal.contains(QStringLiteral("Прежний архив")),
             qPrintable(outcome.refusal));
    QVERIFY(outcome.copied.isEmpty());
    std::map<QString, QByteArray> after;
    for (const QString& name : QDir(fbackup).entryList(QDir::Files | QDir::Hidden)) after[name] = readFile(QDir(fbackup).filePath(name));
    QVERIFY(after == before);
    // The unfinished .fbackup.new must be gone as well, so fbackup is the sole entry.
    QCOMPARE(QDir(media.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{QStringLiteral("fbackup")});
}

// A table leased elsewhere in the same program stops a backup and a load before they change
// anything. Reindexing works on one table at a time, so there the refusal concerns that table
// alone.
void BackupLoadTest::heldTableRefusesEveryStep() {
    TempFolder a, b, media;
    auto source = openDatabase(a.path(), flushedOptions());
    fillJournal(*source);
    QVERIFY(maintenance::backupDatabase(*source, media.path()).ok());
    const QString fbackup = QDir(media.path()).filePath(QStringLiteral("fbackup"));
    const QByteArray backupBefore = readFile(fbackup + QStringLiteral("/regist.dbf"));
    auto target = openDatabase(b.path(), flushedOptions());
    fillJournal(*target, 5);
    const QStringList regist = recordsOf(*target, QStringLiteral("regist"));
    const QStringList post = recordsOf(*target, QStringLiteral("post"));
    {
        const data::TableLease held = source->table(u"regist");  // as a window that did not close
        const maintenance::BackupOutcome backup = maintenance::backupDatabase(*source, media.path());
        QVERIFY2(backup.refusal.contains(QStringLiteral("Таблица regist занята другим окном")), qPrintable(backup.refusal));
        // The refusal came before the copying, so the earlier backup still has its own file.
        QCOMPARE(readFile(fbackup + QStringLiteral("/regist.dbf")), backupBefore);
    }
    {
        const data::TableLease held = target->table(u"regist");
        const maintenance::LoadOutcome load = maintenance::loadDatabase(*target, fbackup);
        QVERIFY(load.refusal.contains(QStringLiteral("Таблица regist занята другим окном")));
        // No entry for any table: the load gave up before the first one, though regist alone was
        // held.
        QVERIFY(load.tables.empty());
        QCOMPARE(recordsOf(*target, QStringLiteral("regist")), regist);
        // post was free, yet it keeps its records too: a load does not replace some tables when
        // another is in use.
        QCOMPARE(recordsOf(*target, QStringLiteral("post")), post);
        auto refused = maintenance::reindexTable(*target, QStringLiteral("regist"));
        QVERIFY(!refused);
        QVERIFY(refused.message().contains(QStringLiteral("Таблица regist не переиндексирована")));
        QVERIFY(refused.message().contains(QStringLiteral("занята другим окном")));
        // The lease returned here is dropped at the end of the statement, so post does not stay
        // held.
        QVERIFY(maintenance::reindexTable(*target, QStringLiteral("post")));  // the others go on
    }
}

// Damages the index of regist on disk and runs the reindexing over its list of tables. The damaged
// index must be rebuilt, while the index files of tovar and dopol must not even be written again.
void BackupLoadTest::reindexRestoresADamagedIndexAndSparesTheOthers() {
    TempFolder a;
    auto db = openDatabase(a.path(), flushedOptions());
    fillJournal(*db);
    // The tables have to be closed before their files are altered from outside, or an open table
    // could go on with what it read earlier.
    QVERIFY(db->closeAllTables());
    const QString cdx = a.file(QStringLiteral("regist.cdx"));
    QByteArray broken = readFile(cdx);
    // Overwrites every seventh byte from offset 1024 on. The start of the file stays intact, so
    // the damage lies in its inner part and the file does not simply look like something else.
    for (qsizetype i = 1024; i < broken.size(); i += 7) broken[i] = char(0x5A);
    writeFile(cdx, broken);
    const QByteArray tovar = readFile(a.file(QStringLiteral("tovar.cdx")));
    const QByteArray dopol = readFile(a.file(QStringLiteral("dopol.cdx")));
    // The time is kept besides the bytes, because a rewrite with equal content would pass a
    // comparison of bytes alone.
    const QDateTime tovarTime = QFileInfo(a.file(QStringLiteral("tovar.cdx"))).lastModified();
    for (const QString& name : maintenance::reindexedTables()) {
        auto lease = maintenance::reindexTable(*db, name);
        QVERIFY2(lease, qPrintable(lease.message()));
        // Reindexing hands over the table opened for exclusive use, so nobody else can have it
        // open meanwhile.
        QCOMPARE((*lease)->mode(), data::OpenMode::Exclusive);
        // The lease must be given up first; closeTable() is expected to succeed, and the next
        // opening is then a fresh one.
        lease->reset();
        QVERIFY(db->closeTable(name));
    }
    QVERIFY(readFile(cdx) != broken);
    QCOMPARE(readFile(a.file(QStringLiteral("tovar.cdx"))), tovar);
    QCOMPARE(readFile(a.file(QStringLiteral("dopol.cdx"))), dopol);
    QCOMPARE(QFileInfo(a.file(QStringLiteral("tovar.cdx"))).lastModified(), tovarTime);
    // Set up after the reindexing and before the opening: silence now means that reindexTable()
    // repaired the file, and not the store while opening it.
    StoreLog log;
    auto regist = db->table(u"regist");
    QVERIFY2(log.messages.isEmpty(), qPrintable(log.messages.join(QLatin1Char('\n'))));
    regist->setOrder(data::schema::regist::kByBuyer);
    regist->first();
    // Invoice 2 is marked deleted, and the buyer of invoice 1 sorts before that of invoice 3, so
    // it comes first in the order by buyer.
    QCOMPARE(regist->text(u"pokup"), QStringLiteral("Покупатель 1"));
}

// A table locked by another process is refused with its own message, and the loop goes on with the
// rest. The lock comes from a real second process, since a lease in this one gives the message
// about another window instead.
void BackupLoadTest::reindexGoesOnPastATableAnotherProgramHolds() {
    TempFolder a;
    auto db = openDatabase(a.path(), flushedOptions());
    fillJournal(*db);
    // Gives up this program's own hold on the files, so that the other process can take its lock.
    QVERIFY(db->closeAllTables());
    QProcess holder;  // another program with post.dbf open for exclusive use
    holder.start(QStringLiteral(PYTHON3_EXECUTABLE),
                 {QStringLiteral("-c"), QStringLiteral("import fcntl, sys, time\nf = open(sys.argv[1], 'rb')\nfcntl.flock(f, fcntl.LOCK_EX)\n"
                                                       "print('locked', flush=True)\ntime.sleep(60)"),
                  a.file(QStringLiteral("post.dbf"))});
    // The script prints after it has the lock, so once there is output post.dbf is surely held.
    // Starting the loop earlier would be a race.
    QVERIFY(holder.waitForReadyRead(10000));
    QStringList refused;
    for (const QString& name : maintenance::reindexedTables()) {
        auto lease = maintenance::reindexTable(*db, name);
        if (!lease) {
            refused << lease.message();
            continue;
        }
        // Each table is closed again before the next one, so none stays open for exclusive use.
        lease->reset();
        QVERIFY(db->closeTable(name));
    }
    // Ending the process frees its lock. Waiting for its end keeps QProcess from being destroyed
    // while the program still runs.
    holder.kill();
    holder.waitForFinished();
    // One refusal in all: post was refused, and the tables after it were still reindexed.
    QCOMPARE(refused.size(), 1);
    QVERIFY2(refused[0].startsWith(QStringLiteral("Таблица post не переиндексирована: таблица post открыта другой программой")),
             qPrintable(refused[0]));
}

// Three ways in which the target fbackup and the working folder can coincide or contain one
// another: by name, through a link, and as a parent of the working folder.
void BackupLoadTest::backupOntoTheDatabaseItselfIsRefused_data() {
    QTest::addColumn<QString>("working");  // the working folder, under the chosen one
    QTest::addColumn<bool>("link");        // fbackup is a link to the working folder
    QTest::newRow("the working folder is named fbackup") << QStringLiteral("fbackup") << false;
    QTest::newRow("fbackup links to the working folder") << QStringLiteral("firm") << true;
    QTest::newRow("fbackup holds the working folder") << QStringLiteral("fbackup/firm") << false;
}

// Writing a backup over its own source, or swapping away a folder that contains it, would destroy
// the database. The backup must notice this before it touches a file.
void BackupLoadTest::backupOntoTheDatabaseItselfIsRefused() {
    QFETCH(QString, working);
    QFETCH(bool, link);
    TempFolder media;
    const QString folder = QDir(media.path()).filePath(working);
    QVERIFY(QDir().mkpath(folder));
    // The link is made after the folder it points to, and before the backup looks at it.
    if (link) QVERIFY(QFile::link(folder, media.file(QStringLiteral("fbackup"))));
    auto db = openDatabase(folder, flushedOptions());
    fillJournal(*db);
    QVERIFY(db->closeAllTables());
    const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    const QByteArray regist = readFile(QDir(folder).filePath(QStringLiteral("regist.dbf")));
    // The second spelling names the same folder with a "/./" at the end, so comparing the paths as
    // plain text would not be enough.
    for (const QString& chosen : {media.path(), media.path() + QStringLiteral("/./")}) {
        const maintenance::BackupOutcome outcome = maintenance::backupDatabase(*db, chosen);
        QVERIFY2(outcome.refusal.startsWith(QStringLiteral("Архивирование не выполнено")) &&
                     outcome.refusal.contains(QStringLiteral("рабочая папка базы данных journal")),
                 qPrintable(outcome.refusal));
        QVERIFY(outcome.copied.isEmpty());
    }
    // The same names as before: no list of files, temporary copy or new set was left in the
    // working folder.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name), files);
    QCOMPARE(readFile(QDir(folder).filePath(QStringLiteral("regist.dbf"))), regist);
    QCOMPARE(recordsOf(*db, QStringLiteral("regist")).size(), 2);
}

// Two leftover names, each with and without an earlier backup, give four rows. With an earlier one
// there is an fbackup to move aside; without it the new set simply takes the free name.
void BackupLoadTest::linkBesideTheBackupLeavesTheDatabaseWhole_data() {
    QTest::addColumn<QString>("leftover");  // the name a cut backup leaves beside fbackup
    QTest::addColumn<bool>("previous");     // a backup made before is in fbackup
    for (const QString& name : {QStringLiteral(".fbackup.new"), QStringLiteral(".fbackup.old")}) {
        QTest::newRow(qPrintable(name + QStringLiteral(", first backup"))) << name << false;
        QTest::newRow(qPrintable(name + QStringLiteral(", over a backup"))) << name << true;
    }
}

// A link under the name of a cut backup's leftover, pointing at the working folder, is no
// set of the backup's own: the next backup lets go of the link, not of the database.
void BackupLoadTest::linkBesideTheBackupLeavesTheDatabaseWhole() {
    // If the clean-up followed the link, it would delete the files of the database it is meant to
    // save. The folder's names and the bytes of regist.dbf are therefore compared before the
    // outcome is looked at.
    QFETCH(QString, leftover);
    QFETCH(bool, previous);
    TempFolder a, b, media;
    auto db = openDatabase(a.path(), flushedOptions());
    fillJournal(*db);
    if (previous) QVERIFY(maintenance::backupDatabase(*db, media.path()).ok());
    QVERIFY(db->closeAllTables());
    // Made after the first backup, which would otherwise have cleared the link away itself.
    QVERIFY(QFile::link(a.path(), media.file(leftover)));
    const QStringList files = QDir(a.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    const QByteArray regist = readFile(a.file(QStringLiteral("regist.dbf")));
    const maintenance::BackupOutcome outcome = maintenance::backupDatabase(*db, media.path());
    QCOMPARE(QDir(a.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), files);
    QCOMPARE(readFile(a.file(QStringLiteral("regist.dbf"))), regist);
    QCOMPARE(recordsOf(*db, QStringLiteral("regist")).size(), 2);
    QVERIFY2(outcome.ok(), qPrintable(outcome.refusal + outcome.failures.join(QLatin1Char('\n'))));
    // QDir::System makes broken links appear in the listing as well, so a link left behind would
    // be seen wherever it points.
    QCOMPARE(QDir(media.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("fbackup")});
    // The backup made beside the link must also be a usable one, so it is loaded into a fresh
    // database and compared.
    auto target = openDatabase(b.path(), flushedOptions());
    const maintenance::LoadOutcome load = maintenance::loadDatabase(*target, media.file(QStringLiteral("fbackup")));
    QVERIFY2(load.ok(), qPrintable(load.messages().join(QLatin1Char('\n'))));
    QCOMPARE(recordsOf(*target, QStringLiteral("regist")), recordsOf(*db, QStringLiteral("regist")));
}

// The rows walk through the stages of a backup: copying the tables, the container files, writing
// the list, swapping the folders. Until the swap fbackup is the old set, and from then on it is
// the new one.
void BackupLoadTest::backupCutShortKeepsThePreviousWhole_data() {
    QTest::addColumn<QString>("stopAt");   // the step after which the backup stops, as a kill there
    QTest::addColumn<QString>("missing");  // a file of the database that is not there to copy
    QTest::addColumn<bool>("newInPlace");  // the new set has taken the place of the old
    QTest::newRow("killed after the first copy") << QStringLiteral("copied fils.dbf") << QString() << false;
    QTest::newRow("killed after the tables") << QStringLiteral("copied scheta.dbf") << QString() << false;
    QTest::newRow("killed before the list") << QStringLiteral("copied journal.dcx") << QString() << false;
    QTest::newRow("killed after the list") << QStringLiteral("listed") << QString() << false;
    QTest::newRow("killed after the swap") << QStringLiteral("swapped") << QString() << true;
    QTest::newRow("a file cannot be copied") << QString() << QStringLiteral("tovar.cdx") << false;
}

// After a stop at any of these steps fbackup must hold one complete set, never a mixture, and the
// next backup must clear up and succeed. The test loads twice: once what the cut run left, and
// once the backup made after it.
void BackupLoadTest::backupCutShortKeepsThePreviousWhole() {
    QFETCH(QString, stopAt);
    QFETCH(QString, missing);
    QFETCH(bool, newInPlace);
    TempFolder a, b, media;
    auto db = openDatabase(a.path(), flushedOptions());
    fillJournal(*db);
    QVERIFY(maintenance::backupDatabase(*db, media.path()).ok());
    const QString fbackup = media.file(QStringLiteral("fbackup"));
    writeFile(fbackup + QStringLiteral("/readme.txt"), "заметка");
    const QStringList before = recordsOf(*db, QStringLiteral("regist"));
    // Invoice 77 tells the two sets apart: a load that brings it came from the new one.
    appendRecord(*db->table(u"regist"), {{QStringLiteral("nomer"), 77}});
    const QStringList after = recordsOf(*db, QStringLiteral("regist"));
    QVERIFY(db->closeAllTables());
    // The file is moved aside under another name and not deleted, because the later backup needs
    // it again.
    if (!missing.isEmpty()) QVERIFY(QFile::rename(a.file(missing), a.file(QStringLiteral("aside"))));
    // The callback is asked after each step and stops the run by returning false. In the row with
    // a missing file stopAt is empty, so the steps go through and the copying fails by itself.
    const maintenance::BackupOutcome cut = maintenance::backupDatabase(*db, media.path(), [&](const QString& step) { return step != stopAt; });
    if (!missing.isEmpty()) {
        QVERIFY(!cut.ok());
        QVERIFY2(cut.refusal.startsWith(QStringLiteral("Архивирование не выполнено: ")) && cut.refusal.contains(missing) &&
                     cut.refusal.contains(QStringLiteral("Прежний архив")),
                 qPrintable(cut.refusal));
        // Put back before the next backup, which would otherwise be refused for the same reason.
        QVERIFY(QFile::rename(a.file(QStringLiteral("aside")), a.file(missing)));
    }
    // fbackup holds one whole set, which loads: the old one, or the new once it took the place.
    auto target = openDatabase(b.path(), flushedOptions());
    fillJournal(*target, 5);
    const maintenance::LoadOutcome load = maintenance::loadDatabase(*target, fbackup);
    QVERIFY2(load.ok(), qPrintable(load.messages().join(QLatin1Char('\n'))));
    QCOMPARE(int(load.tables.size()), 8);
    // The sole difference between the rows: after the swap the new records load, and before it the
    // old ones.
    QCOMPARE(recordsOf(*target, QStringLiteral("regist")), newInPlace ? after : before);
    // A user's own file in fbackup has to be there in both cases, so it must have been carried
    // into the new set before the swap.
    QCOMPARE(readFile(fbackup + QStringLiteral("/readme.txt")), QByteArray("заметка"));
    // The next backup puts right what was left beside and completes.
    const maintenance::BackupOutcome next = maintenance::backupDatabase(*db, media.path());
    QVERIFY2(next.ok(), qPrintable(next.refusal));
    // Neither the half-made new set nor the old one moved aside may remain.
    QCOMPARE(QDir(media.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{QStringLiteral("fbackup")});
    // The 17 files of the set, their list and the readme.
    QCOMPARE(QDir(fbackup).entryList(QDir::Files | QDir::Hidden).size(), 19);
    QCOMPARE(readFile(fbackup + QStringLiteral("/readme.txt")), QByteArray("заметка"));
    QVERIFY(maintenance::loadDatabase(*target, fbackup).ok());
    QCOMPARE(recordsOf(*target, QStringLiteral("regist")), after);
}

// Each row spoils one file of a finished backup. The last one removes an index file: the load
// could build that itself, as it does for a folder without a list, but here the list shows that
// the set is incomplete.
void BackupLoadTest::loadRefusesABackupCutShort_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("keep");  // bytes of the file left; -1: the file is gone
    QTest::addColumn<QString>("named");
    QTest::newRow("invoice lines missing") << QStringLiteral("scheta.dbf") << -1 << QStringLiteral("нет файла scheta.dbf");
    QTest::newRow("invoices cut short") << QStringLiteral("regist.dbf") << 600 << QStringLiteral("файл regist.dbf занимает 600 байт");
    QTest::newRow("an index file missing") << QStringLiteral("tovar.cdx") << -1 << QStringLiteral("нет файла tovar.cdx");
}

// The list of files written with a backup lets the load check names and sizes first. One missing
// or short file refuses the whole set, so invoices are never replaced without their lines.
void BackupLoadTest::loadRefusesABackupCutShort() {
    QFETCH(QString, file);
    QFETCH(int, keep);
    QFETCH(QString, named);
    TempFolder a, b, media;
    auto source = openDatabase(a.path(), flushedOptions());
    fillJournal(*source);
    QVERIFY(maintenance::backupDatabase(*source, media.path()).ok());
    const QString fbackup = media.file(QStringLiteral("fbackup"));
    // A negative `keep` removes the file; otherwise it is rewritten with just its first bytes.
    if (keep < 0) QVERIFY(QFile::remove(QDir(fbackup).filePath(file)));
    else writeFile(QDir(fbackup).filePath(file), readFile(QDir(fbackup).filePath(file)).left(keep));
    auto target = openDatabase(b.path(), flushedOptions());
    fillJournal(*target, 5);
    std::map<QString, QStringList> before;
    for (const QString& t : dataTables()) before[t] = recordsOf(*target, t);
    const maintenance::LoadOutcome load = maintenance::loadDatabase(*target, fbackup);
    QVERIFY(!load.ok());
    // An empty result means that the check came before the first table was dealt with.
    QVERIFY(load.tables.empty());
    QVERIFY2(load.refusal.startsWith(QStringLiteral("Загрузка не выполнена: архив в папке")) && load.refusal.contains(QStringLiteral("неполон")) &&
                 load.refusal.contains(named),
             qPrintable(load.refusal));
    for (const QString& t : dataTables()) QCOMPARE(recordsOf(*target, t), before[t]);
}

// A load first builds the replacements, then records the renames it intends, then carries them
// out. A stop before the record leaves the old tables, and a stop after it leads to the new ones.
void BackupLoadTest::loadCutShortEndsWhollyOldOrWhollyNew_data() {
    QTest::addColumn<QString>("stopAt");  // the step after which the load stops, as a kill there
    QTest::addColumn<bool>("wholeNew");
    // 14 renames: the eight table files and the index files of six of them.
    QTest::newRow("killed after the first replacement") << QStringLiteral("built fils") << false;
    QTest::newRow("killed after the last replacement") << QStringLiteral("built dopol") << false;
    QTest::newRow("killed after the intent") << QStringLiteral("intent") << true;
    // Counting the files in the order of dataTables(), each table file before its index file,
    // rename 1 is fils.dbf with the old fils.cdx still beside it.
    QTest::newRow("killed after a table file") << QStringLiteral("renamed 1") << true;
    // Rename 5 is login.dbf, which has no index file: three tables are new by then and five are
    // still old.
    QTest::newRow("killed between two tables") << QStringLiteral("renamed 5") << true;
    // Rename 7 is pol.cdx, so pol is complete at this point.
    QTest::newRow("killed after a table's index file") << QStringLiteral("renamed 7") << true;
    QTest::newRow("killed after the last rename") << QStringLiteral("renamed 14") << true;
}

// Stops a load at a given step, closes the database and opens it again as the next start would.
// Opening must finish the recorded renames or clear the unused replacements, so that old and new
// tables never stand side by side.
void BackupLoadTest::loadCutShortEndsWhollyOldOrWhollyNew() {
    QFETCH(QString, stopAt);
    QFETCH(bool, wholeNew);
    TempFolder a, b, media;
    auto source = openDatabase(a.path(), flushedOptions());
    fillJournal(*source);
    QVERIFY(maintenance::backupDatabase(*source, media.path()).ok());
    auto target = openDatabase(b.path(), flushedOptions());
    fillJournal(*target, 5);
    // Every table of the database differs from the backup's.
    for (const auto& [table, field] : {std::pair{u"fils", "fname"}, {u"login", "userid"}, {u"pol", "kod"}, {u"post", "kod"},
                                       {u"tovar", "kod"}, {u"dopol", "ndop"}}) {
        // fillJournal() writes the same records into these six tables whatever the number of
        // invoices, so one more is added to each. regist and scheta already differ, with 5
        // invoices against 3.
        appendRecord(*target->table(table), {{QString::fromLatin1(field), QStringLiteral("другой")}});
    }
    std::map<QString, QStringList> old, fresh;
    for (const QString& t : dataTables()) {
        old[t] = recordsOf(*target, t);
        fresh[t] = recordsOf(*source, t);
        // If a table were equal in both databases, the test could not tell which of them it ended
        // with.
        QVERIFY(old[t] != fresh[t]);
    }
    // Shows that the step really occurred. Without it a misspelt step name would let the load run
    // to its end, and the rows that expect new tables could pass for the wrong reason.
    bool reached = false;
    maintenance::loadDatabase(*target, media.file(QStringLiteral("fbackup")), [&](const QString& step) {
        reached = reached || step == stopAt;
        return step != stopAt;
    });
    QVERIFY(reached);
    // Closes the files as the end of the program would. The replacements and the record of renames
    // stay on disk for the next opening.
    target.reset();
    // The next start: every table old, or every table new, each with an index file that agrees.
    StoreLog log;
    auto reopened = openDatabase(b.path(), flushedOptions());
    for (const QString& t : dataTables()) QCOMPARE(recordsOf(*reopened, t), wholeNew ? fresh[t] : old[t]);
    QVERIFY2(log.messages.isEmpty(), qPrintable(log.messages.join(QLatin1Char('\n'))));
    reopened->table(u"regist")->setOrder(data::schema::regist::kByNumber);
    // Invoice 4 exists among the 5 old invoices but not among the 3 new ones, so finding it
    // through the index must mean that the old tables stayed.
    QCOMPARE(bool(reopened->table(u"regist")->findKey(u"nomer", 4)), !wholeNew);
    // The user is told when opening completed an earlier load, and is told nothing when it just
    // removed unused replacements.
    QCOMPARE(reopened->notices().join(QLatin1Char('\n')).contains(QStringLiteral("прерванная в прошлый раз, завершена")), wholeNew);
    QVERIFY(!data::hasIntent(b.path()));
    QVERIFY(QDir(b.path()).entryList({QStringLiteral(".load-*")}, QDir::Files | QDir::Hidden).isEmpty());
}

// In contrast to the kills above, the program goes on here and has to report what happened. One
// failed rename is made good within the same load; a second failure leaves the rest to the next
// start.
void BackupLoadTest::loadFaultsEndWhollyOldOrWhollyNew_data() {
    QTest::addColumn<QString>("failCreate");
    QTest::addColumn<int>("renameFailures");  // of the rename onto regist.cdx, the fourth of 14
    QTest::addColumn<bool>("loaded");         // the load reports every table loaded
    QTest::addColumn<bool>("wholeNew");       // after the next open
    // The renames cannot be recorded, so none may begin: the load fails and the old tables stay.
    QTest::newRow("no room for the intent") << QStringLiteral("journal-load.intent") << 0 << false << false;
    QTest::newRow("a rename fails once") << QString() << 1 << true << true;
    QTest::newRow("a rename keeps failing") << QString() << 2 << false << true;
}

// Whatever fails, the next opening must find the tables all old or all new. `loaded` is what the
// load reports at once, `wholeNew` what holds after opening again; in the last row they differ.
void BackupLoadTest::loadFaultsEndWhollyOldOrWhollyNew() {
    QFETCH(QString, failCreate);
    QFETCH(int, renameFailures);
    QFETCH(bool, loaded);
    QFETCH(bool, wholeNew);
    TempFolder a, b, media;
    auto source = openDatabase(a.path(), flushedOptions());
    fillJournal(*source);
    QVERIFY(maintenance::backupDatabase(*source, media.path()).ok());
    // Has to outlive `target`, which works through it until it is reset below.
    FaultFileSystem faulty;
    data::Database::Options options = flushedOptions();
    options.fs = &faulty;
    auto target = openDatabase(b.path(), options);
    fillJournal(*target, 5);
    std::map<QString, QStringList> old, fresh;
    for (const QString& t : dataTables()) {
        old[t] = recordsOf(*target, t);
        fresh[t] = recordsOf(*source, t);
    }
    faulty.fullOnCreate = failCreate;
    // Set in all rows; renameFailures decides whether it takes effect, and 0 lets the rename
    // through.
    faulty.failRenameTo = QStringLiteral("/regist.cdx");
    faulty.renameFailures = renameFailures;
    const maintenance::LoadOutcome load = maintenance::loadDatabase(*target, media.file(QStringLiteral("fbackup")));
    QCOMPARE(load.ok(), loaded);
    QCOMPARE(int(load.tables.size()), 8);
    if (!loaded) {
        const QString messages = load.messages().join(QLatin1Char('\n'));
        QVERIFY2(messages.contains(renameFailures > 0 ? QStringLiteral("будет завершена при следующем запуске программы")
                                                      : QStringLiteral("не удалось записать список замен")),
                 qPrintable(messages));
    }
    // The record of renames remains in one case alone: the load reported a failure, but the work
    // will still be completed. In the first row it was never written, and in the second it has
    // been carried out.
    QCOMPARE(data::hasIntent(b.path()), !loaded && wholeNew);
    target.reset();
    // Opened with the ordinary file system, as if the trouble with the folder were over by the
    // next start.
    auto reopened = openDatabase(b.path(), flushedOptions());
    for (const QString& t : dataTables()) QCOMPARE(recordsOf(*reopened, t), wholeNew ? fresh[t] : old[t]);
    QVERIFY(!data::hasIntent(b.path()));
    QVERIFY(QDir(b.path()).entryList({QStringLiteral(".load-*")}, QDir::Files | QDir::Hidden).isEmpty());
}

// Faults while the replacement of regist is built, in its table file or its index file. This comes
// before the renames are recorded, so one table can still be left out.
void BackupLoadTest::aFailingReplacementKeepsItsTableAndTheRestLoad_data() {
    QTest::addColumn<QString>("fullOnCreate");
    QTest::addColumn<QString>("shortWriteTo");
    QTest::addColumn<QString>("failSyncOf");
    QTest::addColumn<QString>("reason");
    QTest::newRow("full disk: the table file") << "/.load-regist.dbf" << "" << "" << "нет места";
    QTest::newRow("full disk: the index file") << "/.load-regist.cdx" << "" << "" << "нет места";
    QTest::newRow("short write of the records") << "" << "/.load-regist.dbf" << "" << "ошибка записи";
    QTest::newRow("short write of the index") << "" << "/.load-regist.cdx" << "" << "ошибка записи";
    QTest::newRow("the sync fails") << "" << "" << "/.load-regist.dbf" << "сбросить данные";
}

// A replacement that the folder fails to build (through the store's file interface) keeps
// its table's records and says why; the other tables load, and nothing is left beside.
void BackupLoadTest::aFailingReplacementKeepsItsTableAndTheRestLoad() {
    // Unlike a failed rename, a failed build costs just the one table: the load goes on and
    // replaces the other seven.
    QFETCH(QString, fullOnCreate);
    QFETCH(QString, shortWriteTo);
    QFETCH(QString, failSyncOf);
    QFETCH(QString, reason);
    TempFolder a, b, media;
    auto source = openDatabase(a.path(), flushedOptions());
    fillJournal(*source);
    QVERIFY(maintenance::backupDatabase(*source, media.path()).ok());
    FaultFileSystem fs;
    data::Database::Options options = flushedOptions();
    options.fs = &fs;
    auto target = openDatabase(b.path(), options);
    fillJournal(*target, 5);
    const QStringList regist = recordsOf(*target, QStringLiteral("regist"));
    fs.fullOnCreate = fullOnCreate;
    fs.shortWriteTo = shortWriteTo;
    fs.writeRoom = 100;
    fs.failSyncOf = failSyncOf;
    const maintenance::LoadOutcome load = maintenance::loadDatabase(*target, media.file(QStringLiteral("fbackup")));
    // The row's fault was met exactly once, so the failure reported below is the one the row asked
    // for.
    QCOMPARE(fs.faults, 1);
    QVERIFY(!load.ok());
    const QString messages = load.messages().join(QLatin1Char('\n'));
    QVERIFY2(messages.contains(QStringLiteral("Таблица regist не загружена, её прежние записи сохранены")) && messages.contains(reason),
             qPrintable(messages));
    // `replaced` must be true for each table except regist, so neither a second failure nor a
    // false success goes unnoticed.
    for (const maintenance::TableLoad& t : load.tables) QCOMPARE(t.replaced, t.table != QLatin1String("regist"));
    // Closed and opened again, so that the records compared come from the files and the clean-up
    // on opening has run as well.
    target.reset();
    auto reopened = openDatabase(b.path(), flushedOptions());
    QCOMPARE(recordsOf(*reopened, QStringLiteral("regist")), regist);
    for (const QString& t : dataTables()) {
        if (t != QLatin1String("regist")) QCOMPARE(recordsOf(*reopened, t), recordsOf(*source, t));
    }
    QVERIFY(QDir(b.path()).entryList({QStringLiteral(".load-*")}, QDir::Files | QDir::Hidden).isEmpty());
}

// Opening a database removes temporary files of runs that ended early, recognised by their names.
// Two things protect a file: a name that does not belong to the program, and the process id of a
// program still running.
void BackupLoadTest::openRemovesWhatRunsCutShortLeft() {
    TempFolder a;
    {
        // The database is created and closed first, so that the planted files lie beside real
        // tables when it is opened again.
        auto db = openDatabase(a.path(), flushedOptions());
        fillJournal(*db);
    }
    // The id of this test process, which is certainly running: a temporary file bearing it has to
    // be taken for a write in progress.
    const QString ownPid = QString::number(::getpid());
    // Covers table, index, container and intent files with a process id in the name, replacements
    // of a load or a rebuild, and probe files.
    const QStringList leftovers{QStringLiteral("nast.dbf.4194303-1.tmp"), QStringLiteral("regist.cdx.4194303-2.tmp"),
                                QStringLiteral("journal.dct.4194303-1.tmp"), QStringLiteral("journal-load.intent.4194303-3.tmp"),
                                QStringLiteral(".load-regist.dbf"),
                                QStringLiteral(".load-regist.cdx"), QStringLiteral(".rebuild-nast.dbf"),
                                QStringLiteral("journal-probe-Ab12Cd"), QStringLiteral(".journal-probe.4194303-1.tmp")};
    // Not the program's: a file of another kind, and the write of a process still running.
    const QStringList kept{QStringLiteral("notes.txt.4194303-1.tmp"), QStringLiteral("regist.dbf.") + ownPid + QStringLiteral("-1.tmp"),
                           QStringLiteral(".journal-probe.") + ownPid + QStringLiteral("-7.tmp")};
    for (const QString& name : leftovers + kept) writeFile(a.file(name), "cut short");
    auto db = openDatabase(a.path(), flushedOptions());
    for (const QString& name : leftovers) QVERIFY2(!QFileInfo::exists(a.file(name)), qPrintable(name));
    for (const QString& name : kept) QVERIFY2(QFileInfo::exists(a.file(name)), qPrintable(name));
    // The clean-up took the leftovers of regist but not regist itself: its two live invoices are
    // still there.
    QCOMPARE(recordsOf(*db, QStringLiteral("regist")).size(), 2);
}

// Each row breaks one rule for a recorded rename: both names lie in the database folder, the
// source is a replacement made by a load, and it goes onto the table file whose name it bears.
void BackupLoadTest::intentOfNoLoadMovesNothing_data() {
    QTest::addColumn<QString>("line");  // a rename in the intent record, as "FROM\tTO"
    QTest::newRow("a file from elsewhere over a table") << QStringLiteral("../outside/notes.txt\tregist.dbf");
    // OUTSIDE stands for the absolute path of the other folder, which is known only when the test
    // runs.
    QTest::newRow("a file by its whole path") << QStringLiteral("OUTSIDE/notes.txt\tstolen.dbf");
    QTest::newRow("a table out of the folder") << QStringLiteral(".load-regist.dbf\t../outside/regist.dbf");
    QTest::newRow("a table over another") << QStringLiteral("regist.dbf\tscheta.dbf");
    QTest::newRow("a replacement under another name") << QStringLiteral(".load-regist.dbf\tscheta.dbf");
}

// An intent record that asks for anything but a load's own renames is refused as damaged,
// and no file is moved: the tables, and a file outside the folder, stay where they are.
void BackupLoadTest::intentOfNoLoadMovesNothing() {
    // The record is read from disk on opening and leads to files being moved, so its lines must be
    // checked before the first rename. A refusal leaves the database closed.
    QFETCH(QString, line);
    TempFolder root;
    const QString folder = root.file(QStringLiteral("firm")), outside = root.file(QStringLiteral("outside"));
    QVERIFY(QDir().mkpath(folder) && QDir().mkpath(outside));
    {
        // Closed again at the end of the block, so that the record planted below is met by a new
        // opening.
        auto db = openDatabase(folder, flushedOptions());
        fillJournal(*db);
    }
    writeFile(outside + QStringLiteral("/notes.txt"), "заметки");
    // Gives the rows that name this replacement an existing source, so the rename would be
    // possible and the refusal has to come from the check. Its text is not a table and would show
    // in regist.dbf or scheta.dbf.
    writeFile(QDir(folder).filePath(QStringLiteral(".load-regist.dbf")), "не таблица");
    QString text = line;
    text.replace(QStringLiteral("OUTSIDE"), outside);
    // The first line is the heading of a proper record, so it is the rename that gets refused and
    // not the form of the file.
    writeFile(QDir(folder).filePath(QStringLiteral("journal-load.intent")), "journal-load-intent 1\n" + text.toUtf8() + '\n');
    const QByteArray regist = readFile(QDir(folder).filePath(QStringLiteral("regist.dbf")));
    const QByteArray scheta = readFile(QDir(folder).filePath(QStringLiteral("scheta.dbf")));
    // Opened directly and not through the helper, because here the failure and its message are
    // what is tested.
    auto opened = data::Database::open(folder, flushedOptions());
    QVERIFY(!opened.ok());
    QVERIFY2(opened.message().contains(QStringLiteral("journal-load.intent повреждён")), qPrintable(opened.message()));
    // The way out is to remove the record; no space or right is missing.
    QVERIFY2(opened.message().contains(QStringLiteral("удалите этот файл")) && !opened.message().contains(QStringLiteral("освободите место")),
             qPrintable(opened.message()));
    QCOMPARE(readFile(outside + QStringLiteral("/notes.txt")), QByteArray("заметки"));
    // Nothing may have been moved out of the database folder either, so the outside folder still
    // holds its single file.
    QCOMPARE(QDir(outside).entryList(QDir::Files), QStringList{QStringLiteral("notes.txt")});
    QCOMPARE(readFile(QDir(folder).filePath(QStringLiteral("regist.dbf"))), regist);
    QCOMPARE(readFile(QDir(folder).filePath(QStringLiteral("scheta.dbf"))), scheta);
    QVERIFY(!QFileInfo::exists(QDir(folder).filePath(QStringLiteral("stolen.dbf"))));
}

// No window is opened in these tests, so an application object without a GUI is enough and no
// display is needed.
QTEST_GUILESS_MAIN(BackupLoadTest)
#include "test_backup_load.moc"
