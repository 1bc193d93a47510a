/*
 * Shows the listed records of a table as an editable grid and keeps the table's cursor and the
 * grid's current cell on the same record. Changes in the table reach the model through its
 * subscription and become a redraw or a reset; cursor moves reach the view through a second
 * subscription, and a new current row in the view moves the cursor in turn, with sync_ breaking
 * the circle. An edit runs from the cell editor through the delegate to GridModel::setData, which
 * writes to the table and then moves the kept indexes with the record. Painting goes cell by cell
 * from the view to the delegate, which reuses images of cells that look the same. detach() has to
 * run before the table may be let go, and both destructors see to it.
 */
#include "widgets/grid.h"

#include "format/formats.h"
#include "widgets/colour.h"
#include "widgets/edit_menu.h"

#include "tables/order_tag.h"

#include <QBrush>
#include <QContextMenuEvent>
#include <QDate>
#include <QHeaderView>
#include <QLineEdit>
#include <QMetaObject>
#include <QMouseEvent>
#include <QHoverEvent>
#include <QItemSelectionModel>
#include <QPainter>
#include <QPen>
#include <QTimer>

#include <variant>

namespace ui {

namespace {

// Strips spaces at the end only; leading spaces are part of the value and stay, so " ab  " becomes
// " ab".
QString trimmedRight(QString text) {
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1) == QLatin1Char(' ')) --n;
    text.truncate(n);
    return text;
}

// A value already held as a Decimal keeps its own scale; `scale` matters only when another kind of
// value has to be converted.
data::Decimal decimalOf(const data::Value& value, int scale) {
    if (const auto* d = std::get_if<data::Decimal>(&value)) return *d;
    return value.toDecimal(scale);
}

// Dates count as figures too: draw() shrinks them to fit instead of cutting them short, although
// data() aligns them to the left like text.
bool isFigure(ColumnKind kind) { return kind != ColumnKind::Text; }

// Reads the pixels as 32-bit ARGB, so the image must be in such a format, as the one paint()
// passes is. The first pixel that is not fully opaque ends the scan.
bool isOpaque(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) != 255) return false;
        }
    }
    return true;
}

// The kept cells of a grid: about a dozen screens of them.
constexpr qsizetype kKeptCellBytes = qsizetype(12) << 20;

}  // namespace

// ---------------------------------------------------------------- model

GridModel::GridModel(data::TableLease table, std::vector<GridColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), table_(std::move(table)), columns_(std::move(columns)) {
    // fieldIndexes_ runs parallel to columns_. Without a table the entry is -1, and textOf() shows
    // a negative index as an empty cell.
    for (const GridColumn& c : columns_) {
        fieldIndexes_.push_back(table_ ? table_->fieldIndex(QLatin1String(c.field)) : -1);
    }
    if (table_) {
        // rows_ is the count the view has been told. After construction it changes only between
        // beginResetModel() and endResetModel(), so for a while it may differ from the table's own
        // count.
        rows_ = table_->visibleCount();
        subscription_ = table_->subscribe([this](const data::TableChange& change) { onTableChange(change); });
    }
}

GridModel::~GridModel() { detach(); }

// Both functions are called again for each cell drawn, so a new position or colour shows at the
// next repaint without a signal from the model. If either is empty, no row is highlighted.
// Whatever they capture has to live as long as the model may be drawn.
void GridModel::setHighlight(std::function<std::uint32_t()> position, std::function<state::Rgb()> colour, QColor text) {
    highlightPosition_ = std::move(position);
    highlightColour_ = std::move(colour);
    highlightText_ = text;
}

// The subscription ends first, so no change arrives while the table is being released. The reset
// makes the view drop its indexes, and listeners of modelReset already find no table. A second
// call finds table_ empty and resets nothing.
void GridModel::detach() {
    subscription_.reset();
    if (table_) {
        beginResetModel();
        table_.reset();
        rows_ = 0;
        endResetModel();
    }
}

int GridModel::columnOf(const char* field) const {
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        if (qstrcmp(columns_[i].field, field) == 0) return int(i);
    }
    return -1;
}

// flags() enables exactly the editable columns, so the first editable column is also the first one
// the current cell may stand in.
int GridModel::firstEnabledColumn() const {
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        if (columns_[i].editable) return int(i);
    }
    return -1;
}

// Position 0 stands for "no record", and callers test for it. The row is checked against both
// counts because the table may shrink before the model is reset: with rows_ at 10 and 9 records
// left, row 9 gives 0 instead of reading past the end.
std::uint32_t GridModel::positionAt(int row) const {
    if (!table_ || row < 0 || row >= rows_ || row >= table_->visibleCount()) return 0;
    return table_->visibleAt(row);
}

