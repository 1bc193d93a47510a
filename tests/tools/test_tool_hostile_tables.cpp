// journal-tool check and load on hostile table files: a user's hash text with a huge pass
// count is named by its record, and answered at once; a table whose header length is a byte
// off is refused by name, and the load leaves the target's records as they were.
#include "maintenance/maintenance_fixture.h"
#include "support/temp_folder.h"
#include "support/tool_run.h"

#include "maintenance/backup.h"

#include <QDir>
#include <QElapsedTimer>
#include <QtTest>

using namespace testing_support;

namespace {

QString arg(const char* s) { return QString::fromLatin1(s); }

}  // namespace

class ToolHostileTablesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void hugePassCountIsNamedByCheckAndLoad() {
        // The blocks below close each database before the tool runs, because load refuses a folder
        // whose database is still open.
        TempFolder a, b, media;
        {
            auto db = openDatabase(a.path(), flushedOptions());
            fillJournal(*db);
            {
                auto login = db->table(u"login");
                login->go(1);
                // Sections are counted from zero, so this takes the text between the third and the
                // fourth '$', the hash's parameters. Replacing it leaves the rest of the text as
                // it was and asks for 4294967295 passes, 2^32 - 1, the largest unsigned 32-bit
                // number.
                const QString params = adminHash().section(QLatin1Char('$'), 3, 3);
                QVERIFY(login->setValues({{QStringLiteral("pwhash"), QString(adminHash()).replace(params, arg("m=8,t=4294967295,p=1"))}}));
            }
            QVERIFY(maintenance::backupDatabase(*db, media.path()).ok());
        }
        {
            auto db = openDatabase(b.path(), flushedOptions());
            fillJournal(*db, 4);
        }
        // One clock spans both runs, so check and load together must stay under 60000 ms, far less
        // than that many passes would take.
        QElapsedTimer clock;
        clock.start();
        const ToolRun check = runJournalTool({arg("-C"), a.path(), arg("check")}, QProcessEnvironment::systemEnvironment(), 60000);
        QCOMPARE(check.exitCode, 1);
        QVERIFY2(check.out.contains(QStringLiteral("login.dbf: запись 1: параметры хэша пароля в поле pwhash больше допустимых")), qPrintable(check.out));
        // The record and the field are named, but the stored parameters stay out of the output.
        QVERIFY2(!check.out.contains(arg("4294967295")), qPrintable(check.out));
        // A bad hash text is no reason to refuse the table: the load ends with exit status 0 and
        // names the record in its messages.
        const ToolRun load = runJournalTool({arg("-C"), b.path(), arg("load"), media.path() + arg("/fbackup")});
        QVERIFY2(load.exitCode == 0, qPrintable(load.err));
        QVERIFY2((load.out + load.err).contains(QStringLiteral("Таблица login: запись 1: параметры хэша пароля")), qPrintable(load.out + load.err));
        QVERIFY2(clock.elapsed() < 60000, "the hash is never run");
    }

    void headerLengthOffByOneIsRefusedByName() {
        TempFolder a, b, media;
        {
            auto db = openDatabase(a.path(), flushedOptions());
            fillJournal(*db);
            QVERIFY(maintenance::backupDatabase(*db, media.path()).ok());
        }
        QStringList before;
        {
            auto db = openDatabase(b.path(), flushedOptions());
            fillJournal(*db, 4);
            before = recordsOf(*db, arg("regist"));
        }
        const QString regist = media.path() + arg("/fbackup/regist.dbf");
        QByteArray bytes = readFile(regist);
        // The header length lies in bytes 8 and 9, low byte first. The casts keep a byte of 0x80
        // or more from turning negative. With 0x01FF the sum is 0x0200, written back as 00 and 02,
        // so the carry reaches the high byte.
        const int length = std::uint8_t(bytes[8]) | (std::uint8_t(bytes[9]) << 8);
        bytes[8] = char((length + 1) & 0xFF);
        bytes[9] = char((length + 1) >> 8);
        // The file keeps its size, so what the load has to refuse is the header's length and not a
        // wrong file size.
        writeFile(regist, bytes);
        const ToolRun load = runJournalTool({arg("-C"), b.path(), arg("load"), media.path() + arg("/fbackup")});
        QCOMPARE(load.exitCode, 1);
        QVERIFY2(load.err.contains(QStringLiteral("Таблица regist не загружена, её прежние записи сохранены: regist.dbf: длина заголовка")),
                 qPrintable(load.err));
        auto db = openDatabase(b.path(), flushedOptions());
        QCOMPARE(recordsOf(*db, arg("regist")), before);
    }
};

QTEST_GUILESS_MAIN(ToolHostileTablesTest)
#include "test_tool_hostile_tables.moc"
