// The journal database: a new database in an empty folder, the one-record tables, the
// DATABASE sub-folder, one shared table per name, the view reggi, and a second copy of the
// program refused.
#include "data/container.h"
#include "data/database.h"

#include "support/temp_folder.h"

#include <QtTest>

using namespace data;

class DatabaseTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void newDatabaseHasEveryTableAndItsRecords() {
        testing_support::TempFolder folder;
        auto db = Database::open(folder.path());
        QVERIFY2(db, qPrintable(db.message()));
        for (const char* f : {"journal.dbc", "journal.dct", "journal.dcx", "regist.cdx", "post.cdx", "pol.cdx",
                              "tovar.cdx", "dopol.cdx", "fils.cdx", "help.fpt"})
            QVERIFY2(QFile::exists(folder.file(f)), f);
        QVERIFY(!QFile::exists(folder.file("scheta.cdx")));
        QVERIFY(!QFile::exists(folder.file("login.cdx")));
        for (const TableSchema& t : schema::tables()) {
            QString error;
            Table* table = (*db)->table(QString::fromLatin1(t.name), &error);
            QVERIFY2(table, qPrintable(error));
            QCOMPARE(table->recordCount(), t.oneRecord ? 1u : 0u);
            QCOMPARE(table->orderCount(), int(t.orders.size()));
            QCOMPARE(table->header().codePageMark, std::uint8_t(0xC9));
            QCOMPARE(table->header().backlink, QByteArray("journal.dbc"));
        }
        Table* nast = (*db)->table(u"nast");
        nast->first();
        QVERIFY(nast->logical(u"kl1"));  // no users yet: the password login is off
        QCOMPARE(nast->text(u"svet"), QStringLiteral("Зеленый"));
        Table* help = (*db)->table(u"help");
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
        QVERIFY(summands.length - 3 >= 12);
    }

    // A table file that lacks a field of the schema is refused when it opens, naming the
    // field, rather than reading that field as empty from then on.
    void tableWithoutASchemaFieldIsRefused() {
        testing_support::TempFolder folder;
        QVERIFY(Database::open(folder.path()));
        const TableSchema& regist = *schema::find(u"regist");
        std::vector<FieldDeclaration> fewer;
        for (const FieldDeclaration& f : regist.fields)
            if (QLatin1String(f.name) != QLatin1String("kkll")) fewer.push_back(f);
        QVERIFY(Table::create(folder.file("regist.dbf"), fewer, regist.orders, "journal.dbc"));
        auto db = Database::open(folder.path());
        QVERIFY2(db, qPrintable(db.message()));
        QString error;
        QVERIFY(!(*db)->table(u"regist", &error));
        QCOMPARE(error, QStringLiteral("regist.dbf: нет поля kkll"));
        QVERIFY((*db)->table(u"scheta"));
    }

    void existingDatabaseIsOpenedNotReplaced() {
        testing_support::TempFolder folder;
        {
            auto db = Database::open(folder.path());
            QVERIFY(db);
            Table* post = (*db)->table(u"post");
            QVERIFY(post->append());
            QVERIFY(post->setValue(u"namep", QStringLiteral("ООО Ромашка")));
        }
        auto db = Database::open(folder.path());
        QVERIFY(db);
        Table* post = (*db)->table(u"post");
        QCOMPARE(post->recordCount(), 1u);
        post->go(1);
        QCOMPARE(post->text(u"namep"), QStringLiteral("ООО Ромашка"));
    }

    void filesInTheDatabaseSubfolderAreFound() {
        testing_support::TempFolder folder;
        QVERIFY(QDir(folder.path()).mkdir("DATABASE"));
        QVERIFY(Database::create(folder.file("DATABASE")));
        QVERIFY(Database::existsIn(folder.path()));
        auto db = Database::open(folder.path());
        QVERIFY2(db, qPrintable(db.message()));
        QVERIFY((*db)->table(u"regist"));
        QVERIFY(!QFile::exists(folder.file("regist.dbf")));
        QVERIFY((*db)->filePath("regist").endsWith(QStringLiteral("DATABASE/regist.dbf")));
    }

    void workingFolderComesBeforeTheSubfolder() {
        testing_support::TempFolder folder;
        QVERIFY(QDir(folder.path()).mkdir("DATABASE"));
        QVERIFY(Database::create(folder.file("DATABASE")));
        // A supplier table of its own in the working folder is the one used.
        const TableSchema* post = schema::find(u"post");
        QVERIFY(Table::create(folder.file("post.dbf"), post->fields, post->orders, "journal.dbc"));
        {
            auto t = Table::open(folder.file("post.dbf"), Table::Options{});
            QVERIFY(t && (*t)->append() && (*t)->setValue(u"namep", QStringLiteral("Из рабочей папки")));
        }
        auto db = Database::open(folder.path());
        QVERIFY2(db, qPrintable(db.message()));
        Table* t = (*db)->table(u"post");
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
        QVERIFY(Table::create(folder.file("nast.dbf"), nast->fields, nast->orders, "journal.dbc"));
        auto db = Database::open(folder.path());
        QVERIFY(db);
        Table* t = (*db)->table(u"nast");
        QCOMPARE(t->recordCount(), 1u);
        t->first();
        QVERIFY(t->logical(u"kl1"));  // still no users: the login stays off
    }

    void oneCursorPerTable() {
        testing_support::TempFolder folder;
        auto db = Database::open(folder.path());
        QVERIFY(db);
        Table* a = (*db)->table(u"regist");
        QCOMPARE((*db)->table(u"REGIST"), a);
        a->setOrder(2);
        QCOMPARE((*db)->table(u"regist")->order(), 2);
        QVERIFY((*db)->closeAllTables());
        QVERIFY(!(*db)->isOpen(u"regist"));
        QCOMPARE((*db)->table(u"regist")->order(), 0);
        QVERIFY(!(*db)->table(u"nosuch"));
    }

    void reggiListsMarkedLiveInvoicesByDateThenNumber() {
        testing_support::TempFolder folder;
        auto db = Database::open(folder.path());
        QVERIFY(db);
        Table* r = (*db)->table(u"regist");
        struct Inv { int nomer; QDate date; bool mark; bool deleted; };
        const Inv invoices[] = {{5, QDate(2024, 2, 1), true, false}, {3, QDate(2024, 1, 15), true, false},
                                {4, QDate(2024, 1, 15), true, false}, {1, QDate(2024, 1, 10), false, false},
                                {2, QDate(2024, 1, 11), true, true}};
        for (const Inv& i : invoices) {
            QVERIFY(r->append());
            QVERIFY(r->setValues({{"nomer", i.nomer}, {"dats", i.date}, {"kkll", i.mark}, {"summands", Decimal(i.nomer * 100, 2)}}));
            if (i.deleted) QVERIFY(r->markDeleted());
        }
        r->setRestriction([](const Record&) { return false; });  // the view ignores the cursor
        auto view = (*db)->openReggi();
        QVERIFY(view);
        QCOMPARE(view->count(), 3);
        QList<int> numbers;
        for (int row = 1; row <= view->count(); ++row) numbers << int(view->row(row).number(u"nomer").wholePart());
        QCOMPARE(numbers, (QList<int>{3, 4, 5}));
        QCOMPARE(view->row(3).number(u"summands"), Decimal(500, 2));
    }

    void secondCopyOnTheSameFolderIsRefused() {
        testing_support::TempFolder folder;
        auto first = Database::open(folder.path());
        QVERIFY(first);
        auto second = Database::open(folder.path());
        QVERIFY(!second);
        QVERIFY2(second.message().contains(QStringLiteral("уже используется")), qPrintable(second.message()));
        // A reader that does not lock (the command-line checker) still may look.
        Database::Options readOnly;
        readOnly.lockContainer = false;
        readOnly.createIfMissing = false;
        QVERIFY(Database::open(folder.path(), readOnly));
        first->reset();
        QVERIFY(Database::open(folder.path()));
    }

    void missingDatabaseIsNotCreatedWhenNotAsked() {
        testing_support::TempFolder folder;
        Database::Options o;
        o.createIfMissing = false;
        auto db = Database::open(folder.path(), o);
        QVERIFY(!db);
        QVERIFY(QDir(folder.path()).isEmpty());
    }

private:
    static Table& regist(Database& db) { return *db.table(u"regist"); }
};

QTEST_GUILESS_MAIN(DatabaseTest)
#include "test_database.moc"
