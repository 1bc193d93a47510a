// journal-tool as the people who keep the data run it: `check` on a sound database and on
// damaged files (each fault named, exit code 1, no file touched), `dump` of a table, and
// the usage errors.
#include "data/cdx_file.h"
#include "data/database.h"
#include "data/schema.h"
#include "data/table.h"

#include "support/journal_database.h"
#include "support/temp_folder.h"

#include "support/tool_run.h"
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace data;

namespace {

using testing_support::ToolRun;

// Tests a command-line tool from outside: each test builds its files in a temporary folder, runs
// the tool and judges it by exit code and printed text. A helper fills a full database through the
// data library, while other tests write single tables, partly byte by byte, to get contents the
// library would not produce itself. Tests that must prove the tool leaves files alone take a
// snapshot of the folder just before the run and compare it with one taken after. Damage and
// snapshot must therefore come in that order, and the tables must be closed before the tool reads
// them.
ToolRun runTool(const QStringList& args) { return testing_support::runJournalTool(args); }

// Every file under a folder with its bytes.
QMap<QString, QByteArray> snapshot(const QString& folder) {
    // Keyed by full path, so comparing two snapshots shows added, removed and altered files alike.
    // Hidden files and sub-folders count too; a stray lock or temporary file would make the maps
    // differ.
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        // An empty file gets an entry with no bytes, while one that cannot be opened gets no
        // entry.
        if (f.open(QIODevice::ReadOnly)) files[path] = f.readAll();
    }
    return files;
}

using testing_support::readFile;
using testing_support::writeFile;

// A database with a few invoices and suppliers, closed (so its index files are written).
void makeDatabase(const QString& folder) {
    // The function returns void because QVERIFY leaves the enclosing function with a plain return,
    // which would not compile in one that returns a value.
    Database::Options options = testing_support::programOptions();
    options.durability = Durability::Flush;
    auto db = Database::open(folder, options);
    QVERIFY2(db, qPrintable(db.message()));
    TableLease regist = (*db)->table(u"regist");
    QVERIFY(regist);
    // The rows mix an absent date, a negative and a zero sum, a repeated supplier, the letter Ё,
    // and numbers that do not ascend. The sound-database test expects exactly three records here,
    // so a row added or dropped changes its expected text.
    const struct {
        int nomer;
        QDate dats;
        const char* postav;
        const char* pokup;
        const char* sum;
    } rows[] = {{12, QDate(2013, 3, 4), "ООО «Север»", "ЗАО Полюс", "1180.00"},
                {3, QDate(2012, 12, 31), "ИП Сидоров", "Ёлкин и партнёры", "-54.10"},
                {7, QDate(), "ООО «Север»", "Абвгд", "0.00"}};
    for (const auto& r : rows) {
        QVERIFY(regist->append());
        QVERIFY(regist->setValues({{QStringLiteral("nomer"), r.nomer},
                                   {QStringLiteral("dats"), r.dats},
                                   {QStringLiteral("postav"), QString::fromUtf8(r.postav)},
                                   {QStringLiteral("pokup"), QString::fromUtf8(r.pokup)},
                                   {QStringLiteral("summands"), QString::fromLatin1(r.sum)}}));
    }
    TableLease post = (*db)->table(u"post");
    QVERIFY(post);
    QVERIFY(post->append());
    QVERIFY(post->setValues({{QStringLiteral("kod"), QStringLiteral("1")}, {QStringLiteral("namep"), QStringLiteral("ООО «Север»")}}));
    // Both leases are given up first, so this function holds no table when closeAllTables runs.
    regist.reset();
    post.reset();
    QVERIFY((*db)->closeAllTables());
}

}  // namespace

