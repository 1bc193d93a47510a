// The database container: what create() writes, read back by listTables, by an
// independent reader (dbfread) and by the index reader; damaged and half-written
// containers.

#include "data/cdx_file.h"
#include "data/container.h"
#include "support/temp_folder.h"

#include <QFile>
#include <QtTest>

using namespace data;
using testing_support::TempFolder;

namespace {

// The row numbers used in the tests below follow from this data. Five rows describe the database
// itself. Row 6 is regist, followed by its 3 fields and 2 indexes. Row 12 is scheta, followed by
// its 2 fields. That makes 14 rows, so a change here shifts the offsets, keys and counts that are
// checked.
std::vector<ContainerTable> sampleTables() {
    return {
        {QStringLiteral("regist"),
         {{"nomer", 'N', 10, 0}, {"dats", 'D', 8, 0}, {"postav", 'C', 200, 0}},
         {{"NOMER", "nomer"}, {"DATS", "dats"}}},
        {QStringLiteral("scheta"), {{"schfakt", 'N', 10, 0}, {"tovar", 'C', 200, 0}}, {}},
    };
}

// A file that cannot be opened reads as an empty array, so the comparison that follows is what
// reports it.
QByteArray readAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

// Delegates to the real file system, failing to open any path that contains `failOn`.
class FailingFileSystem final : public FileSystem {
public:
    explicit FailingFileSystem(QString failOn) : failOn_(std::move(failOn)) {}
    Result<std::unique_ptr<File>> open(const QString& path, Access access) override {
        // The match is a plain substring test on the whole path, so a pattern with a trailing dot
        // such as "journal.dbc." hits a name that continues after the extension and leaves
        // journal.dbc itself usable.
        if (path.contains(failOn_)) return Status::failure(QStringLiteral("%1: отказ диска").arg(path));
        return real().open(path, access);
    }
    bool exists(const QString& path) override { return real().exists(path); }
    // Renames and removals still work, so code that cleans up after a failed open can do so.
    Status rename(const QString& from, const QString& to) override { return real().rename(from, to); }
    Status remove(const QString& path) override { return real().remove(path); }

private:
    QString failOn_;
};

}  // namespace

class ContainerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void createdContainerReadsBack();
    void independentReaderSeesTheRows();
    void indexHoldsEveryRow();
    void deletedTableRowIsNotListed();
    void damagedContainers_data();
    void damagedContainers();
    void failedWriteKeepsTheOldContainer();
};

// Checks the raw bytes as well as the listing, because a writer and a reader that share the same
// mistake would agree with each other.
void ContainerTest::createdContainerReadsBack() {
    TempFolder dir;
    QVERIFY(container::create(FileSystem::real(), dir.path(), QStringLiteral("journal"), sampleTables()).ok());
    for (const char* ext : {"dbc", "dct", "dcx"}) QVERIFY(QFile::exists(dir.file(QStringLiteral("journal.") + QLatin1String(ext))));
    QVERIFY(!QFile::exists(dir.file(QStringLiteral("journal.dct.tmp"))));
    auto names = container::listTables(FileSystem::real(), dir.file(QStringLiteral("journal.dbc")));
    QVERIFY2(names.ok(), qPrintable(names.message()));
    // The names come back in the order in which the tables were given.
    QCOMPARE(*names, QStringList({QStringLiteral("regist"), QStringLiteral("scheta")}));

    const QByteArray dbc = readAll(dir.file(QStringLiteral("journal.dbc")));
    // These offsets are in the 32-byte file header. The value at byte 29 is the one
    // test_database.cpp expects as codePageMark in the table headers.
    QCOMPARE(std::uint8_t(dbc[0]), std::uint8_t(0x30));
    QCOMPARE(std::uint8_t(dbc[28]), std::uint8_t(0x07));
    QCOMPARE(std::uint8_t(dbc[29]), std::uint8_t(0xC9));
    // The header is 32 bytes and each of the 8 field descriptors is another 32, so the 0x0D that
    // ends the list stands at offset 288.
    QCOMPARE(dbc.mid(32 + 8 * 32, 1), QByteArray("\x0d"));
    // The 263 zero bytes after the terminator fill offsets 289 to 551, so the first record starts
    // at 552.
    QCOMPARE(dbc.mid(32 + 8 * 32 + 1, 263), QByteArray(263, '\0'));
    // A record is 165 bytes: one deletion flag plus fields of 4+4+10+128+4+4+6+4. The 14 rows take
    // 2310 bytes, and with the 552-byte header and one closing byte the file is 2863 bytes long.
    QCOMPARE(dbc.size(), 552 + 5 * 165 + (1 + 3 + 2) * 165 + (1 + 2) * 165 + 1);
    const QByteArray dct = readAll(dir.file(QStringLiteral("journal.dct")));
    // The memo block size is stored with the high byte first: 0x0040 is 64.
    QCOMPARE(dct.mid(6, 2).toHex(), QByteArray("0040"));
    // Memos are padded to whole 64-byte blocks, the last one included.
    QCOMPARE(dct.size() % 64, 0);
    // The first memo is the Database row's version property, at block 8.
    QCOMPARE(dct.mid(512, 8 + 11).toHex(), QByteArray("000000010000000b0b0000000100180000000a"));
}

