// A load from a folder whose table files are damaged or hostile: a header length off by a
// byte, a record that does not start with its deletion flag, a record count made too low,
// values that cannot be read, an unknown code-page mark, a user's hash with huge parameters.
// Each is refused or named in the load's report; nothing is taken without a word.
#include "maintenance_fixture.h"
#include "support/temp_folder.h"

#include "data/dbf_format.h"
#include "maintenance/backup.h"
#include "maintenance/load.h"

#include <QDir>
#include <QtTest>

using namespace testing_support;

namespace {

// A backup of a filled journal (3 invoices, the second deleted), and a target database
// with records of its own.
struct Folders {
    TempFolder a, b, media;
    std::unique_ptr<data::Database> source = openDatabase(a.path(), flushedOptions());
    std::unique_ptr<data::Database> target;
    QString fbackup = QDir(media.path()).filePath(QStringLiteral("fbackup"));
    Folders() {
        fillJournal(*source);
        if (!maintenance::backupDatabase(*source, media.path()).ok()) qFatal("backup");
        target = openDatabase(b.path(), flushedOptions());
        fillJournal(*target, 5);
    }
    QString file(const char* table) const { return fbackup + QLatin1Char('/') + QLatin1String(table) + QStringLiteral(".dbf"); }
    QString report(const maintenance::LoadOutcome& load) const { return load.messages().join(QLatin1Char('\n')); }
};

// The bytes of a table file with the header parsed, to be changed in place.
struct TableBytes {
    QString path;
    QByteArray bytes;
    data::DbfHeader header;
    explicit TableBytes(const QString& p) : path(p), bytes(readFile(p)) {
        auto h = data::dbf::parseHeader(bytes, bytes.size(), path);
        if (!h) qFatal("header");
        header = *h;
    }
    // The stored bytes of `field` in record `position` (1-based).
    char* field(std::uint32_t position, const char* name) {
        const data::Field& f = header.fields[std::size_t(header.fieldIndex(QLatin1String(name)))];
        return bytes.data() + header.dataOffset(position) + f.offset;
    }
    void put(std::uint32_t position, const char* name, const QByteArray& text) {
        std::memcpy(field(position, name), text.constData(), std::size_t(text.size()));
    }
    void setHeaderLength(int length) {
        bytes[8] = char(length & 0xFF);
        bytes[9] = char(length >> 8);
    }
    void save() const { writeFile(path, bytes); }
};

}  // namespace

class LoadHostileTablesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A table whose records are not where the header puts them is refused with a message
    // that names it, and the target keeps its records; the other tables load.
    void misplacedRecordsAreRefused_data() {
        QTest::addColumn<int>("shift");       // added to the header length
        QTest::addColumn<char>("firstByte");  // put at the start of record 2, or 0
        QTest::newRow("header length one byte more") << 1 << char(0);
        QTest::newRow("header length one byte less") << -1 << char(0);
        QTest::newRow("record without its deletion flag") << 0 << '7';
    }
    void misplacedRecordsAreRefused() {
        QFETCH(int, shift);
        QFETCH(char, firstByte);
        Folders f;
        TableBytes regist(f.file("regist"));
        regist.setHeaderLength(regist.header.headerLength + shift);
        if (firstByte) regist.bytes[qsizetype(regist.header.dataOffset(2))] = firstByte;
        regist.save();
        const QStringList before = recordsOf(*f.target, QStringLiteral("regist"));
        const maintenance::LoadOutcome load = maintenance::loadDatabase(*f.target, f.fbackup);
        QVERIFY(!load.ok());
        QCOMPARE(load.tables[1].table, QStringLiteral("regist"));
        QVERIFY(!load.tables[1].replaced);
        QVERIFY2(load.tables[1].failure.contains(QStringLiteral("regist.dbf")), qPrintable(load.tables[1].failure));
        QVERIFY2(f.report(load).contains(QStringLiteral("Таблица regist не загружена, её прежние записи сохранены")), qPrintable(f.report(load)));
        QCOMPARE(recordsOf(*f.target, QStringLiteral("regist")), before);
        QCOMPARE(recordsOf(*f.target, QStringLiteral("scheta")), recordsOf(*f.source, QStringLiteral("scheta")));
    }

    // A header that counts fewer records than the file holds: every record is loaded, and
    // the report says how many lay past the count.
    void recordsPastTheCountAreLoadedAndCounted() {
        Folders f;
        TableBytes regist(f.file("regist"));
        data::dbf::patchCount(regist.bytes.data(), 0, QDate(2012, 3, 1));
        regist.save();
        const maintenance::LoadOutcome load = maintenance::loadDatabase(*f.target, f.fbackup);
        QVERIFY2(load.ok(), qPrintable(f.report(load)));
        QCOMPARE(load.tables[1].pastCount, 3u);
        QCOMPARE(load.tables[1].records, 2);
        QCOMPARE(recordsOf(*f.target, QStringLiteral("regist")), recordsOf(*f.source, QStringLiteral("regist")));
        QVERIFY2(f.report(load).contains(QStringLiteral("Таблица regist: в файле за последней записью, учтённой в заголовке, найдено ещё 3 записей")),
                 qPrintable(f.report(load)));
    }

    // Values that cannot be read are loaded empty and counted by table and field, with the
    // first of them and its record; the readable values of the same records load as they were.
    void unreadableValuesAreCountedByField() {
        Folders f;
        TableBytes regist(f.file("regist"));
        regist.put(1, "nomer", "12a.5xyz!!");
        regist.put(1, "dats", "20241341");
        regist.put(3, "dats", "2012x301");
        regist.put(3, "avans", "Q");
        regist.save();
        TableBytes scheta(f.file("scheta"));
        // An overflowed number, as some writers leave it: stars across the field.
        const QByteArray stars(scheta.header.fields[std::size_t(scheta.header.fieldIndex(u"kolvo"))].length, '*');
        scheta.put(2, "kolvo", stars);
        scheta.save();
        const maintenance::LoadOutcome load = maintenance::loadDatabase(*f.target, f.fbackup);
        QVERIFY2(load.ok(), qPrintable(f.report(load)));
        const QString report = f.report(load);
        for (const QString& line : {QStringLiteral("Таблица regist, поле nomer: нечитаемых значений: 1, загружены пустыми (первое: «12a.5xyz!!» в записи 1)"),
                                    QStringLiteral("Таблица regist, поле dats: нечитаемых значений: 2, загружены пустыми (первое: «20241341» в записи 1)"),
                                    QStringLiteral("Таблица regist, поле avans: нечитаемых значений: 1, загружены пустыми (первое: «Q» в записи 3)"),
                                    QStringLiteral("Таблица scheta, поле kolvo: нечитаемых значений: 1, загружены пустыми (первое: «%1» в записи 2)").arg(QLatin1String(stars))})
            QVERIFY2(report.contains(line), qPrintable(report));
        QVERIFY2(!report.contains(QStringLiteral("поле postav")), qPrintable(report));
        auto table = f.target->table(u"regist");
        QCOMPARE(table->record(1).value(table->requireField(u"nomer")).toText().trimmed(), QStringLiteral("0"));
        QVERIFY(!table->record(1).value(table->requireField(u"dats")).toDate().isValid());
        QCOMPARE(table->record(1).text(u"pokup").trimmed(), QStringLiteral("Покупатель 1"));
        QCOMPARE(table->record(2).value(table->requireField(u"nomer")).toText().trimmed(), QStringLiteral("3"));
        QVERIFY(!table->record(2).value(table->requireField(u"avans")).toBool());
    }

    // A code-page mark the store does not know and a user's hash that no login would check
    // are named in the report; the records load.
    void unknownCodepageAndHostileHashAreNamed() {
        Folders f;
        TableBytes pol(f.file("pol"));
        pol.bytes[29] = char(0x03);
        pol.save();
        TableBytes login(f.file("login"));
        const qsizetype at = login.bytes.indexOf(",t=2,");
        QVERIFY(at > 0);
        login.bytes.replace(at, 5, ",t=9,");
        login.save();
        const maintenance::LoadOutcome load = maintenance::loadDatabase(*f.target, f.fbackup);
        QVERIFY2(load.ok(), qPrintable(f.report(load)));
        const QString report = f.report(load);
        QVERIFY2(report.contains(QStringLiteral("Таблица pol: отметка кодовой страницы 0x03 в заголовке программе не известна")), qPrintable(report));
        QVERIFY2(report.contains(QStringLiteral("Таблица login: запись 1: параметры хэша пароля в поле pwhash больше допустимых")), qPrintable(report));
        QVERIFY2(!report.contains(QStringLiteral("t=9")), qPrintable(report));
        QVERIFY2(!report.contains(QStringLiteral("Таблица regist:")), qPrintable(report));
        QCOMPARE(recordsOf(*f.target, QStringLiteral("pol")), recordsOf(*f.source, QStringLiteral("pol")));
    }
};

QTEST_GUILESS_MAIN(LoadHostileTablesTest)
#include "test_load_hostile_tables.moc"
