/*
 * Works on the lines of one invoice through the table's own cursor, and fills the invoice's blank
 * currency fields. restrictToInvoice narrows the table to the invoice; adding, deleting and
 * recalculating then act on the table as it stands. A recalculation runs from recalculateLineAt,
 * which places the cursor, to recalculateCurrentLine, which reads the record, has the values
 * computed for the trigger and stores them.
 */
#include "invoice/invoice_lines.h"

#include "queries/lines_of_invoice.h"
#include "tables/after_delete.h"

namespace invoice {

QString defaultCurrencyName() { return QStringLiteral("российский рубль"); }
QString defaultCurrencyCode() { return QStringLiteral("643"); }

data::Status storeCurrencyDefaults(data::Table& regist) {
    if (regist.atEnd()) return data::Status::failure(QStringLiteral("Нет текущего счета-фактуры."));
    std::vector<std::pair<QString, data::Value>> values;
    // The two fields are tested apart but written by one setValues call; a name made of spaces
    // counts as blank, while a code already entered stays.
    if (regist.text(u"valnam").trimmed().isEmpty()) values.emplace_back(QStringLiteral("valnam"), defaultCurrencyName());
    if (regist.text(u"valkod").trimmed().isEmpty()) values.emplace_back(QStringLiteral("valkod"), defaultCurrencyCode());
    if (values.empty()) return {};
    return regist.setValues(values);
}

void restrictToInvoice(data::Table& scheta, const data::Decimal& nomer) {
    const int field = scheta.requireField(u"schfakt");
    // Whole invoice numbers compare as they are stored; any other is compared exactly too.
    const std::optional<data::Decimal> whole = nomer.tryRescaled(0);
    // A number 15.00 becomes the key 15 with scale 0; 15.5 either fails to rescale or no longer
    // equals the original, so it is kept as given.
    const data::Decimal key = whole && *whole == nomer ? *whole : nomer;
    // Read before the order and the restriction change, as the old line is needed afterwards; 0
    // can stand for "no line" because positions start at 1.
    const std::uint32_t current = scheta.atEnd() ? 0 : scheta.position();
    if (scheta.order() != 0) scheta.setOrder(0);
    // The lambda copies `field` and `key`: the table keeps the restriction after this function
    // returns, when references to locals would dangle.
    scheta.setRestriction([field, key](const data::Record& r) { return queries::isLineOf(r, field, key); },
                         queries::liveLinesOf(scheta, key));
    // A negative row means that the former line is not among the restricted ones.
    if (current == 0 || scheta.rowOf(current) < 0) scheta.first();
}

QString newLineRate(bool advance) { return advance ? QStringLiteral("18/118") : QStringLiteral("18.00"); }

data::Status addLine(data::Table& scheta, const data::Decimal& nomer, bool advance) {
    return addLineWithRate(scheta, nomer, newLineRate(advance));
}

data::Status addLineWithRate(data::Table& scheta, const data::Decimal& nomer, const QString& rate) {
    // The line goes to the file with its invoice's number in one write.
    return scheta.append({{QStringLiteral("schfakt"), nomer},
                          {QStringLiteral("stnds"), rate},
                          {QStringLiteral("edizm"), QStringLiteral("шт")},
                          {QStringLiteral("kod1"), QStringLiteral("796")}});
}

data::Status deleteLine(data::Table& scheta, bool remove) {
    data::Status status;
    if (remove && !scheta.atEnd()) status = scheta.markDeleted();
    // Runs after a No and after a failed marking too; the marking's status is held and returned
    // once the cursor has moved.
    tables::moveAfterDelete(scheta);
    return status;
}

data::Result<LineRecalculation> recalculateLine(const LineValues& line, LineTrigger trigger, RateRules rules) {
    switch (trigger) {
    case LineTrigger::QuantityLeft:
    case LineTrigger::PriceLeft:
    case LineTrigger::CostLeft: return recalculateLine(line, LineForm::Full, rules);
    // These two leave the switch for the shorter form below, and so would a trigger added without
    // a case of its own.
    case LineTrigger::CostClicked:
    case LineTrigger::CostTyped: break;
    }
    return recalculateLine(line, LineForm::WithoutZeroRate, rules);
}

data::Result<LineRecalculation> recalculateCurrentLine(data::Table& scheta, LineTrigger trigger, std::uint32_t* mark,
                                                       RateRules rules) {
    if (scheta.atEnd()) return data::Status::failure(QStringLiteral("Нет текущей строки."));
    data::Result<LineRecalculation> result = recalculateLine(lineOf(scheta.current()), trigger, rules);
    // Set before the result is checked, so a failed computation or store still reports the line;
    // with no current line `mark` stays untouched.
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
                                                  std::uint32_t* mark, RateRules rules) {
    const std::uint32_t current = scheta.position();
    if (current != position) scheta.go(position);
    data::Result<LineRecalculation> result = recalculateCurrentLine(scheta, trigger, mark, rules);
    // The cursor returns after a failure as well, since the result is only held until then. With 0
    // there was no line to return to, and the cursor stays at `position`.
    if (current != position && current != 0) scheta.go(current);
    return result;
}

}  // namespace invoice
