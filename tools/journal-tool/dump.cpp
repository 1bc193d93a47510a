/*
 * Prints one table as tab-separated UTF-8 lines. runDump turns a table name or a path into a file,
 * opens it read-only, picks the fields to show and reads the records in pieces of about 1 MiB.
 * LineWriter appends each record to one string buffer, which is written out whenever it has grown
 * to 1 MiB. Common field kinds are converted straight from the record's bytes and the rest go
 * through dumpField, so a change to the format of one path has to be made in the other too.
 * dumpValue offers the same text for a single field of an open table.
 */
#include "dump.h"

#include "check.h"
#include "locate.h"
#include "output.h"
#include "readonly_fs.h"

#include "data/schema.h"
#include "data/table.h"

#include <QFileInfo>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace tool {
namespace {

// The backslash is escaped as well, so the result stays unambiguous: a stored backslash followed
// by "n" gives two backslashes and "n", a real newline gives one backslash and "n".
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

// Padding is blanks or zero bytes, in any mixture; leading blanks stay. LineWriter::text trims by
// the same rule.
QString rightTrimmed(const QString& text) {
    qsizetype n = text.size();
    while (n > 0 && (text.at(n - 1) == QLatin1Char(' ') || text.at(n - 1) == QChar(0))) --n;
    return text.left(n);
}

// An empty view counts as blank. Only the space does: a zero byte or a tab makes the field
// non-blank.
bool allBlank(std::string_view raw) {
    for (char c : raw) {
        if (c != ' ') return false;
    }
    return true;
}

}  // namespace

