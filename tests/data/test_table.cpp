// The table store's semantics: storage positions, orders, the restriction, deletion marks,
// the shared cursor, writes, batch operations and their failures.
#include "data/table.h"

#include "data/cdx_file.h"
#include "data/store_log.h"

#include "support/name_faults.h"
#include "support/temp_folder.h"

#include <QtTest>

#include <algorithm>
#include <numeric>
#include <utility>

#include <sys/wait.h>
#include <unistd.h>

using namespace data;

namespace {

const std::vector<FieldDeclaration> kFields = {
    {"nomer", 'N', 10, 0}, {"dats", 'D', 8, 0}, {"name", 'C', 30, 0}, {"summa", 'N', 15, 2}, {"flag", 'L', 1, 0}};
const std::vector<OrderDefinition> kOrders = {{"NOMER", "nomer"}, {"DATS", "dats"}, {"NAME", "name"}};

// Every test of TableTest runs twice: on records read from a shared mapping of the file, and
// on records read into memory (a file that cannot be mapped).
bool mapRecords = true;

struct Row {
    int nomer;
    QDate dats;
    QString name;
    const char* summa;
};

// A file system that fails every write after a budget of successful ones, and every lock
// while `locksFail` is set.
class FailingFileSystem final : public FileSystem {
public:
    int writesLeft = 1 << 30;
    bool locksFail = false;
    std::vector<QString> syncs;             // the files synced, in order
    std::function<void()> afterFirstSize;   // runs once, right after a size is taken
    Result<std::unique_ptr<File>> open(const QString& path, Access access) override {
        auto f = FileSystem::real().open(path, access);
        if (!f) return f;
        return std::unique_ptr<File>(new Wrapped(std::move(*f), this));
    }
    bool exists(const QString& path) override { return FileSystem::real().exists(path); }
    Status rename(const QString& a, const QString& b) override {
        if (writesLeft-- <= 0) return Status::failure(QStringLiteral("rename refused"));
        return FileSystem::real().rename(a, b);
    }
    Status remove(const QString& path) override { return FileSystem::real().remove(path); }

private:
    class Wrapped final : public File {
    public:
        Wrapped(std::unique_ptr<File> f, FailingFileSystem* fs) : f_(std::move(f)), fs_(fs) {}
        Result<std::int64_t> size() override {
            auto s = f_->size();
            if (auto hook = std::exchange(fs_->afterFirstSize, {})) hook();
            return s;
        }
        Status readAt(std::int64_t o, char* b, std::size_t n) override { return f_->readAt(o, b, n); }
        Status writeAt(std::int64_t o, const char* b, std::size_t n) override {
            if (fs_->writesLeft-- <= 0) return Status::failure(QStringLiteral("disk full"));
            return f_->writeAt(o, b, n);
        }
        Status truncate(std::int64_t s) override { return f_->truncate(s); }
        Status sync() override {
            fs_->syncs.push_back(QFileInfo(f_->path()).fileName());
            return f_->sync();
        }
        Status lock(LockMode m) override {
            if (fs_->locksFail) return Status::failure(QStringLiteral("lock refused"));
            return f_->lock(m);
        }
        int mappableDescriptor() const override { return mapRecords ? f_->mappableDescriptor() : -1; }
        const QString& path() const override { return f_->path(); }

    private:
        std::unique_ptr<File> f_;
        FailingFileSystem* fs_;
    };
};

// Whether the index file on disk holds every order of the open table, key for key; the
// first difference otherwise.
QString indexDifference(const Table& t) {
    const QString cdx = t.path().left(t.path().size() - 3) + QStringLiteral("cdx");
    const QByteArray image = testing_support::readFile(cdx);
    if (cdx::inFlightRecord(image) != 0) return QStringLiteral("a write is marked unfinished");
    auto parsed = cdx::parse(image, cdx, [&](const CdxTag& tag) {
        return t.fields()[std::size_t(t.fieldIndex(QString::fromLatin1(tag.expression)))].type == 'C';
    });
    if (!parsed) return parsed.message();
    if (int(parsed->size()) != t.orderCount()) return QStringLiteral("%1 tags").arg(parsed->size());
    for (int order = 1; order <= t.orderCount(); ++order) {
        const auto& keys = (*parsed)[std::size_t(order - 1)].keys;
        const auto& positions = t.orderPositions(order);
        if (keys.size() != positions.size()) return QStringLiteral("order %1: %2 keys, %3 records").arg(order).arg(keys.size()).arg(positions.size());
        for (std::size_t k = 0; k < keys.size(); ++k) {
            if (keys[k].second != positions[k] || keys[k].first != t.indexKey(order, positions[k]))
                return QStringLiteral("order %1, key %2").arg(order).arg(k + 1);
        }
    }
    return {};
}

}  // namespace

class TableTest : public QObject {
    Q_OBJECT

    testing_support::TempFolder* folder_ = nullptr;
    QString path_;

    std::unique_ptr<Table> openTable(FileSystem* fs = nullptr, OpenMode mode = OpenMode::Shared) {
        Table::Options o;
        o.orders = kOrders;
        o.fs = fs;
        o.mode = mode;
        o.durability = Durability::Flush;
        o.mapRecords = mapRecords;
        auto t = Table::open(path_, o);
        if (!t) qWarning() << t.message();
        return t ? std::move(*t) : nullptr;
    }

    // Another program's append of `count` records (numbered from `first`) past the count,
    // and its new count, written straight into the file.
    void appendAsAnotherProgram(std::uint32_t count, int first) {
        QFile f(path_);
        QVERIFY(f.open(QIODevice::ReadWrite));
        const QByteArray head = f.read(32);
        const std::uint32_t had = std::uint32_t(std::uint8_t(head[4])) | std::uint32_t(std::uint8_t(head[5])) << 8 |
                                  std::uint32_t(std::uint8_t(head[6])) << 16 | std::uint32_t(std::uint8_t(head[7])) << 24;
        const int headerLength = std::uint8_t(head[8]) | std::uint8_t(head[9]) << 8;
        const int recordLength = std::uint8_t(head[10]) | std::uint8_t(head[11]) << 8;
        QByteArray records;
        records.reserve(qsizetype(count) * recordLength + 1);
        for (std::uint32_t i = 0; i < count; ++i) {
            QByteArray r(recordLength, ' ');
            const QByteArray nomer = QByteArray::number(first + int(i)).rightJustified(10, ' ');
            r.replace(1, 10, nomer);
            r.replace(11, 8, "20240101");
            records += r;
        }
        records += char(0x1A);
        QVERIFY(f.seek(headerLength + qint64(had) * recordLength));
        QCOMPARE(f.write(records), records.size());
        const std::uint32_t now = had + count;
        const char countBytes[4] = {char(now & 0xFF), char(now >> 8 & 0xFF), char(now >> 16 & 0xFF), char(now >> 24)};
        QVERIFY(f.seek(4));
        QCOMPARE(f.write(countBytes, 4), 4);
    }

    std::unique_ptr<Table> makeTable(const std::vector<Row>& rows) {
        if (!Table::create(path_, kFields, kOrders, "journal.dbc")) return nullptr;
        auto t = openTable();
        for (const Row& r : rows) {
            if (!t->append()) return nullptr;
            const Status s = t->setValues({{"nomer", r.nomer}, {"dats", r.dats}, {"name", r.name},
                                           {"summa", *Decimal::parse(std::string_view(r.summa))}});
            if (!s) return nullptr;
        }
        return t;
    }

    static QList<int> walk(Table& t) {
        QList<int> numbers;
        for (t.first(); !t.atEnd(); t.next()) numbers << int(t.number(u"nomer").wholePart());
        return numbers;
    }

    const std::vector<Row> sample_ = {{30, QDate(2024, 3, 5), "Вега", "100.10"},
                                      {10, QDate(2024, 1, 9), "Альфа", "-5.25"},
                                      {20, QDate(), "Бета", "0.05"},
                                      {40, QDate(2024, 1, 9), "Альфа", "7.00"}};

private Q_SLOTS:
    void init() {
        folder_ = new testing_support::TempFolder;
        path_ = folder_->file("t.dbf");
    }
    void cleanup() { delete folder_; }