// QtTest runs each private slot as a test; a slot ending in _data fills the rows for the slot it
// is named after, which then runs once per row. Every test makes its own folder, so their order
// does not matter.
class JournalToolTest : public QObject {
    Q_OBJECT

private slots:
    void checkPassesOnASoundDatabase() {
        testing_support::TempFolder folder;
        makeDatabase(folder.path());
        // The same database in the DATABASE sub-folder of the working folder.
        testing_support::TempFolder other;
        QVERIFY(QDir(other.path()).mkdir(QStringLiteral("DATABASE")));
        makeDatabase(other.file(QStringLiteral("DATABASE")));
        // Both layouts must give the same result: the database directly in the folder given with
        // -C, and in its DATABASE sub-folder.
        for (const QString& dir : {folder.path(), other.path()}) {
            const auto before = snapshot(dir);
            const ToolRun run = runTool({QStringLiteral("-C"), dir, QStringLiteral("check")});
            QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
            QVERIFY2(run.out.contains(QStringLiteral("journal.dbc: OK, таблиц: 12")), qPrintable(run.out));
            QVERIFY2(run.out.contains(QStringLiteral("regist.dbf: OK, записей: 3")), qPrintable(run.out));
            QVERIFY2(run.out.contains(QStringLiteral("Итог: ошибок нет")), qPrintable(run.out));
            // One OK belongs to journal.dbc, which leaves one for each of the 12 tables it
            // reports: 1 + 12 = 13. A table added to the database changes both numbers.
            QCOMPARE(run.out.count(QStringLiteral(": OK")), 13);
            QCOMPARE(snapshot(dir), before);
        }
    }

    // The damage word selects the branch in the test below. A word that matches no branch leaves
    // the database sound, and the row then fails on the exit code; an unknown word starting with
    // cdx- ends up in the branch that writes an index without tags.
    void checkReportsDamagedFiles_data() {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("file");  // the file the message must name
        QTest::newRow("truncated table file") << "truncate" << "regist.dbf";
        QTest::newRow("record count beyond the file") << "count" << "regist.dbf";
        QTest::newRow("unknown field kind") << "kind" << "post.dbf";
        QTest::newRow("table of another dialect") << "version" << "regist.dbf";
        QTest::newRow("index pointer outside the file") << "cdx-pointer" << "regist.cdx";
        QTest::newRow("index key bytes") << "cdx-key" << "regist.cdx";
        QTest::newRow("index without its tag") << "cdx-tags" << "post.cdx";
        // The table itself is well formed here, so the fault is expected against the index that
        // lags behind it.
        QTest::newRow("records appended behind the index") << "stale" << "regist.cdx";
        QTest::newRow("missing table file") << "missing" << "fils.dbf";
        QTest::newRow("missing index file") << "no-cdx" << "pol.cdx";
        QTest::newRow("records past the header's count") << "count-low" << "regist.dbf";
        QTest::newRow("damaged memo file") << "memo" << "help.fpt";
        QTest::newRow("index file far too big") << "cdx-big" << "post.cdx";
    }

