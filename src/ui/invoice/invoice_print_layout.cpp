#include "invoice/invoice_print_layout.h"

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
    std::vector<double> widths;
    std::vector<Qt::Alignment> alignments;
    std::vector<GridTable::HeadCell> head;
    QStringList numbers;
    int totalsSpan;  // the columns "Всего к оплате" spans, up to the VAT column
};

TableDesign design2012() {
    TableDesign d;
    d.widths = {49, 9, 19, 15, 19, 23, 17, 14, 21, 23, 12, 20, 36};
    d.alignments = {kLeft, kCentre, kCentre, kRight, kRight, kRight, kRight, kCentre, kRight, kRight, kCentre, kLeft, kLeft};
    auto whole = [](int column, const char* text) { return GridTable::HeadCell{QString::fromUtf8(text), 0, column, 2, 1}; };
    d.head = {whole(0, "Наименование товара (описание выполненных работ, оказанных услуг), имущественного права"),
              {QStringLiteral("Единица измерения"), 0, 1, 1, 2},
              {QStringLiteral("код"), 1, 1, 1, 1},
              {QStringLiteral("условное обозначение (национальное)"), 1, 2, 1, 1},
              whole(3, "Количество (объем)"),
              whole(4, "Цена (тариф) за единицу измерения"),
              whole(5, "Стоимость товаров (работ, услуг), имущественных прав без налога - всего"),
              whole(6, "В том числе сумма акциза"),
              whole(7, "Налоговая ставка"),
              whole(8, "Сумма налога, предъявляемая покупателю"),
              whole(9, "Стоимость товаров (работ, услуг), имущественных прав с налогом - всего"),
              {QStringLiteral("Страна происхождения товара"), 0, 10, 1, 2},
              {QStringLiteral("цифровой код"), 1, 10, 1, 1},
              {QStringLiteral("краткое наименование"), 1, 11, 1, 1},
              whole(12, "Номер таможенной декларации")};
    d.numbers = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("2а"), QStringLiteral("3"),
                 QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"),
                 QStringLiteral("8"), QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("10а"),
                 QStringLiteral("11")};
    d.totalsSpan = 8;
    return d;
}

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
    for (int c = 0; c < heads.size(); ++c) {
        d.head.push_back({heads[c], 0, c, 1, 1});
        d.numbers << QString::number(c + 1);
    }
    d.totalsSpan = 7;
    return d;
}

QStringList lineValues(InvoiceLayout kind, const InvoiceLine& l) {
    const QString akciz = l.akciz.isZero() ? QStringLiteral("без акциза") : report::moneyText(l.akciz);
    if (kind == InvoiceLayout::Fak1New) {
        return {l.tovar, l.kod1, l.edizm, report::quantityText(l.kolvo), report::moneyText(l.cena),
                report::moneyText(l.stoim), akciz, l.stnds, report::moneyText(l.sumnalog),
                report::moneyText(l.stoimnds), l.kod2, l.strana, l.nomtam};
    }
    return {l.tovar, l.edizm, report::quantityText(l.kolvo), report::moneyText(l.cena), report::moneyText(l.stoim),
            akciz, l.stnds, report::moneyText(l.sumnalog), report::moneyText(l.stoimnds), l.strana, l.nomtam};
}

// A header line: a caption, the value on an underline and, on the 2012 form, the line's
// number in brackets at the right end.
struct HeaderLine {
    TextBlock caption, value, number;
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
    double captionWidth = 0, signWidth = 0, nameWidth = 0;
    double height = 0;
};

class Painter {
public:
    Painter(InvoiceLayout kind, const InvoiceForm& form, QPagedPaintDevice& device)
        : kind_(kind), form_(form), device_(device), units_(device) {}

    void paint(QPainter& p);

private:
    double mm(double v) const { return units_.mm(v); }
    HeaderLine headerLine(const QString& caption, const QString& value, const QString& number) const;
    Signature signature(const QString& caption, const QString& name, const QString& nameHint, double captionMm,
                        double nameMm) const;
    double drawHeaderLine(QPainter& p, const HeaderLine& line, double y) const;
    double drawSignature(QPainter& p, const Signature& s, double x, double y) const;
    void drawUnderline(QPainter& p, double x, double y, double width) const;

    InvoiceLayout kind_;
    const InvoiceForm& form_;
    QPagedPaintDevice& device_;
    report::Units units_;
};

HeaderLine Painter::headerLine(const QString& caption, const QString& value, const QString& number) const {
    HeaderLine l;
    const double numberWidth = kind_ == InvoiceLayout::Fak1New ? mm(10) : 0;
    const QFont font = report::formFont(8);
    l.caption = TextBlock(caption, font, mm(75), &device_);
    l.valueX = std::min(mm(75), QFontMetricsF(font, &device_).horizontalAdvance(caption) + mm(2));
    const double valueWidth = device_.width() - l.valueX - numberWidth - mm(2);
    l.value = TextBlock(value, report::formFont(8, true), valueWidth, &device_);
    if (numberWidth > 0) l.number = TextBlock(number, font, numberWidth, &device_, Qt::AlignRight);
    l.height = std::max(l.caption.height(), l.value.height()) + mm(1.2);
    return l;
}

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
    const double lines = std::max(s.name.height(), mm(4)) + std::max(s.signHint.height(), s.nameHint.height());
    s.height = std::max(s.caption.height(), lines) + mm(2);
    return s;
}

