// The table files against independent readers and writers: what the store writes is read
// back by dbfread with the same values, and tables written by python3-dbf (other code
// pages, dialects, widths, fewer fields, deleted records) are read and appended by field
// name into the journal's tables.
#include "data/database.h"
#include "data/schema.h"
#include "data/table.h"

#include "support/journal_database.h"
#include "support/temp_folder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace data;

namespace {

using Fields = std::vector<std::pair<QString, Value>>;

// Runs the dump script and parses the JSON it prints. Any exit code but 0 gives an empty object,
// so a failed run shows up in the caller as missing records. The code starts at -1, so it counts
// as failure until it is set. Without an encoding argument the reader has to find the code page
// itself.
QJsonObject readWithDbfread(const QString& path, const QString& encoding = QString()) {
    int code = -1;
    QStringList args{path};
    if (!encoding.isEmpty()) args << encoding;
    const QString out = testing_support::runPython(QStringLiteral("dbfread_dump.py"), args, &code);
    if (code != 0) return {};
    return QJsonDocument::fromJson(out.toUtf8()).object();
}

// The empty value of a field as dbfread gives it (numbers as their stored digits): blank
// text, a zero in the field's decimals, false, no date.
QJsonValue emptyAsRead(const FieldDeclaration& f) {
    // Numbers are compared as text, so a field with two decimals must read "0.00" and not "0". A
    // missing date is JSON null, which differs from the undefined value compareRecord uses for
    // "not listed".
    switch (f.type) {
    case 'N': case 'F': return f.decimals > 0 ? QStringLiteral("0.") + QString(f.decimals, QLatin1Char('0')) : QStringLiteral("0");
    case 'L': return false;
    case 'D': return QJsonValue(QJsonValue::Null);
    default: return QString();
    }
}

// What dbfread must give for a record: the listed values, and for every other field of the
// table its empty value.
void compareRecord(const QJsonObject& got, const TableSchema& schema, const QJsonObject& expected, const QString& where) {
    // Walks the schema rather than the expected object, so fields a test does not mention are
    // checked too: a value that slipped into a neighbouring field is found.
    for (const FieldDeclaration& f : schema.fields) {
        const QString name = QString::fromLatin1(f.name);
        QJsonValue want = expected.value(name);
        if (want.isUndefined()) want = emptyAsRead(f);
        const QJsonValue have = got.value(name);
        // The values are wrapped in an array for the message because a JSON document holds an
        // array or an object at its top level, not a bare string or null. QFAIL returns from this
        // helper alone; the calling test is marked failed but goes on to its next statement.
        if (have != want)
            QFAIL(qPrintable(QStringLiteral("%1, field %2: dbfread read %3, expected %4")
                                 .arg(where, name, QJsonDocument(QJsonArray{have}).toJson(QJsonDocument::Compact),
                                      QJsonDocument(QJsonArray{want}).toJson(QJsonDocument::Compact))));
    }
}

// Adds a record and then fills the listed fields by name; the others keep their blank value. The
// new record stays current, so a caller can go on to mark it deleted.
void appendRecord(Table& table, const Fields& fields) {
    QVERIFY(table.append());
    QVERIFY2(table.setValues(fields), qPrintable(table.setValues(fields).message()));
}

}  // namespace