void ContainerTest::independentReaderSeesTheRows() {
    TempFolder dir;
    QVERIFY(container::create(FileSystem::real(), dir.path(), QStringLiteral("journal"), sampleTables()).ok());
    // Starting from -1 keeps a code that was never filled in from passing as the 0 checked below.
    int code = -1;
    const QStringList lines = testing_support::runPython(QStringLiteral("read_dbc.py"), {dir.file(QStringLiteral("journal.dbc"))}, &code)
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(code, 0);
    // Each row gives the record number, the parent's record number, the type, the name and the
    // property bytes in hex. A table's property holds its file name: the tail
    // 7265676973742e64626600 is "regist.dbf" with a closing zero, and the 0x12 before it counts
    // the 18 bytes of that entry, its own length included.
    const QStringList expected = {
        QStringLiteral("header 30 07 165 552"),
        QStringLiteral("fields OBJECTID:I:4 PARENTID:I:4 OBJECTTYPE:C:10 OBJECTNAME:C:128 PROPERTY:M:4 CODE:M:4 RIINFO:C:6 USER:M:4"),
        QStringLiteral("1|1|Database|Database|0b0000000100180000000a"),
        QStringLiteral("2|1|Database|TransactionLog|"),
        QStringLiteral("3|1|Database|StoredProceduresSource|"),
        QStringLiteral("4|1|Database|StoredProceduresObject|"),
        QStringLiteral("5|1|Database|StoredProceduresDependencies|"),
        QStringLiteral("6|1|Table|regist|0800000001000201120000000100017265676973742e64626600"),
        QStringLiteral("7|6|Field|nomer|"),
        QStringLiteral("8|6|Field|dats|"),
        QStringLiteral("9|6|Field|postav|"),
        QStringLiteral("10|6|Index|nomer|0800000001001100"),
        QStringLiteral("11|6|Index|dats|0800000001001100"),
        QStringLiteral("12|1|Table|scheta|0800000001000201120000000100017363686574612e64626600"),
        QStringLiteral("13|12|Field|schfakt|"),
        QStringLiteral("14|12|Field|tovar|"),
    };
    QCOMPARE(lines, expected);
}

void ContainerTest::indexHoldsEveryRow() {
    TempFolder dir;
    QVERIFY(container::create(FileSystem::real(), dir.path(), QStringLiteral("journal"), sampleTables()).ok());
    auto tags = cdx::parse(readAll(dir.file(QStringLiteral("journal.dcx"))), QStringLiteral("journal.dcx"));
    QVERIFY2(tags.ok(), qPrintable(tags.message()));
    QCOMPARE(tags->size(), std::size_t(2));
    const CdxTag& byName = (*tags)[0];
    const CdxTag& byType = (*tags)[1];
    QCOMPARE(byName.name, QByteArray("OBJECTNAME"));
    QCOMPARE(byName.expression, QByteArray("STR(parentid)+objecttype+LOWER(objectname)"));
    QCOMPARE(byName.forExpression, QByteArray(".NOT.DELETED()"));
    // STR() gives 10 characters by default, OBJECTTYPE is 10 wide and OBJECTNAME 128, hence 148.
    // The second tag leaves the name out and has 20.
    QCOMPARE(byName.keyLength, 148);
    QCOMPARE(byType.name, QByteArray("OBJECTTYPE"));
    QCOMPARE(byType.expression, QByteArray("STR(parentid)+objecttype"));
    QCOMPARE(byType.keyLength, 20);
    // No row is deleted yet, so the FOR condition keeps all 14.
    QCOMPARE(byName.keys.size(), std::size_t(14));
    QCOMPARE(byType.keys.size(), std::size_t(14));
    // "         1Database  database" is the first of the database's rows by name.
    const QByteArray first = QByteArray("         1Database  database").leftJustified(148, ' ');
    // A key is paired with its record number. The padding is needed because OBJECTNAME is a
    // fixed-width field, so the key carries its trailing spaces.
    QCOMPARE(byName.keys.front(), std::make_pair(first, std::uint32_t(1)));
    // The parent 6 rows come after parent 1 and before 12, the index rows of regist by name.
    QCOMPARE(byName.keys[10], std::make_pair(QByteArray("         6Index     dats").leftJustified(148, ' '), std::uint32_t(11)));
    // Records 13 and 14 have the same key in this tag, and the higher record number comes last.
    QCOMPARE(byType.keys.back(), std::make_pair(QByteArray("        12Field     "), std::uint32_t(14)));
}

