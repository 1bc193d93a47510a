/*
 * Counts, field by field, the values that a load into another table structure alters or cannot
 * read. The constructor matches fields by name once and fills two lists: fields whose raw bytes
 * must be tested, and fields whose decoded values must be compared. check() runs once per record:
 * it empties unreadable values in the target, then compares the remaining pairs, adding to
 * counters held in those lists and keeping the first case of each as the example. The reporting
 * methods return what has accumulated so far, so they belong after the last record.
 */
#include "maintenance/value_fit.h"

#include "data/dbf_format.h"
#include "users/passwords.h"

#include <algorithm>
#include <string_view>

namespace maintenance {
namespace {

using data::Value;

// Blank text, zero, false and an invalid date are equally empty, so sameValue() accepts a blank
// text that became 0. A kind not listed here counts as filled.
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
        // Unless both sides are Decimals, which compare exactly, each is first brought to nine
        // decimals.
        return from.toDecimal(9) == to.toDecimal(9);
    }
    if (from.isDate() && to.isDate()) return std::get<QDate>(from) == std::get<QDate>(to);
    if (from.isLogical() && to.isLogical()) return std::get<bool>(from) == std::get<bool>(to);
    // Values of different kinds are compared as text without outer blanks, so a number padded
    // within a text field still matches.
    return from.toText().trimmed() == to.toText().trimmed();
}

// True when a value of `from` always arrives unchanged in `to`.
bool cannotChange(const data::Field& from, const data::Field& to, bool sameCodepage) {
    // A null bit on either side forces a comparison, whatever the types and widths.
    if (from.nullBit >= 0 || to.nullBit >= 0) return false;
    const auto kind = [](char t) { return t == 'F' ? 'N' : t; };
    if (kind(from.type) != kind(to.type)) return false;
    switch (to.type) {
    case 'C': return sameCodepage && !from.isBinary() && !to.isBinary() && from.length <= to.length;
    // Width alone is not enough: N 10,2 has room for seven digits before the point and N 10,3 for
    // six, so differing decimals require a comparison.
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
    // A non-empty result that begins the original counts as cut: «накладная» stored as «наклад» is
    // reported with 9 and 6 characters. Text that vanished entirely gets the other wording.
    if (from.isText() && to.isText() && !b.isEmpty() && a.startsWith(b))
        return QStringLiteral("%1 (знаков: %2) обрезано до %3 знаков").arg(shown(from)).arg(a.size()).arg(b.size());
    return QStringLiteral("%1 стало %2").arg(shown(from), isEmptyValue(to) ? QStringLiteral("пустым") : shown(to));
}

// True when the stored text of a number, date or logical field is a value: blank, or
// written as its kind is written. Other kinds are not looked at.
bool readable(const data::Field& f, const char* record) {
    const char* b = record + f.offset;
    const std::string_view text(b, std::size_t(f.length));
    // The explicit length 2 keeps the zero byte in the set; without it the view would end at that
    // byte, and a field filled with zero bytes would not count as blank.
    if (text.find_first_not_of(std::string_view(" \0", 2)) == std::string_view::npos) return true;
    switch (f.type) {
    case 'N': case 'F': return data::Decimal::parse(text).has_value();
    case 'D': return text == "00000000" || data::dateFromDbf(b).isValid();
    // The first byte alone decides for a logical field.
    case 'L': return std::string_view("TtYyFfNn?").find(b[0]) != std::string_view::npos;
    default: return true;
    }
}

// The same kinds that readable() tests; for another kind it would return true anyway.
bool checkedForReading(char type) { return type == 'N' || type == 'F' || type == 'D' || type == 'L'; }

// The raw text of an unreadable value, for the report.
QString rawShown(const data::Field& f, const char* record) {
    // Latin-1 gives one character per byte whatever the code page, so the question marks below
    // match the unprintable or non-ASCII bytes one for one.
    QString text = QString::fromLatin1(record + f.offset, f.length).trimmed();
    for (QChar& c : text) {
        if (c.unicode() < 0x20 || c.unicode() >= 0x7F) c = QLatin1Char('?');
    }
    return QStringLiteral("«%1»").arg(text);
}

}  // namespace