QString GridModel::widestText(int column) const {
    if (column < 0 || column >= int(columns_.size())) return {};
    const GridColumn& c = columns_[std::size_t(column)];
    switch (c.kind) {
    case ColumnKind::Text: return {};
    // Day and month both have two digits here, so a form that drops leading zeros is still
    // measured at its full length.
    case ColumnKind::Date: return format::formatDate(QDate(2000, 12, 28));
    case ColumnKind::Money: {
        // The widest amount the mask shows: all its digits, and the sign.
        QString nines;
        for (QChar ch : maskOf(c)) {
            if (ch == QLatin1Char('#')) nines += QLatin1Char('9');
            else if (ch == QLatin1Char('.')) nines += QLatin1Char('.');
        }
        // Only "#" and "." of the mask go into the number: "#,###.##" gives "9999.99", parsed as
        // -9999.99 and then formatted with the mask again. If the text does not parse, the mask
        // itself is measured.
        const std::optional<data::Decimal> widest = data::Decimal::parse(QLatin1Char('-') + nines);
        return widest ? format::formatMoney(*widest, maskOf(c)).trimmed() : maskOf(c);
    }
    case ColumnKind::Number: {
        const int field = fieldIndexes_[std::size_t(column)];
        // A field of length 6 is measured as "999999"; without a table or a field, ten digits are
        // assumed.
        const int length = table_ && field >= 0 ? table_->fields()[std::size_t(field)].length : 10;
        return QString(length, QLatin1Char('9'));
    }
    }
    return {};
}

int GridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int GridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(columns_.size()); }

// The column must be in range; data() and cellLook() check it first. A column's own `show`
// function wins over its field and gives the same text for drawing and editing. Otherwise only
// money differs: the editor gets it without the spaces at its ends.
QString GridModel::textOf(std::uint32_t position, int column, bool editing) const {
    const GridColumn& c = columns_[std::size_t(column)];
    if (c.show) return c.show(table_->record(position));
    const int field = fieldIndexes_[std::size_t(column)];
    if (field < 0) return {};
    const data::Value value = table_->record(position).value(field);
    switch (c.kind) {
    case ColumnKind::Number: return format::formatNumber(decimalOf(value, 0));
    case ColumnKind::Date: return format::formatDate(value.toDate());
    case ColumnKind::Text: return trimmedRight(value.toText());
    case ColumnKind::Money: {
        const QString money = format::formatMoney(decimalOf(value, 2), maskOf(c));
        return editing ? money.trimmed() : money;
    }
    }
    return {};
}

bool GridModel::highlighted(std::uint32_t position) const {
    return highlightPosition_ && highlightColour_ && position == highlightPosition_();
}

// Gives in one call the text and colours that data() gives role by role. The two must agree: the
// delegate files a cell's image under this look but draws it through data(), so a difference would
// bring up an image with outdated colours or text. When it returns false, `look` is not filled.
bool GridModel::cellLook(const QModelIndex& index, CellLook* look) const {
    const std::uint32_t position = positionAt(index.row());
    if (position == 0 || index.column() < 0 || index.column() >= int(columns_.size())) return false;
    look->text = textOf(position, index.column(), false);
    const bool lit = highlighted(position);
    look->background = lit ? toQColor(highlightColour_()).rgba() : QColor(Qt::white).rgba();
    look->foreground = lit ? highlightText_.rgba() : QColor(Qt::black).rgba();
    return true;
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    const std::uint32_t position = positionAt(index.row());
    if (position == 0 || index.column() < 0 || index.column() >= int(columns_.size())) return {};
    const GridColumn& column = columns_[std::size_t(index.column())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return textOf(position, index.column(), role == Qt::EditRole);
    case Qt::BackgroundRole: return QBrush(highlighted(position) ? toQColor(highlightColour_()) : QColor(Qt::white));
    case Qt::ForegroundRole: return QBrush(highlighted(position) ? highlightText_ : QColor(Qt::black));
    case Qt::TextAlignmentRole:
        if (column.kind == ColumnKind::Number || column.kind == ColumnKind::Money) {
            return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        }
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    default: return {};
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
    if (section < 0 || section >= int(columns_.size())) return {};
    return columns_[std::size_t(section)].caption;
}

// A column that is not editable gets no flags at all, so it is drawn as disabled and cannot be
// selected. cellForRow() and moveCursor() keep the current cell out of such columns.
Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
    if (!index.isValid() || index.column() >= int(columns_.size())) return Qt::NoItemFlags;
    if (!columns_[std::size_t(index.column())].editable) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole) return false;
    const std::uint32_t position = positionAt(index.row());
    if (position == 0 || !(flags(index) & Qt::ItemIsEditable)) return false;
    const GridColumn& column = columns_[std::size_t(index.column())];
    // writeBack() is handed the table without a position, so the cursor must stand on the edited
    // row's record before the write.
    if (table_->position() != position) table_->go(position);
    const int before = index.row();
    // While this is set, a change that calls for a reset is queued by onTableChange(). Resetting
    // at once would destroy the editor whose commit is still running.
    writing_ = true;
    const WriteBack outcome = writeBack(column, *table_, value.toString());
    writing_ = false;
    switch (outcome.kind) {
    case WriteBack::Unchanged: return false;
    case WriteBack::Refused: Q_EMIT valueRejected(outcome.message); return false;
    case WriteBack::Failed: Q_EMIT writeFailed(outcome.message); return false;
    case WriteBack::Written: break;
    }
    // The value went in, with "?" for the characters the code page lacks: the user is told.
    if (!outcome.message.isEmpty()) Q_EMIT valueRejected(outcome.message);
    // With a reset pending, the view is about to read everything again, and rows counted by the
    // old order would mean nothing.
    if (!resetPending_) {
        // The record may stand elsewhere in the order now: its cells go with it.
        const int after = table_->rowOf(position);
        if (after >= 0 && after != before) {
            followMovedRecord(before, after);
        } else {
            // The record kept its row, or is no longer listed and has no new row to follow; either
            // way the old row is redrawn.
            Q_EMIT dataChanged(this->index(before, 0), this->index(before, int(columns_.size()) - 1));
        }
    }
    return true;
}

