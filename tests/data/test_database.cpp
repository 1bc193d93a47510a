// The journal database: a new database in an empty folder, the one-record tables, the
// DATABASE sub-folder, one shared table per name, and a second copy of the program refused.
#include "data/container.h"
#include "data/database.h"

#include "support/journal_database.h"
#include "support/temp_folder.h"

#include <QRegularExpression>
#include <QtTest>

#include <utility>

using namespace data;

namespace {

using testing_support::readFile;
using testing_support::writeFile;

// The real file system, with a hook that runs once when a file whose name ends so is
// created, and a record of every file created.
class WatchingFileSystem final : public FileSystem {
public:
    // Looked for anywhere in the path, so a longer temporary name that contains it fires the hook
    // as well.
    QString trigger;
    std::function<void()> hook;
    // Bare names without their folder, noted before the real file system is called, so a creation
    // that then fails there is listed too.
    QStringList created;
    // Counted down by spend(): with 2, two operations pass and the third fails, as do those after
    // it, because the count stays at 0.
    int failAfter = -1;  // operations (creations, writes, renames) that succeed; -1: all
    // Only an open that creates a file uses up the budget and can fire the hook; other opens go
    // straight through. Either way the file comes back wrapped, so that its later writes are
    // counted.
    Result<std::unique_ptr<File>> open(const QString& path, Access access) override {
        if (access == Access::Create) {
            if (Status s = spend(); !s) return s;
            created << QFileInfo(path).fileName();
            // The hook is taken out of the member before it is called, so a creation made from
            // inside it cannot start it again.
            if (hook && path.contains(trigger)) std::exchange(hook, {})();
        }
        auto f = FileSystem::real().open(path, access);
        if (!f) return f;
        // The wrapper owns the real file but holds a bare pointer to this object, which therefore
        // has to outlive the files it opened.
        return std::unique_ptr<File>(new Wrapped(std::move(*f), this));
    }
    bool exists(const QString& path) override { return FileSystem::real().exists(path); }
    // The budget is asked first, so a refused rename leaves both names as they were on the disk.
    Status rename(const QString& a, const QString& b) override {
        if (Status s = spend(); !s) return s;
        return FileSystem::real().rename(a, b);
    }
    // Not counted: removals still go through once the budget is used up.
    Status remove(const QString& path) override { return FileSystem::real().remove(path); }
    // Called ahead of each counted operation. The test for 0 comes before the countdown, and a
    // negative count passes both tests unchanged, which is what makes -1 unlimited.
    Status spend() {
        if (failAfter == 0) return Status::failure(QStringLiteral("killed"));
        if (failAfter > 0) --failAfter;
        return {};
    }

private:
    class Wrapped final : public File {
    public:
        Wrapped(std::unique_ptr<File> f, WatchingFileSystem* fs) : f_(std::move(f)), fs_(fs) {}
        Result<std::int64_t> size() override { return f_->size(); }
        Status readAt(std::int64_t o, char* b, std::size_t n) override { return f_->readAt(o, b, n); }
        // A refused write puts nothing in the file, so the simulated stop falls between two writes
        // and not in the middle of one.
        Status writeAt(std::int64_t o, const char* b, std::size_t n) override {
            if (Status s = fs_->spend(); !s) return s;
            return f_->writeAt(o, b, n);
        }
        // Truncating, syncing and locking are passed on without being counted, so a budget is
        // spent on creations, writes and renames alone.
        Status truncate(std::int64_t s) override { return f_->truncate(s); }
        Status sync() override { return f_->sync(); }
        Status lock(LockMode m) override { return f_->lock(m); }
        Status lockHeader(bool take) override { return f_->lockHeader(take); }
        const QString& path() const override { return f_->path(); }

