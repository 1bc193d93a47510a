#include "maintenance/value_fit.h"

#include "data/dbf_format.h"

#include <QFileInfo>

#include <algorithm>

namespace maintenance {
namespace {

using data::Value;

bool isEmptyValue(const Value& v) {
    if (const auto* t = std::get_if<QString>(&v)) return t->trimmed().isEmpty();
    if (const auto* d = std::get_if<data::Decimal>(&v)) return *d == data::Decimal();
    if (const auto* d = std::get_if<QDate>(&v)) return !d->isValid();
    if (const auto* b = std::get_if<bool>(&v)) return !*b;
    if (const auto* t = std::get_if<QDateTime>(&v)) return !t->isValid();
    if (const auto* d = std::get_if<double>(&v)) return *d == 0;
    if (const auto* b = std::get_if<QByteArray>(&v)) return b->isEmpty();
    return false;
}

QString trimmedRight(const QString& text) {
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1).isSpace()) --n;
    return text.left(n);
}

bool sameValue(const Value& from, const Value& to) {
    if (isEmptyValue(from) && isEmptyValue(to)) return true;
    if (from.isText() && to.isText()) return trimmedRight(std::get<QString>(from)) == trimmedRight(std::get<QString>(to));
    if (from.isNumber() && to.isNumber()) {
        const auto* a = std::get_if<data::Decimal>(&from);
        const auto* b = std::get_if<data::Decimal>(&to);
        if (a && b) return *a == *b;
        return from.toDecimal(9) == to.toDecimal(9);
    }
    if (from.isDate() && to.isDate()) return std::get<QDate>(from) == std::get<QDate>(to);
    if (from.isLogical() && to.isLogical()) return std::get<bool>(from) == std::get<bool>(to);
    return from.toText().trimmed() == to.toText().trimmed();
}

// True when a value of `from` always arrives unchanged in `to`.
bool cannotChange(const data::Field& from, const data::Field& to, bool sameCodepage) {
    if (from.nullBit >= 0 || to.nullBit >= 0) return false;
    const auto kind = [](char t) { return t == 'F' ? 'N' : t; };
    if (kind(from.type) != kind(to.type)) return false;
    switch (to.type) {
    case 'C': return sameCodepage && !from.isBinary() && !to.isBinary() && from.length <= to.length;
    case 'N': case 'F': return from.decimals == to.decimals && from.length <= to.length;
    case 'D': case 'L': return true;
    default: return from.type == to.type && from.length == to.length && from.decimals == to.decimals;
    }
}

QString shown(const Value& v) {
    QString text = v.toText().trimmed();
    if (text.size() > 24) text = text.left(24) + QStringLiteral("…");
    return QStringLiteral("«%1»").arg(text);
}

// What became of a value: cut short, emptied, or written otherwise.
QString describeChange(const Value& from, const Value& to) {
    const QString a = trimmedRight(from.toText());
    const QString b = trimmedRight(to.toText());
    if (from.isText() && to.isText() && !b.isEmpty() && a.startsWith(b))
        return QStringLiteral("%1 (знаков: %2) обрезано до %3 знаков").arg(shown(from)).arg(a.size()).arg(b.size());
    return QStringLiteral("%1 стало %2").arg(shown(from), isEmptyValue(to) ? QStringLiteral("пустым") : shown(to));
}

}  // namespace

data::Result<std::vector<FieldChange>> changedValues(const QString& sourcePath, const data::Table& loaded) {
    data::Table::Options options;
    options.readOnly = true;
    options.streamRecords = true;
    options.tolerateMemoFault = true;
    auto opened = data::Table::open(sourcePath, options);
    if (!opened) return opened.status();
    const data::Table& src = **opened;
    const bool sameCodepage = src.header().codepage().id() == loaded.header().codepage().id();
    struct Pair {
        int from;
        int to;
        FieldChange change;
    };
    std::vector<Pair> pairs;
    for (std::size_t i = 0; i < loaded.fields().size(); ++i) {
        const data::Field& to = loaded.fields()[i];
        if (to.type == '0') continue;
        const int from = src.fieldIndex(to.name);
        if (from < 0) continue;
        const data::Field& f = src.fields()[std::size_t(from)];
        if (f.type == '0' || cannotChange(f, to, sameCodepage)) continue;
        pairs.push_back({from, int(i), FieldChange{to.name, 0, {}}});
    }
    std::vector<FieldChange> out;
    if (pairs.empty()) return out;
    const std::size_t length = src.header().recordLength;
    const std::uint32_t total = src.recordCount();
    const std::uint32_t perPiece = std::uint32_t(std::max<std::size_t>(1, (1u << 20) / std::max<std::size_t>(1, length)));
    std::vector<char> piece;
    std::uint32_t target = 0;
    for (std::uint32_t p = 1; p <= total; p += perPiece) {
        const std::uint32_t n = std::min(perPiece, total - p + 1);
        piece.resize(std::size_t(n) * length);
        if (data::Status s = src.readStoredRecords(p, n, piece.data()); !s) return s;
        for (std::uint32_t i = 0; i < n; ++i) {
            const char* in = piece.data() + std::size_t(i) * length;
            if (in[0] == '*') continue;
            ++target;
            if (target > loaded.recordCount()) break;
            const data::Record r = loaded.record(target);
            for (Pair& pair : pairs) {
                const Value from = data::dbf::decode(src.header(), src.fields()[std::size_t(pair.from)], in, src.memo());
                const Value to = r.value(pair.to);
                if (sameValue(from, to)) continue;
                if (pair.change.count++ == 0) pair.change.example = describeChange(from, to);
            }
        }
    }
    for (Pair& pair : pairs) {
        if (pair.change.count > 0) out.push_back(std::move(pair.change));
    }
    return out;
}

}  // namespace maintenance
