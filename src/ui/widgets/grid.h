#pragma once
// The grid over a table's visible rows, shared by every screen that lists records: the
// journal list, the invoice lines, the directory windows. A screen writes its column list;
// the grid does the rest.
//
// - GridColumn: the binding of its cells (widgets/binding.h: field, caption, kind, money
//   mask, whether they can be edited and offer the edit shortcut menu), its width per
//   layout, and the order (by tag name) a click or a right-click on its header sets.
// - GridModel: reads the record bytes of the visible rows as they are drawn (no per-row
//   copies), writes an edited cell to its record at once, and draws the highlighted record
//   (when the screen has a highlight) in the highlight colour.
// - GridView: follows the table's shared cursor and moves it when the user moves the
//   current cell; the feedback between the two is guarded in one place.

#include "data/table.h"
#include "data/table_lease.h"
#include "state/highlight_colour.h"
#include "widgets/binding.h"
#include "widgets/screen_layout.h"

#include <QAbstractTableModel>
#include <QCache>
#include <QFont>
#include <QImage>
#include <QColor>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QString>
#include <QStyledItemDelegate>
#include <QTableView>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace ui {

using ColumnKind = FieldKind;

// What a column's header does: its width per layout and the orders its clicks set.
struct ColumnHeader {
    std::array<int, 2> width{0, 0};    // per layout kind; 0: the column shares what is left
    const char* clickOrder = nullptr;  // order tag a header click sets; nullptr: nothing happens
    std::array<const char*, 2> rightClickOrder{nullptr, nullptr};  // per layout kind
};

// A column: the binding of its cells (a column that is not editable cannot be entered,
// edited, double- or right-clicked; one without the edit menu offers none) and its header.
// Declared by name:
//   {{.field = "kolvo", .caption = QStringLiteral("К-во"), .kind = FieldKind::Number}, {.width = {80, 90}}}
struct GridColumn : FieldBinding {
    ColumnHeader header{};
};

class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The model keeps a lease on the table until it is detached or goes.
    GridModel(data::TableLease table, std::vector<GridColumn> columns, QObject* parent = nullptr);
    ~GridModel() override;

    // The record at the storage position `position()` returns is drawn in `colour()` with
    // `text` for its text, all others black on white (both read on every paint). Without it
    // no row is highlighted.
    void setHighlight(std::function<std::uint32_t()> position, std::function<state::Rgb()> colour,
                      QColor text = QColor(Qt::black));

    // Stops listening to the table and lets go of its lease (before the table closes).
    void detach();

    // The table, for the length of a call (nullptr once detached).
    data::Table* table() const { return table_.get(); }
    const std::vector<GridColumn>& columns() const { return columns_; }
    const GridColumn& column(int index) const { return columns_[std::size_t(index)]; }
    // The column showing `field`, or -1.
    int columnOf(const char* field) const;
    // The first column whose cells take the focus, or -1.
    int firstEnabledColumn() const;
    // The storage position shown in `row`; 0 outside the rows.
    std::uint32_t positionAt(int row) const;
    // True while a change of the table is waiting to be shown (a reset comes shortly).
    bool resetPending() const { return resetPending_; }
    // The widest text a cell of the column can show (for numbers, dates and money), or
    // empty when the column's text has no fixed widest form.
    QString widestText(int column) const;

    // What a cell shows: its text (as DisplayRole gives it), background and text colours.
    // False outside the rows and columns.
    struct CellLook {
        QString text;
        QRgb background = 0;
        QRgb foreground = 0;
    };
    bool cellLook(const QModelIndex& index, CellLook* look) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Writes the cell's field of its record at once through the column's binding (moving
    // the table's cursor to the record first when it is elsewhere). When the value moves
    // the record in the order, the view's current cell and an open editor go with the
    // record to its new row: what is typed next goes into the same record. A value that does not
    // parse writes nothing and is reported by valueRejected(); one that does not fit, or a
    // failed write, by writeFailed(); a note of the store by valueRejected().
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

Q_SIGNALS:
    void valueRejected(const QString& message);
    void writeFailed(const QString& message);
    // The records or their order changed without a change of the row count: the rows may
    // show other records now.
    void rowsRearranged();

private:
    QString textOf(std::uint32_t position, int column, bool editing) const;
    bool highlighted(std::uint32_t position) const;
    void followMovedRecord(int from, int to);
    void onTableChange(const data::TableChange& change);
    void resetNow();
    void scheduleReset();

    data::TableLease table_;
    std::vector<GridColumn> columns_;
    std::vector<int> fieldIndexes_;
    std::function<std::uint32_t()> highlightPosition_;
    std::function<state::Rgb()> highlightColour_;
    data::Subscription subscription_;
    QColor highlightText_ = QColor(Qt::black);
    int rows_ = 0;  // the row count the views know
    bool writing_ = false;
    bool resetPending_ = false;
};