    // Another reader of the index file sees it in step with the table after every write,
    // while the table is open: appends enough to split leaves and grow levels, edits of
    // ordered fields, a change of many records at once, deletion marks.
    void indexFileFollowsEveryWrite() {
        auto t = makeTable(sample_);
        QVERIFY(t);
        QCOMPARE(indexDifference(*t), QString());
        for (int i = 0; i < 300; ++i) {
            QVERIFY(t->append());
            QVERIFY(t->setValues({{"nomer", 1000 - i}, {"dats", QDate(2024, 1, 1).addDays(i % 40)},
                                  {"name", QStringLiteral("Покупатель %1 из длинного списка").arg(i * 7919 % 300)}}));
        }
        QCOMPARE(indexDifference(*t), QString());
        t->go(2);
        QVERIFY(t->setValues({{"name", QStringLiteral("Яблоко")}, {"dats", QDate()}}));
        t->go(150);
        QVERIFY(t->setValue(u"nomer", 5));
        QVERIFY(t->markDeleted());
        QCOMPARE(indexDifference(*t), QString());
        QVERIFY(t->replaceAll(u"name", QStringLiteral("Всем"), [](const Record& r) { return r.number(u"nomer") > Decimal::fromInt(900); }));
        QCOMPARE(indexDifference(*t), QString());
        QVERIFY(t->close());
        QCOMPARE(indexDifference(*openTable()), QString());
    }

    // An index file that does not agree with its table is rebuilt at open whatever its
    // date, and the rebuild is logged; one that agrees is left as it is.
    void indexNotInStepIsRebuiltAtOpen_data() {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("logged");  // empty: nothing is logged, the file unchanged
        QTest::newRow("in step") << "none" << "";
        QTest::newRow("keys of other records, file newer") << "keys" << "не совпадает";
        QTest::newRow("a key missing") << "count" << "ключей 3, а записей 4";
        QTest::newRow("a write cut short") << "inflight" << "запись 3 была прервана";
        QTest::newRow("missing file") << "missing" << "файл не найден";
        QTest::newRow("not an index") << "garbage" << "повреждён индексный файл";
    }
    void indexNotInStepIsRebuiltAtOpen() {
        QFETCH(QString, damage);
        QFETCH(QString, logged);
        QVERIFY(makeTable(sample_));
        const QString cdxPath = folder_->file("t.cdx");
        QByteArray image = testing_support::readFile(cdxPath);
        if (damage == QLatin1String("keys") || damage == QLatin1String("count")) {
            auto tags = cdx::parse(image, cdxPath, [](const CdxTag& tag) { return tag.name == "NAME"; });
            QVERIFY(tags);
            for (CdxTag& tag : *tags) {
                if (damage == QLatin1String("count") && tag.name == "DATS") tag.keys.pop_back();
                if (damage == QLatin1String("keys") && tag.name == "NOMER") std::swap(tag.keys[0].second, tag.keys[1].second);
            }
            image = cdx::build(*tags);
        } else if (damage == QLatin1String("inflight")) {
            image.replace(488, 8, QByteArray("EDIT\x03\0\0\0", 8));
        } else if (damage == QLatin1String("garbage")) {
            image = QByteArray(2048, 'x');
        }
        if (damage == QLatin1String("missing")) QVERIFY(QFile::remove(cdxPath));
        else testing_support::writeFile(cdxPath, image);
        QFile(cdxPath).setFileTime(QDateTime::currentDateTime().addDays(1), QFileDevice::FileModificationTime);
        const QByteArray before = testing_support::readFile(cdxPath);
        QStringList log;
        setStoreLog([&](const QString& m) { log << m; });
        auto t = openTable();
        setStoreLog({});
        QVERIFY(t);
        QCOMPARE(indexDifference(*t), QString());
        if (logged.isEmpty()) {
            QVERIFY2(log.isEmpty(), qPrintable(log.join('\n')));
            QCOMPARE(testing_support::readFile(cdxPath), before);
        } else {
            QCOMPARE(log.size(), 1);
            QVERIFY2(log.first().startsWith(QStringLiteral("t.cdx: индексный файл перестроен: ")) && log.first().contains(logged),
                     qPrintable(log.first()));
        }
    }

    // An index file in step gives the orders at open: its keys are read, not made again
    // from the records. A number changed behind the index (outside the keys the open
    // checks against the records) keeps the place the file gives it; once another program
    // appends a record, the file is out of step by its count and is rebuilt from the
    // records, which then put the changed number last.
    std::vector<Row> fortyRows() const {
        std::vector<Row> rows;
        for (int i = 1; i <= 40; ++i) rows.push_back({10 * i, QDate(2024, 1, 1).addDays(i), "Покупатель", "1.00"});
        return rows;
    }

    void orderComesFromIndexInStep() {
        {
            auto t = makeTable(fortyRows());
            QVERIFY(t);
            QVERIFY(t->close());
        }
        // Record 2 (rank 2 of NOMER, which the open does not compare) gets 999 in the file.
        {
            QFile f(path_);
            QVERIFY(f.open(QIODevice::ReadWrite));
            const QByteArray head = f.read(32);
            const int headerLength = std::uint8_t(head[8]) | std::uint8_t(head[9]) << 8;
            const int recordLength = std::uint8_t(head[10]) | std::uint8_t(head[11]) << 8;
            QVERIFY(f.seek(headerLength + recordLength + 1));
            QCOMPARE(f.read(10), QByteArray("        20"));
            QVERIFY(f.seek(headerLength + recordLength + 1));
            QCOMPARE(f.write("       999"), 10);
        }
        const QString cdxPath = folder_->file("t.cdx");
        const QByteArray index = testing_support::readFile(cdxPath);
        QStringList log;
        setStoreLog([&](const QString& m) { log << m; });
        {
            auto t = openTable();
            QVERIFY(t);
            t->setOrder(u"NOMER");
            const QList<int> numbers = walk(*t);
            QCOMPARE(numbers.size(), 40);
            QCOMPARE(numbers.mid(0, 3), QList<int>({10, 999, 30}));
            QCOMPARE(numbers.last(), 400);
        }
        QVERIFY2(log.isEmpty(), qPrintable(log.join('\n')));
        QCOMPARE(testing_support::readFile(cdxPath), index);
        appendAsAnotherProgram(1, 5);
        {
            auto t = openTable();
            QVERIFY(t);
            t->setOrder(u"NOMER");
            const QList<int> numbers = walk(*t);
            QCOMPARE(numbers.size(), 41);
            QCOMPARE(numbers.mid(0, 3), QList<int>({5, 10, 30}));
            QCOMPARE(numbers.last(), 999);
            QCOMPARE(indexDifference(*t), QString());
        }
        setStoreLog({});
        QCOMPARE(log.size(), 1);
        QVERIFY2(log.first().startsWith(QStringLiteral("t.cdx: индексный файл перестроен: ")) && log.first().contains(QStringLiteral("ключей 40, а записей 41")),
                 qPrintable(log.first()));
    }

    // An index file whose tag names one record twice (at ranks the open does not compare
    // with the records), the count right, is out of step: it is rebuilt, not trusted.
    void indexNamingARecordTwiceIsRebuilt() {
        {
            auto t = makeTable(fortyRows());
            QVERIFY(t);
            QVERIFY(t->close());
        }
        const QString cdxPath = folder_->file("t.cdx");
        auto tags = cdx::parse(testing_support::readFile(cdxPath), cdxPath, [](const CdxTag& tag) { return tag.name == "NAME"; });
        QVERIFY(tags);
        for (CdxTag& tag : *tags) {
            if (tag.name == "NOMER") tag.keys[4].second = tag.keys[3].second;
        }
        testing_support::writeFile(cdxPath, cdx::build(*tags));
        QStringList log;
        setStoreLog([&](const QString& m) { log << m; });
        auto t = openTable();
        setStoreLog({});
        QVERIFY(t);
        QCOMPARE(indexDifference(*t), QString());
        t->setOrder(u"NOMER");
        QCOMPARE(walk(*t).mid(0, 6), QList<int>({10, 20, 30, 40, 50, 60}));
        QCOMPARE(log.size(), 1);
        QVERIFY2(log.first().startsWith(QStringLiteral("t.cdx: индексный файл перестроен: ")) && log.first().contains(QStringLiteral("NOMER")),
                 qPrintable(log.first()));
    }

