/*
 * Keeps a sheet as rows of cells that grow as they are reached, and applies the cell operations to
 * the current selection. select() sets the selection, the setters run through forSelection(), and
 * that takes its cells from at(), the one place where rows and cells are added. After a failed
 * select() the setters do nothing until a good one follows. Reading through cell() and row() adds
 * nothing. Merges and column widths are kept in lists of their own beside the cells.
 */
#include "salesbook/sheet.h"

#include <QRegularExpression>

#include <algorithm>

namespace salesbook {
namespace {

// Reads the letters in base 26 with A as 1 and no zero: "AA" is 1 * 26 + 1 = 27. parseRange() lets
// at most three letters through, so the largest result is 18278 for "ZZZ".
int columnNumber(QStringView letters) {
    int n = 0;
    for (QChar c : letters) n = n * 26 + (c.toUpper().unicode() - 'A' + 1);
    return n;
}

// row() returns a reference, so it needs an empty row that outlives the call.
const std::vector<Cell>& noCells() {
    static const std::vector<Cell> none;
    return none;
}

}  // namespace

std::optional<Range> parseRange(const QString& a1) {
    static const QRegularExpression cells(QStringLiteral("^([A-Za-z]{1,3})(\\d{1,7})(?::([A-Za-z]{1,3})(\\d{1,7}))?$"));
    static const QRegularExpression columns(QStringLiteral("^([A-Za-z]{1,3}):([A-Za-z]{1,3})$"));
    if (const QRegularExpressionMatch m = cells.match(a1); m.hasMatch()) {
        Range r;
        r.firstColumn = columnNumber(m.capturedView(1));
        r.firstRow = m.capturedView(2).toInt();
        r.lastColumn = m.hasCaptured(3) ? columnNumber(m.capturedView(3)) : r.firstColumn;
        r.lastRow = m.hasCaptured(4) ? m.capturedView(4).toInt() : r.firstRow;
        // Refuses row 0 and corners in the wrong order: "A0" and "B2:A1" give nothing.
        if (r.firstRow < 1 || r.lastRow < r.firstRow || r.lastColumn < r.firstColumn) return std::nullopt;
        return r;
    }
    if (const QRegularExpressionMatch m = columns.match(a1); m.hasMatch()) {
        // Rows of 0 mark whole columns: setColumnWidth() takes only these, and select() refuses
        // them.
        Range r{0, columnNumber(m.capturedView(1)), 0, columnNumber(m.capturedView(2))};
        if (r.lastColumn < r.firstColumn) return std::nullopt;
        return r;
    }
    return std::nullopt;
}

QString columnName(int column) {
    QString name;
    // Taking 1 off before dividing makes up for the missing zero: 27 gives A and leaves 26 / 26 =
    // 1, the second A; 26 gives Z and leaves 0.
    for (int c = column; c > 0; c = (c - 1) / 26) name.prepend(QChar(u'A' + (c - 1) % 26));
    return name;
}

QString rangeName(const Range& range) {
    const QString first = columnName(range.firstColumn) + QString::number(range.firstRow);
    if (range.single()) return first;
    return first + u':' + columnName(range.lastColumn) + QString::number(range.lastRow);
}

void Sheet::select(int row, int column) {
    selection_ = Range{row, column, row, column};
    selected_ = row >= 1 && column >= 1;
}

bool Sheet::select(const QString& a1) {
    const std::optional<Range> range = parseRange(a1);
    selected_ = range && range->firstRow >= 1;
    // After a bad text selection() still returns the old range, but the setters skip it.
    if (selected_) selection_ = *range;
    return selected_;
}

// Row and column must be 1 or more. A later call that widens the same row makes the returned
// reference invalid.
Cell& Sheet::at(int row, int column) {
    if (std::size_t(row) > rows_.size()) rows_.resize(std::size_t(row));
    std::vector<Cell>& cells = rows_[std::size_t(row - 1)];
    // A new row gets the sheet's width at once, not one cell after another.
    columns_ = std::max(columns_, column);
    // Once column 17 was reached, the first cell of a new row brings 17 cells with it. An older
    // row grows only as far as asked, so rows can differ in length.
    if (std::size_t(column) > cells.size()) cells.resize(std::size_t(cells.empty() ? columns_ : column));
    Cell& c = cells[std::size_t(column - 1)];
    c.touched = true;
    return c;
}

template <typename F>
void Sheet::forSelection(F&& f) {
    if (!selected_) return;
    for (int r = selection_.firstRow; r <= selection_.lastRow; ++r)
        for (int c = selection_.firstColumn; c <= selection_.lastColumn; ++c) f(at(r, c));
}

void Sheet::setValue(const QString& text) {
    forSelection([&](Cell& c) { c.value = text; });
}
void Sheet::setValue(double number) {
    forSelection([&](Cell& c) { c.value = number; });
}
void Sheet::setBold(bool on) {
    forSelection([&](Cell& c) { c.format.bold = on; });
}
void Sheet::setFontSize(int points) {
    forSelection([&](Cell& c) { c.format.fontSize = points; });
}
void Sheet::setBorders(std::uint8_t edges) {
    // Lines add up: kRight and then kBottom give 2 | 8 = 10, and no call takes a line off.
    forSelection([&](Cell& c) { c.format.borders |= edges; });
}
void Sheet::setNumberFormat() {
    forSelection([](Cell& c) { c.format.numberFormat = true; });
}
void Sheet::centre() {
    forSelection([](Cell& c) { c.format.centred = true; });
}
void Sheet::alignTop() {
    forSelection([](Cell& c) { c.format.top = true; });
}
void Sheet::setWrap(bool on) {
    forSelection([&](Cell& c) { c.format.wrap = on; });
}

void Sheet::merge() {
    if (!selected_ || selection_.single()) return;
    const Range r = selection_;
    // A cell already merged into another range is taken out of that one first.
    std::erase_if(merges_, [&](const Range& m) {
        // Two ranges are apart when one ends before the other begins, in rows or in columns. With
        // A1:B2 merged, merging B2:C3 removes A1:B2.
        return !(m.lastRow < r.firstRow || r.lastRow < m.firstRow || m.lastColumn < r.firstColumn ||
                 r.lastColumn < m.firstColumn);
    });
    merges_.push_back(r);
    for (int row = r.firstRow; row <= r.lastRow; ++row)
        for (int column = r.firstColumn; column <= r.lastColumn; ++column)
            if (row != r.firstRow || column != r.firstColumn) at(row, column).value = std::monostate{};
}

bool Sheet::setColumnWidth(const QString& columns, double width) {
    const std::optional<Range> range = parseRange(columns);
    if (!range || range->firstRow != 0) return false;
    for (int c = range->firstColumn; c <= range->lastColumn; ++c) {
        // A column given a width before has it replaced, so the list holds one entry per column.
        auto it = std::find_if(widths_.begin(), widths_.end(), [c](const auto& w) { return w.first == c; });
        if (it != widths_.end()) it->second = width;
        else widths_.emplace_back(c, width);
    }
    std::sort(widths_.begin(), widths_.end());
    return true;
}

const Cell* Sheet::cell(int row, int column) const {
    if (row < 1 || column < 1 || std::size_t(row) > rows_.size()) return nullptr;
    const std::vector<Cell>& cells = rows_[std::size_t(row - 1)];
    // Cells that only fill up a row read as null, like those outside it.
    if (std::size_t(column) > cells.size() || !cells[std::size_t(column - 1)].touched) return nullptr;
    return &cells[std::size_t(column - 1)];
}

const Cell* Sheet::cell(const QString& a1) const {
    const std::optional<Range> range = parseRange(a1);
    // "E:E" passes as single, with both rows 0, and gets its null from the row test in the other
    // cell().
    if (!range || !range->single()) return nullptr;
    return cell(range->firstRow, range->firstColumn);
}

const std::vector<Cell>& Sheet::row(int row) const {
    if (row < 1 || std::size_t(row) > rows_.size()) return noCells();
    return rows_[std::size_t(row - 1)];
}

}  // namespace salesbook
