/*
 * Measures and draws printed forms: text blocks, ruled tables with a head, and the split of table
 * rows into pages. Sizes are worked out first, in units of the target device, and drawing reuses
 * the stored blocks without wrapping again. Row heights from measure() are the kind of input
 * paginate() works on, and its slices say which rows go on which page. The painter must therefore
 * draw at the resolution of the device used for measuring.
 */
#include "report/form_painter.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QTextOption>

#include <algorithm>

namespace report {
namespace {

const char* const kFontFolder = "/usr/share/fonts/truetype/dejavu/";
const char* const kFontFiles[] = {"DejaVuSansCondensed.ttf", "DejaVuSansCondensed-Bold.ttf"};

}  // namespace

// The static initialiser runs once per process, so the files are registered a single time and
// later calls return the stored name, the fallback included.
QString ensureFormFonts() {
    static const QString family = [] {
        QString loaded;
        for (const char* file : kFontFiles) {
            const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(kFontFolder) + QLatin1String(file));
            // addApplicationFont() returns -1 on failure; the other file can still supply the
            // family.
            if (id < 0) continue;
            // The file names its family both as "DejaVu Sans" and "DejaVu Sans Condensed";
            // the second finds the narrow face whatever else the system has installed.
            for (const QString& name : QFontDatabase::applicationFontFamilies(id))
                if (loaded.isEmpty() || name.contains(QLatin1String("Condensed"))) loaded = name;
        }
        if (loaded.isEmpty()) {
            qWarning("Шрифт бланков не найден в %s; используется шрифт по умолчанию", kFontFolder);
            loaded = QFont().family();
        }
        return loaded;
    }();
    return family;
}

QFont formFont(double pointSize, bool bold) {
    QFont font(ensureFormFonts());
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    font.setKerning(false);
    return font;
}

// Units per millimetre, from 25.4 mm to the inch: at 600 dpi about 23.62. The horizontal
// resolution alone sets the scale.
Units::Units(const QPaintDevice& device) : perMm_(device.logicalDpiX() / 25.4) {}