// The tests pass data across a process boundary in both directions. In one direction the store
// writes and Python scripts or the journal tool read; in the other, a script writes and the store
// reads, continues or imports the file. Every test uses its own temporary folders, and files
// travel by path, so whatever one side has not written out is invisible to the other.
class InteropTest : public QObject {
    Q_OBJECT

private slots:
    void dbfreadReadsWhatTheStoreWrites() {
        testing_support::TempFolder folder;
        {
            // The database lives in an inner block, so it is gone before the files are read from
            // outside.
            Database::Options options = testing_support::programOptions();
            options.durability = Durability::Flush;
            auto db = Database::open(folder.path(), options);
            QVERIFY2(db, qPrintable(db.message()));
            TableLease regist = (*db)->table(u"regist");
            QVERIFY(regist);
            // Numbers are given partly as text on purpose: "1000" has to be stored with the
            // field's two decimals and come back as "1000.00". The guillemets, the numero sign and
            // the letter ё test characters beyond the plain Russian alphabet.
            appendRecord(*regist, {{QStringLiteral("nomer"), 1},
                                   {QStringLiteral("dats"), QDate(2013, 3, 4)},
                                   {QStringLiteral("postav"), QStringLiteral("ООО «Север-Юг» №1")},
                                   {QStringLiteral("pokup"), QStringLiteral("Ёлкин и партнёры")},
                                   {QStringLiteral("innpokup"), QStringLiteral("7701234567")},
                                   {QStringLiteral("summas"), QStringLiteral("1000")},
                                   {QStringLiteral("nds"), QStringLiteral("180.00")},
                                   {QStringLiteral("summands"), QStringLiteral("999999999999.99")},
                                   {QStringLiteral("avans"), true},
                                   {QStringLiteral("kkll"), false}});
            // Passes an invalid date explicitly, while other fields are simply left out. Both must
            // end up as the empty value of their kind.
            appendRecord(*regist, {{QStringLiteral("nomer"), 2},
                                   {QStringLiteral("dats"), QDate()},
                                   {QStringLiteral("pokup"), QStringLiteral("ЗАО \"Щит\"")},
                                   {QStringLiteral("nds"), QStringLiteral("-8.25")},
                                   {QStringLiteral("summands"), QStringLiteral("-54.1")},
                                   {QStringLiteral("nomer1"), QStringLiteral("1")},
                                   {QStringLiteral("dats1"), QDate(2012, 12, 31)},
                                   {QStringLiteral("kkll"), true}});
            appendRecord(*regist, {{QStringLiteral("nomer"), 3}, {QStringLiteral("pokup"), QStringLiteral("удалённый")}});
            // Marks the record just appended, which is still the current one. Its contents must
            // remain readable among the deleted records.
            QVERIFY(regist->markDeleted());
            TableLease scheta = (*db)->table(u"scheta");
            QVERIFY(scheta);
            appendRecord(*scheta, {{QStringLiteral("schfakt"), 1},
                                   {QStringLiteral("tovar"), QStringLiteral("Гвозди 4x100, ящик")},
                                   {QStringLiteral("edizm"), QStringLiteral("шт")},
                                   {QStringLiteral("kolvo"), QStringLiteral("12.345")},
                                   {QStringLiteral("cena"), QStringLiteral("0.05")},
                                   {QStringLiteral("stnds"), QStringLiteral("18/118")},
                                   {QStringLiteral("sumnalog"), QStringLiteral("-0.09")}});
            TableLease post = (*db)->table(u"post");
            QVERIFY(post);
            appendRecord(*post, {{QStringLiteral("kod"), QStringLiteral("001")},
                                 {QStringLiteral("namep"), QStringLiteral("ООО «Север-Юг»")},
                                 {QStringLiteral("inn"), QStringLiteral("7701234567")}});
            TableLease help = (*db)->table(u"help");
            QVERIFY(help);
            // No append here: a new database already has one record in this table, and the test
            // overwrites it. The later check for exactly one record depends on that.
            help->go(1);
            // The line break must survive the round trip along with the Cyrillic text.
            QVERIFY(help->setValue(u"nn", QStringLiteral("Справка\nСтрока «два»: ёЁ №")));
            // Gives back all four leases before closing, and the close itself is checked, so
            // reading starts on files the store has finished with.
            for (TableLease* held : {&regist, &scheta, &post, &help}) held->reset();
            QVERIFY((*db)->closeAllTables());
        }

        const QJsonObject regist = readWithDbfread(folder.file(QStringLiteral("regist.dbf")));
        QCOMPARE(regist.value(QStringLiteral("encoding")).toString(), QStringLiteral("cp1251"));  // from the mark
        const QJsonArray invoices = regist.value(QStringLiteral("records")).toArray();
        // Three records were appended, but the reader lists the deleted one separately, so two
        // remain here and one is expected further down.
        QCOMPARE(invoices.size(), 2);
        const TableSchema& rs = *schema::find(u"regist");
        compareRecord(invoices[0].toObject(), rs,
                      {{"nomer", "1"}, {"dats", "2013-03-04"}, {"postav", "ООО «Север-Юг» №1"},
                       {"pokup", "Ёлкин и партнёры"}, {"innpokup", "7701234567"}, {"summas", "1000.00"},
                       {"nds", "180.00"}, {"summands", "999999999999.99"}, {"avans", true}, {"kkll", false}},
                      QStringLiteral("regist record 1"));
        // The date is missing from this list because it was stored empty, so compareRecord expects
        // null for it. The amount entered as -54.1 must show the field's second decimal, -54.10.
        compareRecord(invoices[1].toObject(), rs,
                      {{"nomer", "2"}, {"pokup", "ЗАО \"Щит\""}, {"nds", "-8.25"}, {"summands", "-54.10"},
                       {"nomer1", "1"}, {"dats1", "2012-12-31"}, {"kkll", true}},
                      QStringLiteral("regist record 2"));
        const QJsonArray deleted = regist.value(QStringLiteral("deleted")).toArray();
        QCOMPARE(deleted.size(), 1);
        compareRecord(deleted[0].toObject(), rs, {{"nomer", "3"}, {"pokup", "удалённый"}}, QStringLiteral("regist record 3"));

        // Here the encoding is passed in instead of being taken from the table, unlike the reads
        // of the other tables.
        const QJsonObject scheta = readWithDbfread(folder.file(QStringLiteral("scheta.dbf")), QStringLiteral("cp1251"));
        QCOMPARE(scheta.value(QStringLiteral("records")).toArray().size(), 1);
        compareRecord(scheta.value(QStringLiteral("records")).toArray()[0].toObject(), *schema::find(u"scheta"),
                      {{"schfakt", "1"}, {"tovar", "Гвозди 4x100, ящик"}, {"edizm", "шт"}, {"kolvo", "12.345"},
                       {"cena", "0.05"}, {"stnds", "18/118"}, {"sumnalog", "-0.09"}},
                      QStringLiteral("scheta record 1"));

        const QJsonObject post = readWithDbfread(folder.file(QStringLiteral("post.dbf")));
        QCOMPARE(post.value(QStringLiteral("records")).toArray().size(), 1);
        compareRecord(post.value(QStringLiteral("records")).toArray()[0].toObject(), *schema::find(u"post"),
                      {{"kod", "001"}, {"namep", "ООО «Север-Юг»"}, {"inn", "7701234567"}}, QStringLiteral("post record 1"));

        const QJsonObject help = readWithDbfread(folder.file(QStringLiteral("help.dbf")));
        QCOMPARE(help.value(QStringLiteral("records")).toArray().size(), 1);
        QCOMPARE(help.value(QStringLiteral("records")).toArray()[0].toObject().value(QStringLiteral("nn")).toString(),
                 QStringLiteral("Справка\nСтрока «два»: ёЁ №"));

        // The test never touched this table, so its record comes from the creation of the
        // database. The whole object is compared, which means an additional or missing field fails
        // too. The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        const QJsonObject nast = readWithDbfread(folder.file(QStringLiteral("nast.dbf")));
        QCOMPARE(nast.value(QStringLiteral("records")).toArray()[0].toObject(),
                 (QJsonObject{{"kl", false}, {"kl1", true}, {"svet", "Зеленый"}}));
    }