    // Another program appends past the room the mapping was made with: a write's check
    // for such records takes them in, they are found, and a write of ours follows them.
    void otherProgramsAppendsAreTakenIn() {
        auto t = makeTable(sample_);
        QVERIFY(t);
        QCOMPARE(t->recordsMapped(), mapRecords);
        const auto count = std::uint32_t((std::size_t(3) << 19) / t->header().recordLength);  // 1.5 MiB
        appendAsAnotherProgram(count, 1000);
        QVERIFY(t->takeInOtherAppends());
        QCOMPARE(t->recordCount(), 4u + count);
        QVERIFY(t->findKey(u"nomer", Decimal::fromInt(1000 + int(count) - 1)));
        QCOMPARE(t->position(), 4u + count);
        QCOMPARE(t->date(u"dats"), QDate(2024, 1, 1));
        QVERIFY(t->setValue(u"name", QStringLiteral("Последний")));
        QVERIFY(t->append());
        QVERIFY(t->setValue(u"nomer", 7));
        QCOMPARE(t->recordCount(), 5u + count);
        QCOMPARE(indexDifference(*t), QString());
        t.reset();
        t = openTable();
        QVERIFY(t);
        QCOMPARE(t->recordCount(), 5u + count);
        t->go(4 + count);
        QCOMPARE(t->text(u"name"), QStringLiteral("Последний"));
        QVERIFY(t->findKey(u"nomer", Decimal::fromInt(7)));
        QCOMPARE(t->position(), 5u + count);
    }

    // A change of many records over more than a megabyte of them, some left alone: every
    // record that passes holds the new value, in the file and in the index, the others are
    // as they were.
    void replaceAllOverManyRecords() {
        auto t = makeTable(sample_);
        QVERIFY(t);
        appendAsAnotherProgram(30000, 100);
        QVERIFY(t->takeInOtherAppends());
        const auto seventh = [](const Record& r) { return r.number(u"nomer").wholePart() % 7 == 0; };
        Result<int> changed = t->replaceAll(u"name", QStringLiteral("Седьмой"), seventh);
        QVERIFY(changed);
        QCOMPARE(*changed, 4285);  // 105, 112, ..., 30093 among 100..30099, and none of the first four
        QCOMPARE(indexDifference(*t), QString());
        QVERIFY(t->findKey(u"nomer", Decimal::fromInt(30093)));
        QCOMPARE(t->text(u"name"), QStringLiteral("Седьмой"));
        QVERIFY(t->findKey(u"nomer", Decimal::fromInt(30092)));
        QCOMPARE(t->text(u"name"), QString());
        t.reset();
        t = openTable();
        QVERIFY(t);
        int named = 0;
        for (std::uint32_t p = 1; p <= t->recordCount(); ++p) {
            t->go(p);
            const bool passes = int(t->number(u"nomer").wholePart()) % 7 == 0;
            QCOMPARE(t->text(u"name") == QStringLiteral("Седьмой"), passes);
            named += passes;
        }
        QCOMPARE(named, 4285);
        t->go(1);
        QCOMPARE(t->text(u"name"), QStringLiteral("Вега"));
    }

    // Another program shortens the file under the open table: reading what was cut off does
    // not end the process, the table says the file changed as the open of such a file says,
    // and (once the cut was met) its writes are refused.
    void fileShortenedUnderTheOpenTable() {
        QVERIFY(makeTable(sample_));
        appendAsAnotherProgram(20000, 100);  // more than a megabyte of records
        auto t = openTable();
        QVERIFY(t);
        const std::uint32_t n = t->recordCount();
        QCOMPARE(n, 20004u);
        QVERIFY(t->checkFile());
        QVERIFY(QFile::resize(path_, t->header().dataOffset(10)));
        t->go(n);
        QVERIFY(!t->atEnd());
        const QString past = t->text(u"name");  // read where the file no longer reaches
        const Decimal number = t->number(u"nomer");
        if (t->recordsMapped()) {
            QCOMPARE(past, QString());
            QCOMPARE(number, Decimal());
        }
        const Status fault = t->checkFile();
        QVERIFY(!fault);
        auto reopened = Table::open(path_, Table::Options{});
        QVERIFY(!reopened);
        QCOMPARE(fault.message(), reopened.message());
        QVERIFY2(fault.message().contains(QStringLiteral("файл усечён")), qPrintable(fault.message()));
        t->go(1);
        QCOMPARE(t->number(u"nomer"), Decimal::fromInt(30));
        if (t->recordsMapped()) {
            const Status write = t->setValue(u"name", QStringLiteral("Новое"));
            QVERIFY(!write);
            QCOMPARE(write.message(), fault.message());
            QVERIFY(!t->append());
        }
    }

    void valuesSurviveReopen() {
        {
            auto t = makeTable(sample_);
            QVERIFY(t);
            QCOMPARE(t->recordCount(), 4u);
            t->go(1);
            QVERIFY(t->setValue(u"flag", true));
        }
        auto t = openTable();
        QVERIFY(t);
        t->go(2);
        QCOMPARE(t->text(u"name"), QStringLiteral("Альфа"));
        QCOMPARE(t->number(u"summa"), Decimal(-525, 2));
        QCOMPARE(t->date(u"dats"), QDate(2024, 1, 9));
        t->go(3);
        QVERIFY(!t->date(u"dats").isValid());
        t->go(1);
        QVERIFY(t->logical(u"flag"));
        QCOMPARE(t->number(u"nomer"), Decimal::fromInt(30));
    }

    void ordersSortAscendingWithTiesInStorageOrder() {
        auto t = makeTable(sample_);
        QVERIFY(t);
        QCOMPARE(walk(*t), (QList<int>{30, 10, 20, 40}));  // storage order
        t->setOrder(1);
        QCOMPARE(walk(*t), (QList<int>{10, 20, 30, 40}));
        t->setOrder(2);  // the empty date first, equal dates by position
        QCOMPARE(walk(*t), (QList<int>{20, 10, 40, 30}));
        t->setOrder(3);
        QCOMPARE(walk(*t), (QList<int>{10, 40, 20, 30}));
        // A write moves the record in every order that sorts by the field.
        t->go(3);
        QVERIFY(t->setValue(u"name", QStringLiteral("Яблоко")));
        QCOMPARE(walk(*t), (QList<int>{10, 40, 30, 20}));
        t->setOrder(1);
        t->go(1);
        QVERIFY(t->setValue(u"nomer", 5));
        QCOMPARE(walk(*t), (QList<int>{5, 10, 20, 40}));
    }

    void restrictionHidesButDoesNotMoveTheCursor() {
        auto t = makeTable(sample_);
        QVERIFY(t);
        t->setOrder(1);
        t->go(1);  // nomer 30
        t->setRestriction([](const Record& r) { return r.number(u"nomer") >= Decimal::fromInt(20); });
        QCOMPARE(t->position(), 1u);
        QCOMPARE(t->visibleCount(), 3);
        t->previous();
        QCOMPARE(t->number(u"nomer"), Decimal::fromInt(20));
        t->previous();
        QVERIFY(t->atBeginning());
        QCOMPARE(t->number(u"nomer"), Decimal::fromInt(20));
        QCOMPARE(walk(*t), (QList<int>{20, 30, 40}));
        QVERIFY(t->atEnd());
        QCOMPARE(t->position(), 0u);
        // At the end every field reads as its empty value.
        QCOMPARE(t->text(u"name"), QString());
        QCOMPARE(t->number(u"summa"), Decimal(0, 2));
        QVERIFY(!t->date(u"dats").isValid());
        QVERIFY(!t->logical(u"flag"));
        // Reaching a hidden record by position; next() goes on from its place in the order.
        t->go(2);  // nomer 10, hidden
        QCOMPARE(t->number(u"nomer"), Decimal::fromInt(10));
        t->next();
        QCOMPARE(t->number(u"nomer"), Decimal::fromInt(20));
        t->clearRestriction();
        QCOMPARE(t->visibleCount(), 4);
    }

