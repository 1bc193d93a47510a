/*
 * Draws the invoice journal as a paged table with a heading on the first page. Every row is
 * measured before anything is drawn, because the page breaks depend on the row heights and each
 * sheet number is drawn together with the total number of sheets. Nothing measured is kept between
 * calls, so each call to paint() fits the device it is given.
 */
#include "journal/journal_report_layout.h"

#include "report/form_painter.h"
#include "report/form_text.h"

#include <QPagedPaintDevice>
#include <QPainter>

namespace journal {

JournalReportLayout::JournalReportLayout(JournalReport report) : report_(std::move(report)) {}

QString JournalReportLayout::title() const {
    return QStringLiteral("Журнал учета выставленных счетов-фактур за период с %1 по %2")
        .arg(report::dateText(report_.ddd1), report::dateText(report_.ddd2));
}

void JournalReportLayout::paint(QPainter& p, QPagedPaintDevice& device) const {
    const report::Units units(device);
    const double pageWidth = device.width();
    const double pageHeight = device.height() - units.mm(5);
    p.setPen(QPen(Qt::black, units.mm(0.2)));

    const report::TextBlock title(QStringLiteral("Журнал учета выставленных счетов-фактур"), report::formFont(12, true),
                                  pageWidth, &device, Qt::AlignHCenter);
    const report::TextBlock period(QStringLiteral("за период с %1 по %2")
                                       .arg(report::dateText(report_.ddd1), report::dateText(report_.ddd2)),
                                   report::formFont(10), pageWidth, &device, Qt::AlignHCenter);
    // This sum must match the steps of y on the first page below; otherwise the table would start
    // at a different height from the one the page breaks were computed for.
    const double header = title.height() + units.mm(1) + period.height() + units.mm(4);

    const Qt::Alignment left = Qt::AlignLeft, right = Qt::AlignRight, centre = Qt::AlignHCenter;
    // Eight widths, adding up to 277, and eight alignments; the captions and the cells of each row
    // follow the same column order.
    report::GridTable table(&device, {12, 24, 26, 40, 85, 36, 27, 27}, {right, centre, right, left, left, centre, right, right},
                            report::formFont(7.5, true), report::formFont(8));
    const QStringList heads = {QStringLiteral("№ п/п"),
                               QStringLiteral("Дата выставления"),
                               QStringLiteral("Номер счета-фактуры"),
                               QStringLiteral("Номер и дата исправления"),
                               QStringLiteral("Наименование покупателя"),
                               QStringLiteral("ИНН/КПП покупателя"),
                               QStringLiteral("Стоимость с НДС"),
                               QStringLiteral("в т.ч. НДС")};
    std::vector<report::GridTable::HeadCell> head;
    QStringList numbers;
    for (int c = 0; c < heads.size(); ++c) {
        head.push_back({heads[c], 0, c, 1, 1});
        numbers << QString::number(c + 1);
    }
    table.setHead(head, numbers);

    std::vector<report::GridTable::Row> rows;
    std::vector<double> heights;
    rows.reserve(report_.rows.size());
    heights.reserve(report_.rows.size());
    int number = 0;
    for (const JournalReportRow& r : report_.rows) {
        // Stays empty without a correction number, even if a correction date is present. Number 2
        // dated 5 February 2012 gives "2 от 05.02.2012"; without a valid date it gives just "2".
        QString correction;
        if (!r.nomer1.trimmed().isEmpty()) {
            correction = r.nomer1.trimmed();
            if (r.dats1.isValid()) correction += QStringLiteral(" от ") + report::dateText(r.dats1);
        }
        rows.push_back(table.measure(QStringList{QString::number(++number), report::dateText(r.dats), r.nomer.toQString(),
                                                 correction, r.pokup, report::pairText(r.innpokup, r.kpppokup),
                                                 report::moneyText(r.summands), report::moneyText(r.nds)}));
        // Kept index for index with rows: the pages are computed from the heights alone and then
        // applied to the rows.
        heights.push_back(rows.back().height);
    }
    // The caption spans the first six columns, so jjj falls under the seventh, the cost with tax,
    // and iii under the eighth, the tax.
    report::GridTable::Row totals = table.measure(std::vector<report::GridTable::Cell>{
        {QStringLiteral("Итого"), 6, Qt::AlignLeft}, {report::moneyText(report_.jjj)}, {report::moneyText(report_.iii)}});

    // The first page has less room because of the heading; later pages offer the full height. The
    // head and totals heights are passed too, since they take space besides the rows.
    const std::vector<report::PageSlice> pages =
        report::paginate(pageHeight - header, pageHeight, table.headHeight(), heights, totals.height);
    for (std::size_t page = 0; page < pages.size(); ++page) {
        // The painter already stands on the first page, so a new one is started only from the
        // second slice on.
        if (page > 0) device.newPage();
        double y = 0;
        if (page == 0) {
            title.draw(p, 0, 0);
            y = title.height() + units.mm(1);
            period.draw(p, 0, y);
            y += period.height() + units.mm(4);
        }
        table.drawSlice(p, rows, pages[page], totals, y);
        report::drawSheetNumber(p, device, int(page) + 1, int(pages.size()));
    }
}

}  // namespace journal