    void checkReportsDamagedFiles() {
        QFETCH(QString, damage);
        QFETCH(QString, file);
        testing_support::TempFolder folder;
        makeDatabase(folder.path());
        const QString regist = folder.file(QStringLiteral("regist.dbf"));
        QByteArray bytes = readFile(regist);
        // Bytes 8-9 hold the header length and 10-11 the record length, low byte first: 0x28 0x01
        // gives 0x0128 = 296. The casts to quint8 matter where char is signed, since a byte of
        // 0x80 or more would otherwise be negative and spoil the high byte.
        const quint16 headerLength = quint16(quint8(bytes[8]) | (quint8(bytes[9]) << 8));
        const quint16 recordLength = quint16(quint8(bytes[10]) | (quint8(bytes[11]) << 8));
        if (damage == QLatin1String("truncate")) {
            // Keeps the header, two whole records and half of the third, while the header still
            // counts three. With records of 100 bytes, 250 bytes would follow the header.
            writeFile(regist, bytes.left(headerLength + 2 * recordLength + recordLength / 2));
        } else if (damage == QLatin1String("count")) {
            // Byte 4 is the low byte of the record count, so the header now claims 9 records where
            // the file holds 3.
            bytes[4] = char(9);
            writeFile(regist, bytes);
        } else if (damage == QLatin1String("count-low")) {
            // The opposite case: three records are present and the header counts one.
            bytes[4] = char(1);
            writeFile(regist, bytes);
        } else if (damage == QLatin1String("cdx-big")) {
            // This word has to be tested before the common cdx- prefix further down, which would
            // also match it and replace the index of the wrong table.
            QByteArray image = readFile(folder.file(QStringLiteral("post.cdx")));
            // The real index stays intact at the front; 8 MiB of zeros follow it, so size is what
            // sets this file apart.
            image.append(QByteArray(8 << 20, '\0'));
            writeFile(folder.file(QStringLiteral("post.cdx")), image);
        } else if (damage == QLatin1String("memo")) {
            writeFile(folder.file(QStringLiteral("help.fpt")), QByteArray(100, '\0'));
        } else if (damage == QLatin1String("version")) {
            // Byte 0 of a table file tells its dialect. Everything after it stays as it was, so
            // the rest of the header still fits the records.
            bytes[0] = char(0x03);
            writeFile(regist, bytes);
        } else if (damage == QLatin1String("kind")) {
            QByteArray post = readFile(folder.file(QStringLiteral("post.dbf")));
            // Field descriptors are 32 bytes each and start after the 32-byte file header, with
            // the kind at offset 11: 32 + 64 + 11 = byte 107.
            post[32 + 2 * 32 + 11] = 'X';  // the third field's kind
            writeFile(folder.file(QStringLiteral("post.dbf")), post);
        } else if (damage.startsWith(QLatin1String("cdx-"))) {
            const QString name = damage == QLatin1String("cdx-tags") ? QStringLiteral("post.cdx") : QStringLiteral("regist.cdx");
            QByteArray image = readFile(folder.file(name));
            QVERIFY(image.size() >= 3 * 512);
            // A tag header opens with the offset of its root node, low byte first. Setting its
            // third byte to 0x7F gives at least 0x7F0000, over 8 million, far past the end of this
            // small index.
            if (damage == QLatin1String("cdx-pointer")) {
                // The first tag's header follows the directory (1024 bytes) and its leaf.
                image[1536 + 2] = char(0x7F);
            } else if (damage == QLatin1String("cdx-key")) {
                // Keys sit at the end of the first tag's root leaf.
                image[1536 + 1024 + 511] = char(image[1536 + 1024 + 511] ^ 0x01);
                // These are bytes 3070 and 3071, the last two of the 512-byte node at 2560. XOR
                // alters a byte whatever it held, where a fixed value might happen to equal the
                // old one.
                image[1536 + 1024 + 510] = char(image[1536 + 1024 + 510] ^ 0x10);
            } else {
                // An index file of the same build with no tags at all.
                const std::vector<CdxTag> none;
                // The image read above is replaced as a whole, so the file is well formed in
                // itself and is wrong only for lacking the tag its table needs.
                image = cdx::build(none);
            }
            writeFile(folder.file(name), image);
        } else if (damage == QLatin1String("stale")) {
            // The record is added by a script working on the table file directly rather than
            // through Database, which is how the index falls behind.
            const QString json = folder.file(QStringLiteral("rows.json"));
            QJsonArray rows;
            rows.append(QJsonObject{{QStringLiteral("nomer"), 5}, {QStringLiteral("pokup"), QStringLiteral("ООО Ромашка")},
                                    {QStringLiteral("dats"), QStringLiteral("2014-01-02")}});
            writeFile(json, QJsonDocument(rows).toJson());
            // Starts at a value the comparison rejects, so a script that sets no exit code does
            // not pass for a success.
            int code = -1;
            testing_support::runPython(QStringLiteral("dbf_append.py"), {regist, json}, &code);
            QCOMPARE(code, 0);
            // Removed so that the folder holds just the database when the tool looks at it.
            QFile::remove(json);
        } else if (damage == QLatin1String("missing")) {
            // Checking the result of remove also proves that the file had been there.
            QVERIFY(QFile::remove(folder.file(QStringLiteral("fils.dbf"))));
        } else if (damage == QLatin1String("no-cdx")) {
            QVERIFY(QFile::remove(folder.file(QStringLiteral("pol.cdx"))));
        }
        // Taken after the damage, so the final comparison covers what the tool did and not what
        // the test did.
        const auto before = snapshot(folder.path());
        const ToolRun run = runTool({QStringLiteral("-C"), folder.path(), QStringLiteral("check")});
        // Exit code 1 stands for faults found; usage and open errors give 2.
        QVERIFY2(run.exitCode == 1, qPrintable(QString::number(run.exitCode) + run.out + run.err));
        // The fault line names the file; every other table still gets its line.
        const QStringList faults = run.out.split(QLatin1Char('\n')).filter(file + QLatin1Char(':'));
        QVERIFY2(!faults.isEmpty() && !faults.first().contains(QStringLiteral(": OK")), qPrintable(run.out));
        QVERIFY2(run.out.contains(QStringLiteral("Итог: ошибок: ")), qPrintable(run.out));
        // No branch above touches scheta.dbf, so its OK shows that the check went on past the
        // damaged file.
        QVERIFY2(run.out.contains(QStringLiteral("scheta.dbf: OK")), qPrintable(run.out));
        if (damage == QLatin1String("count-low"))  // a fault, not a note
            QVERIFY2(faults.filter(QStringLiteral("замечание")).isEmpty() && faults.first().contains(QStringLiteral("не учитывает")), qPrintable(run.out));
        QCOMPARE(snapshot(folder.path()), before);
    }