void GridModel::followMovedRecord(int from, int to) {
    // One record left row `from` for row `to`; the rows between shifted by one towards
    // `from`. Every index kept on a row (the view's current cell, an open editor's cell)
    // goes to where its record is now.
    Q_EMIT layoutAboutToBeChanged();
    // The list is taken after layoutAboutToBeChanged(), because listeners may create persistent
    // indexes in answer to that signal, and those have to be moved as well.
    const QModelIndexList kept = persistentIndexList();
    QModelIndexList moved;
    moved.reserve(kept.size());
    for (const QModelIndex& cell : kept) {
        // From 2 to 5: row 2 becomes 5, and rows 3, 4 and 5 become 2, 3 and 4. From 5 to 2: row 5
        // becomes 2, and rows 2, 3 and 4 become 3, 4 and 5. Rows outside that stretch keep their
        // numbers.
        int row = cell.row();
        if (row == from) {
            row = to;
        } else if (from < to && row > from && row <= to) {
            --row;
        } else if (to < from && row >= to && row < from) {
            ++row;
        }
        moved.append(index(row, cell.column()));
    }
    changePersistentIndexList(kept, moved);
    Q_EMIT layoutChanged();
}

// Cursor moves are left to the view's own subscription. A changed record with an unchanged row
// count needs only a redraw, which keeps indexes and an open editor alive; other changes, or a
// different count, need a reset because the view's row numbers no longer hold.
void GridModel::onTableChange(const data::TableChange& change) {
    switch (change.kind) {
    case data::TableChange::CursorMoved: return;
    case data::TableChange::RecordChanged:
        if (!resetPending_ && table_->visibleCount() == rows_) {
            // The record may have moved in the active order or left the restriction while
            // another entered: redraw every row and let the view find the cursor again.
            if (rows_ > 0) Q_EMIT dataChanged(index(0, 0), index(rows_ - 1, int(columns_.size()) - 1));
            Q_EMIT rowsRearranged();
            return;
        }
        break;
    default: break;
    }
    if (writing_) {
        scheduleReset();  // never reset under the editor that is committing
    } else {
        resetNow();
    }
}

// Several changes during one write end in a single reset. The queued call runs once control is
// back in the event loop, after the editor has finished its commit, and Qt drops it if the model
// is destroyed first.
void GridModel::scheduleReset() {
    if (resetPending_) return;
    resetPending_ = true;
    QMetaObject::invokeMethod(this, &GridModel::resetNow, Qt::QueuedConnection);
}

void GridModel::resetNow() {
    beginResetModel();
    // Cleared before endResetModel(), because modelReset calls GridView::followCursor() directly,
    // and that returns at once while a reset is pending.
    resetPending_ = false;
    rows_ = table_ ? table_->visibleCount() : 0;
    endResetModel();
}

// ---------------------------------------------------------------- delegate

GridDelegate::GridDelegate(const GridModel* model, QObject* parent)
    : QStyledItemDelegate(parent), model_(model), cells_(kKeptCellBytes) {}