TextBlock::TextBlock(const QString& text, const QFont& font, double width, QPaintDevice* device,
                     Qt::Alignment alignment)
    : text_(text), font_(font), alignment_(alignment), width_(width) {
    // Metrics taken for the device itself; screen metrics would give wrong widths and breaks on a
    // printer.
    const QFontMetricsF metrics(font, device);
    // Text without a line feed that fits the width needs no layout object; draw() then prints it
    // directly.
    if (!text.contains(QLatin1Char('\n')) && metrics.horizontalAdvance(text) <= width) {
        height_ = metrics.height();
        return;
    }
    singleLine_ = false;
    QString wrapped = text;
    // QTextLayout does not break at a line feed, only at the Unicode line separator.
    wrapped.replace(QLatin1Char('\n'), QChar::LineSeparator);
    // QTextLayout cannot be copied; the shared pointer lets copies of a block use one finished
    // layout.
    layout_ = std::make_shared<QTextLayout>(wrapped, font, device);
    QTextOption option(alignment & Qt::AlignHorizontal_Mask);
    // A word is split only when it does not fit on a line by itself.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout_->setTextOption(option);
    layout_->beginLayout();
    double y = 0;
    for (;;) {
        // An invalid line means the text is used up. The width has to be set before height() is
        // read, since it decides how much text the line takes.
        QTextLine line = layout_->createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout_->endLayout();
    height_ = std::max(y, metrics.height());
}

// The point x, y is the top left corner of the block. Empty text draws nothing but still has the
// height of one line, so an empty cell keeps its row open.
void TextBlock::draw(QPainter& painter, double x, double y) const {
    if (singleLine_) {
        if (text_.isEmpty()) return;
        painter.setFont(font_);
        painter.drawText(QRectF(x, y, width_, height_),
                         int(alignment_ & Qt::AlignHorizontal_Mask) | Qt::AlignTop | Qt::TextSingleLine, text_);
        return;
    }
    layout_->draw(&painter, QPointF(x, y));
}

// Column widths arrive in millimetres and are kept in device units. The device pointer is kept for
// later measuring, so the device must outlive those calls.
GridTable::GridTable(QPaintDevice* device, std::vector<double> widthsMm, std::vector<Qt::Alignment> alignments,
                     const QFont& headFont, const QFont& bodyFont)
    : device_(device), alignments_(std::move(alignments)), headFont_(headFont), bodyFont_(bodyFont) {
    const Units units(*device);
    for (double w : widthsMm) widths_.push_back(units.mm(w));
    // Columns without a given alignment become left-aligned, and surplus alignments are dropped.
    alignments_.resize(widths_.size(), Qt::AlignLeft);
    padding_ = units.mm(0.7);
}

double GridTable::columnX(int column) const {
    double x = 0;
    for (int c = 0; c < column; ++c) x += widths_[std::size_t(c)];
    return x;
}

// A span running past the last column is cut off there: with widths 10, 20 and 30, column 1 with
// span 5 gives 50.
double GridTable::spanWidth(int column, int span) const {
    double w = 0;
    for (int c = column; c < column + span && c < int(widths_.size()); ++c) w += widths_[std::size_t(c)];
    return w;
}

double GridTable::width() const { return spanWidth(0, int(widths_.size())); }

// Lays out a head of at most two rows plus an optional row of column numbers. Earlier content is
// cleared first, so the method can be called again.
void GridTable::setHead(const std::vector<HeadCell>& cells, const QStringList& numbers) {
    head_ = cells;
    headBlocks_.clear();
    headRowHeight_[0] = headRowHeight_[1] = 0;
    headRows_ = 0;
    for (const HeadCell& c : head_) {
        headBlocks_.emplace_back(c.text, headFont_, spanWidth(c.column, c.columnSpan) - 2 * padding_, device_,
                                 Qt::AlignHCenter);
        headRows_ = std::max(headRows_, std::min(2, c.row + c.rowSpan));
    }
    for (std::size_t i = 0; i < head_.size(); ++i) {
        if (head_[i].rowSpan == 1 && head_[i].row < 2)
            headRowHeight_[head_[i].row] = std::max(headRowHeight_[head_[i].row], headBlocks_[i].height() + 2 * padding_);
    }
    // Cells spanning both rows come after the single-row cells have set the heights, and any
    // shortfall goes to the second row. With rows of 5 and 5 and a need of 14, the second becomes
    // 9.
    for (std::size_t i = 0; i < head_.size(); ++i) {
        if (head_[i].rowSpan < 2 || headRows_ < 2) continue;
        const double need = headBlocks_[i].height() + 2 * padding_;
        if (need > headRowHeight_[0] + headRowHeight_[1]) headRowHeight_[1] = need - headRowHeight_[0];
    }
    numberBlocks_.clear();
    numberHeight_ = 0;
    // Numbers beyond the last column are ignored; without numbers the height stays 0 and the row
    // vanishes.
    for (int c = 0; c < numbers.size() && c < int(widths_.size()); ++c) {
        numberBlocks_.emplace_back(numbers[c], headFont_, widths_[std::size_t(c)] - 2 * padding_, device_, Qt::AlignHCenter);
        numberHeight_ = std::max(numberHeight_, numberBlocks_.back().height() + 2 * padding_);
    }
}

double GridTable::headHeight() const { return headRowHeight_[0] + headRowHeight_[1] + numberHeight_; }

// Wraps each cell to its spanned width less the padding and keeps the blocks for drawRow(). The
// tallest block sets the height of the whole row.
GridTable::Row GridTable::measure(std::vector<Cell> cells) const {
    Row row;
    row.cells = std::move(cells);
    int column = 0;
    double tallest = 0;
    for (const Cell& cell : row.cells) {
        // An unset cell alignment falls back to that of the column where the cell starts; the
        // index is held at the last column for surplus cells.
        const Qt::Alignment alignment =
            cell.alignment ? cell.alignment : alignments_[std::size_t(std::min(column, int(alignments_.size()) - 1))];
        row.blocks.emplace_back(cell.text, bodyFont_, spanWidth(column, cell.span) - 2 * padding_, device_, alignment);
        tallest = std::max(tallest, row.blocks.back().height());
        column += cell.span;
    }
    row.height = tallest + 2 * padding_;
    return row;
}

GridTable::Row GridTable::measure(const QStringList& values) const {
    std::vector<Cell> cells;
    cells.reserve(std::size_t(values.size()));
    for (const QString& v : values) cells.push_back({v});
    return measure(std::move(cells));
}

void GridTable::drawHead(QPainter& painter, double x, double y) const {
    for (std::size_t i = 0; i < head_.size(); ++i) {
        const HeadCell& c = head_[i];
        const double top = y + (c.row == 0 ? 0 : headRowHeight_[0]);
        double height = 0;
        for (int r = c.row; r < c.row + c.rowSpan && r < 2; ++r) height += headRowHeight_[r];
        const QRectF cell(x + columnX(c.column), top, spanWidth(c.column, c.columnSpan), height);
        painter.drawRect(cell);
        // Head text is centred vertically in its box, whereas body text starts at the top padding.
        headBlocks_[i].draw(painter, cell.left() + padding_, cell.top() + (height - headBlocks_[i].height()) / 2);
    }
    const double top = y + headRowHeight_[0] + headRowHeight_[1];
    for (std::size_t c = 0; c < numberBlocks_.size(); ++c) {
        const QRectF cell(x + columnX(int(c)), top, widths_[c], numberHeight_);
        painter.drawRect(cell);
        numberBlocks_[c].draw(painter, cell.left() + padding_, cell.top() + padding_);
    }
}

// Steps through the columns by span exactly as measure() did, so each block lands in the box it
// was wrapped for.
void GridTable::drawRow(QPainter& painter, const Row& row, double x, double y) const {
    int column = 0;
    for (std::size_t i = 0; i < row.cells.size(); ++i) {
        const int span = row.cells[i].span;
        const QRectF cell(x + columnX(column), y, spanWidth(column, span), row.height);
        painter.drawRect(cell);
        row.blocks[i].draw(painter, cell.left() + padding_, cell.top() + padding_);
        column += span;
    }
}

// Splits rows into half-open ranges, reserving `head` on every page and keeping `tail` for the
// last. With spaces 100 and 200, head 10, three rows of 40 and tail 30, the first page has room
// for 90 and takes rows 0 and 1; the second takes row 2 and the tail.
std::vector<PageSlice> paginate(double firstSpace, double otherSpace, double head, const std::vector<double>& rows,
                                double tail) {
    std::vector<PageSlice> pages;
    const int n = int(rows.size());
    int i = 0;
    double space = firstSpace;
    for (;;) {
        const double room = space - head;
        const int start = i;
        // The first row of a page is taken whatever its height; otherwise a row taller than the
        // room would never be placed and the loop would not end.
        double used = 0;
        while (i < n && (i == start || used + rows[std::size_t(i)] <= room)) used += rows[std::size_t(i++)];
        space = otherSpace;
        if (i < n) {
            pages.push_back({start, i, false});
            continue;
        }
        // No rows taken means the table is empty: it still gets one page, which carries the tail.
        if (start == i || used + tail <= room) {
            pages.push_back({start, i, true});
            break;
        }
        // The rows fit but the tail does not, so the last row moves on to keep the tail company.
        // With room 90, two rows of 40 and tail 30, the need is 110, and row 1 goes to the next
        // page.
        if (i - start > 1) {
            --i;
            pages.push_back({start, i, false});
            continue;
        }
        // A lone row cannot be moved without emptying its page, so the tail gets a final page with
        // an empty row range.
        pages.push_back({start, i, false});
        pages.push_back({n, n, true});
        break;
    }
    return pages;
}

void drawSheetNumber(QPainter& painter, const QPaintDevice& device, int page, int pages) {
    painter.setFont(formFont(7));
    painter.drawText(QRectF(0, 0, device.width(), device.height()), Qt::AlignRight | Qt::AlignBottom,
                     QStringLiteral("Лист %1 из %2").arg(page).arg(pages));
}

}  // namespace report
