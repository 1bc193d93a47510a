// The sales book of a short period in a long journal reads the period's invoices and a few
// others, not the whole invoice table: the records lie in a shared mapping of the file, and
// the pages of that mapping the process has touched are counted from /proc/self/smaps. The
// book's rows are checked too, a mark left outside the period stays out of the book, and
// once the sheet is built the pages read are let go.

#include "data/database.h"
#include "queries/marked_invoices.h"
#include "salesbook/layouts.h"
#include "salesbook/sales_book.h"
#include "salesbook/sheet.h"
#include "support/decimals.h"
#include "support/journal_database.h"
#include "support/temp_folder.h"

#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <sys/mman.h>

#include <utility>
#include <vector>

using testing_support::appendRecord;
using testing_support::dec;

namespace {

constexpr int kInvoices = 8000;
const QDate kFirstDay(2010, 1, 1);

// Invoice i (from 1) is dated kFirstDay + (i - 1) / 4 days: four a day.
QDate dateOf(int i) { return kFirstDay.addDays((i - 1) / 4); }

// Over this process's mappings of files named `fileName`: their address ranges, and the
// bytes of them in memory (-1 when the process maps no such file).
struct Mappings {
    std::vector<std::pair<quintptr, quintptr>> ranges;
    qint64 resident = -1;
};

Mappings mappingsOf(const QString& fileName) {
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    Mappings found;
    if (!smaps.open(QIODevice::ReadOnly | QIODevice::Text)) return found;
    bool inFile = false;
    const QByteArray suffix = '/' + QFile::encodeName(fileName);
    // The file tells no size: read to its end, not up to its size.
    const QList<QByteArray> lines = smaps.readAll().split('\n');
    for (const QByteArray& line : lines) {
        const QList<QByteArray> words = line.simplified().split(' ');
        if (!words.isEmpty() && words[0].contains('-') && !words[0].endsWith(':')) {
            inFile = words.size() >= 6 && words.last().endsWith(suffix);
            if (!inFile) continue;
            if (found.resident < 0) found.resident = 0;
            const QList<QByteArray> bounds = words[0].split('-');
            found.ranges.emplace_back(bounds[0].toULongLong(nullptr, 16), bounds[1].toULongLong(nullptr, 16));
        } else if (inFile && words.size() >= 2 && words[0] == "Rss:") {
            found.resident += words[1].toLongLong() * 1024;
        }
    }
    return found;
}

// The pages of those mappings let go: what is read through them later comes back, from the
// file's pages in the system's cache, and counts as resident again.
void forgetResidentPages(const Mappings& mappings) {
    for (const auto& [from, to] : mappings.ranges)
        QVERIFY(::madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED) == 0);
}

}  // namespace

class TestSalesBookReads : public QObject {
    Q_OBJECT
private slots:
    void shortPeriodReadsThePeriodAlone();
};

void TestSalesBookReads::shortPeriodReadsThePeriodAlone() {
    testing_support::TempFolder folder;
    {
        std::unique_ptr<data::Database> db = testing_support::openDatabase(folder.path(), testing_support::flushedOptions());
        data::TableLease regist = db->table(u"regist");
        QVERIFY(regist);
        for (int i = 1; i <= kInvoices; ++i)
            appendRecord(*regist, {{QStringLiteral("nomer"), i},
                                   {QStringLiteral("dats"), dateOf(i)},
                                   {QStringLiteral("pokup"), QStringLiteral("Покупатель %1").arg(i)},
                                   {QStringLiteral("summas"), dec("100.00")},
                                   {QStringLiteral("nds"), dec("18.00")},
                                   {QStringLiteral("summands"), dec("118.00")},
                                   {QStringLiteral("kkll"), data::Value(i == 1)}});
    }
    // Opened afresh: nothing of the table has been read through this mapping yet.
    std::unique_ptr<data::Database> db = testing_support::openDatabase(folder.path(), testing_support::flushedOptions());
    data::TableLease regist = db->table(u"regist");
    QVERIFY(regist);
    QVERIFY(regist->recordsMapped());
    const qint64 fileBytes = QFileInfo(folder.path() + QStringLiteral("/regist.dbf")).size();
    QVERIFY(fileBytes > qint64(kInvoices) * 1000);

    // The open reads every record once (its keys and marks); what the book reads is counted
    // from here.
    const Mappings opened = mappingsOf(QStringLiteral("regist.dbf"));
    QVERIFY(!opened.ranges.empty());
    forgetResidentPages(opened);
    QVERIFY(mappingsOf(QStringLiteral("regist.dbf")).resident < fileBytes / 100);

    // Ten days in the middle of the journal: invoices 4001 to 4040. The mark of invoice 1,
    // left by an earlier book, is set again here so that only the period can keep it out.
    state::Period period;
    period.ddd1 = dateOf(4001);
    period.ddd2 = dateOf(4040);
    QVERIFY(salesbook::clearMarks(*regist).ok());
    QVERIFY(regist->replaceAll(u"kkll", data::Value(true), [](const data::Record& r) { return r.position() == 1; }).ok());

    // The steps of the book one by one. The records read: those of the period, the few a
    // binary search looks at, and what lies on the same pages; far less than a quarter of
    // the file.
    {
        state::Period steps = period;
        std::vector<std::uint32_t> invoices;
        QVERIFY(salesbook::markPeriod(steps, *regist, &invoices).ok());
        data::Result<queries::ReggiView> reggi = queries::openReggi(*db, invoices);
        QVERIFY(reggi.ok());
        QCOMPARE(reggi->count(), 40);
        const salesbook::Sheet built =
            salesbook::buildSalesBook(salesbook::sheetLayoutFor(steps.ddd1), {}, steps, *regist, reggi.value());
        QVERIFY(built.cell(52, 1));  // the totals row after the 40 rows
        const qint64 resident = mappingsOf(QStringLiteral("regist.dbf")).resident;
        QVERIFY(resident >= 0);
        QVERIFY2(resident < fileBytes / 4,
                 qPrintable(QStringLiteral("%1 of %2 bytes of regist.dbf read").arg(resident).arg(fileBytes)));
    }

    // The whole book: when the sheet is built the records read are let go.
    QVERIFY(salesbook::clearMarks(*regist).ok());
    QVERIFY(regist->replaceAll(u"kkll", data::Value(true), [](const data::Record& r) { return r.position() == 1; }).ok());
    data::Result<salesbook::Sheet> sheet = salesbook::salesBookOfPeriod(period, *db, nullptr);
    QVERIFY2(sheet.ok(), qPrintable(sheet.message()));
    QVERIFY(mappingsOf(QStringLiteral("regist.dbf")).resident < fileBytes / 100);

    // Rows 12 to 51 hold invoices 4001 to 4040 in date order, then the totals row.
    for (int s = 0; s < 40; ++s) {
        const salesbook::Cell* reference = sheet->cell(12 + s, 1);
        QVERIFY(reference);
        const QString* text = std::get_if<QString>(&reference->value);
        QVERIFY(text);
        QVERIFY2(text->endsWith(QStringLiteral("№%1").arg(4001 + s)), qPrintable(*text));
    }
    const salesbook::Cell* count = sheet->cell(52, 1);
    QVERIFY(count);
    QCOMPARE(std::get<QString>(count->value), QStringLiteral("Всего: (40 записей.)"));
}

QTEST_GUILESS_MAIN(TestSalesBookReads)
#include "test_sales_book_reads.moc"