QWidget* GridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const {
    auto* editor = new QLineEdit(parent);
    editor->setFrame(false);
    const GridColumn& column = model_->column(index.column());
    prepareEditor(column, editor, model_->table(), EditorPlace::Cell);
    if (column.editMenu) {
        installEditMenuOnEditor(editor);
    } else {
        // With this policy Qt leaves the right-click to the parent, the viewport, where
        // GridView::eventFilter() swallows it for such a column.
        editor->setContextMenuPolicy(Qt::NoContextMenu);
    }
    return editor;
}

void GridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    if (auto* line = qobject_cast<QLineEdit*>(editor)) line->setText(index.data(Qt::EditRole).toString());
}

// The result of setData() is not needed here: a refused or failed write is reported by the model's
// signals, and the cell goes on showing what the table holds.
void GridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    if (auto* line = qobject_cast<QLineEdit*>(editor)) model->setData(index, line->text(), Qt::EditRole);
}

namespace {

}  // namespace

// The pixel ratio is not hashed. Leaving a field out of a hash costs only extra collisions,
// whereas hashing one that the comparison of keys ignores would make equal keys miss each other.
size_t qHash(const GridDelegate::CellKey& key, size_t seed) {
    return qHashMulti(seed, key.text, key.column, key.size.width(), key.size.height(), key.foreground, key.background,
                      key.state, key.elide);
}

// For changes that the key does not show, such as a new style or palette. The default font put in
// font_ is harmless even if it equals the next cell's font, since nothing is kept any more.
void GridDelegate::clearCells() const {
    cells_.clear();
    font_ = QFont();
}

int GridDelegate::keptCells() const { return int(cells_.count()); }

void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // Kept: a cell of the model's text without the focus, drawn where the painter moves by
    // whole pixels. The model's cells are opaque (their background is always filled).
    const QTransform& moved = painter->transform();
    GridModel::CellLook look;
    // cellLook() stands last, so the text is formatted here only for cells that pass the cheaper
    // tests. The model test matters because cellLook() reads the row against model_, whatever
    // model the index came from. An empty rectangle would give a null image that cannot be painted
    // on.
    const bool keep = cells_.maxCost() > 0 && !(option.state & (QStyle::State_HasFocus | QStyle::State_Editing)) &&
                      moved.type() <= QTransform::TxTranslate && moved.dx() == qRound(moved.dx()) &&
                      moved.dy() == qRound(moved.dy()) && !option.rect.isEmpty() && index.model() == model_ &&
                      model_->cellLook(index, &look);
    if (!keep) {
        draw(painter, option, index);
        return;
    }
    // The cells of one view share its font; another font draws every cell anew.
    if (!(option.font == font_)) {
        cells_.clear();
        font_ = option.font;
    }
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
    // The row is not part of the key, so equal texts in one column share an image across rows. The
    // column is, because its kind decides alignment and shrinking. Selection is masked out since
    // draw() ignores it; hover and the enabled state remain, so such cells get images of their
    // own. look.text is moved from here and must not be read afterwards.
    CellKey key{std::move(look.text),
                index.column(),
                option.rect.size(),
                ratio,
                look.foreground,
                look.background,
                int(option.state & ~QStyle::State_Selected),
                int(option.textElideMode)};
    if (const QImage* kept = cells_.object(key)) {
        ++reused_;
        painter->drawImage(option.rect.topLeft(), *kept);
        return;
    }
    // The image is sized in device pixels: a cell of 100 by 20 at a ratio of 1.5 takes 150 by 30.
    // Setting the ratio on the image lets the drawing below keep using logical coordinates. It is
    // cleared to transparent because a new QImage holds undefined pixels, which would also spoil
    // the opacity test.
    auto image = std::make_unique<QImage>(option.rect.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image->setDevicePixelRatio(ratio);
    image->fill(Qt::transparent);
    {
        // The inner block ends this painter before the image is scanned, converted and drawn.
        // Font, pen and render hints are copied because a new painter starts with its own defaults
        // and would draw the cell differently from a direct paint.
        QPainter imagePainter(image.get());
        imagePainter.setFont(painter->font());
        imagePainter.setPen(painter->pen());
        imagePainter.setRenderHints(painter->renderHints());
        QStyleOptionViewItem local(option);
        local.rect = QRect(QPoint(0, 0), option.rect.size());
        draw(&imagePainter, local, index);
    }
    // An opaque cell (the model's always are) is kept without its alpha channel: copied, not
    // blended, the same pixels.
    if (isOpaque(*image)) *image = image->convertToFormat(QImage::Format_RGB32);
    // Drawn before it is handed over: the cache takes ownership and deletes at once an image that
    // costs more than the whole limit.
    painter->drawImage(option.rect.topLeft(), *image);
    const qsizetype bytes = image->sizeInBytes();
    // The cost is in bytes, against a limit of 12 << 20 = 12,582,912. A cell of 100 by 20 at ratio
    // 1 costs 8,000, so some 1,570 of them fit before the least recently used are dropped.
    cells_.insert(std::move(key), image.release(), bytes);
}

