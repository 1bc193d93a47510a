// The current-law setting in `nast`: a database made without its field reads as off and
// is left as it is; switching on adds the field by a new file renamed in, all or nothing
// and only under exclusive use; the store's other readers (check, dump, python3-dbf) read
// both layouts; journal-tool shows and switches the setting, and is refused while the
// program holds the database.
#include "data/cdx_file.h"
#include "data/database.h"
#include "law/current_law.h"
#include "state/app_state.h"
#include "support/fault_file_system.h"
#include "support/journal_database.h"
#include "support/temp_folder.h"

#include "support/tool_run.h"
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

using testing_support::readFile;

namespace {

using testing_support::ToolRun;

ToolRun runTool(const QString& folder, const QStringList& args) {
    return testing_support::runJournalTool(QStringList{QStringLiteral("-C"), folder} + args);
}

QJsonObject readWithDbf(const QString& path) {
    int code = -1;
    const QString out = testing_support::runPython(QStringLiteral("dbf_first_record.py"), {path}, &code);
    if (code != 0) return {};
    return QJsonDocument::fromJson(out.toUtf8()).object();
}

// The files of the folder, so that a rewrite is seen to leave no temporary file behind.
QStringList filesOf(const QString& folder) { return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

// A database made and closed, with the settings of a user: splash off, login off, grey.
void makeDatabase(const QString& folder) {
    auto db = testing_support::openDatabase(folder);
    data::TableLease nast = db->table(u"nast");
    nast->first();
    QVERIFY(nast->setValues({{QStringLiteral("kl"), true}, {QStringLiteral("svet"), QStringLiteral("Серый")}}));
}

const QString kSettingLine = QStringLiteral("Ставки НДС и бланки по действующему закону: ");

}  // namespace

class CurrentLawSettingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Off with no field writes nothing; on adds the field at the end, the other values
    // kept; then every reader reads the new layout and off stores false in it.
    void switchedOnTheFieldIsAddedAndReadByEveryone() {
        testing_support::TempFolder folder;
        makeDatabase(folder.path());
        const QString nastFile = folder.file(QStringLiteral("nast.dbf"));
        const QByteArray before = readFile(nastFile);
        const QStringList files = filesOf(folder.path());
        {
            auto db = testing_support::openDatabase(folder.path());
            QVERIFY(!law::readCurrentLaw(*db));
            QVERIFY(law::setCurrentLaw(*db, false));
            QCOMPARE(readFile(nastFile), before);  // nothing written
        }
        QCOMPARE(runTool(folder.path(), {QStringLiteral("dump"), QStringLiteral("nast")}).out,
                 QStringLiteral("\tkl\tkl1\tsvet\n \tT\tT\tСерый\n"));
        QVERIFY(runTool(folder.path(), {QStringLiteral("settings")}).out.contains(kSettingLine + QStringLiteral("нет")));
        {
            auto db = testing_support::openDatabase(folder.path());
            QVERIFY(law::setCurrentLaw(*db, true));
            QVERIFY(law::readCurrentLaw(*db));
            data::TableLease nast = db->table(u"nast");
            QCOMPARE(nast->recordCount(), 1u);
            QCOMPARE(nast->fields().back().name, QString::fromLatin1(law::kField));
        }
        QCOMPARE(filesOf(folder.path()), files);
        QCOMPARE(runTool(folder.path(), {QStringLiteral("dump"), QStringLiteral("nast")}).out,
                 QStringLiteral("\tkl\tkl1\tsvet\tzakon\n \tT\tT\tСерый\tT\n"));
        const ToolRun check = runTool(folder.path(), {QStringLiteral("check")});
        QVERIFY2(check.exitCode == 0, qPrintable(check.out + check.err));
        const QJsonObject read = readWithDbf(nastFile);
        QCOMPARE(read.value(QStringLiteral("fields")).toArray(),
                 QJsonArray({QStringLiteral("kl"), QStringLiteral("kl1"), QStringLiteral("svet"), QStringLiteral("zakon")}));
        QCOMPARE(read.value(QStringLiteral("count")).toInt(), 1);
        QCOMPARE(read.value(QStringLiteral("first")).toObject(),
                 QJsonObject({{QStringLiteral("kl"), true}, {QStringLiteral("kl1"), true},
                              {QStringLiteral("svet"), QStringLiteral("Серый")}, {QStringLiteral("zakon"), true}}));
        {
            auto db = testing_support::openDatabase(folder.path());
            QVERIFY(law::readCurrentLaw(*db));
            QVERIFY(law::setCurrentLaw(*db, false));
            QVERIFY(!law::readCurrentLaw(*db));
        }
        QCOMPARE(runTool(folder.path(), {QStringLiteral("dump"), QStringLiteral("nast")}).out,
                 QStringLiteral("\tkl\tkl1\tsvet\tzakon\n \tT\tT\tСерый\tF\n"));
    }

