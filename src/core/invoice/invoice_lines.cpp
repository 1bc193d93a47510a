#include "invoice/invoice_lines.h"

#include "journal/invoice_operations.h"

#include <cstdint>
#include <string_view>

namespace invoice {

QString defaultCurrencyName() { return QStringLiteral("российский рубль"); }
QString defaultCurrencyCode() { return QStringLiteral("643"); }

data::Status storeCurrencyDefaults(data::Table& regist) {
    if (regist.atEnd()) return data::Status::failure(QStringLiteral("Нет текущего счета-фактуры."));
    std::vector<std::pair<QString, data::Value>> values;
    if (regist.text(u"valnam").trimmed().isEmpty()) values.emplace_back(QStringLiteral("valnam"), defaultCurrencyName());
    if (regist.text(u"valkod").trimmed().isEmpty()) values.emplace_back(QStringLiteral("valkod"), defaultCurrencyCode());
    if (values.empty()) return {};
    return regist.setValues(values);
}

namespace {

// The whole number a numeric field's bytes hold, when they are plain: blanks, an optional
// minus, digits, and optionally a point with zeros. Anything else is left to the full parse.
bool plainWhole(std::string_view raw, std::int64_t* out) {
    std::size_t i = 0;
    while (i < raw.size() && raw[i] == ' ') ++i;
    bool negative = false;
    if (i < raw.size() && raw[i] == '-') {
        negative = true;
        ++i;
    }
    std::int64_t n = 0;
    std::size_t digits = 0;
    for (; i < raw.size() && raw[i] >= '0' && raw[i] <= '9'; ++i, ++digits) {
        if (digits >= 18) return false;
        n = n * 10 + (raw[i] - '0');
    }
    if (i < raw.size() && raw[i] == '.') {
        for (++i; i < raw.size() && raw[i] == '0'; ++i) {
        }
    }
    if (i != raw.size()) return false;
    *out = negative ? -n : n;
    return true;
}

}  // namespace

bool belongsTo(const data::Record& line, int schfaktField, const data::Decimal& nomer) {
    std::int64_t whole = 0;
    if (nomer.scale() == 0 && plainWhole(line.raw(schfaktField), &whole)) return whole == nomer.units();
    const data::Value value = line.value(schfaktField);
    const auto* stored = std::get_if<data::Decimal>(&value);
    return stored && *stored == nomer;
}

std::vector<std::uint32_t> linePositionsOf(const data::Table& scheta, const data::Decimal& nomer) {
    const int field = scheta.fieldIndex(u"schfakt");
    std::vector<std::uint32_t> lines;
    for (std::uint32_t p : scheta.positionsOfNumber(field, nomer)) {
        const data::Record line = scheta.record(p);
        if (!line.isDeleted() && belongsTo(line, field, nomer)) lines.push_back(p);
    }
    return lines;
}

void restrictToInvoice(data::Table& scheta, const data::Decimal& nomer) {
    const int field = scheta.requireField(u"schfakt");
    // Whole invoice numbers compare as they are stored; any other is compared exactly too.
    const std::optional<data::Decimal> whole = nomer.tryRescaled(0);
    const data::Decimal key = whole && *whole == nomer ? *whole : nomer;
    const std::uint32_t current = scheta.atEnd() ? 0 : scheta.position();
    if (scheta.order() != 0) scheta.setOrder(0);
    scheta.setRestriction([field, key](const data::Record& r) { return belongsTo(r, field, key); }, linePositionsOf(scheta, key));
    if (current == 0 || scheta.rowOf(current) < 0) scheta.first();
}

QString newLineRate(bool advance) { return advance ? QStringLiteral("18/118") : QStringLiteral("18.00"); }

data::Status addLine(data::Table& scheta, const data::Decimal& nomer, bool advance) {
    // The line goes to the file with its invoice's number in one write.
    return scheta.append({{QStringLiteral("schfakt"), nomer},
                          {QStringLiteral("stnds"), newLineRate(advance)},
                          {QStringLiteral("edizm"), QStringLiteral("шт")},
                          {QStringLiteral("kod1"), QStringLiteral("796")}});
}

data::Status deleteLine(data::Table& scheta, bool remove) {
    data::Status status;
    if (remove && !scheta.atEnd()) status = scheta.markDeleted();
    journal::moveAfterDelete(scheta);
    return status;
}

data::Result<LineRecalculation> recalculateCurrentLine(data::Table& scheta, LineTrigger trigger, std::uint32_t* mark) {
    if (scheta.atEnd()) return data::Status::failure(QStringLiteral("Нет текущей строки."));
    const LineValues line = lineOf(scheta.current());
    data::Result<LineRecalculation> result = [&] {
        switch (trigger) {
        case LineTrigger::QuantityLeft: return quantityLeft(line);
        case LineTrigger::PriceLeft: return priceLeft(line);
        case LineTrigger::CostLeft: return costLeft(line);
        case LineTrigger::CostClicked: return costClicked(line);
        case LineTrigger::CostTyped: break;
        }
        return costTyped(line);
    }();
    if (mark) *mark = scheta.position();
    if (!result) return result;
    if (data::Status s = storeLine(scheta, *result); !s) return s;
    return result;
}

std::optional<LineTrigger> triggerOnLeaving(QLatin1String field) {
    if (field == QLatin1String("kolvo")) return LineTrigger::QuantityLeft;
    if (field == QLatin1String("cena")) return LineTrigger::PriceLeft;
    if (field == QLatin1String("stoim")) return LineTrigger::CostLeft;
    return std::nullopt;
}

data::Result<LineRecalculation> recalculateLineAt(data::Table& scheta, std::uint32_t position, LineTrigger trigger,
                                                  std::uint32_t* mark) {
    const std::uint32_t current = scheta.position();
    if (current != position) scheta.go(position);
    data::Result<LineRecalculation> result = recalculateCurrentLine(scheta, trigger, mark);
    if (current != position && current != 0) scheta.go(current);
    return result;
}

}  // namespace invoice