// Selection is removed from the state, so a selected cell looks like the others and the highlight
// colour alone marks a record.
void GridDelegate::draw(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem plain(option);
    plain.state &= ~QStyle::State_Selected;
    if (index.column() >= 0 && index.column() < model_->columnCount() && isFigure(model_->column(index.column()).kind)) {
        // A figure is drawn whole: smaller when it is wider than its cell.
        initStyleOption(&plain, index);
        plain.state &= ~QStyle::State_Selected;
        plain.textElideMode = Qt::ElideNone;
        const QString text = plain.text.trimmed();
        const int room = option.rect.width() - 8;
        QFont font = plain.font;
        // pointSizeF() is negative for a font set in pixels, so shrinking then starts from 9. The
        // size goes down by half a point, 9.0, 8.5 and so on to 5.0 at the lowest; a text still
        // too wide there is drawn at 5.0 and not shortened. A text that fits at first keeps its
        // font untouched.
        qreal size = font.pointSizeF() > 0 ? font.pointSizeF() : 9.0;
        while (size > 5.0 && QFontMetrics(font).horizontalAdvance(text) > room) {
            size -= 0.5;
            font.setPointSizeF(size);
        }
        plain.font = font;
        plain.fontMetrics = QFontMetrics(font);
        plain.text = text;
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : nullptr;
        if (style) {
            // Goes straight to the style, because QStyledItemDelegate::paint() would fill the
            // option from the model again and lose the trimmed text. Without a widget there is no
            // style to ask, and the base class draws the cell after all.
            style->drawControl(QStyle::CE_ItemViewItem, &plain, painter, widget);
            return;
        }
    }
    QStyledItemDelegate::paint(painter, plain, index);
}

// ---------------------------------------------------------------- view

class GridView::SyncScope {
public:
    // Marks which side started a move. Under MovingCursor the view ignores the cursor move it
    // caused itself; under FollowingCursor rowChanged() does not push the row back to the table.
    // The former value is restored on every way out, so scopes may nest.
    SyncScope(GridView& view, Sync sync) : view_(view), previous_(view.sync_) { view_.sync_ = sync; }
    ~SyncScope() { view_.sync_ = previous_; }
    SyncScope(const SyncScope&) = delete;
    SyncScope& operator=(const SyncScope&) = delete;

private:
    GridView& view_;
    Sync previous_;
};

GridView::GridView(GridModel* model, const ScreenLayout& layout, QWidget* parent)
    : QTableView(parent), model_(model), layout_(layout) {
    setModel(model_);
    setItemDelegate(new GridDelegate(model_, this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setSortingEnabled(false);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    verticalHeader()->setVisible(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    QHeaderView* header = horizontalHeader();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(false);
    header->setHighlightSections(false);
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    sizeColumns();
    // Has to come before the view installs its own filter on the viewport: Qt calls the filter
    // installed last first, so the view can stop a right-click before the edit menu's filter opens
    // an editor.
    installEditMenu(this);
    // Cells of a column without the edit shortcut menu: the right-click does nothing.
    viewport()->installEventFilter(this);

    connect(header, &QHeaderView::sectionClicked, this, &GridView::headerClicked);
    connect(header, &QHeaderView::customContextMenuRequested, this,
            [this, header](const QPoint& pos) { headerRightClicked(header->logicalIndexAt(pos)); });
    // setModel() creates the selection model, so this connection must follow it; another
    // setModel() later would leave it tied to the old one.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { rowChanged(current); });
    connect(this, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid() && model_->column(index.column()).editable) Q_EMIT cellDoubleClicked(index);
    });
    // Connected after setModel(), so the view's own reset slot runs first and has already dropped
    // the old current cell when followCursor() picks a new one.
    connect(model_, &QAbstractItemModel::modelReset, this, &GridView::followCursor);
    connect(model_, &GridModel::rowsRearranged, this, &GridView::scheduleFollowCursor);
    // An edit moved the current record, and the current cell with it: it stays in sight.
    connect(model_, &QAbstractItemModel::layoutChanged, this, [this] {
        if (currentIndex().isValid()) scrollTo(currentIndex());
    });
    if (data::Table* table = model_->table()) {
        subscription_ = table->subscribe([this](const data::TableChange& change) {
            if (change.kind == data::TableChange::CursorMoved && sync_ != Sync::MovingCursor) followCursor();
        });
    }
    followCursor();
}

GridView::~GridView() { detach(); }

// The view's own subscription goes first, since model_->detach() releases the table it listens to.
void GridView::detach() {
    if (!model_) return;
    subscription_.reset();
    model_->detach();
}

bool GridView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == viewport() && event->type() == QEvent::ContextMenu) {
        const QModelIndex index = indexAt(static_cast<QContextMenuEvent*>(event)->pos());
        if (index.isValid() && !model_->column(index.column()).editMenu) return true;
    }
    return QTableView::eventFilter(watched, event);
}