    // The container describes nast as it is once the field is added: its four fields in
    // live Field rows, the three of before marked deleted, and an index over the live rows
    // only. A container that an earlier version left describing three fields is brought up
    // to date at the next open; a container that agrees is not written.
    void theContainerListsTheAddedField_data() {
        QTest::addColumn<bool>("staleContainer");
        QTest::newRow("switched on now") << false;
        QTest::newRow("switched on by an earlier version") << true;
    }
    void theContainerListsTheAddedField() {
        QFETCH(bool, staleContainer);
        testing_support::TempFolder folder;
        makeDatabase(folder.path());
        const QString dbc = folder.file(QStringLiteral("journal.dbc"));
        const QString dcx = folder.file(QStringLiteral("journal.dcx"));
        const QByteArray dbcBefore = readFile(dbc);
        const QByteArray dcxBefore = readFile(dcx);
        {
            auto db = testing_support::openDatabase(folder.path());
            QVERIFY(law::setCurrentLaw(*db, true));
        }
        if (staleContainer) {
            testing_support::writeFile(dbc, dbcBefore);
            testing_support::writeFile(dcx, dcxBefore);
            testing_support::openDatabase(folder.path());
        }
        int code = -1;
        const QStringList rows = testing_support::runPython(QStringLiteral("read_dbc.py"), {dbc, QStringLiteral("with-deleted")}, &code)
                                     .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(code, 0);
        QString nastId;
        for (const QString& row : rows) {
            const QStringList cells = row.split(QLatin1Char('|'));
            if (cells.size() > 3 && cells[2] == QLatin1String("Table") && cells[3] == QLatin1String("nast")) nastId = cells[0];
        }
        QVERIFY(!nastId.isEmpty());
        QStringList live, deleted;
        for (const QString& row : rows) {
            const QStringList cells = row.split(QLatin1Char('|'));
            if (cells.size() < 4 || cells[1] != nastId || cells[2] != QLatin1String("Field")) continue;
            (cells[0].startsWith(QLatin1Char('*')) ? deleted : live) << cells[3];
        }
        QCOMPARE(live, (QStringList{"kl", "kl1", "svet", "zakon"}));
        QCOMPARE(deleted, (QStringList{"kl", "kl1", "svet"}));

        // The index's keys name the live rows, each once.
        const int liveRows = int(rows.size()) - 2 - int(rows.filter(QRegularExpression(QStringLiteral("^\\*"))).size());
        auto tags = data::cdx::parse(readFile(dcx), QStringLiteral("journal.dcx"));
        QVERIFY2(tags, qPrintable(tags.message()));
        const QByteArray image = readFile(dbc);
        const int headerLength = quint8(image[8]) | (quint8(image[9]) << 8);
        const int recordLength = quint8(image[10]) | (quint8(image[11]) << 8);
        for (const data::CdxTag& tag : *tags) {
            QCOMPARE(int(tag.keys.size()), liveRows);
            for (const auto& key : tag.keys) QCOMPARE(image[headerLength + int(key.second - 1) * recordLength], ' ');
        }

        // Opened again, and switched off and on: the container is left as it is.
        {
            auto db = testing_support::openDatabase(folder.path());
            QVERIFY(law::setCurrentLaw(*db, false));
            QVERIFY(law::setCurrentLaw(*db, true));
        }
        testing_support::openDatabase(folder.path());
        QCOMPARE(readFile(dbc), image);
    }

