// A table file replaced whole: the live records of a source in another layout streamed
// into the table's, the index file built beside and in step, and a folder that fails at
// any step (a full disk, a short write, a failing sync or rename) leaving the table's files
// as they were and nothing beside them.
#include "data/database.h"
#include "data/store_log.h"
#include "data/table.h"
#include "data/table_rebuild.h"

#include "support/fault_file_system.h"
#include "support/journal_database.h"
#include "support/temp_folder.h"

#include <QDir>
#include <QtTest>

using namespace data;
using testing_support::FaultFileSystem;
using testing_support::readFile;
using testing_support::TempFolder;

namespace {

const std::vector<FieldDeclaration> kFields = {{"nomer", 'N', 10, 0}, {"name", 'C', 30, 0}, {"flag", 'L', 1, 0}};
const std::vector<OrderDefinition> kOrders = {{"NOMER", "nomer"}, {"NAME", "name"}};

// The store's rebuilds of index files found out of step, heard while this lives.
struct StoreLog {
    QStringList messages;
    StoreLog() { setStoreLog([this](const QString& m) { messages << m; }); }
    ~StoreLog() { setStoreLog({}); }
};

std::unique_ptr<Table> openTable(const QString& path, bool stream = false, FileSystem* fs = nullptr) {
    Table::Options o;
    o.mode = OpenMode::Exclusive;
    o.orders = stream ? std::vector<OrderDefinition>{} : kOrders;
    o.streamRecords = stream;
    o.fs = fs;
    auto t = Table::open(path, o);
    if (!t) qWarning("%s", qPrintable(t.message()));
    return t ? std::move(*t) : nullptr;
}

// Every record as "nomer|name|flag", in storage order.
QStringList rowsOf(Table& t) {
    QStringList out;
    for (std::uint32_t p = 1; p <= t.recordCount(); ++p) {
        const Record r = t.record(p);
        out << QStringLiteral("%1|%2|%3").arg(r.value(0).toText().trimmed(), r.value(1).toText().trimmed(), r.value(2).toText());
    }
    return out;
}

struct Folder {
    TempFolder dir;
    QString target = dir.file(QStringLiteral("t.dbf"));
    QString source = dir.file(QStringLiteral("old.dbf"));

    // The table (one record) and a source of another layout (other order, widths and an
    // extra field): three live records, one marked deleted, and one past its header's count.
    void make() {
        QVERIFY(Table::create(target, kFields, kOrders, ""));
        {
            auto t = openTable(target);
            QVERIFY(t);
            QVERIFY(t->append({{QStringLiteral("nomer"), 1}, {QStringLiteral("name"), QStringLiteral("Прежняя")}}));
        }
        QVERIFY(Table::create(source, {{"name", 'C', 12, 0}, {"extra", 'C', 4, 0}, {"nomer", 'N', 6, 0}}, {}, ""));
        auto s = openTable(source);
        QVERIFY(s);
        for (const auto& [n, name] : std::vector<std::pair<int, QString>>{{30, "Ёлка"}, {10, "Альфа"}, {20, "Бета"}, {40, "Вега"}, {5, "Гамма"}})
            QVERIFY(s->append({{QStringLiteral("nomer"), n}, {QStringLiteral("name"), name}, {QStringLiteral("extra"), QStringLiteral("x")}}));
        s->go(4);
        QVERIFY(s->markDeleted());
        QVERIFY(s->close());
        s.reset();
        // The header counts four of the five records.
        QFile f(source);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.seek(4));
        const char four[4] = {4, 0, 0, 0};
        QCOMPARE(f.write(four, 4), qint64(4));
    }

    QStringList beside() const { return QDir(dir.path()).entryList({QStringLiteral(".rebuild-*")}, QDir::Files | QDir::Hidden); }
};

}  // namespace

class TableRebuildTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The live records, past the count too, in the table's layout by field name, with the
    // value that `each` sets; the table's files change only when put in place, and the
    // index file then agrees with the table (opening rebuilds nothing).
    void liveRecordsAreStreamedIntoTheTablesLayout() {
        Folder f;
        f.make();
        auto source = openTable(f.source, true);
        QVERIFY(source);
        QCOMPARE(source->recordsPastCount(), 1u);
        const QByteArray oldTable = readFile(f.target);
        RebuildPlan plan;
        plan.target = f.target;
        auto header = readHeaderBytes(FileSystem::real(), f.target, openTable(f.target)->header().headerLength);
        QVERIFY(header);
        plan.header = *header;
        plan.orders = kOrders;
        plan.source = source.get();
        QList<std::uint32_t> seen;
        plan.each = [&seen](std::uint32_t position, const char*, char* to) {
            seen << position;
            to[41] = 'T';  // the flag: after the mark, ten digits and thirty letters
        };
        auto built = buildBeside(FileSystem::real(), plan);
        QVERIFY2(built, qPrintable(built.message()));
        QCOMPARE(built->records, 4u);
        QCOMPARE(built->pastCount, 1u);
        QCOMPARE(seen, (QList<std::uint32_t>{1, 2, 3, 5}));
        QCOMPARE(readFile(f.target), oldTable);
        QCOMPARE(f.beside(), (QStringList{".rebuild-t.cdx", ".rebuild-t.dbf"}));
        QVERIFY(putInPlace(FileSystem::real(), *built));
        QVERIFY(f.beside().isEmpty());

        StoreLog log;
        auto t = openTable(f.target);
        QVERIFY(t);
        QVERIFY2(log.messages.isEmpty(), qPrintable(log.messages.join(QLatin1Char('\n'))));
        QCOMPARE(rowsOf(*t), (QStringList{"30|Ёлка|T", "10|Альфа|T", "20|Бета|T", "5|Гамма|T"}));
        t->setOrder(1);
        QCOMPARE(t->orderPositions(1), (std::vector<std::uint32_t>{4, 2, 3, 1}));
    }

    // Taken with the records marked deleted, every record keeps its place and its mark.
    void deletedRecordsKeepTheirPlacesWhenAsked() {
        Folder f;
        f.make();
        auto source = openTable(f.source, true);
        QVERIFY(source);
        RebuildPlan plan;
        plan.target = f.target;
        plan.header = *readHeaderBytes(FileSystem::real(), f.target, openTable(f.target)->header().headerLength);
        plan.orders = kOrders;
        plan.source = source.get();
        plan.liveOnly = false;
        auto built = buildBeside(FileSystem::real(), plan);
        QVERIFY2(built, qPrintable(built.message()));
        QCOMPARE(built->records, 5u);
        QVERIFY(putInPlace(FileSystem::real(), *built));
        auto t = openTable(f.target);
        QVERIFY(t);
        QCOMPARE(rowsOf(*t), (QStringList{"30|Ёлка|F", "10|Альфа|F", "20|Бета|F", "40|Вега|F", "5|Гамма|F"}));
        for (std::uint32_t p = 1; p <= 5; ++p) QCOMPARE(t->record(p).isDeleted(), p == 4);
    }

    // A fault at any step fails the rebuild with the folder's reason and leaves the table
    // and its index file byte for byte, with nothing beside them.
    void aFailingFolderLeavesTheTableAsItWas_data() {
        QTest::addColumn<QString>("fullOnCreate");
        QTest::addColumn<QString>("shortWriteTo");
        QTest::addColumn<QString>("failSyncOf");
        QTest::addColumn<QString>("failRenameTo");
        QTest::addColumn<QString>("reason");
        QTest::newRow("full disk: the table file") << ".rebuild-t.dbf" << "" << "" << "" << "нет места";
        QTest::newRow("full disk: the index file") << ".rebuild-t.cdx" << "" << "" << "" << "нет места";
        QTest::newRow("short write of the records") << "" << ".rebuild-t.dbf" << "" << "" << "ошибка записи";
        QTest::newRow("short write of the index") << "" << ".rebuild-t.cdx" << "" << "" << "ошибка записи";
        QTest::newRow("the sync fails") << "" << "" << ".rebuild-t.dbf" << "" << "сбросить данные";
        QTest::newRow("the rename fails") << "" << "" << "" << "/t.dbf" << "переименовать";
    }
    void aFailingFolderLeavesTheTableAsItWas() {
        QFETCH(QString, fullOnCreate);
        QFETCH(QString, shortWriteTo);
        QFETCH(QString, failSyncOf);
        QFETCH(QString, failRenameTo);
        QFETCH(QString, reason);
        Folder f;
        f.make();
        const QByteArray table = readFile(f.target);
        const QByteArray index = readFile(f.dir.file(QStringLiteral("t.cdx")));
        FaultFileSystem fs;
        fs.fullOnCreate = fullOnCreate;
        fs.shortWriteTo = shortWriteTo;
        fs.writeRoom = 300;  // less than the header
        fs.failSyncOf = failSyncOf;
        fs.failRenameTo = failRenameTo;
        auto source = openTable(f.source, true, &fs);
        QVERIFY(source);
        RebuildPlan plan;
        plan.target = f.target;
        plan.header = *readHeaderBytes(fs, f.target, openTable(f.target)->header().headerLength);
        plan.orders = kOrders;
        plan.source = source.get();
        Status status;
        auto built = buildBeside(fs, plan);
        if (!built) status = built.status();
        else if (status = putInPlace(fs, *built); !status) discard(fs, *built);
        QVERIFY(!status);
        QCOMPARE(fs.faults, 1);
        QVERIFY2(status.message().contains(reason), qPrintable(status.message()));
        QCOMPARE(readFile(f.target), table);
        QCOMPARE(readFile(f.dir.file(QStringLiteral("t.cdx"))), index);
        QVERIFY2(f.beside().isEmpty(), qPrintable(f.beside().join(QLatin1Char(' '))));
    }

    // A table of a database is taken through the leases: refused while a window holds it,
    // then rebuilt from its own records into the layout `prepare` gives, and handed back
    // closed, so that the next use reads the new file.
    void aDatabaseTableIsRebuiltOnlyUnderExclusiveUse() {
        TempFolder folder;
        auto db = testing_support::openDatabase(folder.path());
        data::TableLease window = db->table(u"post");
        testing_support::appendRecord(*window, {{QStringLiteral("kod"), QStringLiteral("7")}, {QStringLiteral("namep"), QStringLiteral("ООО «Ёж»")}});
        testing_support::appendRecord(*window, {{QStringLiteral("kod"), QStringLiteral("3")}, {QStringLiteral("namep"), QStringLiteral("АО «Лес»")}});
        const QByteArray before = readFile(folder.file(QStringLiteral("post.dbf")));
        bool prepared = false;
        auto prepare = [&prepared](const Table& held, RebuildPlan& plan) {
            prepared = true;
            const int namep = held.fieldIndex(u"namep");
            const std::size_t at = std::size_t(held.fields()[std::size_t(namep)].offset);
            plan.each = [at](std::uint32_t, const char*, char* to) { to[at] = 'Z'; };
            return Status();
        };
        auto refused = rebuildTable(*db, u"post", prepare);
        QVERIFY(!refused);
        QVERIFY2(refused.message().contains(QStringLiteral("занята")), qPrintable(refused.message()));
        QVERIFY(!prepared);
        QCOMPARE(readFile(folder.file(QStringLiteral("post.dbf"))), before);

        window.reset();
        auto rebuilt = rebuildTable(*db, u"post", prepare);
        QVERIFY2(rebuilt, qPrintable(rebuilt.message()));
        QCOMPARE(rebuilt->records, 2u);
        QVERIFY(!db->isOpen(u"post"));
        StoreLog log;
        data::TableLease post = db->table(u"post");
        QVERIFY(post);
        QVERIFY2(log.messages.isEmpty(), qPrintable(log.messages.join(QLatin1Char('\n'))));
        post->go(1);
        QCOMPARE(post->text(u"kod").trimmed(), QStringLiteral("7"));
        QVERIFY2(post->text(u"namep").startsWith(QLatin1Char('Z')), qPrintable(post->text(u"namep")));
        QVERIFY(QDir(folder.path()).entryList({QStringLiteral(".rebuild-*")}, QDir::Files | QDir::Hidden).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TableRebuildTest)
#include "test_table_rebuild.moc"
