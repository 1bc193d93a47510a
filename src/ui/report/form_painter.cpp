/*
 * Measures form texts and tables in device units first and then draws the glyphs it measured.
 * TextBlock lays a text out through layOut() and, where a line is too wide, sets it smaller and
 * has logShrunk() report that. GridTable builds its cells from such blocks: setHead() and
 * measure() give the heights, paginate() divides heights into page slices, and drawSlice() paints
 * one slice. setHead() must therefore precede headHeight() and drawing, and rows must come from
 * measure() of the same table. Frames go straight to the painter, while glyphs are gathered in a
 * GlyphBatch and drawn after them, font by font.
 */
#include "report/form_painter.h"

#include "data/store_log.h"
#include "report/form_text.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QSet>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace report {
namespace {

const char* const kFontFolder = "/usr/share/fonts/truetype/dejavu/";
const char* const kFontFiles[] = {"DejaVuSansCondensed.ttf", "DejaVuSansCondensed-Bold.ttf"};

}  // namespace

// The static is filled on the first call, which therefore needs the application object to exist. A
// failed load is kept as well: the warning comes once and the default family stays for the whole
// run.
QString ensureFormFonts() {
    static const QString family = [] {
        QString loaded;
        for (const char* file : kFontFiles) {
            const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(kFontFolder) + QLatin1String(file));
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

// An inch is 25.4 mm, so a device of 300 dpi has about 11.81 units to the millimetre and a length
// of 0.7 mm becomes 8.27 units.
Units::Units(const QPaintDevice& device) : perMm_(device.logicalDpiX() / 25.4) {}

namespace {

// The font for the device's resolution. QFont(font, device) makes a new font every time,
// and each new one asks the font database again for its glyphs; the resolved fonts are
// kept, so all the texts of a form share a few.
QFont fontFor(const QFont& font, const QPaintDevice* device) {
    if (!device) return font;
    struct Entry {
        QFont font;
        int dpiX, dpiY;
        QFont resolved;
    };
    // One list for each thread, so it needs no lock. It holds at most 32 fonts, and the one added
    // first goes when another is needed; callers get a copy, so dropping an entry does not touch
    // fonts already handed out.
    thread_local std::vector<Entry> kept;
    const int dpiX = device->logicalDpiX(), dpiY = device->logicalDpiY();
    for (const Entry& e : kept)
        if (e.dpiX == dpiX && e.dpiY == dpiY && e.font == font) return e.resolved;
    if (kept.size() >= 32) kept.erase(kept.begin());
    kept.push_back({font, dpiX, dpiY, QFont(font, device)});
    return kept.back().resolved;
}

struct Laid {
    std::vector<QGlyphRun> runs;
    double widest = 0;  // the widest line's natural width
    double height = 0;
};

// How a text is broken into lines of the width.
enum class Breaks { Words, Anywhere, None };

// Breaks the text into lines of the width: at word boundaries, also inside a word, or not
// at all.
Laid layOut(const QString& text, const QFont& font, double width, Qt::Alignment alignment, Breaks breaks) {
    Laid laid;
    QTextLayout layout(text, font);
    QTextOption option(alignment & Qt::AlignHorizontal_Mask);
    option.setWrapMode(breaks == Breaks::Anywhere ? QTextOption::WrapAtWordBoundaryOrAnywhere
                       : breaks == Breaks::None   ? QTextOption::NoWrap
                                                  : QTextOption::WordWrap);
    layout.setTextOption(option);
    // Kept after the lines are laid out, so that the glyph runs are not shaped again.
    layout.setCacheEnabled(true);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        // Setting the width is what fills the line with text, so it has to come before the height
        // and the natural width are read.
        line.setLineWidth(width);
        line.setPosition(QPointF(0, laid.height));
        laid.height += line.height();
        // With word wrapping a single long word may run past the line width; a value above the
        // width is how TextBlock learns that the text does not fit.
        laid.widest = std::max(laid.widest, line.naturalTextWidth());
    }
    layout.endLayout();
    for (QGlyphRun& run : layout.glyphRuns()) {
        QList<QPointF> positions = run.positions();
        for (QPointF& p : positions) p = QPointF(std::round(p.x()), std::round(p.y()));
        run.setPositions(positions);
        laid.runs.push_back(std::move(run));
    }
    return laid;
}

// A box that had to shrink its text is told once, with the first text that did not fit.
void logShrunk(const QString& text, const QFont& font, double widthMm, double to, bool broken) {
    thread_local QSet<QString> told;
    // The text is not part of the key, so a second long text in the same box is not logged. The
    // width counts to a tenth of a millimetre: boxes of 25.01 and 25.04 mm are one. The set
    // belongs to the thread, so each thread tells a box once.
    const QString box =
        QStringLiteral("%1|%2|%3|%4").arg(font.family()).arg(font.pointSizeF()).arg(font.bold()).arg(widthMm, 0, 'f', 1);
    if (told.contains(box)) return;
    told.insert(box);
    QString message = QStringLiteral("Бланк: текст «%1» не помещается в поле шириной %2 мм шрифтом %3 пт (%4); "
                                     "напечатан шрифтом %5 пт")
                          .arg(text.simplified())
                          .arg(widthMm, 0, 'f', 1)
                          .arg(font.pointSizeF())
                          .arg(font.family())
                          .arg(to, 0, 'f', 1);
    if (broken) message += QStringLiteral(" с переносом внутри слова");
    data::storeLog(message);
}

// The smallest share of its size a text shrinks to; below it, a word is broken instead.
constexpr double kSmallestShare = 0.5;
// A text that is never broken shrinks as far as it must, down to this size in points.
constexpr double kSmallestUnbrokenSize = 1.0;

}  // namespace

TextBlock::TextBlock(const QString& text, const QFont& font, double width, QPaintDevice* device,
                     Qt::Alignment alignment, Wrap wrap)
    : width_(width) {
    QString wrapped = text;
    // QTextLayout starts a new line at the Unicode line separator, not at a newline character.
    wrapped.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QFont used = fontFor(font, device);
    const double size = font.pointSizeF();
    pointSize_ = size;
    const bool unbroken = wrap == Wrap::Never;
    const Breaks breaks = unbroken ? Breaks::None : Breaks::Words;
    Laid laid = layOut(wrapped, used, width, alignment, breaks);
    // A font sized in pixels has a point size of -1, and a cell narrower than its padding has a
    // negative width. Neither can be scaled, so such a text stays as first laid out.
    if (laid.widest > width && width > 0 && size > 0) {
        // A word wider than the box: the whole text in a smaller size, never a word cut.
        const double smallest = unbroken ? std::min(size, kSmallestUnbrokenSize) : size * kSmallestShare;
        for (int attempt = 0; attempt < 8 && laid.widest > width && pointSize_ > smallest; ++attempt) {
            // Scales by the overshoot and a little more: 10 pt in a width of 100 with a widest
            // line of 125 gives 10 * 100 / 125 * 0.995 = 7.96 pt. Glyph widths need not follow the
            // size exactly and words may wrap differently, so the result is measured again, at
            // most eight times.
            pointSize_ = std::max(smallest, pointSize_ * width / laid.widest * 0.995);
            QFont smaller = font;
            smaller.setPointSizeF(pointSize_);
            used = fontFor(smaller, device);
            laid = layOut(wrapped, used, width, alignment, breaks);
        }
        // Still too wide after the loop: a wrapped text is now broken inside words at the size
        // reached, while an unbroken one stays on its line even if it sticks out.
        const bool broken = !unbroken && laid.widest > width;
        if (broken) laid = layOut(wrapped, used, width, alignment, Breaks::Anywhere);
        logShrunk(text, font, width / (device ? device->logicalDpiX() / 25.4 : 1.0), pointSize_, broken);
    }
    runs_ = std::move(laid.runs);
    // The font here is the one finally used, so a shrunk text also takes a lower line. The font's
    // own height is the least a block gets.
    height_ = std::max(laid.height, QFontMetricsF(used).height());
}

void TextBlock::draw(QPainter& painter, double x, double y) const {
    // Whole device units, as the glyphs' own positions: the page writes short numbers.
    const QPointF at(std::round(x), std::round(y));
    for (const QGlyphRun& run : runs_) painter.drawGlyphRun(at, run);
}

void GlyphBatch::add(const TextBlock& block, double x, double y) {
    const QPointF at(std::round(x), std::round(y));
    for (const QGlyphRun& run : block.runs_) {
        const QRawFont font = run.rawFont();
        auto part = std::find_if(parts_.begin(), parts_.end(), [&](const Part& p) { return p.font == font; });
        if (part == parts_.end()) part = parts_.insert(parts_.end(), Part{font, {}, {}});
        // Indexes and positions grow in step, because glyph i of a part is drawn at position i.
        // Adding the block's corner turns its relative positions into page coordinates.
        part->indexes.append(run.glyphIndexes());
        for (const QPointF& p : run.positions()) part->positions.append(p + at);
    }
}

void GlyphBatch::draw(QPainter& painter) {
    for (Part& part : parts_) {
        QGlyphRun run;
        run.setRawFont(part.font);
        run.setGlyphIndexes(part.indexes);
        run.setPositions(part.positions);
        painter.drawGlyphRun(QPointF(0, 0), run);
    }
    // Emptied so that the batch can serve again and a second draw does not repeat the glyphs.
    parts_.clear();
}

GridTable::GridTable(QPaintDevice* device, std::vector<double> widthsMm, std::vector<Qt::Alignment> alignments,
                     const QFont& headFont, const QFont& bodyFont)
    : device_(device), alignments_(std::move(alignments)), headFont_(headFont), bodyFont_(bodyFont) {
    const Units units(*device);
    // The column edges stand on whole device units, so the frames write short numbers.
    double edge = 0;
    double previous = 0;
    for (double w : widthsMm) {
        // Rounding the running edge instead of each width keeps errors from adding up: three
        // columns of 10.4 units have edges 10.4, 20.8 and 31.2, rounded to 10, 21 and 31, which
        // gives widths of 10, 11 and 10.
        edge += units.mm(w);
        widths_.push_back(std::round(edge) - previous);
        previous = std::round(edge);
    }
    // One alignment for each column, as measure() looks them up by column: missing ones become
    // left, surplus ones are dropped.
    alignments_.resize(widths_.size(), Qt::AlignLeft);
    padding_ = units.mm(0.7);
}

double GridTable::columnX(int column) const {
    double x = 0;
    for (int c = 0; c < column; ++c) x += widths_[std::size_t(c)];
    return x;
}

double GridTable::spanWidth(int column, int span) const {
    double w = 0;
    // A span that runs past the last column ends at the table's edge: in a table of four columns,
    // column 3 with a span of 3 is as wide as column 3 alone.
    for (int c = column; c < column + span && c < int(widths_.size()); ++c) w += widths_[std::size_t(c)];
    return w;
}

double GridTable::width() const { return spanWidth(0, int(widths_.size())); }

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
    for (std::size_t i = 0; i < head_.size(); ++i) {
        if (head_[i].rowSpan < 2 || headRows_ < 2) continue;
        const double need = headBlocks_[i].height() + 2 * padding_;
        // Cells of one row have already set both heights; a taller cell over two rows stretches
        // only the second. With rows of 10 and 10 and a need of 26, the second becomes 16.
        if (need > headRowHeight_[0] + headRowHeight_[1]) headRowHeight_[1] = need - headRowHeight_[0];
    }
    numberBlocks_.clear();
    numberHeight_ = 0;
    for (int c = 0; c < numbers.size() && c < int(widths_.size()); ++c) {
        numberBlocks_.emplace_back(numbers[c], headFont_, widths_[std::size_t(c)] - 2 * padding_, device_, Qt::AlignHCenter);
        numberHeight_ = std::max(numberHeight_, numberBlocks_.back().height() + 2 * padding_);
    }
}