void GridView::sizeColumns() {
    QHeaderView* header = horizontalHeader();
    const QFontMetrics cell = fontMetrics();
    const QFontMetrics caption = header->fontMetrics();
    constexpr int kPadding = 16;
    for (int c = 0; c < model_->columnCount(); ++c) {
        const int layoutWidth = model_->column(c).header.width[layout_.index()];
        if (layoutWidth <= 0) {
            header->setSectionResizeMode(c, QHeaderView::Stretch);
            continue;
        }
        // Never narrower than the widest figure the field holds, nor than the caption.
        const int figure = cell.horizontalAdvance(model_->widestText(c)) + kPadding;
        const int title = caption.horizontalAdvance(model_->column(c).caption) + kPadding;
        // With a layout width of 60, a figure 70 pixels wide and a caption of 40, the column gets
        // max(60, 86, 56) = 86. For a text column widestText() is empty, so only the layout and
        // the caption count.
        header->resizeSection(c, std::max({layoutWidth, figure, title}));
    }
}

// Keeps the user's column when it is editable and otherwise takes the first editable one. The
// index is invalid for a row out of range, as in an empty grid, and for a grid with no editable
// column.
QModelIndex GridView::cellForRow(int row) const {
    if (row < 0 || row >= model_->rowCount()) return {};
    const QModelIndex current = currentIndex();
    int column = current.isValid() ? current.column() : -1;
    if (column < 0 || !model_->column(column).editable) column = model_->firstEnabledColumn();
    return column < 0 ? QModelIndex() : model_->index(row, column);
}

void GridView::rowChanged(const QModelIndex& current) {
    const std::uint32_t position = current.isValid() ? model_->positionAt(current.row()) : 0;
    if (position == 0) return;
    data::Table* table = model_->table();
    // When the view is following the cursor, the table already stands where it should, and moving
    // it again would start the circle anew. The signal below goes out in both cases.
    if (sync_ != Sync::FollowingCursor && table && table->position() != position) {
        const SyncScope scope(*this, Sync::MovingCursor);
        table->go(position);
    }
    Q_EMIT currentRecordChanged(position);
    // The whole viewport is redrawn because the highlight may leave a row that the selection
    // change does not touch.
    viewport()->update();
}

void GridView::followCursor() {
    // Cleared before the early returns, so that a later scheduleFollowCursor() can queue a call
    // again whichever way this one ends.
    followPending_ = false;
    data::Table* table = model_->table();
    if (!table || model_->resetPending()) return;  // the reset to come follows it
    const int row = table->atEnd() ? -1 : table->rowOf(table->position());
    // The table lists a row the model has not counted yet: with 10 rows known, row 10 has no index
    // to select.
    if (row >= model_->rowCount()) return;
    const QModelIndex current = currentIndex();
    {
        const SyncScope scope(*this, Sync::FollowingCursor);
        if (row < 0) {
            // The current record is not listed: no row is current.
            setCurrentIndex(QModelIndex());
        } else if (current.row() != row || !current.isValid() || !model_->column(current.column()).editable) {
            // Reached only when the row differs or the column is not editable, so a user moving
            // along the cells of the current record is not pulled back to another column.
            setCurrentIndex(cellForRow(row));
            scrollTo(currentIndex());
        }
    }
    viewport()->update();
}

// The wait lets a running edit finish: rowsRearranged is emitted in the middle of the write,
// before followMovedRecord() has put the current cell on the record's new row. Repeated requests
// before the timer fires lead to one call.
void GridView::scheduleFollowCursor() {
    if (followPending_) return;
    followPending_ = true;
    QTimer::singleShot(0, this, &GridView::followCursor);
}

void GridView::focusAndRedraw() {
    if (!currentIndex().isValid()) followCursor();
    setFocus(Qt::OtherFocusReason);
    viewport()->update();
}