    // A lease held elsewhere refuses the rewrite and the old file stays; the caller's own
    // lease, handed in, is let go and given the new table.
    void rewriteOnlyUnderExclusiveUse() {
        testing_support::TempFolder folder;
        makeDatabase(folder.path());
        const QString nastFile = folder.file(QStringLiteral("nast.dbf"));
        const QByteArray before = readFile(nastFile);
        auto db = testing_support::openDatabase(folder.path());
        data::TableLease window = db->table(u"nast");
        const data::Status refused = law::setCurrentLaw(*db, true);
        QVERIFY(!refused);
        QVERIFY2(refused.message().contains(QStringLiteral("не сохранена")), qPrintable(refused.message()));
        QCOMPARE(readFile(nastFile), before);
        QVERIFY(window && window->fieldIndex(QLatin1String(law::kField)) < 0);

        QVERIFY(law::setCurrentLaw(*db, true, &window));
        QVERIFY(window);
        QVERIFY(law::currentLawIn(*window));
        window->first();
        QCOMPARE(window->text(u"svet").trimmed(), QStringLiteral("Серый"));
    }

    // A folder that fails while the field is added (a full disk, a short write, a failing
    // sync or rename, all through the store's file interface) leaves nast as it was and
    // nothing beside it, and says why; the same folder once well again takes the field.
    void aFailingFolderKeepsTheOldFile_data() {
        QTest::addColumn<QString>("fullOnCreate");
        QTest::addColumn<QString>("shortWriteTo");
        QTest::addColumn<QString>("failSyncOf");
        QTest::addColumn<QString>("failRenameTo");
        QTest::addColumn<QString>("reason");
        QTest::newRow("full disk") << ".rebuild-nast" << "" << "" << "" << "нет места";
        QTest::newRow("short write") << "" << ".rebuild-nast" << "" << "" << "ошибка записи";
        QTest::newRow("the sync fails") << "" << "" << ".rebuild-nast" << "" << "сбросить данные";
        QTest::newRow("the rename fails") << "" << "" << "" << "/nast.dbf" << "переименовать";
    }
    void aFailingFolderKeepsTheOldFile() {
        QFETCH(QString, fullOnCreate);
        QFETCH(QString, shortWriteTo);
        QFETCH(QString, failSyncOf);
        QFETCH(QString, failRenameTo);
        QFETCH(QString, reason);
        testing_support::TempFolder folder;
        makeDatabase(folder.path());
        const QString nastFile = folder.file(QStringLiteral("nast.dbf"));
        const QByteArray before = readFile(nastFile);
        const QByteArray container = readFile(folder.file(QStringLiteral("journal.dbc")));
        const QStringList files = filesOf(folder.path());
        testing_support::FaultFileSystem fs;
        data::Database::Options options;
        options.fs = &fs;
        auto db = testing_support::openDatabase(folder.path(), options);
        data::TableLease window = db->table(u"nast");
        fs.fullOnCreate = fullOnCreate;
        fs.shortWriteTo = shortWriteTo;
        fs.writeRoom = 100;
        fs.failSyncOf = failSyncOf;
        fs.failRenameTo = failRenameTo;
        const data::Status failed = law::setCurrentLaw(*db, true, &window);
        QVERIFY(!failed);
        QCOMPARE(fs.faults, 1);
        QVERIFY2(failed.message().contains(QStringLiteral("не сохранена")) && failed.message().contains(reason),
                 qPrintable(failed.message()));
        QCOMPARE(readFile(nastFile), before);
        QCOMPARE(readFile(folder.file(QStringLiteral("journal.dbc"))), container);
        QStringList now = filesOf(folder.path()), was = files;
        now.removeAll(data::Database::lockFileName());
        was.removeAll(data::Database::lockFileName());
        QCOMPARE(now, was);
        QVERIFY(window && !law::currentLawIn(*window));
        window->first();
        QCOMPARE(window->text(u"svet").trimmed(), QStringLiteral("Серый"));

        fs.fullOnCreate = fs.shortWriteTo = fs.failSyncOf = fs.failRenameTo = QString();
        QVERIFY(law::setCurrentLaw(*db, true, &window));
        QVERIFY(law::currentLawIn(*window));
    }