    void keyRangeNarrowsTheScanWithoutChangingWhatIsVisible() {
        auto t = makeTable(sample_);
        QVERIFY(t);
        const auto january = [](const Record& r) {
            const QDate d = r.date(u"dats");
            return d.isValid() && d.year() == 2024 && d.month() == 1;
        };
        const KeyRange range{2, QDate(2024, 1, 1), QDate(2024, 1, 31)};
        for (int order : {0, 1, 2, 3}) {
            t->setOrder(order);
            t->setRestriction(january);
            const QList<int> plain = walk(*t);
            t->setRestriction(january, range);
            QCOMPARE(walk(*t), plain);
        }
        t->setOrder(1);
        QCOMPARE(walk(*t), (QList<int>{10, 40}));
        // Records that move into or out of the stretch follow.
        t->go(1);
        QVERIFY(t->setValue(u"dats", QDate(2024, 1, 20)));
        t->go(2);
        QVERIFY(t->setValue(u"dats", QDate(2023, 12, 31)));
        QCOMPARE(walk(*t), (QList<int>{30, 40}));
        QVERIFY(t->append());
        QVERIFY(t->setValues({{"nomer", 35}, {"dats", QDate(2024, 1, 1)}}));
        QCOMPARE(walk(*t), (QList<int>{30, 35, 40}));
        t->setOrder(3);  // a change of order keeps the restriction and its stretch
        QCOMPARE(t->visibleCount(), 3);
    }

    void deletedRecordsAreHiddenEverywhereButKeepTheirPositions() {
        auto t = makeTable(sample_);
        QVERIFY(t);
        t->go(2);
        QVERIFY(t->markDeleted());
        QCOMPARE(t->recordCount(), 4u);
        QCOMPARE(walk(*t), (QList<int>{30, 20, 40}));
        QCOMPARE(t->sum(u"summa"), std::optional(Decimal(10715, 2)));
        QVERIFY(!t->find([](const Record& r) { return r.number(u"nomer") == Decimal::fromInt(10); }));
        QVERIFY(t->atEnd());
        t->go(2);
        QVERIFY(t->isDeleted());
        QCOMPARE(t->number(u"nomer"), Decimal::fromInt(10));
        QVERIFY(t->find([](const Record& r) { return r.text(u"name") == QStringLiteral("Альфа"); }));
        QCOMPARE(t->position(), 4u);
        // Marking by condition ignores the restriction.
        t->setRestriction([](const Record& r) { return r.number(u"nomer") == Decimal::fromInt(40); });
        auto marked = t->markDeletedWhere([](const Record& r) { return r.number(u"nomer") < Decimal::fromInt(35); });
        QVERIFY(marked);
        QCOMPARE(*marked, 2);  // 30 and 20; 10 was marked already
        t->clearRestriction();
        QCOMPARE(walk(*t), (QList<int>{40}));
        // Positions change only with pack, which needs the table for exclusive use.
        QVERIFY(!t->pack().ok());
        QCOMPARE(t->recordCount(), 4u);
        t.reset();
        t = openTable(nullptr, OpenMode::Exclusive);
        QVERIFY(t);
        QVERIFY(t->pack());
        QCOMPARE(t->recordCount(), 1u);
        t->go(1);
        QCOMPARE(t->number(u"nomer"), Decimal::fromInt(40));
        t.reset();
        auto again = openTable();
        QCOMPARE(again->recordCount(), 1u);
        again->setOrder(2);
        QCOMPARE(walk(*again), (QList<int>{40}));
    }

    void replaceAllSetsMatchingRecordsWhateverTheRestriction() {
        auto t = makeTable(sample_);
        QVERIFY(t);
        t->setRestriction([](const Record&) { return false; });
        auto n = t->replaceAll(u"flag", true, [](const Record& r) { return r.date(u"dats").month() == 1; });
        QVERIFY(n);
        QCOMPARE(*n, 2);
        t->clearRestriction();
        QList<int> flagged;
        for (t->first(); !t->atEnd(); t->next())
            if (t->logical(u"flag")) flagged << int(t->number(u"nomer").wholePart());
        QCOMPARE(flagged, (QList<int>{10, 40}));
        // A field that sorts an order: the order follows. Text sorts by its bytes in the
        // table's code page, where Ё (0xA8) comes before А (0xC0).
        QVERIFY(t->replaceAll(u"name", QStringLiteral("Ёж"), [](const Record& r) { return r.number(u"nomer") == Decimal::fromInt(30); }));
        t->setOrder(3);
        QCOMPARE(walk(*t), (QList<int>{30, 10, 40, 20}));
        QCOMPARE(t->sum(u"summa"), std::optional(Decimal(10190, 2)));
    }

    void appendedRecordIsCurrentAndVisibleInItsPlace() {
        auto t = makeTable(sample_);
        QVERIFY(t);
        t->setOrder(1);
        int resets = 0, appended = 0;
        Subscription subscription = t->subscribe([&](const TableChange& c) {
            if (c.kind == TableChange::RecordAppended) ++appended;
            if (c.kind == TableChange::VisibleRowsReset) ++resets;
        });
        QVERIFY(t->append());
        QCOMPARE(t->position(), 5u);
        QCOMPARE(t->rowOf(5), 0);  // blank number 0 sorts first
        QVERIFY(t->setValue(u"nomer", 25));
        QCOMPARE(t->rowOf(5), 2);
        QCOMPARE(appended, 1);
        subscription.reset();
        t->setOrder(2);
        QCOMPARE(resets, 0);
    }

    // A subscription stops its observer when it goes, also from within the observer, and
    // may outlive its table (going then touches nothing; run under the address sanitizer).
    void subscriptionsEndWithThemselvesOrTheirTable() {
        auto t = makeTable(sample_);
        QVERIFY(t);
        int first = 0, second = 0;
        Subscription a = t->subscribe([&](const TableChange&) { ++first; });
        Subscription b;
        b = t->subscribe([&](const TableChange&) {
            ++second;
            b.reset();  // the observer unsubscribes itself while it runs
        });
        t->go(2);
        t->go(3);
        QCOMPARE(first, 2);
        QCOMPARE(second, 1);
        QVERIFY(a.active());
        QVERIFY(!b.active());
        // Moved: the new holder keeps the observer, the old one holds none.
        Subscription moved = std::move(a);
        t->go(1);
        QCOMPARE(first, 3);
        QVERIFY(moved.active());
        t.reset();  // the table goes first
        QVERIFY(!moved.active());
        moved.reset();
    }

    void badValuesAreRefusedAndNothingIsWritten() {
        auto t = makeTable(sample_);
        QVERIFY(t);
        t->go(1);
        const Status tooWide = t->setValue(u"nomer", Decimal::fromInt(12345678901LL));
        QVERIFY(!tooWide.ok());
        QVERIFY(!t->setValues({{"name", QStringLiteral("x")}, {"summa", QStringLiteral("abc")}}).ok());
        QCOMPARE(t->text(u"name"), QStringLiteral("Вега"));
        {
            testing_support::NameFaults faults;
            QVERIFY(!t->setValue(u"nosuch", 1).ok());
            QCOMPARE(faults.messages.size(), 1);
        }
        t->go(99);
        QVERIFY(t->atEnd());
        QVERIFY(!t->setValue(u"name", QStringLiteral("y")).ok());
        // Money rounds half away from zero to the field's decimals.
        t->go(1);
        QVERIFY(t->setValue(u"summa", Decimal(-1005, 3)));
        QCOMPARE(t->number(u"summa"), Decimal(-101, 2));
    }

    // A field or tag the table lacks is the program's fault: each use is reported with the
    // file and the name, reads give the empty value, and nothing is written or reordered.
    void unknownNamesAreReportedAndChangeNothing() {
        auto t = makeTable(sample_);
        QVERIFY(t);
        t->setOrder(QStringLiteral("name"));
        QCOMPARE(t->order(), 3);
        t->go(1);
        const QByteArray before = testing_support::readFile(path_);
        testing_support::NameFaults faults;
        QCOMPARE(t->text(u"nosuch"), QString());
        QCOMPARE(t->current().number(u"nosuch"), Decimal());
        QVERIFY(!t->setValues({{"name", QStringLiteral("Другое")}, {"nosuch", 1}}).ok());
        QVERIFY(!t->replaceAll(u"nosuch", 1).ok());
        QCOMPARE(t->sum(u"nosuch"), Decimal());
        QCOMPARE(t->orderNumber(u"NOSUCH"), -1);
        t->setOrder(u"NOSUCH");
        QCOMPARE(faults.messages.size(), 7);
        for (const QString& m : faults.messages)
            QVERIFY2(m.startsWith(QStringLiteral("t.dbf: нет ")) && m.endsWith(QStringLiteral("nosuch"), Qt::CaseInsensitive),
                     qPrintable(m));
        QCOMPARE(t->orderTag(), QStringLiteral("NAME"));
        QCOMPARE(t->text(u"name"), QStringLiteral("Вега"));
        QCOMPARE(testing_support::readFile(path_), before);
    }