double Painter::drawSignature(QPainter& p, const Signature& s, double x, double y) const {
    if (s.captionWidth > 0) s.caption.draw(p, x, y);
    double lineY = y + std::max(s.name.height(), mm(4));
    double at = x + s.captionWidth + mm(2);
    if (s.signWidth > 0) {
        drawUnderline(p, at, lineY, s.signWidth);
        s.signHint.draw(p, at, lineY);
        at += s.signWidth + mm(3);
    }
    s.name.draw(p, at, lineY - s.name.height());
    drawUnderline(p, at, lineY, s.nameWidth);
    s.nameHint.draw(p, at, lineY);
    return s.height;
}

void Painter::paint(QPainter& p) {
    const InvoiceHeader& h = form_.header;
    const PrintValues& v = form_.values;
    const bool is2012 = kind_ == InvoiceLayout::Fak1New;
    p.setPen(QPen(Qt::black, mm(0.2)));
    const double footer = mm(5);
    const double pageHeight = device_.height() - footer;
    const double pageWidth = device_.width();

    // Top right: which regulation the form belongs to.
    const QString annex = is2012
        ? QStringLiteral("Приложение № 1 к постановлению Правительства Российской Федерации от 26 декабря 2011 г. № 1137")
        : QStringLiteral("Приложение № 1 к Правилам ведения журналов учета полученных и выставленных счетов-фактур, "
                         "книг покупок и книг продаж при расчетах по налогу на добавленную стоимость");
    const TextBlock annexBlock(annex, report::formFont(6.5), mm(95), &device_, Qt::AlignRight);

    // The title line: number and date, and on the 2012 form the correction.
    auto titleLine = [&](const QString& first, const QString& number, const QString& date, const QString& lineNumber) {
        std::vector<TitleSegment> s;
        const QFont caption = report::formFont(11, true);
        const QFont value = report::formFont(11, true);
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
        if (is2012) add(QStringLiteral("(") + lineNumber + QStringLiteral(")"), false, 0);
        return s;
    };
    auto drawTitle = [&](const std::vector<TitleSegment>& segments, double y) {
        double x = 0, height = 0;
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
        const QString number = h.nomer1.trimmed().isEmpty() ? QStringLiteral("--") : h.nomer1.trimmed();
        const QString date = v.nyear1 == 0 ? QStringLiteral("--") : report::longDateText(v.nday1, v.nmes1, v.nyear1);
        correction = titleLine(QStringLiteral("ИСПРАВЛЕНИЕ № "), number, date, QStringLiteral("1а"));
    }

    std::vector<HeaderLine> lines;
    auto add = [&](const QString& caption, const QString& value, const QString& number) {
        lines.push_back(headerLine(caption, value, QStringLiteral("(") + number + QStringLiteral(")")));
    };
    add(QStringLiteral("Продавец"), h.postav, QStringLiteral("2"));
    add(QStringLiteral("Адрес"), h.adpost, QStringLiteral("2а"));
    add(QStringLiteral("ИНН/КПП продавца"), report::pairText(h.innpost, h.kpppost), QStringLiteral("2б"));
    add(QStringLiteral("Грузоотправитель и его адрес"), report::pairText(h.grusoot, h.adgrusoot, QStringLiteral(", ")),
        QStringLiteral("3"));
    add(QStringLiteral("Грузополучатель и его адрес"), report::pairText(h.grusopol, h.adgrusopol, QStringLiteral(", ")),
        QStringLiteral("4"));
    QString payment = h.kdok.trimmed();
    if (h.datkdok.isValid()) payment += QStringLiteral(" от ") + report::dateText(h.datkdok);
    add(QStringLiteral("К платежно-расчетному документу № "), payment, QStringLiteral("5"));
    add(QStringLiteral("Покупатель"), h.pokup, QStringLiteral("6"));
    add(QStringLiteral("Адрес"), h.adpokup, QStringLiteral("6а"));
    add(QStringLiteral("ИНН/КПП покупателя"), report::pairText(h.innpokup, h.kpppokup), QStringLiteral("6б"));
    if (is2012)
        add(QStringLiteral("Валюта: наименование, код"), report::pairText(h.valnam, h.valkod, QStringLiteral(", ")),
            QStringLiteral("7"));
    const TextBlock supplements(h.dopoln.trimmed(), report::formFont(8), pageWidth, &device_);

    double headerHeight = annexBlock.height() + mm(2);
    for (const TitleSegment& s : title) headerHeight = std::max(headerHeight, annexBlock.height() + mm(2) + s.text.height());
    headerHeight += mm(1.5);
    if (is2012) headerHeight += correction.front().text.height() + mm(1.5);
    for (const HeaderLine& l : lines) headerHeight += l.height;
    if (!h.dopoln.trimmed().isEmpty()) headerHeight += supplements.height() + mm(1);
    headerHeight += mm(2);

    // The goods table and what follows it.
    const TableDesign design = is2012 ? design2012() : designBefore2012(kind_ == InvoiceLayout::Fak);
    GridTable table(&device_, design.widths, design.alignments, report::formFont(6), report::formFont(7));
    table.setHead(design.head, design.numbers);
    std::vector<GridTable::Row> rows;
    std::vector<double> heights;
    rows.reserve(form_.lines.size());
    for (const InvoiceLine& line : form_.lines) {
        rows.push_back(table.measure(lineValues(kind_, line)));
        heights.push_back(rows.back().height);
    }
    std::vector<GridTable::Cell> totalCells = {{QStringLiteral("Всего к оплате"), design.totalsSpan, Qt::AlignLeft},
                                               {report::moneyText(h.nds)},
                                               {report::moneyText(h.summands)}};
    const int rest = int(design.widths.size()) - design.totalsSpan - 2;
    for (int c = 0; c < rest; ++c) totalCells.push_back({QString()});
    GridTable::Row totals = table.measure(std::move(totalCells));
    totals.blocks.front() = TextBlock(QStringLiteral("Всего к оплате"), report::formFont(7.5, true),
                                      totals.blocks.front().width(), &device_);
    const TextBlock words(QStringLiteral("Сумма прописью: ") + v.itog1, report::formFont(8, true), pageWidth, &device_);

    const double half = pageWidth / 2;
    const Signature director = signature(is2012 ? QStringLiteral("Руководитель организации или иное уполномоченное лицо")
                                                : QStringLiteral("Руководитель организации"),
                                         h.dir, QStringLiteral("(ф.и.о.)"), 45, 45);
    const Signature accountant = signature(is2012 ? QStringLiteral("Главный бухгалтер или иное уполномоченное лицо")
                                                  : QStringLiteral("Главный бухгалтер"),
                                           h.bux, QStringLiteral("(ф.и.о.)"), 45, 45);
    const Signature entrepreneur =
        signature(QStringLiteral("Индивидуальный предприниматель"), QString(), QStringLiteral("(ф.и.о.)"), 45, 45);
    Signature registration = signature(QString(), QString(),
                                       QStringLiteral("(реквизиты свидетельства о государственной регистрации "
                                                      "индивидуального предпринимателя)"),
                                       0, 110);
    registration.signWidth = 0;
    const TextBlock note(QStringLiteral("Примечание. Первый экземпляр - покупателю, второй экземпляр - продавцу."),
                         report::formFont(7), pageWidth, &device_);
    const double signatures = mm(3) + std::max(director.height, accountant.height) + mm(2) +
                              std::max(entrepreneur.height, registration.height) + mm(2) + note.height();
    const double tail = totals.height + mm(2) + words.height() + signatures;

    const std::vector<report::PageSlice> pages =
        report::paginate(pageHeight - headerHeight, pageHeight, table.headHeight(), heights, tail);

    for (std::size_t page = 0; page < pages.size(); ++page) {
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
            y += totals.height + mm(2);
            words.draw(p, 0, y);
            y += words.height() + mm(3);
            const double row1 = std::max(drawSignature(p, director, 0, y), drawSignature(p, accountant, half, y));
            y += row1 + mm(2);
            const double row2 = std::max(drawSignature(p, entrepreneur, 0, y), drawSignature(p, registration, half, y));
            y += row2 + mm(2);
            note.draw(p, 0, y);
        }
        report::drawSheetNumber(p, device_, int(page) + 1, int(pages.size()));
    }
}

}  // namespace

InvoicePrintLayout::InvoicePrintLayout(InvoiceLayout kind, InvoiceForm form) : kind_(kind), form_(std::move(form)) {}

QString InvoicePrintLayout::name() const { return QString::fromLatin1(layoutName(kind_)); }

QString InvoicePrintLayout::title() const {
    QString title = QStringLiteral("Счет-фактура № ") + form_.header.nomer.toQString();
    if (form_.header.dats.isValid()) title += QStringLiteral(" от ") + report::dateText(form_.header.dats);
    return title;
}

void InvoicePrintLayout::paint(QPainter& painter, QPagedPaintDevice& device) const {
    Painter(kind_, form_, device).paint(painter);
}

std::unique_ptr<InvoicePrintLayout> layoutForInvoice(const InvoiceForm& form) {
    return std::make_unique<InvoicePrintLayout>(layoutFor(form.header.dats), form);
}

}  // namespace invoice