    void dumpPrintsRecordsInStorageOrder() {
        testing_support::TempFolder folder;
        const QString path = folder.file(QStringLiteral("small.dbf"));
        const std::vector<FieldDeclaration> fields = {{"name", 'C', 30, 0}, {"summa", 'N', 12, 2}, {"dats", 'D', 8, 0},
                                               {"flag", 'L', 1, 0}, {"cnt", 'N', 5, 0}};
        QVERIFY(Table::create(path, fields, {{"NAME", "name"}}, QByteArray()));
        {
            // The inner block closes and destroys the table before the tool opens the same file.
            Table::Options o;
            o.orders = {{"NAME", "name"}};
            o.durability = Durability::Flush;
            auto t = Table::open(path, o);
            QVERIFY(t);
            Table& table = **t;
            QVERIFY(table.append());
            // The tab, line break and backslash in the name are the characters dump must escape,
            // because it separates fields by tabs and records by line breaks. The sum has one
            // decimal and must come out with the field's two, -1234.50.
            QVERIFY(table.setValues({{QStringLiteral("name"), QStringLiteral("ООО «Ёлка»\tи\nко\\")},
                                     {QStringLiteral("summa"), QStringLiteral("-1234.5")},
                                     {QStringLiteral("dats"), QDate(2012, 2, 29)},
                                     {QStringLiteral("flag"), true},
                                     {QStringLiteral("cnt"), 7}}));
            QVERIFY(table.append());
            QVERIFY(table.setValues({{QStringLiteral("name"), QStringLiteral("удалённая")}, {QStringLiteral("cnt"), 0}}));
            // A deleted record stays in the file, and dump is expected to print it with an
            // asterisk as its mark.
            QVERIFY(table.markDeleted());
            QVERIFY(table.append());  // a blank record
            QVERIFY(table.close());
        }
        const auto before = snapshot(folder.path());
        const ToolRun run = runTool({QStringLiteral("dump"), path});
        QCOMPARE(run.exitCode, 0);
        // The first column is the deletion mark, which has no name, so the heading starts with a
        // tab.
        const QStringList expected = {
            QStringLiteral("\tname\tsumma\tdats\tflag\tcnt"),
            QStringLiteral(" \tООО «Ёлка»\\tи\\nко\\\\\t-1234.50\t2012-02-29\tT\t7"),
            QStringLiteral("*\tудалённая\t0.00\t\tF\t0"),
            QStringLiteral(" \t\t0.00\t\tF\t0"),
        };
        // The output ends with a line break, so splitting it leaves one empty string at the end.
        QCOMPARE(run.out.split(QLatin1Char('\n')), expected + QStringList{QString()});
        QCOMPARE(snapshot(folder.path()), before);

        // A table of the database by its name, with the working folder given.
        testing_support::TempFolder dbFolder;
        makeDatabase(dbFolder.path());
        const ToolRun nast = runTool({QStringLiteral("-C"), dbFolder.path(), QStringLiteral("dump"), QStringLiteral("nast")});
        QCOMPARE(nast.exitCode, 0);
        // makeDatabase adds nothing to nast, so this record comes with a newly created database.
        QCOMPARE(nast.out, QStringLiteral("\tkl\tkl1\tsvet\n \tF\tT\tЗеленый\n"));
    }

