#pragma once
// The registration journal `jourfak`: the period, one row per invoice of the period in the
// order it was read, and the totals; the head repeated and the sheet number on every page.

#include "journal/journal_report.h"
#include "report/report_engine.h"

namespace journal {

class JournalReportLayout : public report::Layout {
public:
    explicit JournalReportLayout(JournalReport report);
    QString name() const override { return QStringLiteral("jourfak"); }
    // "Журнал учета выставленных счетов-фактур за период с 01.01.2012 по 31.03.2012".
    QString title() const override;
    void paint(QPainter& painter, QPagedPaintDevice& device) const override;

private:
    JournalReport report_;
};

}  // namespace journal