void ContainerTest::deletedTableRowIsNotListed() {
    TempFolder dir;
    QVERIFY(container::create(FileSystem::real(), dir.path(), QStringLiteral("journal"), sampleTables()).ok());
    QFile f(dir.file(QStringLiteral("journal.dbc")));
    // ReadWrite keeps the existing contents, whereas WriteOnly alone would truncate the container.
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.seek(552 + 5 * 165));  // row 6: the regist table
    // The first byte of a record is its deletion flag, and an asterisk marks the record deleted.
    // The index file is left as it was.
    QVERIFY(f.write("*", 1) == 1);
    // Closing flushes the buffered byte to disk before listTables reads the file.
    f.close();
    auto names = container::listTables(FileSystem::real(), dir.file(QStringLiteral("journal.dbc")));
    QVERIFY(names.ok());
    QCOMPARE(*names, QStringList({QStringLiteral("scheta")}));
}

void ContainerTest::damagedContainers_data() {
    QTest::addColumn<int>("fault");
    QTest::newRow("memo file missing") << 0;
    QTest::newRow("container cut inside the header") << 1;
    QTest::newRow("record count past the end") << 2;
    QTest::newRow("container missing") << 3;
}

void ContainerTest::damagedContainers() {
    QFETCH(int, fault);
    TempFolder dir;
    QVERIFY(container::create(FileSystem::real(), dir.path(), QStringLiteral("journal"), sampleTables()).ok());
    const QString dbc = dir.file(QStringLiteral("journal.dbc"));
    QFile f(dbc);
    switch (fault) {
    case 0: QVERIFY(QFile::remove(dir.file(QStringLiteral("journal.dct")))); break;
    // 300 bytes is past the field descriptors, which end at 288, but short of the 552 where the
    // records begin.
    case 1: QVERIFY(f.resize(300)); break;
    case 2:
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.seek(4));
        // Bytes 4 to 7 hold the record count, low byte first, so this claims 255 records. They
        // would need 552 + 255 * 165 = 42627 bytes, and the file has 2863.
        QVERIFY(f.write("\xff\x00\x00\x00", 4) == 4);
        f.close();
        break;
    case 3: QVERIFY(QFile::remove(dbc)); break;
    }
    auto names = container::listTables(FileSystem::real(), dbc);
    QVERIFY(!names.ok());
    // The message has to begin with the name of the file at fault, which is the memo file in the
    // first case and the container in the others.
    QVERIFY2(names.message().startsWith(fault == 0 ? QStringLiteral("journal.dct") : QStringLiteral("journal.dbc")),
             qPrintable(names.message()));
}

void ContainerTest::failedWriteKeepsTheOldContainer() {
    TempFolder dir;
    QVERIFY(container::create(FileSystem::real(), dir.path(), QStringLiteral("journal"), sampleTables()).ok());
    const QByteArray before = readAll(dir.file(QStringLiteral("journal.dbc")));
    const QByteArray memoBefore = readAll(dir.file(QStringLiteral("journal.dct")));
    std::vector<ContainerTable> more = sampleTables();
    // A third table makes the new contents differ from the old, so a partial replacement would
    // show in the comparisons.
    more.push_back({QStringLiteral("post"), {{"namep", 'C', 200, 0}}, {{"NAMEP", "namep"}}});
    // The trailing dot picks out names that go on after the extension, as temporary names do. Each
    // of the three files gets its turn to fail.
    for (const char* failOn : {"journal.dbc.", "journal.dcx.", "journal.dct."}) {
        FailingFileSystem fs{QString::fromLatin1(failOn)};
        QVERIFY(!container::create(fs, dir.path(), QStringLiteral("journal"), more).ok());
        QCOMPARE(readAll(dir.file(QStringLiteral("journal.dbc"))), before);
        QCOMPARE(readAll(dir.file(QStringLiteral("journal.dct"))), memoBefore);
        // Three files means that the old set is still there and no temporary file was left beside
        // it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 3);
    }
    // The same tables are accepted once the disk works, so the failures above came from the
    // refused opens and not from the data.
    QVERIFY(container::create(FileSystem::real(), dir.path(), QStringLiteral("journal"), more).ok());
    auto names = container::listTables(FileSystem::real(), dir.file(QStringLiteral("journal.dbc")));
    QVERIFY(names.ok());
    QCOMPARE(names->size(), 3);
}

// Runs the tests without a GUI application. The .moc include after it is needed because a class
// with Q_OBJECT is defined in a .cpp file.
QTEST_GUILESS_MAIN(ContainerTest)
#include "test_container.moc"
