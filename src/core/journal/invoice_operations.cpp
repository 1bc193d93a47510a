#include "journal/invoice_operations.h"

#include "format/today.h"
#include "queries/lines_of_invoice.h"
#include "state/copied_header.h"

#include <QDate>

#include <variant>
#include <vector>

namespace journal {

namespace {

// True when the table holds a record not marked deleted, whatever its restriction.
bool holdsLiveRecord(const data::Table& table) {
    for (std::uint32_t p = 1; p <= table.recordCount(); ++p) {
        if (!table.record(p).isDeleted()) return true;
    }
    return false;
}

std::vector<std::pair<QString, data::Value>> firstSupplierValues(data::Database& database) {
    data::TableLease post = database.table(u"post");
    if (!post || !holdsLiveRecord(*post)) return {};
    // The record at storage position 1 serves even when it is marked deleted.
    post->go(1);
    const data::Record supplier = post->record(1);
    static const std::pair<const char*, const char*> copied[] = {
        {"kod", "kpostav"},     {"namep", "postav"}, {"adres", "adpost"}, {"telef", "telpost"},
        {"inn", "innpost"},     {"kpp", "kpppost"},  {"kod", "kgrusoot"}, {"namep", "grusoot"},
        {"adres", "adgrusoot"}, {"dir", "dir"},      {"bux", "bux"},
    };
    std::vector<std::pair<QString, data::Value>> values;
    for (const auto& [from, into] : copied) values.emplace_back(QLatin1String(into), supplier.text(QLatin1String(from)));
    return values;
}

// Marks the lines deleted one by one; on a failure takes the marks set so far off again.
data::Status markLines(data::Table& scheta, const std::vector<std::uint32_t>& lines, std::size_t* marked) {
    *marked = 0;
    for (std::uint32_t p : lines) {
        scheta.go(p);
        if (data::Status s = scheta.markDeleted(); !s) return s;
        ++*marked;
    }
    return {};
}

// Takes the marks off the first `count` lines; the failure of a recall is added to `failure`.
data::Status recallLines(data::Table& scheta, const std::vector<std::uint32_t>& lines, std::size_t count,
                         const data::Status& failure) {
    for (std::size_t i = 0; i < count; ++i) {
        scheta.go(lines[i]);
        if (data::Status s = scheta.recall(); !s) {
            return data::Status::failure(
                QStringLiteral("%1\nСтроки счета-фактуры остались помеченными на удаление: %2")
                    .arg(failure.message(), s.message()));
        }
    }
    return failure;
}

}  // namespace

QString enterNumberNotice() { return QStringLiteral("Введите номер счета-фактуры"); }
QString numberInUseNotice() { return QStringLiteral("Данный номер счета-фактуры уже есть"); }

NumberingOutcome makeInvoice(state::Session& session, state::JournalPlace& journal, const state::CopiedHeader& copied,
                             NumberingVariant variant, const data::Decimal& number) {
    if (number.isZero()) return {NumberingOutcome::NoNumber, enterNumberNotice()};
    if (!session.database) return {NumberingOutcome::Failed, QStringLiteral("База данных journal не открыта.")};
    QString error;
    data::TableLease regist = session.database->table(u"regist", &error);
    if (!regist) {
        return {NumberingOutcome::Failed,
                error.isEmpty() ? QStringLiteral("Не удалось открыть таблицу счетов-фактур regist.") : error};
    }

    // Invoices that another program appended meanwhile count as well; a found invoice
    // becomes the current record; the number order answers it.
    if (data::Status s = regist->takeInOtherAppends(); !s) return {NumberingOutcome::Failed, s.message()};
    const bool searchNeeded = variant == NumberingVariant::Copy || regist->visibleCount() > 0;
    if (searchNeeded && regist->findKey(u"nomer", number)) {
        return {NumberingOutcome::NumberInUse, numberInUseNotice()};
    }

    // No invoice not marked deleted has the number: lines still under it are left over.
    if (data::TableLease scheta = session.database->table(u"scheta", &error)) {
        const std::uint32_t linePosition = scheta->position();
        std::size_t marked = 0;
        const data::Status cleared = markLines(*scheta, queries::liveLinesOf(*scheta, number), &marked);
        scheta->go(linePosition);
        if (!cleared) return {NumberingOutcome::Failed, cleared.message()};
    } else {
        return {NumberingOutcome::Failed, error};
    }

    std::vector<std::pair<QString, data::Value>> values = {{QStringLiteral("nomer"), number}};
    const auto more = variant == NumberingVariant::NewInvoice ? firstSupplierValues(*session.database)
                                                              : state::copiedHeaderValues(copied);
    values.insert(values.end(), more.begin(), more.end());
    values.emplace_back(QStringLiteral("dats"), format::today());

    // The invoice goes to the file with its number in one write: no blank invoice is left
    // behind, whatever stops the program.
    if (data::Status appended = regist->append(values); !appended) return {NumberingOutcome::Failed, appended.message()};
    journal.regnomer = number;
    return {NumberingOutcome::Made, {}};
}

data::Status deleteInvoiceWithLines(data::Table& regist, data::Table& scheta) {
    if (regist.atEnd()) return data::Status::failure(QStringLiteral("Нет текущего счета-фактуры."));
    const std::uint32_t invoice = regist.position();
    const std::uint32_t linePosition = scheta.position();
    const std::vector<std::uint32_t> lines = queries::liveLinesOf(scheta, regist.number(u"nomer"));

    std::size_t marked = 0;
    data::Status status = markLines(scheta, lines, &marked);
    if (status) {
        regist.go(invoice);
        status = regist.markDeleted();
    }
    if (!status) status = recallLines(scheta, lines, marked, status);
    scheta.go(linePosition);
    regist.go(invoice);
    return status;
}

}  // namespace journal