    // python3-dbf appends to regist while the program has it open: the program's next
    // append goes after those records, and nothing is lost.
    void appendsOfPythonDbfBetweenOursAreKept() {
        testing_support::TempFolder folder;
        Database::Options options;
        options.durability = Durability::Flush;
        auto db = Database::open(folder.path(), options);
        QVERIFY2(db, qPrintable(db.message()));
        TableLease regist = (*db)->table(u"regist");
        QVERIFY(regist);
        // The lease is kept from here until after the script has run, so the table really is open
        // in this process while another one extends the file.
        appendRecord(*regist, {{QStringLiteral("nomer"), 1}, {QStringLiteral("pokup"), QStringLiteral("наша первая")}});
        const QString json = folder.file(QStringLiteral("rows.json"));
        {
            // The inner block closes the file at its end; the script could otherwise find it empty
            // or cut short, since the data may still sit in the buffer.
            QFile f(json);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QJsonDocument(QJsonArray{QJsonObject{{"nomer", 2}, {"pokup", "чужая 1"}},
                                             QJsonObject{{"nomer", 3}, {"pokup", "чужая 2"}}})
                        .toJson());
        }
        int code = -1;
        testing_support::runPython(QStringLiteral("dbf_append.py"), {folder.file(QStringLiteral("regist.dbf")), json}, &code);
        QCOMPARE(code, 0);
        appendRecord(*regist, {{QStringLiteral("nomer"), 4}, {QStringLiteral("pokup"), QStringLiteral("наша вторая")}});
        // One record of ours, two from the script, one more of ours. A store that trusted the
        // count it knew before the script ran would write over record 2 and end with fewer.
        QCOMPARE(regist->recordCount(), 4u);
        regist->setOrder(1);
        QList<int> numbers;
        // Walks the table through its first order rather than by position, so the two foreign
        // records must have been taken into the order as well, although the script and not the
        // store wrote them.
        for (regist->first(); !regist->atEnd(); regist->next()) numbers << int(regist->number(u"nomer").wholePart());
        QCOMPARE(numbers, (QList<int>{1, 2, 3, 4}));
        // The lease goes back before the tables are closed, as in the test above.
        regist.reset();
        QVERIFY((*db)->closeAllTables());

