#include "einvoice.h"

#include "check.h"
#include "locate.h"
#include "output.h"
#include "readonly_fs.h"

#include "data/schema.h"
#include "data/table.h"
#include "einvoice/invoice_files.h"

#include <QDateTime>
#include <QDir>
#include <QRegularExpression>

#include <memory>

namespace tool {
namespace {

constexpr int kExitFailed = 1;

std::unique_ptr<data::Table> openTable(const QString& workingFolder, const char* name, ReadOnlyFileSystem& fs,
                                       std::initializer_list<const char*> orders, bool required = true) {
    DatabaseFolder db;
    QString error;
    if (!locateDatabase(workingFolder, &db, &error)) {
        printLine(stderr, error);
        return nullptr;
    }
    const data::TableSchema* schema = data::schema::find(QString::fromLatin1(name));
    const QString path = db.find(QLatin1String(name) + QStringLiteral(".dbf"));
    if (!schema || path.isEmpty()) {
        if (required) printLine(stderr, QStringLiteral("%1.dbf: файл таблицы не найден").arg(QLatin1String(name)));
        return nullptr;
    }
    data::Table::Options options;
    options.durability = data::Durability::Flush;
    for (const data::OrderDefinition& order : schema->orders)
        for (const char* tag : orders)
            if (QLatin1String(order.tag) == QLatin1String(tag)) options.orders.push_back(order);
    options.fields = schema->fields;
    options.fs = &fs;
    options.readOnly = true;
    options.tolerateMemoFault = true;
    auto opened = data::Table::open(path, options);
    if (!opened) {
        if (required) printLine(stderr, opened.message());
        return nullptr;
    }
    return std::move(*opened);
}

QDate parseDate(const QString& text) {
    static const QRegularExpression form(QStringLiteral("^\\d{2}\\.\\d{2}\\.\\d{4}$"));
    if (!form.match(text).hasMatch()) return {};
    return QDate::fromString(text, QStringLiteral("dd.MM.yyyy"));
}

struct Tables {
    ReadOnlyFileSystem fs;
    std::unique_ptr<data::Table> regist, scheta, post, pol;
};

bool open(const QString& workingFolder, Tables& t, const char* registOrder) {
    t.regist = openTable(workingFolder, "regist", t.fs, {registOrder});
    if (!t.regist) return false;
    t.scheta = openTable(workingFolder, "scheta", t.fs, {});
    if (!t.scheta) return false;
    // The directories give the consignor's and consignee's numbers; without them the
    // checks say what is missing.
    t.post = openTable(workingFolder, "post", t.fs, {}, false);
    t.pol = openTable(workingFolder, "pol", t.fs, {}, false);
    return true;
}

}  // namespace

int runEinvoice(const QString& workingFolder, const QString& number, const QString& path) {
    static const QRegularExpression whole(QStringLiteral("^\\d{1,10}$"));
    if (!whole.match(number).hasMatch()) {
        printLine(stderr, QStringLiteral("Неверный номер счета-фактуры «%1»: нужно целое число от 0 до 9999999999.").arg(number));
        return kExitFailed;
    }
    const data::Decimal nomer = data::Decimal::fromInt(number.toLongLong());
    Tables t;
    if (!open(workingFolder, t, data::schema::regist::kByNumber)) return kExitUsage;
    const std::uint32_t position = t.regist->findKey(u"nomer", nomer) ? t.regist->position() : 0;
    if (!position) {
        printLine(stderr, QStringLiteral("Счет-фактура № %1 не найден в журнале.").arg(nomer.toQString()));
        return kExitFailed;
    }
    auto source = einvoice::sourceAt(*t.regist, *t.scheta, t.post.get(), t.pol.get(), position);
    const data::Status written =
        source ? einvoice::writeInvoiceFile(*source, path, QDateTime::currentDateTime()) : source.status();
    if (!written) {
        printLine(stderr, written.message());
        return kExitFailed;
    }
    printLine(stdout, QStringLiteral("Записан файл %1").arg(QDir::toNativeSeparators(path)));
    return kExitOk;
}

int runEinvoicePeriod(const QString& workingFolder, const QString& from, const QString& to, const QString& folder) {
    const QDate ddd1 = parseDate(from);
    const QDate ddd2 = parseDate(to);
    for (const auto& [text, date] : {std::pair{from, ddd1}, std::pair{to, ddd2}}) {
        if (!date.isValid()) {
            printLine(stderr, QStringLiteral("Неверная дата «%1»: нужна дата в виде ДД.ММ.ГГГГ, например 05.03.2012.").arg(text));
            return kExitFailed;
        }
    }
    Tables t;
    if (!open(workingFolder, t, data::schema::regist::kByDate)) return kExitUsage;
    auto files = einvoice::writePeriodFiles(*t.regist, *t.scheta, t.post.get(), t.pol.get(), ddd1, ddd2, folder,
                                            QDateTime::currentDateTime());
    if (!files) {
        printLine(stderr, files.message());
        return kExitFailed;
    }
    for (const QString& name : files->written) printLine(stdout, QStringLiteral("Записан файл %1").arg(name));
    for (const QString& fault : files->faults) printLine(stderr, fault);
    printLine(stdout, QStringLiteral("Счетов-фактур за период: %1, записано файлов: %2.").arg(files->invoices).arg(files->written.size()));
    return files->faults.isEmpty() ? kExitOk : kExitFailed;
}

}  // namespace tool