QModelIndex GridView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    if (!currentIndex().isValid()) {
        // From no current cell the keys start on the current record's row, or the first.
        const data::Table* table = model_->table();
        const int row = table && !table->atEnd() ? table->rowOf(table->position()) : -1;
        return cellForRow(row >= 0 ? row : 0);
    }
    const QModelIndex next = QTableView::moveCursor(action, modifiers);
    // The step reached a column that is not editable. From editable column 2 to disabled column 3
    // in the same row, cellForRow() returns column 2, so the current cell stays where it is.
    if (next.isValid() && !(next.flags() & Qt::ItemIsEnabled)) return cellForRow(next.row());
    return next;
}

void GridView::mousePressEvent(QMouseEvent* event) {
    // The base class goes first, so a click on a cell may already have set the current one.
    QTableView::mousePressEvent(event);
    // A click into the empty area of a grid without a current row starts on one.
    if (!indexAt(event->position().toPoint()).isValid() && !currentIndex().isValid()) {
        const data::Table* table = model_->table();
        const int row = table && !table->atEnd() ? table->rowOf(table->position()) : -1;
        const QModelIndex cell = cellForRow(row >= 0 ? row : 0);
        // Goes through rowChanged(), so falling back to row 0 also moves the table's cursor to
        // that record.
        if (cell.isValid()) setCurrentIndex(cell);
    }
}

void GridView::focusInEvent(QFocusEvent* event) {
    QTableView::focusInEvent(event);
    if (!currentIndex().isValid()) followCursor();
}

void GridView::changeEvent(QEvent* event) {
    QTableView::changeEvent(event);
    // Kept cells were drawn in the style, palette and font before.
    switch (event->type()) {
    case QEvent::StyleChange:
    case QEvent::PaletteChange:
    case QEvent::FontChange:
    case QEvent::LocaleChange:
    case QEvent::LayoutDirectionChange:
        // The delegate may have been replaced by one of another type, which has no cells to clear.
        if (const auto* delegate = dynamic_cast<const GridDelegate*>(itemDelegate())) delegate->clearCells();
        break;
    default: break;
    }
    // The screen's font reaches the grid after it is built: the widths follow it.
    if (event->type() == QEvent::FontChange) {
        verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
        sizeColumns();
    }
}

// A non-empty text is painted in place of the cells, and an empty one brings them back; the model
// and its subscriptions go on working meanwhile.
void GridView::setUnavailable(const QString& why) {
    unavailable_ = why;
    viewport()->update();
}

// QTableView keeps its hovered cell private, so paintCells() needs this copy. Being persistent,
// hover_ follows its record when rows are moved and becomes invalid on a reset.
bool GridView::viewportEvent(QEvent* event) {
    // The cell under the mouse, for styles that draw it so (as the table view tracks it).
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove: hover_ = indexAt(static_cast<QHoverEvent*>(event)->position().toPoint()); break;
    case QEvent::HoverLeave:
    case QEvent::Leave: hover_ = QPersistentModelIndex(); break;
    default: break;
    }
    return QTableView::viewportEvent(event);
}

void GridView::paintEvent(QPaintEvent* event) {
    if (unavailable_.isEmpty()) {
        // paintCells() counts columns from the left edge, so a mirrored layout is left to the base
        // class.
        if (isRightToLeft()) {
            QTableView::paintEvent(event);
        } else {
            paintCells(event->rect());
        }
        return;
    }
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), Qt::white);
    painter.setPen(QColor(160, 0, 0));
    painter.drawText(viewport()->rect().adjusted(16, 16, -16, -16), Qt::AlignCenter | Qt::TextWordWrap, unavailable_);
}