    // Under test an unknown name fails the running test: the failure expected here is the
    // handler's, and without it the check after it would pass unexpectedly.
    void unknownNameFailsTheTest() {
        auto t = makeTable(sample_);
        QVERIFY(t);
        QEXPECT_FAIL("", "the tests' handler fails on a name the table lacks", Continue);
        (void)t->text(u"nosuch");
        QCOMPARE(t->orderNumber(u"dats"), 2);
    }

    // The fields the program declares must be in the file: a missing one refuses the open.
    void declaredFieldMissingFromTheFileRefusesTheOpen() {
        QVERIFY(makeTable({}));
        Table::Options o;
        o.fields = {{"name", 'C', 30, 0}, {"kkll", 'L', 1, 0}};
        auto missing = Table::open(path_, o);
        QVERIFY(!missing);
        QCOMPARE(missing.message(), QStringLiteral("t.dbf: нет поля kkll"));
        o.fields.pop_back();
        auto present = Table::open(path_, o);
        QVERIFY2(present, qPrintable(present.message()));
    }

    // An append with values whose record or count cannot be written adds nothing: the
    // table, and the file as the next open reads it, keep the records they had and take
    // writes again. Budgets: the index file's mark only; the mark and the record.
    void anAppendCutShortAddsNothing_data() {
        QTest::addColumn<int>("writes");
        QTest::newRow("the record not written") << 1;
        QTest::newRow("the count not written") << 2;
    }
    void anAppendCutShortAddsNothing() {
        QFETCH(int, writes);
        QVERIFY(makeTable(sample_));
        FailingFileSystem fs;
        {
            auto t = openTable(&fs);
            QVERIFY(t);
            fs.writesLeft = writes;
            QVERIFY(!t->append({{QStringLiteral("nomer"), 50}, {QStringLiteral("name"), QStringLiteral("Новая")}}));
            QCOMPARE(t->recordCount(), 4u);
            QCOMPARE(t->orderPositions(1).size(), std::size_t(4));
            fs.writesLeft = 1 << 30;
        }
        auto again = openTable();
        QVERIFY(again);
        QCOMPARE(again->recordCount(), 4u);
        QVERIFY2(again->writeRefusal().isEmpty(), qPrintable(again->writeRefusal()));
        QVERIFY(again->append({{QStringLiteral("nomer"), 60}}));
        QCOMPARE(again->position(), 5u);
        QCOMPARE(again->record(5).number(u"nomer"), Decimal::fromInt(60));
        QCOMPARE(again->record(5).text(u"name"), QString());
        QCOMPARE(indexDifference(*again), QString());
    }

