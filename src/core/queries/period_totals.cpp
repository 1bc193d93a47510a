/*
 * Adds up invoice fields in one pass over a given list of positions, each sum having its own field
 * and VAT condition. sumInvoices() does the adding; the two functions after it choose the sums and
 * copy the results out by index. The list is taken as it stands: neither dates nor deletion marks
 * are checked here, and a position given twice is added twice.
 */
#include "queries/period_totals.h"

#include "data/value.h"

#include <QLatin1StringView>

namespace queries {

namespace {

// A negative VAT total passes under Any alone: -5 is neither Positive nor Zero.
bool takes(VatSign over, const data::Decimal& nds) {
    switch (over) {
    case VatSign::Any: return true;
    case VatSign::Positive: return !nds.isZero() && !nds.isNegative();
    case VatSign::Zero: return nds.isZero();
    }
    return false;
}

}  // namespace

std::optional<std::vector<data::Decimal>> sumInvoices(const data::Table& regist,
                                                      const std::vector<std::uint32_t>& invoices,
                                                      std::initializer_list<InvoiceSum> sums) {
    const int vatField = regist.requireField(u"nds");
    const int vatScale = vatField >= 0 ? regist.fields()[std::size_t(vatField)].decimals : 0;
    struct Sum {
        int field;
        VatSign over;
        data::Decimal total;
    };
    std::vector<Sum> each;
    for (const InvoiceSum& sum : sums) {
        const int field = regist.requireField(QLatin1StringView(sum.field));
        // A field that is not found keeps its place with a total of 0, so the indexes the callers
        // use stay right.
        each.push_back({field, sum.over, data::Decimal(0, field >= 0 ? regist.fields()[std::size_t(field)].decimals : 0)});
    }
    for (std::uint32_t position : invoices) {
        const data::Record record = regist.record(position);
        const data::Decimal nds = record.value(vatField).toDecimal(vatScale);
        for (Sum& sum : each) {
            if (sum.field < 0 || !takes(sum.over, nds)) continue;
            // The VAT total is read once for the conditions and every sum of it.
            const data::Decimal value =
                sum.field == vatField ? nds.rescaled(sum.total.scale()) : record.value(sum.field).toDecimal(sum.total.scale());
            const std::optional<data::Decimal> next = sum.total + value;
            // One overflow discards every sum, so no partial totals reach the caller.
            if (!next) return std::nullopt;
            sum.total = *next;
        }
    }
    std::vector<data::Decimal> totals;
    for (const Sum& sum : each) totals.push_back(sum.total);
    return totals;
}

RegistrationJournalTotals registrationJournalTotals(const data::Table& regist,
                                                    const std::vector<std::uint32_t>& invoices) {
    RegistrationJournalTotals totals;
    const auto sums = sumInvoices(regist, invoices, {kTotalWithVat, kVatWhateverItsSign});
    if (!sums) {
        totals.tooLarge = true;
        return totals;
    }
    // These indexes follow the order of the sums requested above; change both together.
    totals.jjj = (*sums)[0];
    totals.iii = (*sums)[1];
    return totals;
}

SalesBookTotals salesBookTotals(const data::Table& regist, const std::vector<std::uint32_t>& invoices) {
    SalesBookTotals totals;
    const auto sums =
        sumInvoices(regist, invoices, {kTotalWithVat, kVatOfTaxedInvoices, kBaseOfTaxedInvoices, kBaseOfZeroVatInvoices});
    if (!sums) {
        totals.tooLarge = true;
        return totals;
    }
    // For invoices with nds 20, 0 and -5 and summas 100, 50 and 25, iii is 20, hhh 100 and zzz 50;
    // the 25 enters neither base.
    totals.jjj = (*sums)[0];
    totals.iii = (*sums)[1];
    totals.hhh = (*sums)[2];
    totals.zzz = (*sums)[3];
    return totals;
}

}  // namespace queries