void GridView::paintCells(const QRect& area) {
    // The cells as the table view draws them (each through the delegate, in a rectangle one
    // pixel short of the grid line at its right and bottom), and the grid lines as filled
    // one-pixel rectangles, the pixels the table view's lines cover. The painter is clipped
    // to the region being painted.
    const QHeaderView* columns = horizontalHeader();
    const QHeaderView* rows = verticalHeader();
    QAbstractItemDelegate* delegate = itemDelegate();
    QPainter painter(viewport());
    if (!model() || columns->count() == 0 || rows->count() == 0 || !delegate) return;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const bool grid = showGrid();
    const int gridSize = grid ? 1 : 0;
    QRect dirty = area;
    // Cuts the area at the end of the last column: columns 300 pixels long, scrolled by 50, end at
    // pixel 249. Grid lines stop there too, and an area wholly beyond the cells becomes invalid
    // and paints nothing.
    dirty.setRight(std::min(dirty.right(), columns->length() - columns->offset() - 1));
    dirty.setBottom(std::min(dirty.bottom(), rows->length() - rows->offset() - 1));
    if (!dirty.isValid()) return;
    int left = columns->visualIndexAt(dirty.left());
    int right = columns->visualIndexAt(dirty.right());
    if (left < 0) left = 0;
    if (right < 0) right = columns->count() - 1;
    const int top = rows->visualIndexAt(dirty.top());
    int bottom = rows->visualIndexAt(dirty.bottom());
    if (bottom < 0) bottom = rows->count() - 1;
    if (top < 0 || top > bottom) return;

    const QModelIndex current = currentIndex();
    const bool focus = (hasFocus() || viewport()->hasFocus()) && current.isValid();
    const QItemSelectionModel* selection = selectionModel();
    QStyle* style = this->style();
    for (int visualRow = top; visualRow <= bottom; ++visualRow) {
        const int row = rows->logicalIndex(visualRow);
        if (rows->isSectionHidden(row)) continue;
        const int rowY = rowViewportPosition(row);
        const int rowH = rowHeight(row) - gridSize;
        for (int visualColumn = left; visualColumn <= right; ++visualColumn) {
            const int column = columns->logicalIndex(visualColumn);
            if (columns->isSectionHidden(column)) continue;
            const QModelIndex index = model()->index(row, column, rootIndex());
            if (!index.isValid()) continue;
            // A fresh copy for each cell, so that hover, focus and disabled flags do not leak into
            // the next one.
            QStyleOptionViewItem cell(option);
            cell.rect = QRect(columnViewportPosition(column), rowY, columnWidth(column) - gridSize, rowH);
            if (selection && selection->isSelected(index)) cell.state |= QStyle::State_Selected;
            if (index == hover_) cell.state |= QStyle::State_MouseOver;
            // In a disabled view the option already lacks this flag and its palette is left as it
            // is; only an enabled view tells its columns apart.
            if (option.state & QStyle::State_Enabled) {
                if (!(model()->flags(index) & Qt::ItemIsEnabled)) {
                    cell.state &= ~QStyle::State_Enabled;
                    cell.palette.setCurrentColorGroup(QPalette::Disabled);
                } else {
                    cell.palette.setCurrentColorGroup(QPalette::Normal);
                }
            }
            if (focus && index == current) cell.state |= QStyle::State_HasFocus;
            style->drawPrimitive(QStyle::PE_PanelItemViewRow, &cell, &painter, this);
            delegate->paint(&painter, cell, index);
        }
    }
    if (!grid) return;
    const QColor gridColour = QColor::fromRgba(QRgb(style->styleHint(QStyle::SH_Table_GridLineColor, &option, this)));
    const bool solid = gridStyle() == Qt::SolidLine;
    painter.setPen(QPen(gridColour, 1, gridStyle()));
    const auto line = [&](int x1, int y1, int x2, int y2) {
        if (solid) {
            painter.fillRect(QRect(QPoint(x1, y1), QPoint(x2, y2)), gridColour);
        } else {
            // Half a pixel moves the line onto pixel centres, so a dashed or dotted pen covers one
            // row or column of pixels.
            painter.drawLine(QLineF(x1, y1, x2, y2).translated(0.5, 0.5));
        }
    };
    for (int visualRow = top; visualRow <= bottom; ++visualRow) {
        const int row = rows->logicalIndex(visualRow);
        if (rows->isSectionHidden(row)) continue;
        // A row at 40 that is 20 high has its cells on pixels 40 to 58 and its line on 59. Lines
        // are drawn after all the cells, so no cell covers them.
        const int y = rowViewportPosition(row) + rowHeight(row) - gridSize;
        line(dirty.left(), y, dirty.right(), y);
    }
    for (int visualColumn = left; visualColumn <= right; ++visualColumn) {
        const int column = columns->logicalIndex(visualColumn);
        if (columns->isSectionHidden(column)) continue;
        const int x = columnViewportPosition(column) + columnWidth(column) - gridSize;
        line(x, dirty.top(), x, dirty.bottom());
    }
}

bool GridView::headerClicked(int column) {
    if (column < 0 || column >= model_->columnCount()) return false;
    return applyOrder(model_->column(column).header.clickOrder);
}

// Unlike the left click, the order here depends on the screen layout. A click beyond the last
// column arrives as -1 and does nothing.
bool GridView::headerRightClicked(int column) {
    if (column < 0 || column >= model_->columnCount()) return false;
    return applyOrder(model_->column(column).header.rightClickOrder[layout_.index()]);
}

// A null tag means the column sets no order, and number 0 that the table has none under that tag;
// both leave the order as it is. A second click on the same header asks for the same order again
// and does not reverse it. orderChanged goes out once setOrder() has returned.
bool GridView::applyOrder(const char* tag) {
    data::Table* table = model_->table();
    if (!tag || !table) return false;
    const int order = tables::orderNumber(*table, tag);
    if (order == 0) return false;
    table->setOrder(order);
    Q_EMIT orderChanged();
    return true;
}

}  // namespace ui
