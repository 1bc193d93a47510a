/*
 * Turns the chosen year and month into predicates over the raw bytes of a date field, and into
 * date ranges that spare the table from testing invoices outside them. The text rule in yearPasses
 * and monthPasses defines a match. The view builders choose once, when the predicate is made,
 * between a direct byte comparison and that rule, and the range builders answer only for texts
 * that name a full year.
 */
#include "journal/month_view.h"

#include <string>

namespace journal {

const QStringList& monthNames() {
    static const QStringList names = {
        QStringLiteral("январь"), QStringLiteral("февраль"), QStringLiteral("март"),
        QStringLiteral("апрель"), QStringLiteral("май"),     QStringLiteral("июнь"),
        QStringLiteral("июль"),   QStringLiteral("август"),  QStringLiteral("сентябрь"),
        QStringLiteral("октябрь"), QStringLiteral("ноябрь"), QStringLiteral("декабрь")};
    return names;
}

int monthNumber(const QString& text) {
    const QString value = text.trimmed();
    const QStringList& names = monthNames();
    // No month name begins another, so the order of the tests does not matter. The comparison is
    // case-sensitive: "март 5" gives 3, while "Март" falls through to 1.
    for (int i = 0; i < names.size(); ++i) {
        if (value.startsWith(names[i])) return i + 1;
    }
    return 1;
}

namespace {

bool isDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// Leading zeros dropped; "0" when nothing is left.
std::string_view withoutLeadingZeros(std::string_view digits) {
    while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
    return digits;
}

}  // namespace

std::string_view yearText(std::string_view rawDate) {
    // All eight bytes must be digits although only four are used, so a partly blank date counts as
    // year 0. The result points into rawDate and lives no longer than those bytes.
    if (rawDate.size() < 8 || !isDigits(rawDate.substr(0, 8))) return "0";
    return withoutLeadingZeros(rawDate.substr(0, 4));
}

std::string_view monthText(std::string_view rawDate) {
    if (rawDate.size() < 8 || !isDigits(rawDate.substr(0, 8))) return "0";
    return withoutLeadingZeros(rawDate.substr(4, 2));
}

bool yearPasses(std::string_view rawDate, std::string_view g) {
    // An empty g is a prefix of everything, so it passes every record, including one with an empty
    // date.
    return yearText(rawDate).starts_with(g);
}

bool monthPasses(std::string_view rawDate, std::string_view g, std::string_view m) {
    if (!yearPasses(rawDate, g)) return false;
    const std::string_view month = monthText(rawDate);
    // Equal length plus prefix means equality. monthText has dropped the leading zero, so March
    // matches "3" but not "03".
    return month.size() == m.size() && month.starts_with(m);
}

namespace {

bool plainDigits(const std::string& s, std::size_t minSize, std::size_t maxSize) {
    // A leading zero is refused because the text rule compares years and months without one; the
    // size limit also keeps the later std::stoi calls within range.
    return s.size() >= minSize && s.size() <= maxSize && isDigits(s) && s.front() != '0';
}

}  // namespace

// Both restrictions run over every record whenever the list's order or view changes, so
// the usual cases compare bytes: a four-digit year and a month 1..12 are the first six
// bytes of the date; a year prefix is a prefix of the bytes when the stored year has no
// leading zero. Everything else goes through the text rule above.
data::Predicate monthView(int dateField, const QString& g, const QString& m) {
    std::string year = g.toStdString(), month = m.toStdString();
    if (plainDigits(year, 4, 4) && plainDigits(month, 1, 2) && std::stoi(month) <= 12) {
        // Year "2024" and month "3" give the key "202403", the form in which the date field stores
        // them.
        std::string key = year + (month.size() == 1 ? "0" : "") + month;
        return [dateField, key = std::move(key)](const data::Record& record) {
            const std::string_view raw = record.raw(dateField);
            // The key already proves six digits, so checking the last two keeps the rule that all
            // eight must be digits.
            return raw.size() >= 8 && raw.compare(0, 6, key) == 0 && isDigits(raw.substr(6, 2));
        };
    }
    return [dateField, year = std::move(year), month = std::move(month)](const data::Record& record) {
        return monthPasses(record.raw(dateField), year, month);
    };
}

data::Predicate yearView(int dateField, const QString& g) {
    std::string year = g.toStdString();
    if (plainDigits(year, 1, 4)) {
        return [dateField, year = std::move(year)](const data::Record& record) {
            const std::string_view raw = record.raw(dateField);
            // With a first byte of 1 to 9 the stored year has no zero to drop, so its bytes are
            // its text. A year stored as "0999" or a blank date goes to yearPasses, which sees
            // "999" or "0".
            if (!raw.empty() && raw.front() > '0' && raw.front() <= '9') {
                return raw.starts_with(year) && isDigits(raw.substr(0, 8));
            }
            return yearPasses(raw, year);
        };
    }
    return [dateField, year = std::move(year)](const data::Record& record) { return yearPasses(record.raw(dateField), year); };
}

data::KeyRange monthViewRange(int dateOrder, const QString& g, const QString& m) {
    const std::string year = g.toStdString(), month = m.toStdString();
    if (!plainDigits(year, 4, 4) || !plainDigits(month, 1, 2)) return {};
    const int y = std::stoi(year), mo = std::stoi(month);
    if (mo < 1 || mo > 12) return {};
    const QDate first(y, mo, 1);
    // Stepping back one day from the first of the next month finds the month's length: February
    // 2024 goes to 1 March and ends on the 29th.
    return {dateOrder, first, first.addMonths(1).addDays(-1)};
}

data::KeyRange yearViewRange(int dateOrder, const QString& g) {
    const std::string year = g.toStdString();
    if (!plainDigits(year, 4, 4)) return {};
    const int y = std::stoi(year);
    return {dateOrder, QDate(y, 1, 1), QDate(y, 12, 31)};
}

}  // namespace journal