    void failedWritesLeaveTableAndFileAsTheyWere() {
        QVERIFY(makeTable(sample_));
        const QByteArray before = [&] { QFile f(path_); f.open(QIODevice::ReadOnly); return f.readAll(); }();
        FailingFileSystem fs;
        auto t = openTable(&fs, OpenMode::Exclusive);
        QVERIFY(t);
        fs.writesLeft = 0;
        QVERIFY(!t->append().ok());
        QCOMPARE(t->recordCount(), 4u);
        t->go(1);
        QVERIFY(!t->setValue(u"name", QStringLiteral("Другое")).ok());
        QCOMPARE(t->text(u"name"), QStringLiteral("Вега"));
        t->setOrder(3);
        QCOMPARE(walk(*t), (QList<int>{10, 40, 20, 30}));
        QVERIFY(!t->pack().ok());  // the packed copy cannot be written
        QCOMPARE(t->recordCount(), 4u);
        // A bulk write that fails leaves the records in memory as they are in the file.
        QVERIFY(!t->replaceAll(u"name", QStringLiteral("Все")).ok());
        t->go(1);
        QCOMPARE(t->text(u"name"), QStringLiteral("Вега"));
        fs.writesLeft = 1 << 30;
        {
            QFile f(path_);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll().left(before.size()).mid(32), before.mid(32));
        }
        // After the failures the table still writes into its own file.
        t->go(2);
        QVERIFY(t->setValue(u"name", QStringLiteral("Позже")));
        QVERIFY(t->markDeleted());
        QVERIFY(t->pack());
        t->go(1);
        QVERIFY(t->setValue(u"name", QStringLiteral("После упаковки")));
        t.reset();
        QVERIFY(!QFile::exists(path_ + QStringLiteral(".tmp")));
        auto again = openTable();
        QVERIFY(again);
        QCOMPARE(again->recordCount(), 3u);
        again->go(1);
        QCOMPARE(again->text(u"name"), QStringLiteral("После упаковки"));
    }

    // The system's reasons for a failure reach the user in Russian, whatever the locale:
    // a file that is not there, and a write to a full disk.
    void systemFailuresAreNamedInRussian() {
        FileSystem& fs = FileSystem::real();
        auto missing = fs.open(folder_->path() + QStringLiteral("/absent.dbf"), FileSystem::Access::ReadOnly);
        QVERIFY(!missing.ok());
        QCOMPARE(missing.message(), QStringLiteral("absent.dbf: не удалось открыть файл (файл или папка не найдены)"));
        auto full = fs.open(QStringLiteral("/dev/full"), FileSystem::Access::ReadWrite);
        QVERIFY2(full.ok(), qPrintable(full.message()));
        const Status written = (*full)->writeAt(0, "x", 1);
        QVERIFY(!written.ok());
        QCOMPARE(written.message(), QStringLiteral("full: ошибка записи (на диске нет места)"));
    }

    // Pack locks the packed copy before renaming it over the table, so that no other
    // program can take the new file first: when the lock fails, the table's file and the
    // open table stay as they were and go on working.
    void packWhoseLockFailsLeavesTheTableAsItWas() {
        QVERIFY(makeTable(sample_));
        FailingFileSystem fs;
        auto t = openTable(&fs, OpenMode::Exclusive);
        QVERIFY(t);
        t->go(2);
        QVERIFY(t->markDeleted());
        const QByteArray before = testing_support::readFile(path_);
        fs.locksFail = true;
        QVERIFY(!t->pack().ok());
        fs.locksFail = false;
        QCOMPARE(testing_support::readFile(path_), before);
        QVERIFY(!QFile::exists(path_ + QStringLiteral(".tmp")));
        QCOMPARE(t->recordCount(), 4u);
        t->go(3);
        QVERIFY(t->setValue(u"name", QStringLiteral("После")));
        t.reset();
        auto again = openTable();
        QVERIFY(again);
        QCOMPARE(again->recordCount(), 4u);
        again->go(2);
        QVERIFY(again->isDeleted());
        again->go(3);
        QCOMPARE(again->text(u"name"), QStringLiteral("После"));
    }

    void exclusiveUseFailsWhileAnotherProcessHasTheTable() {
        QVERIFY(makeTable(sample_));
        int toChild[2], fromChild[2];
        QVERIFY(pipe(toChild) == 0 && pipe(fromChild) == 0);
        const pid_t pid = fork();
        if (pid == 0) {
            Table::Options o;
            auto t = Table::open(path_, o);
            char c = t ? 'y' : 'n';
            (void)!write(fromChild[1], &c, 1);
            (void)!read(toChild[0], &c, 1);
            _exit(0);
        }
        char c = 0;
        QCOMPARE(read(fromChild[0], &c, 1), ssize_t(1));
        QCOMPARE(c, 'y');
        auto exclusive = Table::open(path_, Table::Options{OpenMode::Exclusive, Durability::Flush, {}, nullptr});
        QVERIFY(!exclusive);
        QVERIFY2(exclusive.message().contains(QStringLiteral("t.dbf")), qPrintable(exclusive.message()));
        auto shared = Table::open(path_, Table::Options{});
        QVERIFY(shared);  // shared use alongside is fine
        shared->reset();
        (void)!write(toChild[1], "x", 1);
        int status = 0;
        waitpid(pid, &status, 0);
        QVERIFY(Table::open(path_, Table::Options{OpenMode::Exclusive, Durability::Flush, {}, nullptr}));
        for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]}) ::close(fd);
    }

    // What lies past the records the header counts: records the count does not reach are
    // never written over; what an append cut short leaves is dropped.
    void bytesPastTheCount_data() {
        QTest::addColumn<int>("count");      // the header's count, of four records in the file
        QTest::addColumn<int>("tail");       // bytes of the fourth record kept past the third
        // The record past the count: as stored, blank as earlier versions appended it (all
        // blanks), or holding the empty values that a blank append writes now.
        QTest::addColumn<QString>("fourth");
        QTest::addColumn<bool>("writable");
        QTest::newRow("count too low by two") << 2 << -1 << "stored" << false;
        QTest::newRow("one record past the count") << 3 << -1 << "stored" << false;
        QTest::newRow("an all-blank record past the count") << 3 << -1 << "blanks" << true;
        QTest::newRow("a record of empty values past the count") << 3 << -1 << "empty" << true;
        QTest::newRow("part of a record past the count") << 3 << 7 << "stored" << true;
        QTest::newRow("the count right") << 4 << -1 << "stored" << true;
    }
    void bytesPastTheCount() {
        QFETCH(int, count);
        QFETCH(int, tail);
        QFETCH(QString, fourth);
        QFETCH(bool, writable);
        QVERIFY(makeTable(sample_));
        QByteArray bytes = testing_support::readFile(path_);
        const int headerLength = quint8(bytes[8]) | (quint8(bytes[9]) << 8);
        const int recordLength = quint8(bytes[10]) | (quint8(bytes[11]) << 8);
        bytes[4] = char(count);
        if (fourth == QLatin1String("blanks")) bytes.replace(headerLength + 3 * recordLength, recordLength, QByteArray(recordLength, ' '));
        if (fourth == QLatin1String("empty")) {
            auto header = dbf::parseHeader(bytes, bytes.size(), QStringLiteral("t.dbf"));
            QVERIFY2(header, qPrintable(header.message()));
            const QByteArray empty = dbf::blankRecord(*header);
            QVERIFY(empty.contains('F') && empty.contains('0'));  // the sample has numbers and a logical
            bytes.replace(headerLength + 3 * recordLength, recordLength, empty);
        }
        if (tail >= 0) bytes.truncate(headerLength + count * recordLength + tail);
        testing_support::writeFile(path_, bytes);

        auto t = openTable();
        QVERIFY(t);
        QCOMPARE(t->recordCount(), std::uint32_t(count));
        QCOMPARE(t->writeRefusal().isEmpty(), writable);
        t->go(1);
        const Status edited = t->setValue(u"name", QStringLiteral("Новое"));
        const Status appended = t->append();
        QCOMPARE(edited.ok(), writable);
        QCOMPARE(appended.ok(), writable);
        if (!writable) {
            QVERIFY2(appended.message().contains(QStringLiteral("t.dbf")) && appended.message().contains(QStringLiteral("счётчик")),
                     qPrintable(appended.message()));
            t.reset();
            QCOMPARE(testing_support::readFile(path_), bytes);
            return;
        }
        // The new record takes the place right after the counted ones; the file ends there.
        QCOMPARE(t->recordCount(), std::uint32_t(count + 1));
        t.reset();
        QCOMPARE(testing_support::readFile(path_).size(), headerLength + (count + 1) * recordLength + 1);
    }

    // Another program's appends between two of ours are kept: the count is read from the
    // file before each append.
    void appendsOfAnotherWriterAreKept() {
        auto ours = makeTable(sample_);
        QVERIFY(ours);
        {
            auto other = openTable();
            QVERIFY(other && other->append());
            QVERIFY(other->setValues({{"nomer", 50}, {"name", QStringLiteral("чужая")}}));
        }
        QVERIFY(ours->append());
        QVERIFY(ours->setValue(u"nomer", 60));
        QCOMPARE(ours->recordCount(), 6u);
        QCOMPARE(ours->record(5).text(u"name"), QStringLiteral("чужая"));
        ours->setOrder(1);
        QCOMPARE(walk(*ours), (QList<int>{10, 20, 30, 40, 50, 60}));
        ours.reset();
        auto again = openTable();
        QVERIFY(again);
        QCOMPARE(walk(*again), (QList<int>{30, 10, 20, 40, 50, 60}));
    }

    // A reader beside a writer: the size is taken after the header, so an append between
    // the two reads is no damage.
    void headerIsReadBeforeTheSize() {
        QVERIFY(makeTable(sample_));
        FailingFileSystem fs;
        fs.afterFirstSize = [this] {
            auto writer = openTable();
            QVERIFY(writer && writer->append());
        };
        auto t = openTable(&fs);
        QVERIFY(t);
        QCOMPARE(t->recordCount(), 5u);
    }

    void tableTooBigForMemoryIsRefused() {
        // A sparse file of about a terabyte with a count that matches it.
        const DbfHeader h = dbf::makeHeader({{"name", 'C', 250}, {"more", 'C', 250}, {"rest", 'C', 250}, {"last", 'C', 250}}, 0, "");
        DbfHeader big = h;
        big.recordCount = 1000u * 1000u * 1000u;
        testing_support::writeFile(path_, dbf::buildHeader(big));
        QVERIFY(QFile::resize(path_, std::int64_t(big.headerLength) + std::int64_t(big.recordCount) * big.recordLength));
        auto t = Table::open(path_, Table::Options{});
        QVERIFY(!t);
        QVERIFY2(t.message().contains(QStringLiteral("слишком велика")), qPrintable(t.message()));
    }

    void charactersTheCodePageLacksAreReported() {
        auto t = makeTable(sample_);
        QVERIFY(t);
        t->go(1);
        const Status s = t->setValue(u"name", QStringLiteral("Знак ✓ и 漢"));
        QVERIFY(s);
        QVERIFY2(s.note().contains(QStringLiteral("name")) && s.note().contains(QStringLiteral("✓漢")), qPrintable(s.note()));
        QCOMPARE(t->text(u"name"), QStringLiteral("Знак ? и ?"));
        QVERIFY(t->setValue(u"name", QStringLiteral("Только кириллица")).note().isEmpty());
    }

    // Under Sync, a long text is on the disk before the record that points to it.
    void memoIsSyncedBeforeItsRecord() {
        const QString memoTable = folder_->file("m.dbf");
        QVERIFY(Table::create(memoTable, {{"nn", 'M', 4}}, {}, ""));
        FailingFileSystem fs;
        Table::Options o;
        o.fs = &fs;
        auto t = Table::open(memoTable, o);
        QVERIFY(t && (*t)->append());
        fs.syncs.clear();
        QVERIFY((*t)->setValue(u"nn", QStringLiteral("Длинный текст")));
        QCOMPARE(fs.syncs, (std::vector<QString>{"m.fpt", "m.dbf"}));
    }

    void appendFromCopiesByFieldName() {
        auto t = makeTable({});
        QVERIFY(t);
        const QString otherPath = folder_->file("other.dbf");
        QVERIFY(Table::create(otherPath, {{"NAME", 'C', 10, 0}, {"nomer", 'N', 5, 0}, {"summa", 'N', 10, 3}, {"extra", 'C', 5, 0}},
                              {}, ""));
        {
            auto o = Table::open(otherPath, Table::Options{});
            QVERIFY(o);
            for (int i = 1; i <= 3; ++i) {
                QVERIFY((*o)->append());
                QVERIFY((*o)->setValues({{"name", QStringLiteral("Имя%1").arg(i)}, {"nomer", i}, {"summa", Decimal(1235 * i, 3)}, {"extra", "x"}}));
            }
            (*o)->go(2);
            QVERIFY((*o)->markDeleted());
        }
        auto n = t->appendFrom(otherPath);
        QVERIFY2(n, qPrintable(n.message()));
        QCOMPARE(*n, 2);
        t->setOrder(1);
        QCOMPARE(walk(*t), (QList<int>{1, 3}));
        t->go(2);
        QCOMPARE(t->text(u"name"), QStringLiteral("Имя3"));
        QCOMPARE(t->number(u"summa"), Decimal(371, 2));  // 3.705 rounds half away from zero
        QVERIFY(!t->date(u"dats").isValid());
    }

    void appendFromRecodesTextAndCopiesTheSameLayoutWhole() {
        // A DOS code page table with a wider text field: letters are carried over, a sign
        // the journal's code page lacks becomes "?", a text too long is cut to the field.
        const QString dosPath = folder_->file("dos.dbf");
        QVERIFY(Table::create(dosPath, {{"name", 'C', 40, 0}, {"nomer", 'N', 10, 0}, {"summa", 'N', 12, 2}}, {}, ""));
        {
            QByteArray file = testing_support::readFile(dosPath);
            file[29] = char(0x65);
            testing_support::writeFile(dosPath, file);
            auto o = Table::open(dosPath, Table::Options{});
            QVERIFY(o);
            QCOMPARE((*o)->header().codepage().id(), Codepage::Cp866);
            const QString names[] = {QStringLiteral("Привет ╬ мир"), QStringLiteral("удалённая"),
                                     QStringLiteral("Длинное имя, которое не поместится в поле"), QString()};
            for (int i = 0; i < 4; ++i) {
                QVERIFY((*o)->append());
                QVERIFY((*o)->setValues({{"name", names[i]}, {"nomer", i + 1}, {"summa", Decimal(-1250 * i, 2)}}));
            }
            (*o)->go(2);
            QVERIFY((*o)->markDeleted());
        }
        auto t = makeTable(sample_);
        QVERIFY(t);
        auto n = t->appendFrom(dosPath);
        QVERIFY2(n, qPrintable(n.message()));
        QCOMPARE(*n, 3);
        QCOMPARE(t->record(5).text(u"name"), QStringLiteral("Привет ? мир"));
        QCOMPARE(t->record(6).text(u"name"), QStringLiteral("Длинное имя, которое не помест"));
        QCOMPARE(t->record(7).text(u"name"), QString());
        QCOMPARE(t->record(7).number(u"nomer"), Decimal::fromInt(4));
        // A number of another width comes over right-aligned, as the field writes it.
        QCOMPARE(t->record(5).raw(t->fieldIndex(u"summa")), std::string_view("           0.00"));
        QCOMPARE(t->record(7).raw(t->fieldIndex(u"summa")), std::string_view("         -37.50"));
        t->go(3);
        QVERIFY(t->markDeleted());
        QVERIFY(t->close());

        // A table of the same layout: every record not marked comes over byte for byte.
        const QString copyPath = folder_->file("copy.dbf");
        QVERIFY(Table::create(copyPath, kFields, kOrders, "journal.dbc"));
        Table::Options o;
        o.orders = kOrders;
        auto copy = Table::open(copyPath, o);
        QVERIFY(copy);
        auto m = (*copy)->appendFrom(path_);
        QVERIFY2(m, qPrintable(m.message()));
        QCOMPARE(*m, 6);
        auto original = openTable();
        QVERIFY(original);
        const std::size_t length = original->header().recordLength;
        std::uint32_t to = 1;
        for (std::uint32_t from = 1; from <= original->recordCount(); ++from) {
            if (original->record(from).isDeleted()) continue;
            QCOMPARE(QByteArray((*copy)->recordBytes(to++), qsizetype(length)), QByteArray(original->recordBytes(from), qsizetype(length)));
        }
        (*copy)->setOrder(3);
        QStringList names;
        for ((*copy)->first(); !(*copy)->atEnd(); (*copy)->next()) names << (*copy)->text(u"name");
        QCOMPARE(names, (QStringList{QString(), QStringLiteral("Альфа"), QStringLiteral("Альфа"), QStringLiteral("Вега"),
                                     QStringLiteral("Длинное имя, которое не помест"), QStringLiteral("Привет ? мир")}));
    }
};

