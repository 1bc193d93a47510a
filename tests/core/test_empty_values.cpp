// Empty values as other readers take them: the fields that the program leaves unset in a
// new invoice, and those that a load fills because the loaded table lacks them, read by
// dbfread and python3-dbf (which give NULL for a blank number or logical, so an SQL import
// would miss such invoices in `WHERE nds = 0`).

#include "data/database.h"
#include "journal/invoice_operations.h"
#include "state/app_state.h"
#include "support/journal_database.h"
#include "support/temp_folder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

const QStringList kFields = {QStringLiteral("nomer"), QStringLiteral("avans"), QStringLiteral("kkll"),
                             QStringLiteral("summas"), QStringLiteral("nds"), QStringLiteral("summands"),
                             QStringLiteral("dats1"), QStringLiteral("nomer1")};

// The records of regist.dbf as both readers give them, each checked against `expected`
// for the fields of kFields that it names.
void checkAsRead(const QString& registPath, const std::vector<QJsonObject>& expected) {
    int code = -1;
    const QString out = testing_support::runPython(QStringLiteral("read_as_sql_import.py"), QStringList{registPath} + kFields, &code);
    QCOMPARE(code, 0);
    const QJsonObject read = QJsonDocument::fromJson(out.toUtf8()).object();
    for (const QString& reader : {QStringLiteral("dbfread"), QStringLiteral("dbf")}) {
        const QJsonArray records = read.value(reader).toArray();
        QCOMPARE(records.size(), qsizetype(expected.size()));
        for (qsizetype i = 0; i < records.size(); ++i) {
            const QJsonObject got = records[i].toObject();
            const QJsonObject& want = expected[std::size_t(i)];
            for (auto it = want.begin(); it != want.end(); ++it) {
                QVERIFY2(got.value(it.key()) == it.value(),
                         qPrintable(QStringLiteral("%1, record %2, field %3: read %4").arg(reader).arg(i + 1).arg(it.key(),
                                    QString::fromUtf8(QJsonDocument(QJsonArray{got.value(it.key())}).toJson(QJsonDocument::Compact)))));
            }
        }
    }
}

// What a record holds in the fields nobody filled in.
QJsonObject emptyInvoice(int nomer) {
    return {{"nomer", double(nomer)}, {"avans", false}, {"kkll", false}, {"summas", 0.0},
            {"nds", 0.0},             {"summands", 0.0}, {"dats1", QJsonValue()}, {"nomer1", QString()}};
}

}  // namespace

class EmptyValuesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void newInvoiceReadsAsFalseAndZero() {
        testing_support::TempFolder folder;
        QString registPath;
        {
            AppState state;
            state.session.database = testing_support::openDatabase(folder.path());
            const journal::NumberingOutcome made = journal::makeInvoice(state.session, state.journal, state.copied,
                                                                        journal::NumberingVariant::NewInvoice, data::Decimal::fromInt(12));
            QCOMPARE(made.kind, journal::NumberingOutcome::Made);
            registPath = state.session.database->filePath(QStringLiteral("regist"));
        }
        checkAsRead(registPath, {emptyInvoice(12)});
    }

    void fieldsALoadFillsReadAsFalseAndZero() {
        // An invoice table of an earlier version, which has none of those fields.
        testing_support::TempFolder folder;
        const QString source = folder.file(QStringLiteral("old.dbf"));
        const QJsonObject request{{"path", source},
                                  {"fields", "NOMER N(6,0); POKUP C(40)"},
                                  {"codepage", "cp1251"},
                                  {"dialect", "db3"},
                                  {"records", QJsonArray{QJsonObject{{"nomer", "4"}, {"pokup", "Покупатель"}}}},
                                  {"deleted", QJsonArray{}}};
        testing_support::writeFile(folder.file(QStringLiteral("request.json")), QJsonDocument(request).toJson());
        int code = -1;
        testing_support::runPython(QStringLiteral("dbf_make.py"), {folder.file(QStringLiteral("request.json"))}, &code);
        QCOMPARE(code, 0);

        testing_support::TempFolder dbFolder;
        QString registPath;
        {
            auto db = testing_support::openDatabase(dbFolder.path());
            auto regist = db->openTable(u"regist", data::OpenMode::Exclusive);
            QVERIFY2(regist, qPrintable(regist.message()));
            auto appended = (*regist)->appendFrom(source);
            QVERIFY2(appended, qPrintable(appended.message()));
            QCOMPARE(*appended, 1);
            registPath = (*regist)->path();
        }
        checkAsRead(registPath, {emptyInvoice(4)});
    }
};

QTEST_GUILESS_MAIN(EmptyValuesTest)
#include "test_empty_values.moc"
