#include "journal/journal_report.h"

#include "queries/invoices_of_period.h"
#include "queries/period_totals.h"

namespace journal {

JournalReport buildJournalReport(const data::Table& regist, const QDate& ddd1, const QDate& ddd2, int order) {
    JournalReport report;
    report.ddd1 = ddd1;
    report.ddd2 = ddd2;
    const std::vector<std::uint32_t> invoices = queries::invoicesOfPeriod(regist, ddd1, ddd2, order);
    const queries::RegistrationJournalTotals totals = queries::registrationJournalTotals(regist, invoices);
    report.jjj = totals.jjj;
    report.iii = totals.iii;
    report.tooLarge = totals.tooLarge;
    report.rows.reserve(invoices.size());
    for (std::uint32_t position : invoices) {
        const data::Record r = regist.record(position);
        JournalReportRow row;
        row.nomer = r.number(u"nomer");
        row.dats = r.date(u"dats");
        row.nomer1 = r.text(u"nomer1");
        row.dats1 = r.date(u"dats1");
        row.pokup = r.text(u"pokup");
        row.innpokup = r.text(u"innpokup");
        row.kpppokup = r.text(u"kpppokup");
        row.summands = r.number(u"summands");
        row.nds = r.number(u"nds");
        report.rows.push_back(std::move(row));
    }
    return report;
}

JournalReport registrationJournal(AppState& state, const data::Table& regist) {
    JournalReport report = buildJournalReport(regist, state.ddd1, state.ddd2, regist.order());
    if (!report.tooLarge) {
        state.jjj = report.jjj;
        state.iii = report.iii;
    }
    return report;
}

}  // namespace journal