// Cell editors fitted to the column's kind, the edit shortcut menu where the column offers
// it, and numbers drawn whole: a number wider than its cell is drawn smaller, never cut.
// The current row is shown by its background alone, so the selection is not painted.
//
// A drawn cell is kept as an image, found again by everything its drawing depends on (its
// text, font, size, colours, alignment and state): a cell that shows the same as before is
// copied, not laid out and drawn again, and a cell whose record changed has another key.
// The cell with the focus (and one being edited) is always drawn afresh.
class GridDelegate : public QStyledItemDelegate {
public:
    GridDelegate(const GridModel* model, QObject* parent);
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Forgets the kept cells (the style, palette or font changed).
    void clearCells() const;
    // How many drawn cells are kept, and how many paints were copies of a kept one.
    int keptCells() const;
    std::uint64_t reusedCells() const { return reused_; }

    // What a kept cell is found by, besides the view's font, style and palette (a change of
    // them forgets every kept cell).
    struct CellKey {
        QString text;
        int column = 0;
        QSize size;
        qreal pixelRatio = 1;
        QRgb foreground = 0;
        QRgb background = 0;
        int state = 0;
        int elide = 0;
        bool operator==(const CellKey& other) const = default;
    };

private:
    void draw(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;

    const GridModel* model_;
    mutable QCache<CellKey, QImage> cells_;
    mutable QFont font_;
    mutable std::uint64_t reused_ = 0;
};

size_t qHash(const GridDelegate::CellKey& key, size_t seed = 0);

class GridView : public QTableView {
    Q_OBJECT
public:
    // The view owns neither the model nor the table; it sets its own delegate, the edit
    // shortcut menu, and the column widths of `layout`.
    GridView(GridModel* model, const ScreenLayout& layout, QWidget* parent = nullptr);
    ~GridView() override;

    GridModel* gridModel() const { return model_; }
    const ScreenLayout& layout() const { return layout_; }
    // Stops listening to the table and detaches the model (before the table closes).
    void detach();

    // Makes the row of the table's current record the current row (none when the record
    // is not listed), keeping the column of the current cell where it takes the focus.
    void followCursor();
    // The grid gets the focus, on the current record's row when none is current, and is
    // redrawn.
    void focusAndRedraw();

    // The grid's table could not be opened: `why` is shown in place of the rows, so an
    // empty grid never poses as an empty table.
    void setUnavailable(const QString& why);
    const QString& unavailable() const { return unavailable_; }

    // The header click and right-click of a column: the order its entry names for this
    // layout; the current record stays. Returns whether an order was set.
    bool headerClicked(int column);
    bool headerRightClicked(int column);

Q_SIGNALS:
    // The current record changed (moved by the user or followed from the cursor).
    void currentRecordChanged(std::uint32_t position);
    // A header set an order.
    void orderChanged();
    // A double-click on a cell that can be edited.
    void cellDoubleClicked(const QModelIndex& index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void paintCells(const QRect& area);
    void rowChanged(const QModelIndex& current);
    void scheduleFollowCursor();
    bool applyOrder(const char* tag);
    void sizeColumns();
    QModelIndex cellForRow(int row) const;

    // The feedback guard: while the view follows the cursor it does not move it, and while
    // it moves the cursor it does not follow it.
    enum class Sync { Idle, FollowingCursor, MovingCursor };
    class SyncScope;
    Sync sync_ = Sync::Idle;
    bool followPending_ = false;

    QPointer<GridModel> model_;  // the screen's; it may go before the view
    ScreenLayout layout_;
    data::Subscription subscription_;
    QString unavailable_;
    QPersistentModelIndex hover_;
};

}  // namespace ui
