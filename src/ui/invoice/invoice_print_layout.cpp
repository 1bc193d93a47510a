/*
 * Paints an invoice onto a paged device in two passes: the texts are first measured as blocks at
 * the device's resolution, then the page breaks are worked out from their heights, and the drawing
 * comes last. The layout kind selects the goods table: numbered forms take their columns from the
 * law tables, while older ones use a fixed eleven-column design. One column list feeds both the
 * table head and the cells of a line, so the two agree by position. The public class owns the form
 * and hands it to a Painter that lives for a single call. The height sums made while measuring
 * must repeat the steps made while drawing, or the text runs off the page.
 */
#include "invoice/invoice_print_layout.h"

#include "law/form_editions.h"
#include "law/rates.h"
#include "report/form_painter.h"
#include "report/form_text.h"

#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>

namespace invoice {
namespace {

using report::GridTable;
using report::TextBlock;

const Qt::Alignment kLeft = Qt::AlignLeft;
const Qt::Alignment kRight = Qt::AlignRight;
const Qt::Alignment kCentre = Qt::AlignHCenter;

// The goods table of a form: columns, head and the values of a line.
struct TableDesign {
    // Widths, alignments and numbers run in parallel: entry i belongs to column i. The head list
    // does not, since a group heading adds a cell of its own.
    std::vector<double> widths;
    std::vector<Qt::Alignment> alignments;
    // A head cell is text, first row, first column, rows spanned, columns spanned.
    std::vector<GridTable::HeadCell> head;
    QStringList numbers;
    int totalsSpan = 0;  // the columns "Всего к оплате" spans, up to the VAT column
};

// There is no default label, so a compiler that checks enum switches can point here when LineValue
// grows. Values that break out of the switch are centred.
Qt::Alignment alignmentOf(law::LineValue value) {
    using V = law::LineValue;
    switch (value) {
    case V::Tovar:
    case V::Strana:
    case V::Nomtam: return kLeft;
    case V::Kolvo:
    case V::Cena:
    case V::Stoim:
    case V::Akciz:
    case V::Sumnalog:
    case V::Stoimnds: return kRight;
    case V::RowNumber:
    case V::Kod1:
    case V::Edizm:
    case V::Stnds:
    case V::Kod2:
    case V::Dash: break;
    }
    return kCentre;
}

// The goods table of the 1137 form or an edition, from its columns: a column of a group
// sits under the group's heading, every other one spans both head rows.
TableDesign designOf(const std::vector<law::FormColumn>& columns) {
    TableDesign d;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const law::FormColumn& col = columns[c];
        const int at = int(c);
        d.widths.push_back(col.widthMm);
        d.alignments.push_back(alignmentOf(col.value));
        d.numbers << col.number;
        // A column without a group gets one head cell that starts in row 0 and is two rows high.
        if (col.group.isEmpty()) {
            d.head.push_back({col.heading, 0, at, 2, 1});
            continue;
        }
        // A group's heading is added once, at the first column of a run with equal group text.
        // With groups "", A, A, B the cell for A is made at column 1, where span grows to 2;
        // column 2 equals its left neighbour and adds just its own heading in row 1; column 3
        // starts B with span 1. Columns of one group must therefore stand next to each other, and
        // neighbouring groups with equal text merge.
        if (c == 0 || columns[c - 1].group != col.group) {
            int span = 1;
            while (c + std::size_t(span) < columns.size() && columns[c + std::size_t(span)].group == col.group) ++span;
            d.head.push_back({col.group, 0, at, 1, span});
        }
        d.head.push_back({col.heading, 1, at, 1, 1});
    }
    // The zero-based index of the VAT column is also the number of columns before it. With VAT at
    // index 7 the totals caption covers columns 0 to 6 and the VAT total falls into place under
    // its column.
    for (std::size_t c = 0; c < columns.size(); ++c) {
        if (columns[c].value == law::LineValue::Sumnalog) d.totalsSpan = int(c);
    }
    return d;
}

// The fixed design of the forms without line numbers. The flag changes the wording of four
// headings; widths and order stay the same. The order has to match lineValuesBefore2012. The
// widths add up to 277 mm, which is the 297 mm of a landscape A4 sheet less 20 mm.
TableDesign designBefore2012(bool before2006) {
    TableDesign d;
    d.widths = {62, 14, 16, 20, 26, 17, 15, 22, 26, 24, 35};
    d.alignments = {kLeft, kCentre, kRight, kRight, kRight, kRight, kCentre, kRight, kRight, kLeft, kLeft};
    const QStringList heads = {
        before2006 ? QStringLiteral("Наименование товара (описание выполненных работ, оказанных услуг)")
                   : QStringLiteral("Наименование товара (описание выполненных работ, оказанных услуг), имущественного права"),
        QStringLiteral("Единица измерения"),
        QStringLiteral("Количество"),
        QStringLiteral("Цена (тариф) за единицу измерения"),
        before2006 ? QStringLiteral("Стоимость товаров (работ, услуг), всего без налога")
                   : QStringLiteral("Стоимость товаров (работ, услуг), имущественных прав, всего без налога"),
        QStringLiteral("В том числе акциз"),
        QStringLiteral("Налоговая ставка"),
        QStringLiteral("Сумма налога"),
        before2006 ? QStringLiteral("Стоимость товаров (работ, услуг), всего с учетом налога")
                   : QStringLiteral("Стоимость товаров (работ, услуг), имущественных прав, всего с учетом налога"),
        QStringLiteral("Страна происхождения"),
        before2006 ? QStringLiteral("Номер грузовой таможенной декларации") : QStringLiteral("Номер таможенной декларации")};
    // A single head row here, so each cell spans one row and one column. The printed column
    // numbers start at 1.
    for (int c = 0; c < heads.size(); ++c) {
        d.head.push_back({heads[c], 0, c, 1, 1});
        d.numbers << QString::number(c + 1);
    }
    // Index 7 is the tax amount, so the caption spans the seven columns before it.
    d.totalsSpan = 7;
    return d;
}

// The rate is stored as text, so exemption is decided by the parsed kind and not by a zero tax
// amount: a line whose VAT is 0 under another kind of rate keeps its figure.
bool isExempt(const InvoiceLine& l) { return law::parseRate(l.stnds).kind == law::Rate::Kind::Exempt; }

// A line's cells on the 1137 form or an edition: each column's value, a dash where the
// program holds none. On an edition an exempt line reads «без НДС» for its VAT too.
QStringList lineValues(const std::vector<law::FormColumn>& columns, const InvoiceLine& l, int row, bool edition) {
    using V = law::LineValue;
    const QString dash = QStringLiteral("--");
    QStringList out;
    // Each case appends exactly one cell, which keeps the list as long as the column list. A case
    // that appended nothing would shift the cells after it one column to the left.
    for (const law::FormColumn& c : columns) {
        switch (c.value) {
        case V::RowNumber: out << QString::number(row); break;
        case V::Tovar: out << l.tovar; break;
        case V::Kod1: out << l.kod1; break;
        case V::Edizm: out << l.edizm; break;
        case V::Kolvo: out << report::quantityText(l.kolvo); break;
        case V::Cena: out << report::moneyText(l.cena); break;
        case V::Stoim: out << report::moneyText(l.stoim); break;
        // A zero excise is printed in words, not as 0.
        case V::Akciz: out << (l.akciz.isZero() ? QStringLiteral("без акциза") : report::moneyText(l.akciz)); break;
        case V::Stnds: out << l.stnds; break;
        // Outside an edition an exempt line still prints its stored tax amount.
        case V::Sumnalog:
            out << (edition && isExempt(l) ? QStringLiteral("без НДС") : report::moneyText(l.sumnalog));
            break;
        case V::Stoimnds: out << report::moneyText(l.stoimnds); break;
        case V::Kod2: out << l.kod2; break;
        case V::Strana: out << l.strana; break;
        // A blank declaration number turns into a dash on an edition; the 1137 form prints the
        // field as it is stored, even when empty.
        case V::Nomtam: out << (edition && l.nomtam.trimmed().isEmpty() ? dash : l.nomtam); break;
        case V::Dash: out << dash; break;
        }
    }
    return out;
}

// The cells stand in the column order of designBefore2012. Exempt lines get no special wording
// here; the stored tax amount is printed.
QStringList lineValuesBefore2012(const InvoiceLine& l) {
    const QString akciz = l.akciz.isZero() ? QStringLiteral("без акциза") : report::moneyText(l.akciz);
    return {l.tovar, l.edizm, report::quantityText(l.kolvo), report::moneyText(l.cena), report::moneyText(l.stoim),
            akciz, l.stnds, report::moneyText(l.sumnalog), report::moneyText(l.stoimnds), l.strana, l.nomtam};
}

// The edition of the current-law setting a layout prints, or none (the program's forms).
const law::FormEdition* editionOf(InvoiceLayout kind) {
    // The null result is what the rest of the painting tests to tell an edition from the program's
    // own forms. The pointer is kept in the Painter, so the edition it refers to has to outlive
    // the painting.
    switch (kind) {
    case InvoiceLayout::Fak981: return &law::formEdition(law::Edition::Ed981);
    case InvoiceLayout::Fak534: return &law::formEdition(law::Edition::Ed534);
    case InvoiceLayout::Fak1096: return &law::formEdition(law::Edition::Ed1096);
    case InvoiceLayout::Fak2026: return &law::formEdition(law::Edition::Ed2026);
    case InvoiceLayout::Fak:
    case InvoiceLayout::Fak1:
    case InvoiceLayout::Fak1New: break;
    }
    return nullptr;
}

// A header line: a caption, the value on an underline and, on the 2012 form, the line's
// number in brackets at the right end.
struct HeaderLine {
    // A header line is measured once and drawn later; its height already includes the gap to the
    // next line.
    TextBlock caption, value, number;
    // The number with its brackets, such as "(2а)". It is filled in on forms that do not print it
    // too, and it is the key by which an edition's added lines find their place.
    QString numberText;
    // Where the value starts, in device units from the left edge of the print area.
    double valueX = 0;
    double height = 0;
};

// A title line of captions and underlined values side by side.
struct TitleSegment {
    TextBlock text;
    bool value = false;
};

// A signature place: a caption, a line for the signature, a line for the name.
struct Signature {
    TextBlock caption, name, signHint, nameHint;
    // Widths in device units. A zero caption or signature width makes drawSignature leave that
    // part out.
    double captionWidth = 0, signWidth = 0, nameWidth = 0;
    double height = 0;
};

// Holds the form and the device by reference, so both must outlive it. The kind is turned into an
// edition once, in the constructor, and the methods then ask just for edition_ or for
// isNumberedForm.
class Painter {
public:
    Painter(InvoiceLayout kind, const InvoiceForm& form, QPagedPaintDevice& device)
        : kind_(kind), edition_(editionOf(kind)), form_(form), device_(device), units_(device) {}