// Kept apart from the cases above: it writes a larger file.
class TableAppendLargeTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void appendFromReadsTheOtherFileInPieces() {
        testing_support::TempFolder folder;
        const QString source = folder.file("big.dbf");
        const QString target = folder.file("t.dbf");
        QVERIFY(Table::create(source, {{"name", 'C', 250, 0}, {"nomer", 'N', 10, 0}, {"pad", 'C', 250, 0}, {"pad2", 'C', 250, 0},
                               {"summa", 'C', 15, 0}},
                              {}, ""));
        QVERIFY(Table::create(target, kFields, kOrders, ""));
        constexpr int kCount = 20000;  // about 15 MB: several pieces of the reader
        {
            Table::Options o;
            o.durability = Durability::Flush;
            auto src = Table::open(source, o);
            QVERIFY(src);
            for (int i = 1; i <= kCount; ++i) {
                QVERIFY((*src)->append());
                QVERIFY((*src)->setValues({{"name", QStringLiteral("Имя %1").arg(i)}, {"nomer", i}, {"summa", QString::number(i)}}));
                // Two amounts that are no numbers, far into the table.
                if (i == 15002 || i == 19998) QVERIFY((*src)->setValue(u"summa", QStringLiteral("сто")));
                if (i % 7 == 0) QVERIFY((*src)->markDeleted());
            }
        }
        Table::Options o;
        o.orders = kOrders;
        o.durability = Durability::Flush;
        auto t = Table::open(target, o);
        QVERIFY(t);
        QString warning;
        auto n = (*t)->appendFrom(source, &warning);
        QVERIFY2(n, qPrintable(n.message()));
        QCOMPARE(*n, kCount - kCount / 7);
        QVERIFY2(warning.contains(QStringLiteral(": 2 значений")), qPrintable(warning));
        // In storage order, every record not marked in the other file, one after the other.
        int expected = 0;
        for (std::uint32_t p = 1; p <= (*t)->recordCount(); ++p) {
            if (++expected % 7 == 0) ++expected;
            const Record r = (*t)->record(p);
            QCOMPARE(r.number(u"nomer"), Decimal::fromInt(expected));
            QCOMPARE(r.number(u"summa"), expected == 15002 || expected == 19998 ? Decimal(0, 2) : Decimal(100 * expected, 2));
        }
        QCOMPARE(expected, kCount);
        (*t)->setOrder(1);
        (*t)->last();
        QCOMPARE((*t)->number(u"nomer"), Decimal::fromInt(kCount));
        QCOMPARE((*t)->text(u"name"), QStringLiteral("Имя %1").arg(kCount));
        // Records on both sides of a piece boundary, and a deleted one that is not there.
        for (int nomer : {5511, 5512, 11022, 11023})  // 761-byte records: 5511 to a 4 MB piece
            QVERIFY((*t)->find([nomer](const Record& r) { return r.number(u"nomer") == Decimal::fromInt(nomer); }));
        QVERIFY(!(*t)->find([](const Record& r) { return r.number(u"nomer") == Decimal::fromInt(8386); }));
        // The index file written after the append agrees with the table when it opens again.
        QVERIFY((*t)->close());
        t = data::Status();
        QStringList log;
        setStoreLog([&](const QString& m) { log << m; });
        auto again = Table::open(target, o);
        setStoreLog({});
        QVERIFY(again);
        QVERIFY2(log.isEmpty(), qPrintable(log.join(u'\n')));
        QCOMPARE((*again)->recordCount(), std::uint32_t(kCount - kCount / 7));
        QCOMPARE(indexDifference(**again), QString());
    }
};

// The orders as opening a table builds them, checked against a plain sort of the records'
// values, and the search of a key in an order.
class TableOrderBuildTest : public QObject {
    Q_OBJECT

    static constexpr int kNumberField = 0, kDateField = 1, kNameField = 2, kCodeField = 3;
    const std::vector<FieldDeclaration> fields_ = {{"nomer", 'N', 10, 2}, {"dats", 'D', 8, 0}, {"name", 'C', 200, 0}, {"code", 'C', 6, 0}};
    const std::vector<OrderDefinition> orders_ = {{"NOMER", "nomer"}, {"DATS", "dats"}, {"NAME", "name"}, {"CODE", "code"}};