QString dumpField(const data::DbfHeader& header, const data::Field& f, const char* record, const data::MemoFile* memo) {
    const data::Value value = data::dbf::decode(header, f, record, memo);
    switch (f.type) {
    case 'N': case 'F':
        // The raw bytes are tested, not the decoded value, so that a blank field prints as empty
        // while a stored 0 still prints as a number.
        if (allBlank(std::string_view(record + f.offset, std::size_t(f.length)))) return {};
        return value.toDecimal(f.decimals).toQString();
    case 'I': case 'Y': {
        const auto* d = std::get_if<data::Decimal>(&value);
        return d ? d->toQString() : QString();
    }
    case 'B': {
        const auto* d = std::get_if<double>(&value);
        // 17 significant digits are enough to read back the identical double, at the price of
        // forms such as 0.10000000000000001 for 0.1.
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
        // A value held as bytes is printed in hex, so no tab or newline inside it can break the
        // line.
        if (const auto* bytes = std::get_if<QByteArray>(&value)) return QString::fromLatin1(bytes->toHex());
        return escaped(rightTrimmed(value.toText()));
    }
}

// Positions count from 1, so 0 and anything past the last record give an empty string. The field
// index is not checked; the caller must keep it within fields().
QString dumpValue(const data::Table& table, std::uint32_t position, int field) {
    if (position == 0 || position > table.recordCount()) return {};
    return dumpField(table.header(), table.fields()[std::size_t(field)], table.recordBytes(position), table.memo());
}

namespace {

// Turns records into dump lines straight from their bytes: text through a table from the
// code page's bytes to UTF-8, numbers, dates and logicals written plainly as they are
// copied. A value in an unusual writing (and every other kind) goes through dumpField,
// so the lines are the same either way.
class LineWriter {
public:
    LineWriter(const data::Table& table, std::vector<int> shown) : table_(table), shown_(std::move(shown)) {
        const data::Codepage& cp = table.header().codepage();
        for (int b = 0; b < 256; ++b) {
            const char c = char(b);
            // Each byte is decoded alone, once, here; text() then needs only a lookup per
            // character. This fits code pages where one byte is one character.
            utf8_[std::size_t(b)] = cp.decode(std::string_view(&c, 1)).toUtf8().toStdString();
        }
        for (int i : shown_) {
            const data::Field& f = table.fields()[std::size_t(i)];
            Kind k = Kind::Other;
            // A field with a null bit stays Other: its own bytes do not tell whether it is null,
            // so it is left to dumpField, which gets the header and the whole record.
            if (f.nullBit < 0) {
                if (f.type == 'C' && !f.isBinary()) k = Kind::Text;
                else if (f.type == 'N' || f.type == 'F') k = Kind::Number;
                else if (f.type == 'D') k = Kind::Date;
                else if (f.type == 'L') k = Kind::Logical;
            }
            // A clear password of a user (from an earlier installation, until its first
            // login) is never printed: the line says only that there is one.
            if (table.name() == QLatin1String("login") && f.name == QLatin1String("password")) k = Kind::Hidden;
            // kinds_ runs parallel to shown_: entry i of both describes the same output column.
            kinds_.push_back(k);
        }
    }

    // The record must hold the full stored record, deletion mark first. In the switch, "continue"
    // means the column is finished and "break" sends it to dumpField below; number() and date()
    // must therefore leave the output untouched when they return false.
    void append(const char* record, std::string& out) const {
        out += record[0] == '*' ? '*' : ' ';
        for (std::size_t i = 0; i < shown_.size(); ++i) {
            out += '\t';
            const data::Field& f = table_.fields()[std::size_t(shown_[i])];
            const char* b = record + f.offset;
            const auto n = std::size_t(f.length);
            switch (kinds_[i]) {
            case Kind::Text: text(b, n, out); continue;
            case Kind::Number: if (number(b, n, f.decimals, out)) continue; break;
            case Kind::Date: if (date(b, out)) continue; break;
            // Anything but T, t, Y or y prints as F, an unset blank included.
            case Kind::Logical: out += (b[0] == 'T' || b[0] == 't' || b[0] == 'Y' || b[0] == 'y') ? 'T' : 'F'; continue;
            case Kind::Hidden:
                // A blank field leaves the column empty, so the marker appears only where
                // something is stored.
                if (!allBlank(std::string_view(b, n))) out += "(скрыт)";
                continue;
            case Kind::Other: break;
            }
            out += dumpField(table_.header(), f, record, table_.memo()).toStdString();
        }
        out += '\n';
    }

private:
    enum class Kind { Text, Number, Date, Logical, Hidden, Other };

    // Bytes below 0x80 are copied as they are and only the upper half goes through utf8_. The
    // escapes must stay the same as in escaped().
    void text(const char* b, std::size_t n, std::string& out) const {
        while (n > 0 && (b[n - 1] == ' ' || b[n - 1] == '\0')) --n;
        for (std::size_t k = 0; k < n; ++k) {
            const auto c = std::uint8_t(b[k]);
            switch (c) {
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default:
                if (c < 0x80) out += char(c);
                else out += utf8_[c];
            }
        }
    }

    // A number written plainly is printed as it is written; a blank one as the empty value.
    static bool number(const char* b, std::size_t n, int decimals, std::string& out) {
        // True with nothing appended: the column is done and empty, just as dumpField prints a
        // blank number.
        if (allBlank(std::string_view(b, n))) return true;
        const std::string_view text = data::dbf::plainNumberText(b, int(n), decimals);
        if (text.empty()) return false;
        out.append(text);
        return true;
    }

    // Reads exactly eight digits: "20240229" becomes 2024-02-29. A blank date fails at the first
    // character, "20230229" fails as no real day, and years below 1000 are refused too; all of
    // these are left to dumpField.
    static bool date(const char* b, std::string& out) {
        for (int k = 0; k < 8; ++k) {
            if (b[k] < '0' || b[k] > '9') return false;
        }
        const int y = (b[0] - '0') * 1000 + (b[1] - '0') * 100 + (b[2] - '0') * 10 + (b[3] - '0');
        const int m = (b[4] - '0') * 10 + (b[5] - '0');
        const int d = (b[6] - '0') * 10 + (b[7] - '0');
        if (y < 1000 || !QDate::isValid(y, m, d)) return false;
        out.append(b, 4);
        out += '-';
        out.append(b + 4, 2);
        out += '-';
        out.append(b + 6, 2);
        return true;
    }

    // Held by reference, so the table must outlive the writer.
    const data::Table& table_;
    std::vector<int> shown_;
    std::vector<Kind> kinds_;
    std::array<std::string, 256> utf8_;
};

}  // namespace

int runDump(const QString& workingFolder, const QString& tableName, std::FILE* out) {
    QString path;
    // A name with a slash or the .dbf ending is taken as a path, relative ones from the working
    // folder; such a file need not belong to the schema.
    if (tableName.endsWith(QLatin1String(".dbf"), Qt::CaseInsensitive) || tableName.contains(QLatin1Char('/'))) {
        const QFileInfo info(tableName);
        path = info.isAbsolute() ? tableName : workingFolder + QLatin1Char('/') + tableName;
        if (!QFileInfo(path).isFile()) {
            printLine(stderr, QStringLiteral("%1: файл таблицы не найден").arg(info.fileName()));
            return kExitUsage;
        }
    } else {
        // Checked before the disk is searched, so an unknown table and a known table whose file is
        // missing get different messages.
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
    // Declared before the opened table, which is given a pointer to it, and so destroyed after it.
    ReadOnlyFileSystem fs;
    data::Table::Options options;
    options.durability = data::Durability::Flush;
    options.fs = &fs;
    // The records are read a piece at a time, not held in memory; no order is built.
    options.streamRecords = true;
    auto opened = data::Table::open(path, options);
    if (!opened) {
        printLine(stderr, opened.message());
        return kExitUsage;
    }
    const data::Table& table = **opened;
    std::vector<int> shown;
    // The empty first name stands over the deletion mark's column and keeps the header aligned
    // with the records.
    QStringList names{QString()};
    for (std::size_t i = 0; i < table.fields().size(); ++i) {
        const data::Field& f = table.fields()[i];
        if (f.isSystem() || f.type == '0') continue;
        shown.push_back(int(i));
        names << f.name;
    }
    printLine(out, names.join(QLatin1Char('\t')));
    const LineWriter writer(table, shown);
    const std::size_t length = table.header().recordLength;
    // Whole records per piece, at least one even if a record exceeds 1 MiB. With 300-byte records
    // it is 1048576 / 300 = 3495.
    const auto perPiece = std::uint32_t(std::max<std::size_t>(1, (std::size_t(1) << 20) / length));
    std::vector<char> piece;
    std::string lines;
    lines.reserve(std::size_t(2) << 20);
    for (std::uint32_t p = 1; p <= table.recordCount(); p += perPiece) {
        // The last piece is cut to what remains: with 10000 records and 3495 per piece, p takes 1,
        // 3496 and 6991, and the last n is 3010.
        const std::uint32_t n = std::min(perPiece, table.recordCount() - p + 1);
        piece.resize(std::size_t(n) * length);
        if (const data::Status s = table.readStoredRecords(p, n, piece.data()); !s) {
            // Lines already built from earlier pieces are written before the error is reported, so
            // the output ends at the last piece read.
            std::fwrite(lines.data(), 1, lines.size(), out);
            std::fflush(out);
            printLine(stderr, s.message());
            return kExitUsage;
        }
        for (std::uint32_t k = 0; k < n; ++k) writer.append(piece.data() + std::size_t(k) * length, lines);
        if (lines.size() >= (std::size_t(1) << 20)) {
            std::fwrite(lines.data(), 1, lines.size(), out);
            lines.clear();
        }
    }
    std::fwrite(lines.data(), 1, lines.size(), out);
    // The results of the fwrite calls are not looked at one by one; the stream's error flag keeps
    // any failure, such as a full disk, until this test.
    return std::fflush(out) == 0 && !std::ferror(out) ? kExitOk : kExitUsage;
}

}  // namespace tool