        // The final read goes by position in the file and shows that the foreign records lie
        // between ours, with their text undamaged.
        const QJsonArray records = readWithDbfread(folder.file(QStringLiteral("regist.dbf"))).value(QStringLiteral("records")).toArray();
        QStringList buyers;
        for (const QJsonValue& r : records) buyers << r.toObject().value(QStringLiteral("pokup")).toString();
        QCOMPARE(buyers, (QStringList{"наша первая", "чужая 1", "чужая 2", "наша вторая"}));
    }

    // The rows vary code page and file dialect separately, so an error in one is not mistaken for
    // an error in the other.
    void tablesOfOtherWritersAppendByFieldName_data() {
        QTest::addColumn<QString>("codepage");
        QTest::addColumn<QString>("dialect");
        QTest::newRow("cp866, with container dialect") << "cp866" << "container";
        QTest::newRow("cp1251, plain dialect") << "cp1251" << "db3";
        QTest::newRow("cp866, plain dialect") << "cp866" << "db3";
    }

    void tablesOfOtherWritersAppendByFieldName() {
        QFETCH(QString, codepage);
        QFETCH(QString, dialect);
        testing_support::TempFolder folder;
        const QString source = folder.file(QStringLiteral("old_regist.dbf"));
        // An earlier layout: fewer fields, other widths and decimals, a field the journal
        // does not have, and text that exists in both code pages.
        const QJsonObject request{
            {"path", source},
            {"fields", "NOMER N(6,0); DATS D; POKUP C(40); SUMMANDS N(12,3); NDS N(19,2); AVANS L; VALKOD C(10); PRIMECH C(30)"},
            {"codepage", codepage},
            {"dialect", dialect},
            {"records", QJsonArray{QJsonObject{{"nomer", "5"}, {"dats", "2020-01-02"}, {"pokup", "ООО \"Ёлка\""},
                                               {"summands", "10.555"}, {"nds", "1234567890123456.00"},
                                               {"avans", true}, {"valkod", "643 RUB"},
                                               {"primech", "не переносится"}},
                                   QJsonObject{{"nomer", "6"}, {"pokup", "удалить"}, {"summands", "1"}},
                                   QJsonObject{{"nomer", "7"}, {"dats", "1999-12-31"}, {"pokup", "Щука и Жук, ЪЫЬэюя"},
                                               {"summands", "-1234.565"}, {"nds", "-185"}, {"avans", false}},
                                   QJsonObject{{"pokup", "Пусто"}}}},
            {"deleted", QJsonArray{1}}};
        // The request describes the whole source table, and the script builds the file from it.
        // Its deleted list counts from zero: entry 1 is the record that the store knows as number
        // 2.
        const QString requestPath = folder.file(QStringLiteral("request.json"));
        {
            QFile f(requestPath);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QJsonDocument(request).toJson());
        }
        int code = -1;
        testing_support::runPython(QStringLiteral("dbf_make.py"), {requestPath}, &code);
        QCOMPARE(code, 0);

        {  // The store reads the file as it is.
            auto t = Table::open(source, Table::Options{});
            QVERIFY2(t, qPrintable(t.message()));
            Table& old = **t;
            // The store gets no hint about the code page; it has to learn it from the file's
            // header.
            QCOMPARE(old.header().codepage().id(), codepage == QLatin1String("cp866") ? Codepage::Cp866 : Codepage::Cp1251);
            // Deleted records are counted here, so all four are present even though the import
            // below takes three.
            QCOMPARE(old.recordCount(), 4u);
            QVERIFY(old.record(2).isDeleted());
            QCOMPARE(old.record(3).text(u"pokup"), QStringLiteral("Щука и Жук, ЪЫЬэюя"));
            // The source field has three decimals, and opening it directly must not round them.
            // Rounding happens later, when the value enters the journal's narrower field.
            QCOMPARE(old.record(1).number(u"summands").toString(), std::string("10.555"));
        }

        testing_support::TempFolder dbFolder;
        {
            Database::Options options;
            options.durability = Durability::Flush;
            auto db = Database::open(dbFolder.path(), options);
            QVERIFY2(db, qPrintable(db.message()));
            // The import runs on a table opened for exclusive use, unlike the shared leases in the
            // tests above.
            auto opened = (*db)->openTable(u"regist", OpenMode::Exclusive);
            QVERIFY(opened);
            Table& regist = **opened;
            // A record that is there beforehand shows that the import adds to the table rather
            // than replacing its contents. Its number, 100, is higher than the imported ones, so
            // it must move to the end when sorted.
            appendRecord(regist, {{QStringLiteral("nomer"), 100}, {QStringLiteral("pokup"), QStringLiteral("был раньше")}});
            QString warning;
            auto appended = regist.appendFrom(source, &warning);
            QVERIFY2(appended, qPrintable(appended.message()));
            QCOMPARE(*appended, 3);  // the deleted record is skipped
            // The VAT too wide for the journal's field is left empty (zero), and said so.
            QVERIFY2(warning.contains(QStringLiteral("old_regist.dbf")), qPrintable(warning));
            // One earlier record plus the three imported ones. They follow it directly, which is
            // why the expected positions below start at 2.
            QCOMPARE(regist.recordCount(), 4u);

            // The expected values show the conversions: 10.555 becomes 10.56 and -1234.565 becomes
            // -1234.57 at two decimals, and "643 RUB" is cut to "643". The last source record has
            // just a buyer, so its other fields test what an absent value turns into.
            const struct {
                std::uint32_t position;
                const char* nomer;
                QDate dats;
                const char* pokup;
                const char* summands;
                const char* nds;  // the raw field, right-aligned
                bool avans;
                const char* valkod;
            } expected[] = {{2, "5", QDate(2020, 1, 2), "ООО \"Ёлка\"", "10.56", "           0.00", true, "643"},
                            {3, "7", QDate(1999, 12, 31), "Щука и Жук, ЪЫЬэюя", "-1234.57", "        -185.00", false, ""},
                            {4, "0", QDate(), "Пусто", "0.00", "           0.00", false, ""}};
            for (const auto& e : expected) {
                const Record r = regist.record(e.position);
                QVERIFY(!r.isDeleted());
                QCOMPARE(r.number(u"nomer").toString(), std::string(e.nomer));
                QCOMPARE(r.date(u"dats"), e.dats);
                QCOMPARE(r.text(u"pokup"), QString::fromUtf8(e.pokup));
                QCOMPARE(r.number(u"summands").toString(), std::string(e.summands));
                // Reads the stored characters because the numeric accessor cannot tell blanks from
                // a written zero: a blank number decodes as zero too.
                const std::string_view ndsRaw = r.raw(regist.fieldIndex(u"nds"));
                // The expected text is trimmed and padded again to the field's real width, so the
                // blanks typed in the table above need not match that width.
                QCOMPARE(QByteArray(ndsRaw.data(), qsizetype(ndsRaw.size())),
                         QByteArray(e.nds).trimmed().rightJustified(qsizetype(ndsRaw.size()), ' '));
                QCOMPARE(r.logical(u"avans"), e.avans);
                QCOMPARE(r.text(u"valkod"), QString::fromUtf8(e.valkod));
                // Fields the source lacks hold the empty value of their kind in the file.
                for (const auto& [missing, empty] : {std::pair{"postav", ""}, std::pair{"summas", "0.00"},
                                                     std::pair{"datkdok", ""}, std::pair{"kkll", "F"},
                                                     std::pair{"nomer1", ""}}) {
                    // Looks at the raw bytes again, since each kind has its own empty form: blanks
                    // for text, "0.00" for an amount, "F" for a logical.
                    const std::string_view raw = r.raw(regist.fieldIndex(QString::fromLatin1(missing)));
                    // Padding an empty string to the field's width gives all blanks, so one
                    // comparison covers both the blank fields and the right-aligned ones.
                    QCOMPARE(QByteArray(raw.data(), qsizetype(raw.size())),
                             QByteArray(empty).rightJustified(qsizetype(raw.size()), ' '));
                }
            }
            // The orders take the new records in.
            regist.setOrder(1);
            std::vector<std::uint32_t> byNumber;
            // visibleAt returns record positions, not the numbers stored in them.
            for (int row = 0; row < regist.visibleCount(); ++row) byNumber.push_back(regist.visibleAt(row));
            // Sorted by number the records are 0, 5, 7 and 100, which lie at positions 4, 2, 3 and
            // 1. The record without a number counts as 0 and comes first.
            QCOMPARE(byNumber, (std::vector<std::uint32_t>{4, 2, 3, 1}));
            // Releases the exclusively opened table before the close, so that its index is written
            // and the tool below can open the folder.
            opened->reset();
            QVERIFY((*db)->closeAllTables());
        }
        // The index written on close agrees with the table.
        QProcess tool;
        // A separate process does the check, so it sees what is on disk and nothing this test
        // still holds in memory.
        tool.start(QStringLiteral(JOURNAL_TOOL_PATH), {QStringLiteral("-C"), dbFolder.path(), QStringLiteral("check")});
        // Waits up to a minute; a tool that cannot be started or hangs fails here, before its exit
        // code is looked at.
        QVERIFY(tool.waitForFinished(60000));
        // The tool's own output serves as the failure message, so a disagreement can be read
        // straight from the test log.
        QVERIFY2(tool.exitCode() == 0, tool.readAllStandardOutput().constData());
    }
};

// Uses the main function without a GUI application, so the tests also run on machines without a
// display.
QTEST_GUILESS_MAIN(InteropTest)
#include "test_interop.moc"
