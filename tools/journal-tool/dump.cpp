#include "dump.h"

#include "check.h"
#include "locate.h"
#include "output.h"
#include "readonly_fs.h"

#include "data/schema.h"
#include "data/table.h"

#include <QFileInfo>

namespace tool {
namespace {

QString escaped(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\': out += QLatin1String("\\\\"); break;
        case '\t': out += QLatin1String("\\t"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        default: out += c;
        }
    }
    return out;
}

QString rightTrimmed(const QString& text) {
    qsizetype n = text.size();
    while (n > 0 && (text.at(n - 1) == QLatin1Char(' ') || text.at(n - 1) == QChar(0))) --n;
    return text.left(n);
}

bool allBlank(std::string_view raw) {
    for (char c : raw) {
        if (c != ' ') return false;
    }
    return true;
}

}  // namespace

QString dumpValue(const data::Table& table, std::uint32_t position, int field) {
    const data::Record record = table.record(position);
    const data::Field& f = table.fields()[std::size_t(field)];
    const data::Value value = record.value(field);
    switch (f.type) {
    case 'N': case 'F':
        if (allBlank(record.raw(field))) return {};
        return value.toDecimal(f.decimals).toQString();
    case 'I': case 'Y': {
        const auto* d = std::get_if<data::Decimal>(&value);
        return d ? d->toQString() : QString();
    }
    case 'B': {
        const auto* d = std::get_if<double>(&value);
        return d ? QString::number(*d, 'g', 17) : QString();
    }
    case 'D': {
        const QDate d = value.toDate();
        return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString();
    }
    case 'T': {
        const QDateTime t = value.toDateTime();
        return t.isValid() ? t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
    }
    case 'L': return value.toBool() ? QStringLiteral("T") : QStringLiteral("F");
    default:
        if (const auto* bytes = std::get_if<QByteArray>(&value)) return QString::fromLatin1(bytes->toHex());
        return escaped(rightTrimmed(value.toText()));
    }
}

int runDump(const QString& workingFolder, const QString& tableName, std::FILE* out) {
    QString path;
    if (tableName.endsWith(QLatin1String(".dbf"), Qt::CaseInsensitive) || tableName.contains(QLatin1Char('/'))) {
        const QFileInfo info(tableName);
        path = info.isAbsolute() ? tableName : workingFolder + QLatin1Char('/') + tableName;
        if (!QFileInfo(path).isFile()) {
            printLine(stderr, QStringLiteral("%1: файл таблицы не найден").arg(info.fileName()));
            return kExitUsage;
        }
    } else {
        if (!data::schema::find(tableName)) {
            printLine(stderr, QStringLiteral("В базе данных нет таблицы %1").arg(tableName));
            return kExitUsage;
        }
        DatabaseFolder db;
        QString error;
        if (!locateDatabase(workingFolder, &db, &error)) {
            printLine(stderr, error);
            return kExitUsage;
        }
        path = db.find(tableName.toLower() + QStringLiteral(".dbf"));
        if (path.isEmpty()) {
            printLine(stderr, QStringLiteral("%1.dbf: файл таблицы не найден").arg(tableName.toLower()));
            return kExitUsage;
        }
    }
    ReadOnlyFileSystem fs;
    data::Table::Options options;
    options.durability = data::Durability::Flush;
    options.fs = &fs;  // no orders: the table is read in storage order and nothing is built
    auto opened = data::Table::open(path, options);
    if (!opened) {
        printLine(stderr, opened.message());
        return kExitUsage;
    }
    const data::Table& table = **opened;
    std::vector<int> shown;
    QStringList names{QString()};
    for (std::size_t i = 0; i < table.fields().size(); ++i) {
        const data::Field& f = table.fields()[i];
        if (f.isSystem() || f.type == '0') continue;
        shown.push_back(int(i));
        names << f.name;
    }
    printLine(out, names.join(QLatin1Char('\t')));
    for (std::uint32_t p = 1; p <= table.recordCount(); ++p) {
        QString line = table.record(p).isDeleted() ? QStringLiteral("*") : QStringLiteral(" ");
        for (int field : shown) {
            line += QLatin1Char('\t');
            line += dumpValue(table, p, field);
        }
        printLine(out, line);
    }
    return std::fflush(out) == 0 ? kExitOk : kExitUsage;
}

}  // namespace tool
