#pragma once
// The sales book's sheet in memory: the few operations the book is built with, on a
// selection of cells addressed by row and column or by an A1 range ("A7:A10"): a value (a
// text or a number), bold, a font size, thin lines on the four edges of every selected cell,
// the number format "0.00", centred horizontally, top vertically, merged into one cell,
// wrapped; a whole column's width in character units; the page landscape on A4 paper with a
// print zoom; the grid lines shown. Nothing else: no formulas, row heights, font names or colours.
//
// The model is what a test looks at; salesbook/xlsx_writer.h turns it into a workbook file.

#include <QString>

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

namespace salesbook {

// A cell's value: nothing written, a text, or a number.
using CellValue = std::variant<std::monostate, QString, double>;

enum Edge : std::uint8_t { kLeft = 1, kRight = 2, kTop = 4, kBottom = 8, kFramed = 15 };

struct CellFormat {
    bool bold = false;
    int fontSize = 0;            // points; 0: the spreadsheet's default
    std::uint8_t borders = 0;    // Edge bits, each a thin continuous line
    bool numberFormat = false;   // "0.00"
    bool centred = false;        // horizontally
    bool top = false;            // vertically
    bool wrap = false;
    friend bool operator==(const CellFormat&, const CellFormat&) = default;
};

struct Cell {
    CellValue value;
    CellFormat format;
    bool touched = false;        // some operation reached it (a format without a value is kept)
};

// Rows and columns count from 1, as the A1 form does.
struct Range {
    int firstRow = 1, firstColumn = 1, lastRow = 1, lastColumn = 1;
    friend bool operator==(const Range&, const Range&) = default;
    bool single() const { return firstRow == lastRow && firstColumn == lastColumn; }
};

// "A7:A10", "N9" or "E:E" (a whole column: rows left at 0); empty for anything else.
std::optional<Range> parseRange(const QString& a1);
// The column letters of a column number: 1 "A", 17 "Q", 27 "AA".
QString columnName(int column);
QString rangeName(const Range& range);

class Sheet {
public:
    QString name;
    bool gridLines = false;
    bool landscape = false;
    bool a4 = false;                 // the paper is A4; else the spreadsheet's default
    int printZoom = 0;               // per cent; 0: not set

    // The selection the cell operations work on. A bad A1 text selects nothing.
    void select(int row, int column);
    bool select(const QString& a1);
    const Range& selection() const { return selection_; }

    void setValue(const QString& text);
    void setValue(double number);
    void setBold(bool on = true);
    void setFontSize(int points);
    void setBorders(std::uint8_t edges);   // adds thin lines on these edges of every cell
    void setNumberFormat();                // "0.00"
    void centre();
    void alignTop();
    void setWrap(bool on = true);
    // Merges the selection into one cell, which keeps the value of its top-left cell; the
    // other cells of the range lose theirs (they keep their formats).
    void merge();
    // The width of whole columns ("E:E"), in character units; false for a bad range.
    bool setColumnWidth(const QString& columns, double width);

    // Reading the model.
    int rowCount() const { return int(rows_.size()); }
    int columnCount() const { return columns_; }
    // The cell, or null when nothing reached it.
    const Cell* cell(int row, int column) const;
    const Cell* cell(const QString& a1) const;
    const std::vector<Range>& merges() const { return merges_; }
    // Column (1-based) to width, for the columns given one.
    const std::vector<std::pair<int, double>>& columnWidths() const { return widths_; }
    // The cells of a row, index 0 is column A (may be shorter than columnCount()).
    const std::vector<Cell>& row(int row) const;

    void reserveRows(int rows) { rows_.reserve(std::size_t(rows)); }

private:
    Cell& at(int row, int column);
    template <typename F>
    void forSelection(F&& f);

    Range selection_;
    bool selected_ = false;
    int columns_ = 0;
    std::vector<std::vector<Cell>> rows_;
    std::vector<Range> merges_;
    std::vector<std::pair<int, double>> widths_;
};

}  // namespace salesbook