// Walks the target's fields, which gives both lists the field order that changes() and
// unreadable() promise. A target field with no namesake in the source is passed over.
ValueFit::ValueFit(const data::DbfHeader& from, const data::MemoFile* fromMemo, const data::DbfHeader& to)
    : from_(from), fromMemo_(fromMemo), to_(to) {
    const bool sameCodepage = from.codepage().id() == to.codepage().id();
    for (std::size_t i = 0; i < to.fields.size(); ++i) {
        const data::Field& t = to.fields[i];
        if (t.type == '0') continue;
        const int fi = from.fieldIndex(t.name);
        if (fi < 0) continue;
        const data::Field& f = from.fields[std::size_t(fi)];
        if (f.type == '0') continue;
        // Comes before the cannotChange() test because damaged bytes can pass unchanged between
        // identical layouts, and comparing them would show nothing.
        if (f.nullBit < 0 && checkedForReading(f.type)) reads_.push_back({fi, int(i), FieldChange{t.name, 0, {}}});
        if (cannotChange(f, t, sameCodepage)) continue;
        pairs_.push_back({fi, int(i), FieldChange{t.name, 0, {}}});
    }
    // The users' table: a hash text that the login would refuse is named by its record.
    if (to.fieldIndex(u"pwhash") >= 0 && to.fieldIndex(u"userid") >= 0) hashField_ = from.fieldIndex(u"pwhash");
    const std::uint8_t mark = from.codePageMark;
    if (mark == 0)
        codepageNote_ = QStringLiteral("в заголовке нет отметки кодовой страницы; тексты прочитаны как 1251");
    else if (mark != 0xC9 && mark != 0x65 && mark != 0x26)
        codepageNote_ = QStringLiteral("отметка кодовой страницы 0x%1 в заголовке программе не известна (известны 0xC9 — 1251, "
                                       "0x65 и 0x26 — 866); тексты прочитаны как 1251")
                            .arg(mark, 2, 16, QLatin1Char('0'));
}

void ValueFit::check(std::uint32_t position, const char* from, char* to) {
    std::vector<int> unread;
    for (Pair& read : reads_) {
        const data::Field& f = from_.fields[std::size_t(read.from)];
        if (readable(f, from)) continue;
        // The post-increment is zero for the first case alone, so later ones raise the count
        // without replacing the example.
        if (read.change.count++ == 0) read.change.example = QStringLiteral("%1 в записи %2").arg(rawShown(f, from)).arg(position);
        unread.push_back(read.to);
    }
    // Made empty only after every field was read: `from` and `to` may be the same bytes.
    for (int field : unread) {
        const data::Field& t = to_.fields[std::size_t(field)];
        data::dbf::encode(to_, t, data::dbf::emptyValue(t), to, nullptr);
    }
    if (hashField_ >= 0) {
        const QString pwhash = data::dbf::decode(from_, from_.fields[std::size_t(hashField_)], from, fromMemo_).toText().trimmed();
        // An empty hash is not reported as a fault.
        if (!pwhash.isEmpty()) {
            if (const QString fault = users::hashFault(pwhash); !fault.isEmpty())
                hashFaults_ << QStringLiteral("запись %1: %2; этот пользователь не сможет войти").arg(position).arg(fault);
        }
    }
    for (Pair& pair : pairs_) {
        // An emptied field is already counted as unreadable; comparing it as well would report the
        // same value again among the changes.
        if (std::find(unread.begin(), unread.end(), pair.to) != unread.end()) continue;
        const Value a = data::dbf::decode(from_, from_.fields[std::size_t(pair.from)], from, fromMemo_);
        const Value b = data::dbf::decode(to_, to_.fields[std::size_t(pair.to)], to, nullptr);
        if (sameValue(a, b)) continue;
        if (pair.change.count++ == 0) pair.change.example = describeChange(a, b);
    }
}

std::vector<FieldChange> ValueFit::unreadable() const {
    std::vector<FieldChange> out;
    for (const Pair& read : reads_) {
        if (read.change.count > 0) out.push_back(read.change);
    }
    return out;
}

// The code-page note, if there is one, comes first, followed by one line per faulty hash in the
// order the records were checked.
QStringList ValueFit::notes() const {
    QStringList out;
    if (!codepageNote_.isEmpty()) out << codepageNote_;
    return out + hashFaults_;
}

std::vector<FieldChange> ValueFit::changes() const {
    std::vector<FieldChange> out;
    for (const Pair& pair : pairs_) {
        if (pair.change.count > 0) out.push_back(pair.change);
    }
    return out;
}

}  // namespace maintenance
