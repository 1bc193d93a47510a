#pragma once
// What the registration journal draws: the period, its two totals and one row per invoice
// of the period, read from the invoice table in a given order.

#include "data/decimal.h"
#include "data/table.h"
#include "state/app_state.h"

#include <QDate>
#include <QString>

#include <vector>

namespace journal {

struct JournalReportRow {
    data::Decimal nomer;
    QDate dats;
    QString nomer1;  // correction number and date
    QDate dats1;
    QString pokup, innpokup, kpppokup;
    data::Decimal summands;  // total with VAT
    data::Decimal nds;       // VAT
};

struct JournalReport {
    QDate ddd1, ddd2;
    // The registration journal's totals over the rows (queries/period_totals.h):
    data::Decimal jjj;  // sum of summands
    data::Decimal iii;  // sum of nds, whatever its sign
    std::vector<JournalReportRow> rows;
    bool tooLarge = false;  // a total past what a Decimal holds: the totals are not to be used
};

// The invoices of `regist` not marked deleted that belong to the period, in the table's
// order `order` (0: storage order; ties in storage order), with their totals. The table's
// cursor and restriction are left alone.
JournalReport buildJournalReport(const data::Table& regist, const QDate& ddd1, const QDate& ddd2, int order);

// The registration journal of the chosen period `ddd1`..`ddd2` in the table's active order,
// its totals left in `jjj` and `iii` (a report whose totals are too large leaves them alone).
JournalReport registrationJournal(state::Period& period, const data::Table& regist);

}  // namespace journal