    // A settings record marked deleted (by another program) is the one read still: the
    // field added keeps it in its place, with its values.
    void theFieldIsAddedToAMarkedRecordToo() {
        testing_support::TempFolder folder;
        makeDatabase(folder.path());
        {
            auto db = testing_support::openDatabase(folder.path());
            data::TableLease nast = db->table(u"nast");
            nast->go(1);
            QVERIFY(nast->markDeleted());
        }
        auto db = testing_support::openDatabase(folder.path());
        QVERIFY(law::setCurrentLaw(*db, true));
        QVERIFY(law::readCurrentLaw(*db));
        data::TableLease nast = db->table(u"nast");
        QCOMPARE(nast->recordCount(), 1u);
        QCOMPARE(nast->record(1).value(nast->fieldIndex(u"svet")).toText().trimmed(), QStringLiteral("Серый"));
    }

    // The settings window's call carries the stored setting in the session, and a refused
    // one leaves the session as it was.
    void theSessionCarriesTheStoredSetting() {
        testing_support::TempFolder folder;
        makeDatabase(folder.path());
        state::Session session;
        session.database = testing_support::openDatabase(folder.path());
        data::TableLease window = session.database->table(u"nast");
        QVERIFY(!law::setCurrentLaw(session, true));
        QVERIFY(!session.currentLaw);
        QVERIFY(law::setCurrentLaw(session, true, &window));
        QVERIFY(session.currentLaw && law::readCurrentLaw(*session.database));
        QVERIFY(law::setCurrentLaw(session, false, &window));
        QVERIFY(!session.currentLaw && !law::currentLawIn(*window));
    }

    // The tool switches the setting as the program would, and not while the program runs
    // on the folder; print picks the edition only with the setting on.
    void toolSwitchesAndPrintsByTheSetting() {
        testing_support::TempFolder folder;
        makeDatabase(folder.path());
        const QString nastFile = folder.file(QStringLiteral("nast.dbf"));
        {
            auto db = testing_support::openDatabase(folder.path());
            data::TableLease regist = db->table(u"regist");
            testing_support::appendRecord(*regist, {{QStringLiteral("nomer"), 7}, {QStringLiteral("dats"), QDate(2026, 2, 3)}});
            const QByteArray before = readFile(nastFile);
            const ToolRun busy = runTool(folder.path(), {QStringLiteral("settings"), QStringLiteral("current-law"), QStringLiteral("on")});
            QCOMPARE(busy.exitCode, 1);
            QVERIFY(!busy.err.isEmpty());
            QCOMPARE(readFile(nastFile), before);
        }
        const QString pdf = folder.file(QStringLiteral("7.pdf"));
        QVERIFY(runTool(folder.path(), {QStringLiteral("print"), QStringLiteral("7"), pdf}).out.contains(QStringLiteral("fak1new")));
        const ToolRun on = runTool(folder.path(), {QStringLiteral("settings"), QStringLiteral("current-law"), QStringLiteral("on")});
        QVERIFY2(on.exitCode == 0, qPrintable(on.err));
        QVERIFY(on.out.contains(kSettingLine + QStringLiteral("да")));
        const ToolRun shown = runTool(folder.path(), {QStringLiteral("settings")});
        QCOMPARE(shown.out, QStringLiteral("Отключить заставку: да\nОтключить вход по паролю: да\nЦвет курсора в журнале: Серый\n") +
                                kSettingLine + QStringLiteral("да\n"));
        QVERIFY(runTool(folder.path(), {QStringLiteral("print"), QStringLiteral("7"), pdf}).out.contains(QStringLiteral("fak2026")));
        QCOMPARE(runTool(folder.path(), {QStringLiteral("settings"), QStringLiteral("current-law"), QStringLiteral("maybe")}).exitCode, 2);
        QCOMPARE(runTool(folder.path(), {QStringLiteral("settings"), QStringLiteral("current-law"), QStringLiteral("off")}).exitCode, 0);
        QVERIFY(runTool(folder.path(), {QStringLiteral("print"), QStringLiteral("7"), pdf}).out.contains(QStringLiteral("fak1new")));
    }
};

QTEST_GUILESS_MAIN(CurrentLawSettingTest)
#include "test_current_law_setting.moc"
