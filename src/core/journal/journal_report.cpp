#include "journal/journal_report.h"

#include "journal/period.h"

namespace journal {

JournalReport buildJournalReport(const data::Table& regist, const QDate& ddd1, const QDate& ddd2, int order) {
    JournalReport report;
    report.ddd1 = ddd1;
    report.ddd2 = ddd2;
    report.jjj = data::Decimal(0, 2);
    report.iii = data::Decimal(0, 2);
    const int dats = regist.fieldIndex(u"dats");
    if (dats < 0 || !ddd1.isValid() || !ddd2.isValid() || ddd2 < ddd1) return report;

    auto take = [&](std::uint32_t position) {
        const data::Record r = regist.record(position);
        if (r.isDeleted()) return;
        const QDate date = data::dateFromDbf(r.raw(dats).data());
        if (!inPeriod(date, ddd1, ddd2)) return;
        JournalReportRow row;
        row.nomer = r.number(u"nomer");
        row.dats = date;
        row.nomer1 = r.text(u"nomer1");
        row.dats1 = r.date(u"dats1");
        row.pokup = r.text(u"pokup");
        row.innpokup = r.text(u"innpokup");
        row.kpppokup = r.text(u"kpppokup");
        row.summands = r.number(u"summands");
        row.nds = r.number(u"nds");
        const auto jjj = report.jjj + row.summands;
        const auto iii = report.iii + row.nds;
        if (!jjj || !iii) {
            report.tooLarge = true;
        } else {
            report.jjj = *jjj;
            report.iii = *iii;
        }
        report.rows.push_back(std::move(row));
    };

    if (order >= 1 && order <= regist.orderCount()) {
        for (std::uint32_t position : regist.orderPositions(order)) take(position);
    } else {
        for (std::uint32_t position = 1; position <= regist.recordCount(); ++position) take(position);
    }
    return report;
}

JournalReport registrationJournal(state::Period& period, const data::Table& regist) {
    JournalReport report = buildJournalReport(regist, period.ddd1, period.ddd2, regist.order());
    if (!report.tooLarge) {
        period.jjj = report.jjj;
        period.iii = report.iii;
    }
    return report;
}

}  // namespace journal
