#include "queries/period_totals.h"

#include "data/value.h"

#include <QLatin1StringView>

namespace queries {

namespace {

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
    std::vector<int> fields;
    std::vector<data::Decimal> totals;
    for (const InvoiceSum& sum : sums) {
        const int field = regist.requireField(QLatin1StringView(sum.field));
        fields.push_back(field);
        totals.emplace_back(0, field >= 0 ? regist.fields()[std::size_t(field)].decimals : 0);
    }
    for (std::uint32_t position : invoices) {
        const data::Record record = regist.record(position);
        const data::Decimal nds = vatField >= 0 ? record.value(vatField).toDecimal(regist.fields()[std::size_t(vatField)].decimals)
                                                : data::Decimal();
        std::size_t k = 0;
        for (const InvoiceSum& sum : sums) {
            data::Decimal& total = totals[k];
            const int field = fields[k++];
            if (field < 0 || !takes(sum.over, nds)) continue;
            const std::optional<data::Decimal> next = total + record.value(field).toDecimal(total.scale());
            if (!next) return std::nullopt;
            total = *next;
        }
    }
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
    totals.jjj = (*sums)[0];
    totals.iii = (*sums)[1];
    totals.hhh = (*sums)[2];
    totals.zzz = (*sums)[3];
    return totals;
}

}  // namespace queries