    // Values as other programs may have written them: each raw field image and the text
    // dump prints for it, in a table of the 1251 code page and one of 866.
    void dumpPrintsUnusualWritingsAsTheirValues() {
        testing_support::TempFolder folder;
        // The first three images must have the full field width, 10, 8 and 1 characters, since
        // only the name is padded later. A short one would shift the fields after it.
        struct Case {
            const char* summa;  // N(10,2)
            const char* dats;   // D
            const char* flag;   // L
            QByteArray name;    // C(12), 1251
            QString expected;   // the record's line after the mark
        };
        // Among the rules shown: a blank number prints as nothing but an unreadable one as 0.00, a
        // comma serves as decimal point, 12.505 rounds to 12.51, and minus zero loses its sign
        // while -0.50 keeps it. Impossible dates such as 29 February 2013 print empty. Trailing
        // spaces of a name go and leading ones stay; byte 0x98, which 1251 leaves unassigned,
        // becomes a question mark.
        const Case cases[] = {
            {"    -12.50", "20120229", "T", "A\tB\\C\x98\0\0", QStringLiteral("-12.50\t2012-02-29\tT\tA\\tB\\\\C?")},
            {"     -0.00", "20130229", "y", "\xc5\xeb\xea\xe0\n", QStringLiteral("0.00\t\tT\tЕлка\\n")},
            {"        +7", "        ", "N", "  x  ", QStringLiteral("7.00\t\tF\t  x")},
            {"   0012.50", "2012 2 9", "?", "", QStringLiteral("12.50\t\tF\t")},
            {"       1,5", "19990101", " ", "\r", QStringLiteral("1.50\t1999-01-01\tF\t\\r")},
            {"    12.505", "00000000", "t", "", QStringLiteral("12.51\t\tT\t")},
            {"       abc", "20241301", "F", "", QStringLiteral("0.00\t\tF\t")},
            {"          ", "20240131", "T", "", QStringLiteral("\t2024-01-31\tT\t")},
            {"   1234.56", "20240131", "T", "", QStringLiteral("1234.56\t2024-01-31\tT\t")},
            {"     -0.50", "20240131", "T", "", QStringLiteral("-0.50\t2024-01-31\tT\t")},
            {"         0", "20240131", "T", "", QStringLiteral("0.00\t2024-01-31\tT\t")},
        };
        const std::vector<FieldDeclaration> fields = {{"summa", 'N', 10, 2}, {"dats", 'D', 8, 0}, {"flag", 'L', 1, 0}, {"name", 'C', 12, 0}};
        // Lets the library create an empty table for a valid header, then keeps that header and
        // puts raw records behind it, so the values bypass the library's own formatting.
        const auto writeTable = [&](const QString& path, char mark, const std::vector<QByteArray>& records) {
            QVERIFY(Table::create(path, fields, {}, QByteArray()));
            QByteArray file = readFile(path);
            auto h = dbf::parseHeader(file, file.size(), QStringLiteral("t.dbf"));
            QVERIFY(h);
            file.truncate(h->headerLength);
            // Byte 29 of the header names the code page: 0xC9 for 1251, 0x65 for 866.
            file[29] = mark;
            // The count must match the records appended next, or the tool would meet a damaged
            // table instead of odd values.
            dbf::patchCount(file.data(), std::uint32_t(records.size()), QDate(2024, 1, 1));
            for (const QByteArray& r : records) file += r;
            // 0x1A is the customary end-of-file mark after the last record.
            file += char(0x1A);
            writeFile(path, file);
        };
        const auto image = [](const char* summa, const char* dats, const char* flag, QByteArray name, bool deleted) {
            QByteArray r = QByteArray(deleted ? "*" : " ") + summa + dats + flag;
            // Pads with spaces to the field width, and would cut a longer name. A record is then 1
            // + 10 + 8 + 1 + 12 = 32 bytes.
            name.resize(12, ' ');
            return r + name;
        };
        std::vector<QByteArray> records;
        QStringList expected{QStringLiteral("\tsumma\tdats\tflag\tname")};
        for (const Case& c : cases) {
            // The size is read before the push, so 1 means the second record, which is marked
            // deleted. The next line reads it after the push, so there the same record is number
            // 2.
            records.push_back(image(c.summa, c.dats, c.flag, c.name, records.size() == 1));
            expected << (records.size() == 2 ? QStringLiteral("*\t") : QStringLiteral(" \t")) + c.expected;
        }
        const QString path = folder.file(QStringLiteral("odd.dbf"));
        writeTable(path, char(0xC9), records);
        ToolRun run = runTool({QStringLiteral("dump"), path});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out.split(QLatin1Char('\n')), expected + QStringList{QString()});