    void paint(QPainter& p);

private:
    // Lengths in this class are written in millimetres and pass through here, which keeps the
    // layout the same on a printer and on a preview of another resolution.
    double mm(double v) const { return units_.mm(v); }
    HeaderLine headerLine(const QString& caption, const QString& value, const QString& number) const;
    Signature signature(const QString& caption, const QString& name, const QString& nameHint, double captionMm,
                        double nameMm) const;
    double drawHeaderLine(QPainter& p, const HeaderLine& line, double y) const;
    double drawSignature(QPainter& p, const Signature& s, double x, double y) const;
    void drawUnderline(QPainter& p, double x, double y, double width) const;

    InvoiceLayout kind_;
    const law::FormEdition* edition_;  // an edition of the 1137 form, or none
    const InvoiceForm& form_;
    QPagedPaintDevice& device_;
    report::Units units_;
};

// The value starts right after the caption, 2 mm on, but no further than 75 mm. On a 277 mm wide
// numbered form a 30 mm caption gives a value start of 32 mm and a value width of 277 - 32 - 10 -
// 2 = 233 mm. A 90 mm caption wraps within 75 mm and its value starts at 75.
HeaderLine Painter::headerLine(const QString& caption, const QString& value, const QString& number) const {
    HeaderLine l;
    // The right-hand 10 mm are kept for the line number on numbered forms; other forms give that
    // room to the value.
    const double numberWidth = isNumberedForm(kind_) ? mm(10) : 0;
    const QFont font = report::formFont(8);
    l.caption = TextBlock(caption, font, mm(75), &device_);
    l.valueX = std::min(mm(75), QFontMetricsF(font, &device_).horizontalAdvance(caption) + mm(2));
    const double valueWidth = device_.width() - l.valueX - numberWidth - mm(2);
    l.value = TextBlock(value, report::formFont(8, true), valueWidth, &device_);
    if (numberWidth > 0) l.number = TextBlock(number, font, numberWidth, &device_, Qt::AlignRight);
    l.numberText = number;
    // Whichever of caption and value wraps to more lines sets the height; 1.2 mm below it separate
    // the underline from the next line.
    l.height = std::max(l.caption.height(), l.value.height()) + mm(1.2);
    return l;
}

// The underline lies below the taller of the two blocks, so a value of several lines gets one rule
// at the bottom. The returned height is what the caller moves y by.
double Painter::drawHeaderLine(QPainter& p, const HeaderLine& l, double y) const {
    l.caption.draw(p, 0, y);
    l.value.draw(p, l.valueX, y);
    drawUnderline(p, l.valueX, y + std::max(l.caption.height(), l.value.height()), l.value.width());
    if (l.number.width() > 0) l.number.draw(p, device_.width() - l.number.width(), y);
    return l.height;
}

void Painter::drawUnderline(QPainter& p, double x, double y, double width) const {
    p.drawLine(QPointF(x, y), QPointF(x + width, y));
}

// Measures one signature place. With a 3 mm name, 2.5 mm hints and a 9 mm caption the lines need 4
// + 2.5 = 6.5 mm, the caption wins, and the height is 9 + 2 = 11 mm.
Signature Painter::signature(const QString& caption, const QString& name, const QString& nameHint, double captionMm,
                             double nameMm) const {
    Signature s;
    s.captionWidth = mm(captionMm);
    s.signWidth = mm(25);
    s.nameWidth = mm(nameMm);
    s.caption = TextBlock(caption, report::formFont(7.5), s.captionWidth, &device_);
    s.name = TextBlock(name, report::formFont(8), s.nameWidth, &device_, Qt::AlignHCenter);
    s.signHint = TextBlock(QStringLiteral("(подпись)"), report::formFont(6), s.signWidth, &device_, Qt::AlignHCenter);
    s.nameHint = TextBlock(nameHint, report::formFont(6), s.nameWidth, &device_, Qt::AlignHCenter);
    // The 4 mm minimum leaves room to sign above the line when the name is empty or one small
    // line. drawSignature uses the same minimum; the two must stay equal.
    const double lines = std::max(s.name.height(), mm(4)) + std::max(s.signHint.height(), s.nameHint.height());
    s.height = std::max(s.caption.height(), lines) + mm(2);
    return s;
}

// Draws from left to right: caption, signature line, name line, with the hints under their lines.
// Without a caption and a signature line the name line starts 2 mm after x.
double Painter::drawSignature(QPainter& p, const Signature& s, double x, double y) const {
    if (s.captionWidth > 0) s.caption.draw(p, x, y);
    double lineY = y + std::max(s.name.height(), mm(4));
    double at = x + s.captionWidth + mm(2);
    if (s.signWidth > 0) {
        drawUnderline(p, at, lineY, s.signWidth);
        s.signHint.draw(p, at, lineY);
        at += s.signWidth + mm(3);
    }
    // The name is lifted by its own height so that its bottom rests on the line.
    s.name.draw(p, at, lineY - s.name.height());
    drawUnderline(p, at, lineY, s.nameWidth);
    s.nameHint.draw(p, at, lineY);
    return s.height;
}

// The painter must already be active on the same device. Nothing is drawn until the page slices
// are known, because the first page's header and the closing block both take room from the goods
// table.
void Painter::paint(QPainter& p) {
    const InvoiceHeader& h = form_.header;
    const PrintValues& v = form_.values;
    const bool is2012 = isNumberedForm(kind_);
    p.setPen(QPen(Qt::black, mm(0.2)));
    // The bottom 5 mm of each page stay free for the sheet number.
    const double footer = mm(5);
    const double pageHeight = device_.height() - footer;
    const double pageWidth = device_.width();

    // Top right: which regulation the form belongs to.
    const QString annex = edition_ ? QString::fromUtf8(edition_->annex)
        : is2012
        ? QStringLiteral("Приложение № 1 к постановлению Правительства Российской Федерации от 26 декабря 2011 г. № 1137")
        : QStringLiteral("Приложение № 1 к Правилам ведения журналов учета полученных и выставленных счетов-фактур, "
                         "книг покупок и книг продаж при расчетах по налогу на добавленную стоимость");
    const TextBlock annexBlock(annex, report::formFont(6.5), mm(95), &device_, Qt::AlignRight);

    // The title line: number and date, and on the 2012 form the correction.
    auto titleLine = [&](const QString& first, const QString& number, const QString& date, const QString& lineNumber) {
        std::vector<TitleSegment> s;
        const QFont caption = report::formFont(11, true);
        const QFont value = report::formFont(11, true);
        // A segment is as wide as its text plus 2 mm, so it does not wrap, but no narrower than
        // minMm. A 9 mm invoice number would need 11 mm and gets the 25 mm of its underline.
        auto add = [&](const QString& text, bool isValue, double minMm) {
            const double natural = QFontMetricsF(isValue ? value : caption, &device_).horizontalAdvance(text) + mm(2);
            s.push_back({TextBlock(text, isValue ? value : caption, std::max(natural, mm(minMm)), &device_,
                                   isValue ? Qt::AlignHCenter : Qt::AlignLeft),
                         isValue});
        };
        add(first, false, 0);
        add(number, true, 25);
        add(QStringLiteral(" от "), false, 0);
        add(date, true, 45);
        // The line number has to remain the last segment: drawTitle moves the last one to the
        // right edge on numbered forms.
        if (is2012) add(QStringLiteral("(") + lineNumber + QStringLiteral(")"), false, 0);
        return s;
    };
    auto drawTitle = [&](const std::vector<TitleSegment>& segments, double y) {
        double x = 0, height = 0;
        // The tallest segment sets one common level, so the underlines of number and date lie on
        // the same height.
        for (const TitleSegment& s : segments) height = std::max(height, s.text.height());
        for (std::size_t i = 0; i < segments.size(); ++i) {
            const TitleSegment& s = segments[i];
            const double at = is2012 && i + 1 == segments.size() ? pageWidth - s.text.width() : x;
            s.text.draw(p, at, y);
            if (s.value) drawUnderline(p, at, y + height, s.text.width());
            x += s.text.width();
        }
        return height + mm(1.5);
    };
    const QString invoiceDate = report::longDateText(v.nday, v.nmes, v.nyear);
    const auto title = titleLine(QStringLiteral("СЧЕТ-ФАКТУРА № "), h.nomer.toQString(), invoiceDate, QStringLiteral("1"));
    std::vector<TitleSegment> correction;
    if (is2012) {
        // Number and date fall back to dashes separately; a correction with a number but year 0
        // prints the number and a dash for the date.
        const QString number = h.nomer1.trimmed().isEmpty() ? QStringLiteral("--") : h.nomer1.trimmed();
        const QString date = v.nyear1 == 0 ? QStringLiteral("--") : report::longDateText(v.nday1, v.nmes1, v.nyear1);
        correction = titleLine(QStringLiteral("ИСПРАВЛЕНИЕ № "), number, date, QStringLiteral("1а"));
    }

    std::vector<HeaderLine> lines;
    auto add = [&](const QString& caption, const QString& value, const QString& number) {
        // The brackets are added here, so the callers give the bare number, and the edition's
        // search below must add them as well.
        lines.push_back(headerLine(caption, value, QStringLiteral("(") + number + QStringLiteral(")")));
    };
    add(QStringLiteral("Продавец"), h.postav, QStringLiteral("2"));
    add(QStringLiteral("Адрес"), h.adpost, QStringLiteral("2а"));
    add(QStringLiteral("ИНН/КПП продавца"), report::pairText(h.innpost, h.kpppost), QStringLiteral("2б"));
    add(QStringLiteral("Грузоотправитель и его адрес"), report::pairText(h.grusoot, h.adgrusoot, QStringLiteral(", ")),
        QStringLiteral("3"));
    add(QStringLiteral("Грузополучатель и его адрес"), report::pairText(h.grusopol, h.adgrusopol, QStringLiteral(", ")),
        QStringLiteral("4"));
    // The date is joined on when it is valid: number 15 with a date reads "15 от 05.03.2012", and
    // without one just "15".
    QString payment = h.kdok.trimmed();
    if (h.datkdok.isValid()) payment += QStringLiteral(" от ") + report::dateText(h.datkdok);
    add(QStringLiteral("К платежно-расчетному документу № "), payment, QStringLiteral("5"));
    add(QStringLiteral("Покупатель"), h.pokup, QStringLiteral("6"));
    add(QStringLiteral("Адрес"), h.adpokup, QStringLiteral("6а"));
    add(QStringLiteral("ИНН/КПП покупателя"), report::pairText(h.innpokup, h.kpppokup), QStringLiteral("6б"));
    if (is2012)
        add(QStringLiteral("Валюта: наименование, код"), report::pairText(h.valnam, h.valkod, QStringLiteral(", ")),
            QStringLiteral("7"));
    if (edition_) {
        // The lines the edition adds, after the line of their place; the program holds no
        // value for them.
        for (const law::HeaderLineAdd& added : edition_->lines) {
            const QString after = QStringLiteral("(") + QString::fromUtf8(added.after) + QStringLiteral(")");
            // Lines inserted earlier take part in the search, so an added line may follow another
            // added one. If two name the same place, the later one lands directly after it, ahead
            // of the earlier. A place that is not found leaves the iterator at the end and the
            // line is appended.
            auto at = std::find_if(lines.begin(), lines.end(), [&](const HeaderLine& l) { return l.numberText == after; });
            if (at != lines.end()) ++at;
            HeaderLine line = headerLine(QString::fromUtf8(added.caption), QStringLiteral("--"),
                                         QStringLiteral("(") + QString::fromUtf8(added.number) + QStringLiteral(")"));
            // Inserting may move the whole vector, so the iterator is not reused; each round
            // searches anew.
            lines.insert(at, std::move(line));
        }
    }
    const TextBlock supplements(h.dopoln.trimmed(), report::formFont(8), pageWidth, &device_);

    // Repeats the steps of the first page's drawing below: annex, title, correction, header lines,
    // supplements and the gaps between them. With an 8 mm annex and 5 mm titles a numbered form
    // stands at 8 + 2 + 5 + 1.5 + 5 + 1.5 = 23 mm before the header lines. A gap changed here must
    // be changed there too.
    double headerHeight = annexBlock.height() + mm(2);
    for (const TitleSegment& s : title) headerHeight = std::max(headerHeight, annexBlock.height() + mm(2) + s.text.height());
    headerHeight += mm(1.5);
    if (is2012) headerHeight += correction.front().text.height() + mm(1.5);
    for (const HeaderLine& l : lines) headerHeight += l.height;
    if (!h.dopoln.trimmed().isEmpty()) headerHeight += supplements.height() + mm(1);
    headerHeight += mm(2);

    // The goods table and what follows it.
    const std::vector<law::FormColumn> columns = edition_ ? law::columnsOf(*edition_) : law::columns1137();
    // The design and the row values below must come from the same branch, or cells and columns
    // would not match.
    const TableDesign design = is2012 ? designOf(columns) : designBefore2012(kind_ == InvoiceLayout::Fak);
    GridTable table(&device_, design.widths, design.alignments, report::formFont(6), report::formFont(7));
    table.setHead(design.head, design.numbers);
    std::vector<GridTable::Row> rows;
    std::vector<double> heights;
    rows.reserve(form_.lines.size());
    for (const InvoiceLine& line : form_.lines) {
        // The row number is taken before the row is appended, so the first line is 1. The heights
        // list stays parallel to the rows and is what the pagination reads.
        rows.push_back(table.measure(is2012 ? lineValues(columns, line, int(rows.size()) + 1, edition_ != nullptr)
                                            : lineValuesBefore2012(line)));
        heights.push_back(rows.back().height);
    }
    const QString totalsCaption = edition_ ? QString::fromUtf8(edition_->totalsCaption) : QStringLiteral("Всего к оплате");
    std::vector<GridTable::Cell> totalCells;
    if (edition_) {
        // The totals under columns 5, 8 and 9, «Х» under 6; «без НДС» under 8 when every
        // line is exempt.
        const bool exempt = !form_.lines.empty() &&
                            std::all_of(form_.lines.begin(), form_.lines.end(), [](const InvoiceLine& l) { return isExempt(l); });
        // Counts the columns before the cost column, which the caption then spans. With the cost
        // at index 6 the caption covers 0 to 5 and the loop goes on from 6, one cell per column,
        // so the spans add up to the full table.
        int span = 0;
        while (span < int(columns.size()) && columns[std::size_t(span)].value != law::LineValue::Stoim) ++span;
        totalCells.push_back({totalsCaption, span, Qt::AlignLeft});
        for (std::size_t c = std::size_t(span); c < columns.size(); ++c) {
            switch (columns[c].value) {
            case law::LineValue::Stoim: totalCells.push_back({report::moneyText(h.summas)}); break;
            case law::LineValue::Akciz: totalCells.push_back({QStringLiteral("Х"), 1, Qt::AlignHCenter}); break;
            case law::LineValue::Sumnalog:
                // The exempt wording needs at least one line: all_of is true for an empty list, so
                // without the emptiness test an invoice without lines would read as exempt.
                totalCells.push_back({exempt ? QStringLiteral("без НДС") : report::moneyText(h.nds)});
                break;
            case law::LineValue::Stoimnds: totalCells.push_back({report::moneyText(h.summands)}); break;
            default: totalCells.push_back({QString()}); break;
            }
        }
    } else {
        // The total with VAT is placed directly right of the VAT amount. In the eleven-column
        // design that makes 7 + 1 + 1 filled columns and rest = 11 - 7 - 2 = 2 blank ones.
        totalCells = {{totalsCaption, design.totalsSpan, Qt::AlignLeft},
                      {report::moneyText(h.nds)},
                      {report::moneyText(h.summands)}};
        const int rest = int(design.widths.size()) - design.totalsSpan - 2;
        for (int c = 0; c < rest; ++c) totalCells.push_back({QString()});
    }
    GridTable::Row totals = table.measure(std::move(totalCells));
    // The caption is set again in bold once the table has measured the row, because the width of
    // the spanned cell is known only then.
    totals.blocks.front() = TextBlock(totalsCaption, report::formFont(7.5, true), totals.blocks.front().width(), &device_);
    const TextBlock words(QStringLiteral("Сумма прописью: ") + v.itog1, report::formFont(8, true), pageWidth, &device_);

    // The right-hand signature of each pair starts at the middle of the page. A place takes 45 + 2
    // + 25 + 3 + 45 = 120 mm, which fits the 138.5 mm half of a 277 mm page.
    const double half = pageWidth / 2;
    const Signature director = signature(is2012 ? QStringLiteral("Руководитель организации или иное уполномоченное лицо")
                                                : QStringLiteral("Руководитель организации"),
                                         h.dir, QStringLiteral("(ф.и.о.)"), 45, 45);
    const Signature accountant = signature(is2012 ? QStringLiteral("Главный бухгалтер или иное уполномоченное лицо")
                                                  : QStringLiteral("Главный бухгалтер"),
                                           h.bux, QStringLiteral("(ф.и.о.)"), 45, 45);
    const Signature entrepreneur = signature(edition_ ? QString::fromUtf8(edition_->entrepreneur)
                                                      : QStringLiteral("Индивидуальный предприниматель"),
                                             QString(), QStringLiteral("(ф.и.о.)"), 45, 45);
    Signature registration = signature(QString(), QString(),
                                       edition_ ? QString::fromUtf8(edition_->registrationHint)
                                                : QStringLiteral("(реквизиты свидетельства о государственной регистрации "
                                                                 "индивидуального предпринимателя)"),
                                       0, 110);
    // Set after measuring: this place has no signature, just a line for the certificate's details.
    // drawSignature then skips the signature line and the shift that goes with it.
    registration.signWidth = 0;
    const TextBlock note(QStringLiteral("Примечание. Первый экземпляр - покупателю, второй экземпляр - продавцу."),
                         report::formFont(7), pageWidth, &device_);
    // The program's own forms carry the note; an edition decides by its flag.
    const bool withNote = !edition_ || edition_->note;
    // Mirrors the gaps of the tail drawing below, beginning with the 3 mm after the amount in
    // words. Places of 11 and 9 mm, then 8.5 and 10 mm, and a 3 mm note give 3 + 11 + 2 + 10 + 2 +
    // 3 = 31 mm.
    const double signatures = mm(3) + std::max(director.height, accountant.height) + mm(2) +
                              std::max(entrepreneur.height, registration.height) + mm(2) + (withNote ? note.height() : 0);
    const double tail = totals.height + mm(2) + words.height() + signatures;

    // The first page offers what the header leaves, later pages the full height. The tail goes in
    // as one height, so totals, words and signatures are placed as a block on the slice marked for
    // it.
    const std::vector<report::PageSlice> pages =
        report::paginate(pageHeight - headerHeight, pageHeight, table.headHeight(), heights, tail);

    for (std::size_t page = 0; page < pages.size(); ++page) {
        // The device already stands on its first page, so a new one is started just before the
        // second and later slices; this leaves no blank sheet at the end.
        if (page > 0) device_.newPage();
        double y = 0;
        if (page == 0) {
            annexBlock.draw(p, pageWidth - annexBlock.width(), 0);
            y = annexBlock.height() + mm(2);
            y += drawTitle(title, y);
            if (is2012) y += drawTitle(correction, y);
            for (const HeaderLine& l : lines) y += drawHeaderLine(p, l, y);
            if (!h.dopoln.trimmed().isEmpty()) {
                supplements.draw(p, 0, y);
                y += supplements.height() + mm(1);
            }
            y += mm(2);
        }
        y = table.drawSlice(p, rows, pages[page], totals, y);
        if (pages[page].tail) {
            // The y returned by drawSlice is taken as the top of the totals row, hence the step
            // over its height here.
            y += totals.height + mm(2);
            words.draw(p, 0, y);
            y += words.height() + mm(3);
            // Both places of a row start at the same y, and the taller one sets where the next row
            // begins.
            const double row1 = std::max(drawSignature(p, director, 0, y), drawSignature(p, accountant, half, y));
            y += row1 + mm(2);
            const double row2 = std::max(drawSignature(p, entrepreneur, 0, y), drawSignature(p, registration, half, y));
            y += row2 + mm(2);
            if (withNote) note.draw(p, 0, y);
        }
        report::drawSheetNumber(p, device_, int(page) + 1, int(pages.size()));
    }
}

}  // namespace

// The form is taken by value and moved in, so the layout does not depend on the window or record
// it came from.
InvoicePrintLayout::InvoicePrintLayout(InvoiceLayout kind, InvoiceForm form) : kind_(kind), form_(std::move(form)) {}

QString InvoicePrintLayout::name() const { return QString::fromLatin1(layoutName(kind_)); }

// Uses the header's date field, whereas the painted title line is composed from the day, month and
// year among the form's values.
QString InvoicePrintLayout::title() const {
    QString title = QStringLiteral("Счет-фактура № ") + form_.header.nomer.toQString();
    if (form_.header.dats.isValid()) title += QStringLiteral(" от ") + report::dateText(form_.header.dats);
    return title;
}

// Measures afresh on every call, so one layout object can serve devices of different size and
// resolution in turn.
void InvoicePrintLayout::paint(QPainter& painter, QPagedPaintDevice& device) const {
    Painter(kind_, form_, device).paint(painter);
}

// The invoice's own date picks the form; the form is copied into the layout.
std::unique_ptr<InvoicePrintLayout> layoutForInvoice(const InvoiceForm& form, bool currentLaw) {
    return std::make_unique<InvoicePrintLayout>(formLayoutFor(form.header.dats, currentLaw), form);
}

}  // namespace invoice
