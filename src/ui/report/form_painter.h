#pragma once
// Drawing blocks the form layouts share: the form font, text wrapped in a width, a framed
// table with a head of one or two rows and a numbering row, and the division of a long
// table into pages with the head repeated.

#include <QFont>
#include <QString>
#include <QGlyphRun>
#include <QHash>
#include <QRawFont>

#include <map>
#include <tuple>
#include <vector>

class QPainter;
class QPaintDevice;

namespace report {

// Loads the form font (DejaVu, with Cyrillic glyphs) from the system's font folder once, so
// that every device, the PDF included, uses and embeds that file whatever the desktop's
// font configuration. Returns the family; a font that cannot be loaded leaves the
// application's default family.
QString ensureFormFonts();
QFont formFont(double pointSize, bool bold = false);

// Millimetres in the units of a paint device.
class Units {
public:
    explicit Units(const QPaintDevice& device);
    double mm(double millimetres) const { return millimetres * perMm_; }

private:
    double perMm_;
};

class TextBlock;

// Glyphs of several text blocks drawn together: one text operation for each font, where a
// block each would write its own.
class GlyphBatch {
public:
    void add(const TextBlock& block, double x, double y);
    void draw(QPainter& painter);

private:
    struct Part {
        QRawFont font;
        QList<quint32> indexes;
        QList<QPointF> positions;
    };
    std::vector<Part> parts_;
};

// How a text may be broken over lines: at word boundaries, or never (an amount, one word
// whatever blanks group its digits).
enum class Wrap { Words, Never };

// A text laid out in a given width, shaped once: the glyphs measured are the glyphs drawn.
// It is broken at word boundaries; a word wider than the width is not cut: the whole text
// is set in a smaller size until its widest word fits, and the program's log says so
// (data::storeLog). Only a word that would need less than half the size is broken inside,
// and the log says that too. A text that is never wrapped stays one line and is set as
// small as it takes to fit. An empty text is one line high. Glyphs stand on whole device
// units, so the pages' text is written compactly.
class TextBlock {
public:
    TextBlock() = default;
    TextBlock(const QString& text, const QFont& font, double width, QPaintDevice* device,
              Qt::Alignment alignment = Qt::AlignLeft, Wrap wrap = Wrap::Words);
    double height() const { return height_; }
    double width() const { return width_; }
    // The point size the text is set in: below the font's when it had to shrink to fit.
    double pointSize() const { return pointSize_; }
    void draw(QPainter& painter, double x, double y) const;

private:
    friend class GlyphBatch;
    std::vector<QGlyphRun> runs_;  // positions relative to the block's top left corner
    double width_ = 0;
    double height_ = 0;
    double pointSize_ = 0;
};

// A framed table with thin lines.
struct PageSlice;

class GridTable {
public:
    struct HeadCell {
        QString text;
        int row = 0;  // 0 or 1
        int column = 0;
        int rowSpan = 1;
        int columnSpan = 1;
    };
    struct Cell {
        QString text;
        int span = 1;
        // 0: the alignment of the cell's first column.
        Qt::Alignment alignment = {};
    };
    struct Row {
        std::vector<Cell> cells;
        std::vector<TextBlock> blocks;
        double height = 0;
    };

    // Column widths in millimetres; the alignment of each column's values.
    GridTable(QPaintDevice* device, std::vector<double> widthsMm, std::vector<Qt::Alignment> alignments,
              const QFont& headFont, const QFont& bodyFont);

    // The head: cells of one or two rows, and the column numbers under them (none: empty).
    void setHead(const std::vector<HeadCell>& cells, const QStringList& numbers);
    double headHeight() const;
    double width() const;

    // A cell whose text is an amount (report::isAmountText) is set on one line, smaller
    // when it is too wide, and never broken; other texts wrap at word boundaries.
    Row measure(std::vector<Cell> cells) const;
    // One row of values, one cell per column.
    Row measure(const QStringList& values) const;

    // The frames are drawn at once; the texts go to `texts` when given (drawn by its
    // owner, with the rest of the page's texts), else they are drawn at once too.
    void drawHead(QPainter& painter, double x, double y, GlyphBatch* texts = nullptr) const;
    void drawRow(QPainter& painter, const Row& row, double x, double y, GlyphBatch* texts = nullptr) const;

    // One page's part of the table at `y`: the head, the rows of `slice` and, when the slice
    // has the tail, the `totals` row; the texts go out in one operation for each font.
    // Returns where the table ends.
    double drawSlice(QPainter& painter, const std::vector<Row>& rows, const PageSlice& slice, const Row& totals,
                     double y) const;

private:
    double columnX(int column) const;
    double spanWidth(int column, int span) const;

    QPaintDevice* device_;
    std::vector<double> widths_;  // device units
    std::vector<Qt::Alignment> alignments_;
    QFont headFont_, bodyFont_;
    double padding_;
    std::vector<HeadCell> head_;
    std::vector<TextBlock> headBlocks_;
    double headRowHeight_[2] = {0, 0};
    int headRows_ = 0;
    std::vector<TextBlock> numberBlocks_;
    double numberHeight_ = 0;
    // The texts measured so far by the box they were measured in (first column, span,
    // alignment): a value that comes again in the same box, a date or a buyer, is not
    // shaped again. At most kKeptTexts are kept for a box.
    static constexpr int kKeptTexts = 4096;
    mutable std::map<std::tuple<int, int, int>, QHash<QString, TextBlock>> measured_;
};

// Rows [first, end) of a table on one page; `tail` when the page ends with what follows
// the table's rows (the totals and the rest of the form).
struct PageSlice {
    int first = 0;
    int end = 0;
    bool tail = false;
};

// Divides rows of the given heights into pages. The first page has `firstSpace` for the
// table (below its own header lines), every further page `otherSpace`; each page starts
// with the head. The tail comes after the last row on the same page; when it does not
// fit there, the last row moves with it to a further page. Every page holds at least one
// row or the tail, so a row taller than a page still gets a page of its own.
std::vector<PageSlice> paginate(double firstSpace, double otherSpace, double head, const std::vector<double>& rows,
                                double tail);

// "Лист N из M" in the lower right corner of the page area.
void drawSheetNumber(QPainter& painter, const QPaintDevice& device, int page, int pages);

}  // namespace report
