/*
 * Gathers the registration journal's rows and totals from the invoice table. One list of record
 * positions, already filtered and ordered by the period query, feeds both, so the totals cover
 * exactly the invoices listed. registrationJournal runs this for the period held in the program
 * state and leaves the totals there.
 */
#include "journal/journal_report.h"

#include "queries/invoices_of_period.h"
#include "queries/period_totals.h"

#include <QLatin1StringView>

#include <utility>

namespace journal {

JournalReport buildJournalReport(const data::Table& regist, const QDate& ddd1, const QDate& ddd2, int order) {
    JournalReport report;
    report.ddd1 = ddd1;
    report.ddd2 = ddd2;
    const std::vector<std::uint32_t> invoices = queries::invoicesOfPeriod(regist, ddd1, ddd2, order);
    const queries::RegistrationJournalTotals totals = queries::registrationJournalTotals(regist, invoices);
    report.jjj = totals.jjj;
    report.iii = totals.iii;
    // The rows are filled even when this is set; only the totals are unusable then.
    report.tooLarge = totals.tooLarge;
    // The fields are found once, not by name on every row.
    const auto field = [&](const char* name) {
        const int index = regist.requireField(QLatin1StringView(name));
        // Pairs the index with the scale for reading numbers; a negative index gets scale 0
        // instead of reaching outside the field list.
        return std::pair{index, index >= 0 ? regist.fields()[std::size_t(index)].decimals : 0};
    };
    const auto [nomer, nomerScale] = field("nomer");
    const auto [summands, summandsScale] = field("summands");
    const auto [nds, ndsScale] = field("nds");
    // Dates and texts are read without a scale, so the index is enough.
    const int dats = field("dats").first, nomer1 = field("nomer1").first, dats1 = field("dats1").first;
    const int pokup = field("pokup").first, innpokup = field("innpokup").first, kpppokup = field("kpppokup").first;
    report.rows.reserve(invoices.size());
    for (std::uint32_t position : invoices) {
        const data::Record r = regist.record(position);
        JournalReportRow row;
        row.nomer = r.value(nomer).toDecimal(nomerScale);
        row.dats = r.value(dats).toDate();
        row.nomer1 = r.value(nomer1).toText();
        row.dats1 = r.value(dats1).toDate();
        row.pokup = r.value(pokup).toText();
        row.innpokup = r.value(innpokup).toText();
        row.kpppokup = r.value(kpppokup).toText();
        row.summands = r.value(summands).toDecimal(summandsScale);
        row.nds = r.value(nds).toDecimal(ndsScale);
        report.rows.push_back(std::move(row));
    }
    return report;
}

JournalReport registrationJournal(state::Period& period, const data::Table& regist) {
    JournalReport report = buildJournalReport(regist, period.ddd1, period.ddd2, regist.order());
    // Both totals change together or not at all; after an overflow the period keeps those it had
    // before.
    if (!report.tooLarge) {
        period.jjj = report.jjj;
        period.iii = report.iii;
    }
    return report;
}

}  // namespace journal
