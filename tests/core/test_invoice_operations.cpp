// The journal's operations without any window: deleting an invoice with its lines all or
// nothing (with a write failure injected into the invoice table), numbering under a number
// given again, a numbering cut short at every one of its writes, and the copied header
// carried from one invoice into its copy.

#include "data/database.h"
#include "journal/invoice_operations.h"
#include "state/copied_header.h"
#include "support/fixed_today.h"
#include "support/journal_database.h"
#include "support/temp_folder.h"

#include <QtTest>

#include <memory>

namespace {

// The real file system, except that writes to the invoice table fail while `failInvoices`,
// and that once `cutAfter` writes (of any file) have been made every later write and
// truncation fails: the files are left as a program killed at that moment leaves them.
class InjectingFileSystem final : public data::FileSystem {
public:
    bool failInvoices = false;
    int cutAfter = -1;  // -1: no cut
    int writes = 0;     // the writes made since `writes` was last set

    // Wraps the real file in Injected, so later writes pass through the check there; a failed open
    // is handed back with its status unchanged.
    data::Result<std::unique_ptr<data::File>> open(const QString& path, Access access) override {
        auto opened = data::FileSystem::real().open(path, access);
        if (!opened) return opened.status();
        return std::unique_ptr<data::File>(new Injected(std::move(opened.value()), *this));
    }
    bool exists(const QString& path) override { return data::FileSystem::real().exists(path); }
    data::Status rename(const QString& from, const QString& to) override { return data::FileSystem::real().rename(from, to); }
    data::Status remove(const QString& path) override { return data::FileSystem::real().remove(path); }

private:
    class Injected final : public data::File {
    public:
        Injected(std::unique_ptr<data::File> file, InjectingFileSystem& fs) : file_(std::move(file)), fs_(fs) {}
        data::Result<std::int64_t> size() override { return file_->size(); }
        data::Status readAt(std::int64_t offset, char* buffer, std::size_t n) override { return file_->readAt(offset, buffer, n); }
        data::Status writeAt(std::int64_t offset, const char* buffer, std::size_t n) override {
            if (fs_.failInvoices && file_->path().endsWith(QLatin1String("regist.dbf"))) {
                return data::Status::failure(QStringLiteral("regist.dbf: запись запрещена"));
            }
            if (fs_.cutAfter >= 0 && fs_.writes >= fs_.cutAfter) return data::Status::failure(QStringLiteral("сбой"));
            ++fs_.writes;
            return file_->writeAt(offset, buffer, n);
        }
        data::Status truncate(std::int64_t size) override {
            if (fs_.cutAfter >= 0 && fs_.writes >= fs_.cutAfter) return data::Status::failure(QStringLiteral("сбой"));
            return file_->truncate(size);
        }
        data::Status sync() override { return file_->sync(); }
        data::Status lock(data::LockMode mode) override { return file_->lock(mode); }
        const QString& path() const override { return file_->path(); }

    private:
        std::unique_ptr<data::File> file_;
        InjectingFileSystem& fs_;
    };
};

struct Journal {
    Journal() {
        data::Database::Options options;
        options.fs = &fs;
        state.session.database = testing_support::openDatabase(folder.path(), options);
        regist = state.session.database->table(u"regist");
        scheta = state.session.database->table(u"scheta");
    }
    std::uint32_t addInvoice(int nomer) {
        return testing_support::appendRecord(*regist, {{QStringLiteral("nomer"), nomer}});
    }
    std::uint32_t addLine(int schfakt) {
        return testing_support::appendRecord(*scheta, {{QStringLiteral("schfakt"), schfakt}});
    }
    int liveLinesOf(int nomer) const {
        int n = 0;
        for (std::uint32_t p = 1; p <= scheta->recordCount(); ++p) {
            const data::Record line = scheta->record(p);
            if (!line.isDeleted() && line.number(u"schfakt") == data::Decimal::fromInt(nomer)) ++n;
        }
        return n;
    }

    InjectingFileSystem fs;
    testing_support::TempFolder folder;
    AppState state;
    data::TableLease regist;
    data::TableLease scheta;
};

}  // namespace

class InvoiceOperationsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void deleteTakesTheInvoiceWithItsLines() {
        Journal j;
        j.addInvoice(1);
        const std::uint32_t second = j.addInvoice(2);
        j.addLine(1);
        j.addLine(2);
        j.addLine(2);
        // The last line added belongs to invoice 1, so the line cursor stands on a record that the
        // delete must leave alone and must return to.
        const std::uint32_t lineCursor = j.addLine(1);
        // The delete takes no number: it works on the invoice under the cursor.
        j.regist->go(second);
        QVERIFY(journal::deleteInvoiceWithLines(*j.regist, *j.scheta).ok());
        QVERIFY(j.regist->record(second).isDeleted());
        QCOMPARE(j.liveLinesOf(2), 0);
        QCOMPARE(j.liveLinesOf(1), 2);
        QCOMPARE(j.scheta->position(), lineCursor);
    }

    // The lines are found through the table's lookup by number: lines moved to another
    // invoice, appended or recalled after an earlier delete are found as they are now.
    void deleteFindsTheLinesAsTheyAreNow() {
        Journal j;
        const std::uint32_t first = j.addInvoice(1);
        const std::uint32_t third = j.addInvoice(3);
        j.addLine(1);
        const std::uint32_t moved = j.addLine(2);
        const std::uint32_t recalled = j.addLine(3);
        j.regist->go(first);
        QVERIFY(journal::deleteInvoiceWithLines(*j.regist, *j.scheta).ok());
        QCOMPARE(j.liveLinesOf(1), 0);
        j.scheta->go(moved);
        QVERIFY(j.scheta->setValue(u"schfakt", 3).ok());
        j.scheta->go(recalled);
        QVERIFY(j.scheta->markDeleted().ok());
        QVERIFY(j.scheta->recall().ok());
        const std::uint32_t appended = j.addLine(3);
        j.regist->go(third);
        QVERIFY(journal::deleteInvoiceWithLines(*j.regist, *j.scheta).ok());
        QCOMPARE(j.liveLinesOf(3), 0);
        for (std::uint32_t p : {moved, recalled, appended}) QVERIFY(j.scheta->record(p).isDeleted());
    }

    void deleteIsUndoneWhenTheInvoiceCannotBeWritten() {
        Journal j;
        const std::uint32_t invoice = j.addInvoice(5);
        j.addLine(5);
        j.addLine(5);
        j.regist->go(invoice);
        j.fs.failInvoices = true;
        const data::Status status = journal::deleteInvoiceWithLines(*j.regist, *j.scheta);
        j.fs.failInvoices = false;
        QVERIFY(!status.ok());
        QVERIFY(status.message().contains(QStringLiteral("regist.dbf")));
        QVERIFY(!j.regist->record(invoice).isDeleted());
        QCOMPARE(j.liveLinesOf(5), 2);
        QCOMPARE(j.scheta->visibleCount(), 2);
        // The file says the same as memory: the lines are not marked there either.
        j.scheta.reset();
        QVERIFY(j.state.session.database->closeTable(u"scheta").ok());
        j.scheta = j.state.session.database->table(u"scheta");
        QCOMPARE(j.liveLinesOf(5), 2);
    }

    // A new invoice goes to the file with its number in one write: cut after any write of
    // the numbering, the table opens again with the invoices it had and at most the new
    // one with its number, never a blank invoice numbered 0, and it takes writes.
    void aCutNumberingNeverLeavesABlankInvoice() {
        int total = 0;
        {
            Journal j;
            j.addInvoice(1);
            j.fs.writes = 0;
            QCOMPARE(journal::makeInvoice(j.state.session, j.state.journal, j.state.copied, journal::NumberingVariant::NewInvoice, data::Decimal::fromInt(5)).kind,
                     journal::NumberingOutcome::Made);
            total = j.fs.writes;
        }
        QVERIFY(total >= 2);
        for (int cut = 0; cut < total; ++cut) {
            Journal j;
            j.addInvoice(1);
            j.fs.writes = 0;
            j.fs.cutAfter = cut;
            // Cut after the count, the writes of the index fail unseen: the invoice is made.
            const bool made = journal::makeInvoice(j.state.session, j.state.journal, j.state.copied, journal::NumberingVariant::NewInvoice, data::Decimal::fromInt(5)).kind ==
                              journal::NumberingOutcome::Made;
            // The program dies here: whatever it would still write is lost.
            j.regist.reset();
            j.scheta.reset();
            j.state.session.database.reset();

            auto db = data::Database::open(j.folder.path());
            QVERIFY2(db, qPrintable(db.message()));
            const data::TableLease regist = (*db)->table(u"regist");
            QVERIFY(regist);
            const QString at = QStringLiteral("cut after write %1 of %2").arg(cut).arg(total);
            QVERIFY2(regist->recordCount() == (made ? 2u : 1u), qPrintable(at));
            QCOMPARE(regist->record(1).number(u"nomer"), data::Decimal::fromInt(1));
            if (regist->recordCount() == 2) QVERIFY2(regist->record(2).number(u"nomer") == data::Decimal::fromInt(5), qPrintable(at));
            QVERIFY2(regist->writeRefusal().isEmpty(), qPrintable(at + QStringLiteral(": ") + regist->writeRefusal()));
            QVERIFY(regist->append({{QStringLiteral("nomer"), 9}}));
            QCOMPARE(regist->number(u"nomer"), data::Decimal::fromInt(9));
        }
    }

    void aNumberGivenAgainStartsWithoutLines() {
        Journal j;
        j.addInvoice(7);
        // Lines left under 7 with no invoice of that number (an older, half-done delete).
        j.addLine(7);
        j.addLine(8);
        j.regist->go(1);
        QVERIFY(j.regist->markDeleted().ok());
        j.regist->first();
        const journal::NumberingOutcome made =
            journal::makeInvoice(j.state.session, j.state.journal, j.state.copied, journal::NumberingVariant::NewInvoice, data::Decimal::fromInt(7));
        QCOMPARE(made.kind, journal::NumberingOutcome::Made);
        QCOMPARE(j.regist->number(u"nomer"), data::Decimal::fromInt(7));
        QCOMPARE(j.state.journal.regnomer, data::Decimal::fromInt(7));
        QCOMPARE(j.liveLinesOf(7), 0);
        QCOMPARE(j.liveLinesOf(8), 1);

        // In use now, and 0: refused, nothing written.
        const std::uint32_t records = j.regist->recordCount();
        QCOMPARE(journal::makeInvoice(j.state.session, j.state.journal, j.state.copied, journal::NumberingVariant::Copy, data::Decimal::fromInt(7)).kind,
                 journal::NumberingOutcome::NumberInUse);
        QCOMPARE(journal::makeInvoice(j.state.session, j.state.journal, j.state.copied, journal::NumberingVariant::Copy, data::Decimal()).kind,
                 journal::NumberingOutcome::NoNumber);
        QCOMPARE(j.regist->recordCount(), records);
    }

    void aNumberAnotherProgramAppendedIsInUse() {
        Journal j;
        j.addInvoice(1);
        // Another program appends invoice 502 while the journal holds the table; like a
        // plain xBase writer it keeps no index.
        {
            auto other = data::Table::open(j.state.session.database->filePath(QStringLiteral("regist")), data::Table::Options{});
            QVERIFY2(other.ok(), qPrintable(other.message()));
            QVERIFY((*other)->append().ok());
            QVERIFY((*other)->setValue(u"nomer", 502).ok());
        }
        const journal::NumberingOutcome outcome =
            journal::makeInvoice(j.state.session, j.state.journal, j.state.copied, journal::NumberingVariant::NewInvoice, data::Decimal::fromInt(502));
        QCOMPARE(outcome.kind, journal::NumberingOutcome::NumberInUse);
        QCOMPARE(j.regist->recordCount(), 2u);
        QCOMPARE(j.regist->number(u"nomer"), data::Decimal::fromInt(502));
        QCOMPARE(journal::makeInvoice(j.state.session, j.state.journal, j.state.copied, journal::NumberingVariant::NewInvoice, data::Decimal::fromInt(503)).kind,
                 journal::NumberingOutcome::Made);
        QCOMPARE(j.regist->recordCount(), 3u);
    }

    void aFailedNumberingLeavesNoInvoice() {
        Journal j;
        j.fs.failInvoices = true;
        const journal::NumberingOutcome outcome =
            journal::makeInvoice(j.state.session, j.state.journal, j.state.copied, journal::NumberingVariant::NewInvoice, data::Decimal::fromInt(3));
        j.fs.failInvoices = false;
        QCOMPARE(outcome.kind, journal::NumberingOutcome::Failed);
        QVERIFY(!outcome.message.isEmpty());
        QCOMPARE(j.regist->visibleCount(), 0);
        QVERIFY(j.state.journal.regnomer.isZero());
    }

    void copiedHeaderCarriesEveryValue() {
        const QDate kToday(2027, 4, 15);
        const testing_support::FixedToday day(kToday);
        Journal j;
        j.addInvoice(1);
        std::vector<std::pair<QString, data::Value>> original;
        for (const state::CopiedValue& row : state::copiedHeader()) {
            const QString field = QLatin1String(row.field);
            QVERIFY2(j.regist->fieldIndex(field) >= 0, row.field);
            if (row.date) {
                original.emplace_back(field, QDate(2012, 3, 4));
            } else {
                original.emplace_back(field, QStringLiteral("%1 %2").arg(QLatin1String(row.variable), field).left(
                                                 j.regist->fields()[std::size_t(j.regist->fieldIndex(field))].length));
            }
        }
        QCOMPARE(original.size(), std::size_t(24));
        QVERIFY(j.regist->setValues(original).ok());
        state::takeCopiedHeader(*j.regist, j.state.copied);
        QCOMPARE(j.state.copied.a10, QStringLiteral("a10 pokup"));
        QCOMPARE(j.state.copied.a18, QDate(2012, 3, 4));
        QCOMPARE(j.state.copied.aaa20, QStringLiteral("aaa20 kpost"));

        QCOMPARE(journal::makeInvoice(j.state.session, j.state.journal, j.state.copied, journal::NumberingVariant::Copy, data::Decimal::fromInt(2)).kind,
                 journal::NumberingOutcome::Made);
        const data::Record copy = j.regist->current();
        for (const auto& [field, value] : original) QVERIFY2(copy.value(field) == value, qPrintable(field));
        QCOMPARE(copy.date(u"dats"), kToday);
    }
};

QTEST_GUILESS_MAIN(InvoiceOperationsTest)
#include "test_invoice_operations.moc"