        // The DOS code page, and more records than one piece of the reader holds.
        const QByteArray dos = QByteArray("\x8f\xe0\xa8\xa2\xa5\xe2");  // "Привет" in 866
        records.clear();
        constexpr int kRecords = 40000;  // 1.3 MB of records
        // The number fills 7 places and ".00" the other 3: 40000 becomes two spaces and 40000.00,
        // ten characters. The temporary behind constData lives until the whole push_back statement
        // ends.
        for (int i = 1; i <= kRecords; ++i)
            records.push_back(image(QByteArray::number(i).rightJustified(7, ' ').append(".00").constData(), "20240229", "T",
                                    dos + QByteArray::number(i % 1000), false));
        const QString dosPath = folder.file(QStringLiteral("dos.dbf"));
        writeTable(dosPath, char(0x65), records);
        run = runTool({QStringLiteral("dump"), dosPath});
        QCOMPARE(run.exitCode, 0);
        const QStringList lines = run.out.split(QLatin1Char('\n'));
        // One line for the heading and one empty string after the last line break, besides the
        // records.
        QCOMPARE(lines.size(), kRecords + 2);
        for (int i : {1, 32767, 32768, 32769, kRecords})
            QCOMPARE(lines[i], QStringLiteral(" \t%1.00\t2024-02-29\tT\tПривет%2").arg(i).arg(i % 1000));
    }

    void usageAndOpenErrorsExitWithTwo_data() {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("no command") << QStringList{};
        QTest::newRow("unknown command") << QStringList{QStringLiteral("repair")};
        QTest::newRow("dump without table") << QStringList{QStringLiteral("dump")};
        // The test already puts -C and a folder in front, so this is a second -C with nothing
        // after it.
        QTest::newRow("-C without folder") << QStringList{QStringLiteral("-C")};
        QTest::newRow("dump of a table the database lacks") << QStringList{QStringLiteral("dump"), QStringLiteral("nosuch")};
        QTest::newRow("check where there is no database") << QStringList{QStringLiteral("check")};
        QTest::newRow("dump where there is no database") << QStringList{QStringLiteral("dump"), QStringLiteral("regist")};
    }

    void usageAndOpenErrorsExitWithTwo() {
        QFETCH(QStringList, args);
        testing_support::TempFolder empty;
        const ToolRun run = runTool(QStringList{QStringLiteral("-C"), empty.path()} + args);
        QCOMPARE(run.exitCode, 2);
        QVERIFY(!run.err.isEmpty());
        // A failed call must not leave a newly created database behind in the folder.
        QVERIFY(QDir(empty.path()).isEmpty());
    }
};

// Runs without a GUI application, so no display is needed. The moc file is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(JournalToolTest)
#include "test_journal_tool.moc"
