// A process killed in the middle of appending loses nothing it had finished: a child opens
// the database and appends invoices in a loop, telling the parent each finished append;
// the parent kills it (SIGKILL) at a random moment. The checker must find the killed copy
// sound as it was left (the index file kept in step at every write, the one write cut short
// named in it), the table must open afterwards with every acknowledged record intact and at
// most one record more, and the checker must find it sound again once the program has
// opened and closed it.
#include "data/database.h"
#include "data/table.h"

#include "support/temp_folder.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

using namespace data;

namespace {

QString buyerOf(std::uint32_t position) { return QStringLiteral("Покупатель №%1 «Ёлка»").arg(position); }
Decimal amountOf(std::uint32_t position) { return Decimal(std::int64_t(position) * 101 - 5000, 2); }

std::vector<std::pair<QString, Value>> invoiceFields(std::uint32_t p) {
    std::vector<std::pair<QString, Value>> fields;
    fields.emplace_back(QStringLiteral("nomer"), Value(Decimal(p, 0)));
    fields.emplace_back(QStringLiteral("dats"), Value(QDate(2013, 1, 1).addDays(p % 365)));
    fields.emplace_back(QStringLiteral("pokup"), Value(buyerOf(p)));
    fields.emplace_back(QStringLiteral("summands"), Value(amountOf(p)));
    fields.emplace_back(QStringLiteral("avans"), Value(p % 2 == 0));
    return fields;
}

// The child: appends invoices whose number is their storage position and writes each
// finished position to `ack`. Never returns.
[[noreturn]] void appendForever(const QString& folder, Durability durability, int ack) {
    Database::Options options;
    options.durability = durability;
    options.createIfMissing = false;
    auto db = Database::open(folder, options);
    if (!db) _exit(3);
    TableLease regist = (*db)->table(u"regist");
    if (!regist) _exit(4);
    for (;;) {
        if (!regist->append()) _exit(5);
        const std::uint32_t p = regist->position();
        if (!regist->setValues(invoiceFields(p))) _exit(6);
        if (write(ack, &p, sizeof p) != sizeof p) _exit(7);
    }
}

// journal-tool check on the folder: its exit code and report.
std::pair<int, QByteArray> check(const QString& folder) {
    QProcess tool;
    tool.start(QStringLiteral(JOURNAL_TOOL_PATH), {QStringLiteral("-C"), folder, QStringLiteral("check")});
    if (!tool.waitForFinished(60000)) return {-1, QByteArrayLiteral("journal-tool did not finish")};
    return {tool.exitCode(), tool.readAllStandardOutput()};
}

}  // namespace

class CrashTest : public QObject {
    Q_OBJECT

private slots:
    void killedWriterLosesNoAcknowledgedAppend() {
        testing_support::TempFolder folder;
        QVERIFY(Database::create(folder.path()));
        const quint32 seed = QRandomGenerator::global()->generate();
        qInfo("seed %u", seed);
        QRandomGenerator random(seed);
        std::set<std::uint32_t> acknowledged;
        std::uint32_t highest = 0;
        for (int round = 0; round < 8; ++round) {
            const Durability durability = round % 2 == 0 ? Durability::Flush : Durability::Sync;
            const int target = random.bounded(50, 501);
            int fds[2];
            QCOMPARE(pipe(fds), 0);
            const pid_t child = fork();
            QVERIFY(child >= 0);
            if (child == 0) {
                close(fds[0]);
                appendForever(folder.path(), durability, fds[1]);
            }
            close(fds[1]);
            int got = 0;
            std::uint32_t p = 0;
            while (got < target && read(fds[0], &p, sizeof p) == sizeof p) {
                acknowledged.insert(p);
                highest = std::max(highest, p);
                ++got;
            }
            QCOMPARE(got, target);  // else the child failed (see its exit status below)
            usleep(random.bounded(0, 300));
            kill(child, SIGKILL);
            int status = 0;
            QCOMPARE(waitpid(child, &status, 0), child);
            QVERIFY2(WIFSIGNALED(status), qPrintable(QStringLiteral("the writer stopped by itself, status %1").arg(status)));
            // Acknowledgements written before the kill count too.
            while (read(fds[0], &p, sizeof p) == sizeof p) {
                acknowledged.insert(p);
                highest = std::max(highest, p);
            }
            close(fds[0]);

            const auto [killedCode, killedReport] = check(folder.path());
            QVERIFY2(killedCode == 0, qPrintable(QStringLiteral("round %1, right after the kill:\n%2").arg(round).arg(QString::fromUtf8(killedReport))));

            Database::Options options;
            options.durability = Durability::Flush;
            options.createIfMissing = false;
            auto db = Database::open(folder.path(), options);
            QVERIFY2(db, qPrintable(db.message()));
            QString error;
            TableLease regist = (*db)->table(u"regist", &error);
            QVERIFY2(regist, qPrintable(error));
            QVERIFY2(regist->recordCount() >= highest && regist->recordCount() <= highest + 1,
                     qPrintable(QStringLiteral("round %1: %2 records, %3 acknowledged").arg(round).arg(regist->recordCount()).arg(highest)));
            for (std::uint32_t q : acknowledged) {
                const Record r = regist->record(q);
                QCOMPARE(r.number(u"nomer"), Decimal(q, 0));
                QCOMPARE(r.text(u"pokup"), buyerOf(q));
                QCOMPARE(r.number(u"summands"), amountOf(q));
                QCOMPARE(r.date(u"dats"), QDate(2013, 1, 1).addDays(q % 365));
                QCOMPARE(r.logical(u"avans"), q % 2 == 0);
            }
            // Positions that were never acknowledged: the one append a kill cut short in each
            // round, blank or carrying its own number.
            for (std::uint32_t q = 1; q <= regist->recordCount(); ++q) {
                if (acknowledged.count(q)) continue;
                const Decimal n = regist->record(q).number(u"nomer");
                QVERIFY2(n.isZero() || n == Decimal(q, 0), qPrintable(QStringLiteral("record %1").arg(q)));
            }
            QVERIFY(regist->recordCount() - acknowledged.size() <= std::size_t(round + 1));
            // The orders hold every record in key order.
            regist->setOrder(1);
            QCOMPARE(regist->orderPositions(1).size(), std::size_t(regist->recordCount()));
            for (std::size_t i = 1; i < regist->orderPositions(1).size(); ++i) {
                const auto& order = regist->orderPositions(1);
                QVERIFY(regist->record(order[i - 1]).number(u"nomer") <= regist->record(order[i]).number(u"nomer"));
            }
            QVERIFY(regist->close());
            db->reset();

            const auto [code, report] = check(folder.path());
            QVERIFY2(code == 0, report.constData());
            QVERIFY2(!report.contains("была прервана"), report.constData());  // the open rebuilt what the kill left
        }
    }
};

QTEST_GUILESS_MAIN(CrashTest)
#include "test_crash.moc"