    private:
        std::unique_ptr<File> f_;
        WatchingFileSystem* fs_;
    };
};

// The plain files directly in the folder, hidden ones included. Subfolders are not listed or
// entered, and the lock file is taken out, so an empty list means no database file lies there even
// while a copy holds the lock.
QStringList databaseFilesIn(const QString& folder) {
    QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    files.removeAll(Database::lockFileName());
    return files;
}

}  // namespace

// The tests share no state: each builds its database in a temporary folder of its own. Many open
// it twice, and the first Database must be destroyed before the second open, or the lock refuses
// it; a scope or an unnamed result that dies at the end of its statement sees to that.
class DatabaseTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void newDatabaseHasEveryTableAndItsRecords() {
        testing_support::TempFolder folder;
        auto db = Database::open(folder.path(), testing_support::programOptions());
        QVERIFY2(db, qPrintable(db.message()));
        for (const char* f : {"journal.dbc", "journal.dct", "journal.dcx", "regist.cdx", "post.cdx", "pol.cdx",
                              "tovar.cdx", "dopol.cdx", "fils.cdx", "help.fpt"})
            QVERIFY2(QFile::exists(folder.file(f)), f);
        QVERIFY(!QFile::exists(folder.file("scheta.cdx")));
        QVERIFY(!QFile::exists(folder.file("login.cdx")));
        // The schema drives the check, so a table added to it is covered here as well: one record
        // if it is marked oneRecord, otherwise none, and as many orders as it declares.
        for (const TableSchema& t : schema::tables()) {
            QString error;
            TableLease table = (*db)->table(QString::fromLatin1(t.name), &error);
            QVERIFY2(table, qPrintable(error));
            QCOMPARE(table->recordCount(), t.oneRecord ? 1u : 0u);
            QCOMPARE(table->orderCount(), int(t.orders.size()));
            QCOMPARE(table->header().codePageMark, std::uint8_t(0xC9));
            QCOMPARE(table->header().backlink, QByteArray("journal.dbc"));
        }
        TableLease nast = (*db)->table(u"nast");
        nast->first();
        QVERIFY(nast->logical(u"kl1"));  // no users yet: the password login is off
        QCOMPARE(nast->text(u"svet"), QStringLiteral("Зеленый"));
        TableLease help = (*db)->table(u"help");
        help->first();
        QVERIFY(help->text(u"nn").contains(QStringLiteral("счетов-фактур")));
        auto listed = container::listTables(FileSystem::real(), folder.file("journal.dbc"));
        QVERIFY2(listed, qPrintable(listed.message()));
        QCOMPARE(listed->size(), 12);
        QVERIFY(listed->contains(QStringLiteral("regist")));
        // The widths the screens rely on.
        const Field& postav = regist(**db).fields()[std::size_t(regist(**db).fieldIndex(u"postav"))];
        QVERIFY(postav.length >= 200);
        const Field& summands = regist(**db).fields()[std::size_t(regist(**db).fieldIndex(u"summands"))];
        QCOMPARE(summands.decimals, 2);
        // The field's length includes the decimal point and the two decimals. Taking off those 3
        // leaves the places before the point: a length of 15 would give exactly the 12 required.
        QVERIFY(summands.length - 3 >= 12);
    }

    // A table file that lacks a field of the schema is refused when it opens, naming the
    // field, rather than reading that field as empty from then on.
    void tableWithoutASchemaFieldIsRefused() {
        testing_support::TempFolder folder;
        // The database is made and closed again within this statement, since the result is not
        // kept. The file can then be replaced with no copy holding it.
        QVERIFY(Database::open(folder.path()));
        const TableSchema& regist = *schema::find(u"regist");
        std::vector<FieldDeclaration> fewer;
        for (const FieldDeclaration& f : regist.fields)
            if (QLatin1String(f.name) != QLatin1String("kkll")) fewer.push_back(f);
        // The same name, orders and container link as before, so the missing kkll is the one thing
        // that differs from the schema.
        QVERIFY(Table::create(folder.file("regist.dbf"), fewer, regist.orders, "journal.dbc"));
        auto db = Database::open(folder.path());
        QVERIFY2(db, qPrintable(db.message()));
        QString error;
        // The database itself has opened; the refusal comes only when this table is asked for, and
        // the reason is returned through error.
        QVERIFY(!(*db)->table(u"regist", &error));
        QCOMPARE(error, QStringLiteral("regist.dbf: нет поля kkll"));
        // The refusal stays with the one table and does not spoil the database for the others.
        QVERIFY((*db)->table(u"scheta"));
    }

    void existingDatabaseIsOpenedNotReplaced() {
        testing_support::TempFolder folder;
        {
            // At the end of this scope the lease goes first and the database after it, in the
            // reverse order of their declaration, which leaves the folder free for the second
            // open.
            auto db = Database::open(folder.path());
            QVERIFY(db);
            TableLease post = (*db)->table(u"post");
            QVERIFY(post->append());
            QVERIFY(post->setValue(u"namep", QStringLiteral("ООО Ромашка")));
        }
        auto db = Database::open(folder.path());
        QVERIFY(db);
        TableLease post = (*db)->table(u"post");
        // One record, not none: the second open kept the file instead of making an empty one.
        QCOMPARE(post->recordCount(), 1u);
        post->go(1);
        QCOMPARE(post->text(u"namep"), QStringLiteral("ООО Ромашка"));
    }

    void filesInTheDatabaseSubfolderAreFound() {
        testing_support::TempFolder folder;
        QVERIFY(QDir(folder.path()).mkdir("DATABASE"));
        QVERIFY(Database::create(folder.file("DATABASE")));
        // Asked about the working folder, not about DATABASE itself, so the subfolder has to be
        // looked into.
        QVERIFY(Database::existsIn(folder.path()));
        auto db = Database::open(folder.path());
        QVERIFY2(db, qPrintable(db.message()));
        QVERIFY((*db)->table(u"regist"));
        // Opening must not create a second, empty set of tables beside the one in the subfolder.
        QVERIFY(!QFile::exists(folder.file("regist.dbf")));
        QVERIFY((*db)->filePath("regist").endsWith(QStringLiteral("DATABASE/regist.dbf")));
    }

    void workingFolderComesBeforeTheSubfolder() {
        testing_support::TempFolder folder;
        QVERIFY(QDir(folder.path()).mkdir("DATABASE"));
        QVERIFY(Database::create(folder.file("DATABASE")));
        // A supplier table of its own in the working folder is the one used.
        const TableSchema* post = schema::find(u"post");
        // DATABASE has an empty post.dbf too, so the single record written below tells which of
        // the two files was opened.
        QVERIFY(Table::create(folder.file("post.dbf"), post->fields, post->orders, "journal.dbc"));
        {
            auto t = Table::open(folder.file("post.dbf"), Table::Options{});
            // The order matters: append makes the record that setValue then fills. The table is
            // closed at the end of the scope, before the database opens it.
            QVERIFY(t && (*t)->append() && (*t)->setValue(u"namep", QStringLiteral("Из рабочей папки")));
        }
        auto db = Database::open(folder.path());
        QVERIFY2(db, qPrintable(db.message()));
        TableLease t = (*db)->table(u"post");
        QVERIFY(t);
        QCOMPARE(t->recordCount(), 1u);
        t->go(1);
        QCOMPARE(t->text(u"namep"), QStringLiteral("Из рабочей папки"));
        QVERIFY((*db)->table(u"regist"));  // the rest from DATABASE
        QVERIFY(!QFile::exists(folder.file("regist.dbf")));
    }

    void oneRecordTableLeftEmptyGetsItsRecord() {
        // A first start cut short after a settings table was made but before its record.
        testing_support::TempFolder folder;
        QVERIFY(Database::create(folder.path()));
        const TableSchema* nast = schema::find(u"nast");
        QVERIFY(QFile::remove(folder.file("nast.dbf")));
        // Made directly through Table, which adds no record, so the table starts out empty and the
        // open has to supply its record.
        QVERIFY(Table::create(folder.file("nast.dbf"), nast->fields, nast->orders, "journal.dbc"));
        auto db = Database::open(folder.path(), testing_support::programOptions());
        QVERIFY(db);
        TableLease t = (*db)->table(u"nast");
        QCOMPARE(t->recordCount(), 1u);
        t->first();
        QVERIFY(t->logical(u"kl1"));  // still no users: the login stays off
    }

    void oneCursorPerTable() {
        testing_support::TempFolder folder;
        auto db = Database::open(folder.path());
        QVERIFY(db);
        TableLease a = (*db)->table(u"regist");
        // The name is matched without regard to case, and the second request gives the same table
        // rather than another one on the same file.
        QCOMPARE((*db)->table(u"REGIST"), a);
        a->setOrder(2);
        // The order was set through the other lease. Because the cursor is shared, code that
        // changes the order changes it for every holder of the table.
        QCOMPARE((*db)->table(u"regist")->order(), 2);
        // Let go before the tables are closed, so that this test no longer holds the one it
        // expects to be shut.
        a.reset();
        QVERIFY((*db)->closeAllTables());
        QVERIFY(!(*db)->isOpen(u"regist"));
        // A table opened again starts with order 0; the order 2 chosen before the close is not
        // remembered.
        QCOMPARE((*db)->table(u"regist")->order(), 0);
        QVERIFY(!(*db)->table(u"nosuch"));
    }

    void secondCopyOnTheSameFolderIsRefused() {
        testing_support::TempFolder folder;
        auto first = Database::open(folder.path());
        QVERIFY(first);
        auto second = Database::open(folder.path());
        QVERIFY(!second);
        QVERIFY2(second.message().contains(QStringLiteral("уже используется")), qPrintable(second.message()));
        // The kind lets a caller tell a folder in use from other failures without reading the
        // message text.
        QCOMPARE(second.status().kind(), Fault::InUse);
        // A reader that does not lock (the command-line checker) still may look.
        Database::Options readOnly;
        readOnly.lockContainer = false;
        readOnly.createIfMissing = false;
        // This reader gets in while the first copy is still open, and is closed again at the end
        // of the statement.
        QVERIFY(Database::open(folder.path(), readOnly));
        // Destroying the Database gives up the lock, after which an ordinary open succeeds in the
        // same folder.
        first->reset();
        QVERIFY(Database::open(folder.path()));
    }

    // While the program has the database open, other xBase tools may open the container and
    // the tables shared (to read them); none may take them for exclusive use. journal.lck
    // alone keeps a second copy of the program out.
    void otherToolsOpenTheContainerAndTablesShared() {
        testing_support::TempFolder folder;
        auto db = Database::open(folder.path());
        QVERIFY2(db, qPrintable(db.message()));
        const TableLease regist = (*db)->table(u"regist");
        QVERIFY(regist);
        // Both files are tried in both ways while the database holds them: the shared open must
        // succeed and the exclusive one must fail as in use.
        for (const QString& file : {folder.file("journal.dbc"), folder.file("regist.dbf")}) {
            auto shared = Table::open(file, Table::Options{});
            QVERIFY2(shared, qPrintable(file + QLatin1String(": ") + shared.message()));
            if (file.endsWith(QLatin1String(".dbc"))) QVERIFY((*shared)->recordCount() >= 5);  // the database's rows at least
            Table::Options exclusive;
            exclusive.mode = OpenMode::Exclusive;
            auto refused = Table::open(file, exclusive);
            QVERIFY2(!refused, qPrintable(file));
            QCOMPARE(refused.status().kind(), Fault::InUse);
        }
        auto missing = Table::open(folder.file("nosuch.dbf"), Table::Options{});
        QVERIFY(!missing);
        // A file that is not there has a kind of its own, so it cannot be taken for one that is in
        // use.
        QCOMPARE(missing.status().kind(), Fault::NotFound);
        auto names = container::listTables(FileSystem::real(), folder.file("journal.dbc"));
        QVERIFY2(names, qPrintable(names.message()));
        QVERIFY(names->contains(QStringLiteral("regist")));
        auto second = Database::open(folder.path());
        QVERIFY(!second);
        QVERIFY2(second.message().contains(QStringLiteral("уже используется")), qPrintable(second.message()));
    }

    // A lock file that cannot be opened (the folder cannot be written; here a folder in
    // its place) is named with the working folder, and the database is left as it was.
    void lockFileThatCannotBeOpenedNamesTheFolder() {
        testing_support::TempFolder folder;
        QVERIFY(Database::create(folder.path()));
        const QStringList before = databaseFilesIn(folder.path());
        // The result is not checked here; if a file of that name were still there, the mkdir below
        // would fail and show it.
        QFile::remove(folder.path() + QLatin1Char('/') + Database::lockFileName());
        QVERIFY(QDir(folder.path()).mkdir(Database::lockFileName()));
        auto db = Database::open(folder.path());
        QVERIFY(!db);
        QVERIFY2(db.message().startsWith(QStringLiteral("Программа не может открыть в рабочей папке %1 свой файл блокировки journal.lck")
                                             .arg(QDir::toNativeSeparators(folder.path()))),
                 qPrintable(db.message()));
        QVERIFY2(db.message().contains(QStringLiteral("в которую можно записывать")), qPrintable(db.message()));
        // The list leaves out folders and the lock file's name, so the journal.lck folder made
        // above does not upset the comparison.
        QCOMPARE(databaseFilesIn(folder.path()), before);
    }

    // A second copy started while the first is still creating the database, or after the
    // container was deleted under it, is refused and creates nothing; two writers never
    // share a temporary file name.
    void secondCopyIsRefusedAtEveryMoment() {
        testing_support::TempFolder folder;
        WatchingFileSystem fs;
        // Begins as a failure with another text. If the hook never ran, the check of the message
        // below would fail instead of passing by accident.
        Result<std::unique_ptr<Database>> second = Status::failure(QStringLiteral("not run"));
        QStringList filesSeen;
        fs.trigger = QStringLiteral("regist.dbf");
        // Runs in the middle of the first open, at the moment regist.dbf is being created. It
        // opens the folder through the real file system, so what the second copy does neither
        // fires the hook nor enters the list of created files.
        fs.hook = [&] {
            filesSeen = databaseFilesIn(folder.path());
            second = Database::open(folder.path());
        };
        Database::Options options;
        options.fs = &fs;
        auto first = Database::open(folder.path(), options);
        QVERIFY2(first, qPrintable(first.message()));
        QVERIFY(!second);
        QVERIFY2(second.message().contains(QStringLiteral("уже используется")), qPrintable(second.message()));
        // No file of the database lay in the working folder itself at that moment. Files being
        // built in a subfolder such as .journal-new would not show in this list.
        QVERIFY(filesSeen.isEmpty());
        // The pattern fits a plain temporary name such as regist.dbf.tmp, which two writers would
        // both choose. A name with something more in it does not match.
        QVERIFY(fs.created.filter(QRegularExpression(QStringLiteral("^[a-z0-9]+\\.(dbf|cdx|dbc|dct|dcx)\\.tmp$"))).isEmpty());

        // The first copy is still open here. With the container gone, the third copy must still be
        // refused, and must not take the folder for an empty one and create a database in it.
        QVERIFY(QFile::remove(folder.file("journal.dbc")));
        auto third = Database::open(folder.path());
        QVERIFY(!third);
        QVERIFY2(third.message().contains(QStringLiteral("уже используется")), qPrintable(third.message()));
        QVERIFY(!QFile::exists(folder.file("journal.dbc")));
    }

    // A first start cut short at any moment leaves either nothing of the database or all of
    // it, and the next start completes it: every index file, the settings record.
    void creationIsAllOrNothing() {
        // Budgets of 0, 7, 14 and so on stop the creation later each time, until one is large
        // enough for it to finish.
        for (int budget = 0; budget < 400; budget += 7) {
            testing_support::TempFolder folder;
            WatchingFileSystem fs;
            fs.failAfter = budget;
            Database::Options options = testing_support::programOptions();
            options.fs = &fs;
            // Only the success is kept. The database, if there is one, is closed at the end of the
            // statement, so the open below meets no lock.
            const bool done = bool(Database::open(folder.path(), options));
            const QStringList left = databaseFilesIn(folder.path());
            // The allowed remains of a start cut short are no files at all, a folder that already
            // has its container, or the .journal-new folder. That folder is asked about separately
            // because the list holds files only.
            if (!done) QVERIFY2(left.isEmpty() || left.contains(QStringLiteral("journal.dbc")) || QDir(folder.file(".journal-new")).exists(),
                                qPrintable(left.join(' ')));
            // The next start goes through the real file system with no budget, so it can finish
            // whatever the first one left.
            auto db = Database::open(folder.path(), testing_support::programOptions());
            QVERIFY2(db, qPrintable(QStringLiteral("budget %1: %2").arg(budget).arg(db.message())));
            QVERIFY(!QDir(folder.file(".journal-new")).exists());
            for (const char* f : {"fils.cdx", "regist.cdx", "journal.dcx", "help.fpt"}) QVERIFY2(QFile::exists(folder.file(f)), f);
            TableLease nast = (*db)->table(u"nast");
            QVERIFY(nast);
            QCOMPARE(nast->recordCount(), 1u);
            nast->first();
            QVERIFY(nast->logical(u"kl1"));
            // A creation that ran to its end was not cut short, and larger budgets would only
            // repeat it.
            if (done) break;
        }
    }

    // Missing files are never replaced silently: the caller is asked, and only a yes
    // creates them, empty; an index file is rebuilt from its table.
    void missingFilesAreCreatedOnlyWhenAgreed_data() {
        QTest::addColumn<QString>("removed");
        QTest::addColumn<bool>("inSubfolder");
        QTest::addColumn<bool>("agree");
        QTest::newRow("table, no") << "regist.dbf" << false << false;
        QTest::newRow("table, yes") << "regist.dbf" << false << true;
        QTest::newRow("container in DATABASE, no") << "journal.dbc" << true << false;
        QTest::newRow("container in DATABASE, yes") << "journal.dbc" << true << true;
    }
    // Removes one file from a complete database and answers the question with the row's yes or no.
    // The open must succeed, and the file must exist again, only after a yes.
    void missingFilesAreCreatedOnlyWhenAgreed() {
        QFETCH(QString, removed);
        QFETCH(bool, inSubfolder);
        QFETCH(bool, agree);
        testing_support::TempFolder folder;
        const QString dbFolder = inSubfolder ? folder.file("DATABASE") : folder.path();
        QVERIFY(QDir().mkpath(dbFolder));
        QVERIFY(Database::create(dbFolder));
        QVERIFY(QFile::remove(dbFolder + '/' + removed));
        // Read after the removal and before the open, to be compared with the index as the open
        // leaves it.
        const QByteArray cdx = readFile(dbFolder + "/regist.cdx");
        QStringList asked;
        Database::Options options;
        // Notes the folder and then each missing file. Asked once about one file this gives
        // exactly two entries; a second question or another file would make the list longer and
        // fail the comparison.
        options.confirmCreateMissing = [&](const QString& where, const QStringList& missing) {
            asked << where << missing;
            return agree;
        };
        auto db = Database::open(folder.path(), options);
        QCOMPARE(asked, (QStringList{dbFolder, removed}));
        QCOMPARE(bool(db), agree);
        if (!agree) QVERIFY2(db.message().contains(removed), qPrintable(db.message()));
        QCOMPARE(QFile::exists(dbFolder + '/' + removed), agree);
        // With only the container missing, the index of regist must stay the same byte for byte,
        // whatever the answer. The check is skipped when regist.dbf itself was removed.
        if (removed != QLatin1String("regist.dbf")) QCOMPARE(readFile(dbFolder + "/regist.cdx"), cdx);
        // Whatever is created belongs in DATABASE, where the rest of the database lies, and not in
        // the working folder above it.
        if (inSubfolder) QCOMPARE(databaseFilesIn(folder.path()), QStringList{});
        if (agree) QVERIFY((*db)->table(u"regist"));
    }

    void missingIndexFileIsRebuilt() {
        testing_support::TempFolder folder;
        QVERIFY(Database::create(folder.path()));
        QVERIFY(QFile::remove(folder.file("fils.cdx")));
        auto db = Database::open(folder.path());
        QVERIFY2(db, qPrintable(db.message()));
        QVERIFY(QFile::exists(folder.file("fils.cdx")));
        // The open succeeds and mentions the rebuilt file in its notices, so the repair does not
        // pass unseen.
        QVERIFY((*db)->notices().join(' ').contains(QStringLiteral("fils.cdx")));
    }

    void damagedHelpTextLeavesTheHelpBlank() {
        testing_support::TempFolder folder;
        QVERIFY(Database::create(folder.path()));
        // A memo file starts with a header of 512 bytes, so these 100 are too few even for that.
        writeFile(folder.file("help.fpt"), QByteArray(100, '\0'));
        auto db = Database::open(folder.path());
        QVERIFY2(db, qPrintable(db.message()));
        QVERIFY2((*db)->notices().join(' ').contains(QStringLiteral("help.fpt")), qPrintable((*db)->notices().join(' ')));
        TableLease help = (*db)->table(u"help");
        QVERIFY(help);
        help->first();
        // The table still opens and has its record; only the text that lay in the memo file reads
        // as empty.
        QCOMPARE(help->text(u"nn"), QString());
        QVERIFY((*db)->table(u"regist"));
    }

    // A table without a field the program uses, or with one of another kind, is refused.
    void fieldsOfTheWrongKindAreRefused_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<char>("kind");  // 0: the field is left out
        QTest::newRow("nomer as text") << "nomer" << 'C';
        QTest::newRow("dats as text") << "dats" << 'C';
        QTest::newRow("no pokup") << "pokup" << char(0);
    }
    void fieldsOfTheWrongKindAreRefused() {
        QFETCH(QString, field);
        QFETCH(char, kind);
        testing_support::TempFolder folder;
        QVERIFY(Database::create(folder.path()));
        const TableSchema* regist = schema::find(u"regist");
        std::vector<FieldDeclaration> fields;
        // Each declaration is copied, since its type may be changed below and the schema's own
        // must stay as it is for the other tests.
        for (FieldDeclaration f : regist->fields) {
            if (field == QLatin1String(f.name)) {
                if (!kind) continue;
                f.type = kind;
            }
            fields.push_back(f);
        }
        QVERIFY(QFile::remove(folder.file("regist.dbf")));
        // Without pokup the table is made with no orders at all, so none can refer to the field
        // that is gone. In the other rows the field is still there, though of another kind, and
        // the orders are kept.
        QVERIFY(Table::create(folder.file("regist.dbf"), fields, field == QLatin1String("pokup") ? std::vector<OrderDefinition>{} : regist->orders, "journal.dbc"));
        auto db = Database::open(folder.path());
        QVERIFY2(db, qPrintable(db.message()));
        QString error;
        QVERIFY(!(*db)->table(u"regist", &error));
        // The message has to name both the file and the field, which is what lets the user find
        // the cause.
        QVERIFY2(error.contains(QStringLiteral("regist.dbf")) && error.contains(field), qPrintable(error));
    }

    // A settings table whose count was made too low is not appended over; the database
    // opens all the same and says so.
    void settingsRecordPastTheCountIsNotOverwritten() {
        testing_support::TempFolder folder;
        QVERIFY(Database::create(folder.path()));
        {
            auto db = Database::open(folder.path());
            QVERIFY(db);
            TableLease nast = (*db)->table(u"nast");
            nast->first();
            // Gives the record a colour other than the Зеленый of a new database, so a default
            // record written over it would change the file.
            QVERIFY(nast->setValues({{QStringLiteral("kl1"), true}, {QStringLiteral("svet"), QStringLiteral("Красный")}}));
        }
        QByteArray bytes = readFile(folder.file("nast.dbf"));
        // The header of a table file keeps the record count in bytes 4 to 7, lowest byte first.
        // With one record, clearing byte 4 turns the count from 1 to 0 while the record's bytes
        // stay in the file.
        bytes[4] = 0;
        writeFile(folder.file("nast.dbf"), bytes);
        auto db = Database::open(folder.path());
        QVERIFY2(db, qPrintable(db.message()));
        QVERIFY2((*db)->notices().join(' ').contains(QStringLiteral("nast.dbf")), qPrintable((*db)->notices().join(' ')));
        // Nothing was appended and the count was not put right: the open reports the mismatch and
        // leaves the file to the user.
        QCOMPARE(readFile(folder.file("nast.dbf")), bytes);
    }

    // A settings, help or folder-record table that cannot be read does not keep the program
    // out of its database: the file is left as it is, and only that table is refused.
    void damagedOneRecordTableLeavesTheRestUsable_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("truncated");  // else its first bytes overwritten
        for (const char* t : {"nast", "help", "arput", "arput1"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1 truncated").arg(QLatin1String(t)))) << QString::fromLatin1(t) << true;
            QTest::newRow(qPrintable(QStringLiteral("%1 garbage").arg(QLatin1String(t)))) << QString::fromLatin1(t) << false;
        }
    }
    // The open has to succeed and name the damaged file in its notices. Asking for that table then
    // fails with the file's name in the error, while other tables open as usual.
    void damagedOneRecordTableLeavesTheRestUsable() {
        QFETCH(QString, table);
        QFETCH(bool, truncated);
        testing_support::TempFolder folder;
        QVERIFY(Database::create(folder.path()));
        const QString file = folder.file(table + QStringLiteral(".dbf"));
        QByteArray bytes = readFile(file);
        // 100 bytes end inside the header, before any record. The other case keeps the file's
        // length and spoils only its first 64 bytes.
        if (truncated) bytes.truncate(100);
        else bytes.replace(0, 64, QByteArray(64, '\x5a'));
        writeFile(file, bytes);
        auto db = Database::open(folder.path());
        QVERIFY2(db, qPrintable(db.message()));
        QVERIFY2((*db)->notices().join(' ').contains(table + QStringLiteral(".dbf")), qPrintable((*db)->notices().join(' ')));
        QString error;
        QVERIFY(!(*db)->table(table, &error));
        QVERIFY2(error.contains(table + QStringLiteral(".dbf")), qPrintable(error));
        // Compared after both the open and the refused request, so neither of them may have tried
        // to repair the file.
        QCOMPARE(readFile(file), bytes);
        QVERIFY((*db)->table(u"regist"));
        QVERIFY((*db)->table(u"login"));
    }

    void missingDatabaseIsNotCreatedWhenNotAsked() {
        testing_support::TempFolder folder;
        Database::Options o;
        o.createIfMissing = false;
        auto db = Database::open(folder.path(), o);
        QVERIFY(!db);
        // Not even the lock file is left behind by the refused open.
        QVERIFY(QDir(folder.path()).isEmpty());
    }

private:
    // The lease ends with this call, so the reference is good only while the database keeps the
    // table open. The table must be one that opens, since the lease is not checked before it is
    // used.
    static Table& regist(Database& db) { return *db.table(u"regist"); }
};

QTEST_GUILESS_MAIN(DatabaseTest)
#include "test_database.moc"