double GridTable::headHeight() const { return headRowHeight_[0] + headRowHeight_[1] + numberHeight_; }

GridTable::Row GridTable::measure(std::vector<Cell> cells) const {
    Row row;
    row.cells = std::move(cells);
    int column = 0;
    double tallest = 0;
    row.blocks.reserve(row.cells.size());
    for (const Cell& cell : row.cells) {
        const Qt::Alignment alignment =
            cell.alignment ? cell.alignment : alignments_[std::size_t(std::min(column, int(alignments_.size()) - 1))];
        // Column and span fix the width, and the wrapping follows from the text, so this key and
        // the text determine the block. The cache is written although the method is const: one
        // table must not be measured from two threads at once.
        QHash<QString, TextBlock>& box = measured_[{column, cell.span, int(alignment)}];
        const auto kept = box.constFind(cell.text);
        if (kept != box.constEnd()) {
            row.blocks.push_back(*kept);
        } else {
            row.blocks.emplace_back(cell.text, bodyFont_, spanWidth(column, cell.span) - 2 * padding_, device_, alignment,
                                    isAmountText(cell.text) ? Wrap::Never : Wrap::Words);
            // A full box drops nothing; further new texts are simply shaped each time they come.
            if (box.size() < kKeptTexts) box.insert(cell.text, row.blocks.back());
        }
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

void GridTable::drawHead(QPainter& painter, double x, double y, GlyphBatch* batch) const {
    auto frame = [](double left, double top, double width, double height) {
        // Both edges are rounded, not the width, so neighbours share a line: a cell from 10.4,
        // 10.3 wide, spans 10 to 21, and the next, starting at 20.7, also begins at 21.
        const double l = std::round(left), t = std::round(top);
        return QRectF(l, t, std::round(left + width) - l, std::round(top + height) - t);
    };
    std::vector<QRectF> frames;
    GlyphBatch own;
    // When the caller gives a batch, the own one stays empty and drawing it at the end does
    // nothing.
    GlyphBatch& texts = batch ? *batch : own;
    for (std::size_t i = 0; i < head_.size(); ++i) {
        const HeadCell& c = head_[i];
        const double top = y + (c.row == 0 ? 0 : headRowHeight_[0]);
        double height = 0;
        for (int r = c.row; r < c.row + c.rowSpan && r < 2; ++r) height += headRowHeight_[r];
        const QRectF cell = frame(x + columnX(c.column), top, spanWidth(c.column, c.columnSpan), height);
        frames.push_back(cell);
        texts.add(headBlocks_[i], cell.left() + padding_, cell.top() + (height - headBlocks_[i].height()) / 2);
    }
    const double top = y + headRowHeight_[0] + headRowHeight_[1];
    for (std::size_t c = 0; c < numberBlocks_.size(); ++c) {
        const QRectF cell = frame(x + columnX(int(c)), top, widths_[c], numberHeight_);
        frames.push_back(cell);
        texts.add(numberBlocks_[c], cell.left() + padding_, cell.top() + padding_);
    }
    painter.drawRects(frames.data(), int(frames.size()));
    own.draw(painter);
}

double GridTable::drawSlice(QPainter& painter, const std::vector<Row>& rows, const PageSlice& slice, const Row& totals,
                            double y) const {
    GlyphBatch texts;
    drawHead(painter, 0, y, &texts);
    y += headHeight();
    // The slice indexes the rows whose heights were given to paginate(), so the order must be the
    // same. A slice with first equal to end draws no rows, only the head and, with the tail, the
    // totals.
    for (int r = slice.first; r < slice.end; ++r) {
        drawRow(painter, rows[std::size_t(r)], 0, y, &texts);
        y += rows[std::size_t(r)].height;
    }
    if (slice.tail) drawRow(painter, totals, 0, y, &texts);
    texts.draw(painter);
    return y;
}

void GridTable::drawRow(QPainter& painter, const Row& row, double x, double y, GlyphBatch* batch) const {
    // The frames of the row in one stroke, on whole device units.
    const double top = std::round(y), height = std::round(y + row.height) - top;
    std::vector<QRectF> frames;
    frames.reserve(row.cells.size());
    int column = 0;
    for (std::size_t i = 0; i < row.cells.size(); ++i) {
        const int span = row.cells[i].span;
        frames.emplace_back(std::round(x) + columnX(column), top, spanWidth(column, span), height);
        column += span;
    }
    painter.drawRects(frames.data(), int(frames.size()));
    GlyphBatch own;
    GlyphBatch& texts = batch ? *batch : own;
    for (std::size_t i = 0; i < row.cells.size(); ++i) texts.add(row.blocks[i], frames[i].left() + padding_, top + padding_);
    own.draw(painter);
}

std::vector<PageSlice> paginate(double firstSpace, double otherSpace, double head, const std::vector<double>& rows,
                                double tail) {
    std::vector<PageSlice> pages;
    const int n = int(rows.size());
    int i = 0;
    double space = firstSpace;
    for (;;) {
        const double room = space - head;
        const int start = i;
        // The loop below takes the page's first row even when it is taller than the room; without
        // that, such a row would never be placed and the division would not end.
        double used = 0;
        while (i < n && (i == start || used + rows[std::size_t(i)] <= room)) used += rows[std::size_t(i++)];
        space = otherSpace;
        if (i < n) {
            pages.push_back({start, i, false});
            continue;
        }
        // No row was taken only when the table is empty; the tail then goes on the page without a
        // check of its height.
        if (start == i || used + tail <= room) {
            pages.push_back({start, i, true});
            break;
        }
        // The last row is given back to accompany the tail. Rows of 40 and 40 in a room of 100
        // with a tail of 30 need 110, so this page keeps one row and the next gets the other with
        // the tail.
        if (i - start > 1) {
            --i;
            pages.push_back({start, i, false});
            continue;
        }
        pages.push_back({start, i, false});
        // A lone row stays on its page, since giving it back would leave the page empty; the tail
        // follows on a page without rows, marked by first and end both equal to the row count.
        pages.push_back({n, n, true});
        break;
    }
    return pages;
}

void drawSheetNumber(QPainter& painter, const QPaintDevice& device, int page, int pages) {
    // The font stays set on the painter afterwards. The rectangle starts at the origin, so the
    // painter must not be shifted when the number is drawn.
    painter.setFont(formFont(7));
    painter.drawText(QRectF(0, 0, device.width(), device.height()), Qt::AlignRight | Qt::AlignBottom,
                     QStringLiteral("Лист %1 из %2").arg(page).arg(pages));
}

}  // namespace report
