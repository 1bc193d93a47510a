/*
 * Computes a line's cost, VAT and total, and sums stored lines into invoice totals. Each result
 * passes through one rounding and width check driven by the schema's field declarations, and a
 * value that fails it ends the calculation with a message naming the field. Calculation and
 * writing are separate steps: recalculateLine works on plain values and storeLine writes them, as
 * sumLines and storeTotals do for the totals. Totals are read from the table, so a changed line
 * has to be stored before recalculateTotals runs.
 */
#include "invoice/vat.h"

#include "data/schema.h"
#include "data/table.h"
#include "queries/lines_of_invoice.h"

#include <array>
#include <cstdint>

namespace invoice {
namespace {

using data::Decimal;
using data::Result;
using data::Status;

// Looks a field up by table and name; both must exist in the schema, which the assertions check.
// The result is a reference into the schema, and the static targets below keep it.
const data::FieldDeclaration& fieldOf(const char* table, const char* name) {
    const data::TableSchema* schema = data::schema::find(QString::fromLatin1(table));
    Q_ASSERT(schema);
    for (const data::FieldDeclaration& f : schema->fields) {
        if (qstrcmp(f.name, name) == 0) return f;
    }
    Q_ASSERT_X(false, "invoice::fieldOf", name);
    return schema->fields.front();
}

// A field a computed value goes into, with the caption the user knows it by.
struct Target {
    const data::FieldDeclaration& field;
    const char* caption;
};

// The targets are function-local statics, so the schema is searched at the first call and not
// during program start-up.
const Target& costField() { static const Target t{fieldOf("scheta", "stoim"), "Стоимость"}; return t; }
const Target& vatField() { static const Target t{fieldOf("scheta", "sumnalog"), "Сумма налога"}; return t; }
const Target& totalField() { static const Target t{fieldOf("scheta", "stoimnds"), "Сумма с НДС"}; return t; }

// The invoice totals in `regist`: without VAT, VAT, with VAT.
const std::array<Target, 3>& totalFields() {
    static const std::array<Target, 3> t = {Target{fieldOf("regist", "summas"), "Итого сумма"},
                                            Target{fieldOf("regist", "nds"), "Итого НДС"},
                                            Target{fieldOf("regist", "summands"), "Итого"}};
    return t;
}

// Closes the tooLarge message for totals, telling the user what was left undone; kLineNotChanged
// does the same for a line.
const QString kTotalsNotStored = QStringLiteral("итоги не записаны");

// Digits a field holds before the point, with room for a sign.
int wholeDigits(const data::FieldDeclaration& f) { return f.length - (f.decimals > 0 ? f.decimals + 1 : 0) - 1; }

Status tooLarge(const Target& t, const QString& what) {
    return Status::failure(QStringLiteral("Значение не помещается в поле «%1» (не более %2 знаков до запятой); %3.")
                               .arg(QString::fromUtf8(t.caption))
                               .arg(wholeDigits(t.field))
                               .arg(what));
}

// The value as its field stores it: rounded to the field's decimals, half away from zero;
// empty when it does not fit the field.
std::optional<Decimal> stored(const std::optional<Decimal>& value, const data::FieldDeclaration& f) {
    // An arithmetic step that gave no value stays empty here, so callers test once, after this
    // call.
    if (!value) return std::nullopt;
    // Rounding comes before the width check because it can add a digit: with two decimals and
    // eight whole digits, 99999999.995 becomes 100000000.00 and is refused.
    const std::optional<Decimal> r = value->tryRescaled(f.decimals);
    if (!r) return std::nullopt;
    std::int64_t max = 1;
    // Builds the first power of ten, in units of the last decimal, that no longer fits. Length 12
    // with 2 decimals leaves 12 - 3 - 1 = 8 whole digits, so the limit is 10^10 units and
    // 99999999.99 is the largest value. The sign's place is reserved for positive values too,
    // hence the same limit on both sides of zero.
    for (int i = 0; i < wholeDigits(f) + f.decimals; ++i) {
        if (max > INT64_MAX / 10) return r;  // the field is wider than 64 bits: whatever fits them fits it
        max *= 10;
    }
    if (r->units() >= max || r->units() <= -max) return std::nullopt;
    return r;
}

const QString kLineNotChanged = QStringLiteral("строка не пересчитана");

}  // namespace

namespace {

// The number the text starts with (after leading blanks) is 0: the text is blank, its
// leading number is zero, or it does not start with a number at all.
bool leadingNumberIsZero(const QString& stnds) {
    qsizetype i = 0;
    const qsizetype n = stnds.size();
    while (i < n && stnds[i].isSpace()) ++i;
    if (i < n && (stnds[i] == QLatin1Char('+') || stnds[i] == QLatin1Char('-'))) ++i;
    bool point = false;
    for (; i < n; ++i) {
        const QChar c = stnds[i];
        if (c >= QLatin1Char('1') && c <= QLatin1Char('9')) return false;
        if (c == QLatin1Char('0')) continue;
        // A comma serves as the decimal point as well, but just once: "0,5" is not zero, while
        // "0.0.5" ends at its second point and counts as zero.
        if ((c == QLatin1Char('.') || c == QLatin1Char(',')) && !point) {
            point = true;
            continue;
        }
        break;
    }
    return true;
}

}  // namespace

law::Rate originalRate(const QString& stnds) {
    const QString t = stnds.trimmed();
    // The longer prefix must be tested first, since "18/118" also begins with "18" and would
    // otherwise have VAT added on top.
    if (t.startsWith(QLatin1String("18/118"))) return {law::Rate::Kind::Included, Decimal::fromInt(18)};
    if (t.startsWith(QLatin1String("18"))) return {law::Rate::Kind::OnTop, Decimal::fromInt(18)};
    if (leadingNumberIsZero(stnds)) return {law::Rate::Kind::OnTop, Decimal::fromInt(0)};
    // "10%" ends here: it is neither 18 nor zero, so the line keeps the VAT and total it had.
    return {};
}

Result<LineRecalculation> recalculateLine(const LineValues& line, LineForm form, RateRules rules) {
    LineRecalculation out{line, false};
    if (line.kolvo.isZero() || line.cena.isZero()) return out;
    LineValues& v = out.line;

    // VAT is taken from the rounded cost, not the raw product. With two decimals everywhere, 3 ×
    // 33.335 = 100.005 is stored as 100.01, 18 % on top gives 18.00, and the total is 118.01.
    const auto stoim = stored(Decimal::multiply(line.kolvo, line.cena, costField().field.decimals), costField().field);
    if (!stoim) return tooLarge(costField(), kLineNotChanged);
    v.stoim = *stoim;

    const law::Rate rate = rules == RateRules::CurrentLaw ? law::parseRate(line.stnds) : originalRate(line.stnds);
    // When this is skipped the line still counts as computed: the new cost is stored, and the old
    // VAT and total are written back unchanged.
    if (rate.computes() && (form == LineForm::Full || !rate.isZero())) {
        const auto vat = stored(law::vatOf(v.stoim, rate, vatField().field.decimals), vatField().field);
        if (!vat) return tooLarge(vatField(), kLineNotChanged);
        // An included rate leaves the total equal to the cost: 118.00 at 18/118 holds 18.00 of VAT
        // and stays 118.00.
        const auto total = stored(rate.kind == law::Rate::Kind::Included ? std::optional<Decimal>(v.stoim) : v.stoim + *vat,
                                  totalField().field);
        if (!total) return tooLarge(totalField(), kLineNotChanged);
        v.sumnalog = *vat;
        v.stoimnds = *total;
    }
    out.computed = true;
    return out;
}

// The values are matched by position, so their order must follow the members of LineValues.
LineValues lineOf(const data::Record& record) {
    return {record.number(u"kolvo"),    record.number(u"cena"),     record.number(u"stoim"),
            record.number(u"sumnalog"), record.number(u"stoimnds"), record.text(u"stnds")};
}

// The cursor of `scheta` must stand on the line the values were read from.
Status storeLine(data::Table& scheta, const LineRecalculation& result) {
    if (!result.computed) return {};
    return scheta.setValues({{QStringLiteral("stoim"), result.line.stoim},
                             {QStringLiteral("sumnalog"), result.line.sumnalog},
                             {QStringLiteral("stoimnds"), result.line.stoimnds}});
}

Result<InvoiceTotals> sumLines(const data::Table& scheta, const Decimal& nomer) {
    const auto& sums = totalFields();
    // The order pairs each line field with its total in totalFields(): cost, VAT, total with VAT.
    const int parts[] = {scheta.fieldIndex(u"stoim"), scheta.fieldIndex(u"sumnalog"), scheta.fieldIndex(u"stoimnds")};
    Q_ASSERT(parts[0] >= 0 && parts[1] >= 0 && parts[2] >= 0);
    std::optional<Decimal> total[3];
    // Starting from zero at the field's scale gives an invoice without lines three zero totals.
    for (std::size_t k = 0; k < 3; ++k) total[k] = Decimal(0, sums[k].field.decimals);
    for (std::uint32_t p : queries::liveLinesOf(scheta, nomer)) {
        const data::Record r = scheta.record(p);
        for (std::size_t k = 0; k < 3; ++k) {
            total[k] = *total[k] + r.value(parts[k]).toDecimal(sums[k].field.decimals);
            // Only a sum no Decimal can hold fails here. Field width is checked after the loop, so
            // a running sum may exceed it and be brought back by negative lines.
            if (!total[k]) return tooLarge(sums[k], kTotalsNotStored);
        }
    }
    for (std::size_t k = 0; k < 3; ++k) {
        total[k] = stored(total[k], sums[k].field);
        if (!total[k]) return tooLarge(sums[k], kTotalsNotStored);
    }
    return InvoiceTotals{*total[0], *total[1], *total[2]};
}

Status storeTotals(data::Table& regist, const InvoiceTotals& totals) {
    const auto& sums = totalFields();
    const Decimal values[] = {totals.summas, totals.nds, totals.summands};
    for (std::size_t k = 0; k < 3; ++k) {
        // All three are checked before the single write, so a misfit leaves the record untouched.
        if (!stored(values[k], sums[k].field)) return tooLarge(sums[k], kTotalsNotStored);
    }
    return regist.setValues({{QStringLiteral("summas"), values[0]},
                             {QStringLiteral("nds"), values[1]},
                             {QStringLiteral("summands"), values[2]}});
}

// The cursor of `regist` chooses the invoice and also receives the totals; a failed sum returns
// before anything is written.
Result<InvoiceTotals> recalculateTotals(const data::Table& scheta, data::Table& regist) {
    if (regist.atEnd()) return Status::failure(QStringLiteral("Нет текущего счета-фактуры; итоги не записаны."));
    Result<InvoiceTotals> totals = sumLines(scheta, regist.number(u"nomer"));
    if (!totals) return totals;
    if (Status s = storeTotals(regist, *totals); !s) return s;
    return totals;
}

}  // namespace invoice