    // Writes a table file whose records are the given images (the number field's text
    // exactly as given, so that unusual writings get into the file).
    static void writeTable(const QString& path, const std::vector<FieldDeclaration>& fields, const std::vector<OrderDefinition>& orders,
                           const std::vector<QByteArray>& records) {
        QVERIFY(Table::create(path, fields, orders, ""));
        QByteArray file = testing_support::readFile(path);
        auto h = dbf::parseHeader(file, file.size(), QStringLiteral("t.dbf"));
        QVERIFY(h);
        file.truncate(h->headerLength);
        dbf::patchCount(file.data(), std::uint32_t(records.size()), QDate(2024, 1, 1));
        for (const QByteArray& r : records) file += r;
        file += char(0x1A);
        testing_support::writeFile(path, file);
    }

    // A record image: number text (right-aligned in 10), date, name, code; '*' marks it.
    static QByteArray image(const QByteArray& number, const QDate& date, const QString& name, const QString& code, bool deleted) {
        QByteArray r(1 + 10 + 8 + 200 + 6, ' ');
        if (deleted) r[0] = '*';
        r.replace(1 + 10 - number.size(), number.size(), number);
        if (date.isValid()) r.replace(11, 8, date.toString(QStringLiteral("yyyyMMdd")).toLatin1());
        const QByteArray n = Codepage::get(Codepage::Cp1251).encode(name);
        r.replace(19, n.size(), n);
        r.replace(219, code.size(), code.toLatin1());
        return r;
    }

    // Every order of the table against a stable sort of the positions by the field's value
    // (text by its bytes, the empty date first).
    static void checkOrders(Table& t) {
        const std::uint32_t n = t.recordCount();
        for (int order = 1; order <= t.orderCount(); ++order) {
            const int field = t.fieldIndex(QLatin1String(t.orderDefinition(order).field));
            std::vector<std::uint32_t> expected(n);
            std::iota(expected.begin(), expected.end(), 1u);
            const auto less = [&](std::uint32_t a, std::uint32_t b) {
                const Record ra = t.record(a), rb = t.record(b);
                switch (t.fields()[std::size_t(field)].type) {
                case 'N': return ra.value(field).toDecimal(2) < rb.value(field).toDecimal(2);
                case 'D': {
                    const QDate da = ra.value(field).toDate(), db = rb.value(field).toDate();
                    return da.isValid() != db.isValid() ? !da.isValid() : (da.isValid() && da < db);
                }
                default: return ra.raw(field) < rb.raw(field);
                }
            };
            std::stable_sort(expected.begin(), expected.end(), less);
            QVERIFY2(t.orderPositions(order) == expected, t.orderDefinition(order).tag);
        }
        int live = 0;
        for (std::uint32_t p = 1; p <= n; ++p) live += t.record(p).isDeleted() ? 0 : 1;
        QCOMPARE(t.visibleCount(), live);
    }

private Q_SLOTS:
    void unusualNumberWritingsSortByTheirValue() {
        testing_support::TempFolder folder;
        const QString path = folder.file(QStringLiteral("t.dbf"));
        const QByteArray numbers[] = {"12.5", "-3", "  ", "1 000.25", "+7", "0012.50", "-0.01", "1,5", "abc", "12.505",
                                      "999999.99", "-999999.9", "5", "12.50"};
        std::vector<QByteArray> records;
        int i = 0;
        for (const QByteArray& number : numbers) {
            records.push_back(image(number, i % 3 == 0 ? QDate() : QDate(2020, 1 + i % 12, 1 + i), QStringLiteral("Имя %1").arg(i % 4),
                                    QString::number(i % 5), i == 6));
            ++i;
        }
        writeTable(path, fields_, orders_, records);
        Table::Options o;
        o.orders = orders_;
        auto t = Table::open(path, o);
        QVERIFY2(t, qPrintable(t.message()));
        checkOrders(**t);
    }

    void largeTableReadInSlicesHasTheSameOrders() {
        // About 21 MB: read in more than one slice. Names repeat across the slices, some
        // records are marked, some dates are empty.
        testing_support::TempFolder folder;
        const QString path = folder.file(QStringLiteral("big.dbf"));
        std::vector<QByteArray> records;
        constexpr int kCount = 90000;
        records.reserve(kCount);
        std::uint32_t x = 12345;
        for (int k = 0; k < kCount; ++k) {
            x = x * 1103515245u + 12345u;
            const int pick = int(x >> 16);
            const QString name = pick % 10 == 0 ? QStringLiteral("ООО «Уникальная %1»").arg(k)
                                                : QStringLiteral("ЗАО «Фирма с длинным общим началом названия» № %1").arg(pick % 300);
            const QDate date = pick % 17 == 0 ? QDate() : QDate(2010, 1, 1).addDays(pick % 3000);
            records.push_back(image(QByteArray::number(pick % 50000 - 1000) + ".25", date, name, QString::number(pick % 7), k % 13 == 0));
        }
        writeTable(path, fields_, orders_, records);
        Table::Options o;
        o.orders = orders_;
        auto t = Table::open(path, o);
        QVERIFY2(t, qPrintable(t.message()));
        checkOrders(**t);
        // The visible rows right after opening: storage order, marked records left out.
        QCOMPARE((*t)->visibleAt(0), 2u);
        QCOMPARE((*t)->visibleAt(11), 13u);
        QCOMPARE((*t)->visibleAt(12), 15u);
    }

    void findKeyFindsTheFirstVisibleRecordWithTheKey() {
        testing_support::TempFolder folder;
        const QString path = folder.file(QStringLiteral("t.dbf"));
        writeTable(path, fields_, orders_,
                   {image("7.00", QDate(2024, 1, 1), QStringLiteral("Бета"), "b", true),  // marked
                    image("3.00", QDate(2024, 1, 2), QStringLiteral("Альфа"), "a", false),
                    image("7", QDate(2024, 1, 3), QStringLiteral("Бета"), "b", false),
                    image("7.00", QDate(2024, 1, 4), QStringLiteral("Гамма"), "c", false),
                    image("9.00", QDate(2024, 1, 5), QStringLiteral("Бета"), "b", false)});
        Table::Options o;
        o.orders = orders_;
        auto opened = Table::open(path, o);
        QVERIFY(opened);
        Table& t = **opened;
        t.setOrder(2);
        QVERIFY(t.findKey(u"nomer", Decimal::fromInt(7)));
        QCOMPARE(t.position(), 3u);  // the marked one is skipped; "7" and "7.00" are one value
        QVERIFY(t.findKey(u"name", QStringLiteral("Бета")));
        QCOMPARE(t.position(), 3u);
        QVERIFY(t.findKey(u"dats", QDate(2024, 1, 5)));
        QCOMPARE(t.position(), 5u);
        QVERIFY(!t.findKey(u"nomer", Decimal::fromInt(8)));
        QVERIFY(t.atEnd());
        QVERIFY(!t.findKey(u"nomer", Decimal::fromInt(123456789)));  // too wide for the field
        QVERIFY(!t.findKey(u"nosuch", 1));
        // The restriction hides records from the search, as from find().
        t.setRestriction([](const Record& r) { return r.text(u"code") != QLatin1String("b"); });
        QVERIFY(t.findKey(u"nomer", Decimal::fromInt(7)));
        QCOMPARE(t.position(), 4u);
        t.clearRestriction();
        // A write moves the record's key; an appended record is found at once.
        t.go(4);
        QVERIFY(t.setValue(u"nomer", 8));
        QVERIFY(t.findKey(u"nomer", Decimal::fromInt(8)));
        QCOMPARE(t.position(), 4u);
        QVERIFY(t.append());
        QVERIFY(t.setValue(u"nomer", 1));
        QVERIFY(t.findKey(u"nomer", Decimal::fromInt(1)));
        QCOMPARE(t.position(), 6u);
        // A table without an order on the field is searched record by record.
        Table::Options plain;
        opened->reset();
        auto unordered = Table::open(path, plain);
        QVERIFY(unordered);
        QVERIFY((*unordered)->findKey(u"nomer", Decimal::fromInt(9)));
        QCOMPARE((*unordered)->position(), 5u);
        QVERIFY(!(*unordered)->findKey(u"nomer", Decimal::fromInt(2)));
    }
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    TableTest table;
    TableAppendLargeTest large;
    TableOrderBuildTest orders;
    mapRecords = true;
    int failed = QTest::qExec(&table, argc, argv);
    mapRecords = false;
    failed |= QTest::qExec(&table, argc, argv);
    mapRecords = true;
    return failed | QTest::qExec(&large, argc, argv) | QTest::qExec(&orders, argc, argv);
}

#include "test_table.moc"
