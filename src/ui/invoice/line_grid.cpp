/*
 * Decides when the user has left a cell of the line grid and gets that line recalculated. Closing
 * an editor, moving the current cell and taking the focus to another control all lead to
 * cellLeft(), which chooses the trigger by the column's field and passes it to recalculate(). The
 * cost column also recalculates while the user types and on a left click. `editing_` and `left_`
 * carry the edited cell between these handlers, so they depend on the order of the base class
 * calls.
 */
#include "invoice/line_grid.h"

#include "law/rates.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

namespace invoice {

namespace {

// The grid's own editors, and for the cost column a report of every change typed.
class LineDelegate : public ui::GridDelegate {
public:
    LineDelegate(const ui::GridModel* model, LineGridView* view) : GridDelegate(model, view), view_(view) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QWidget* editor = GridDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor); line && view_->isCostColumn(index.column())) {
            const QPersistentModelIndex cell(index);
            LineGridView* view = view_;
            // textEdited comes only from the user's typing, not from filling the editor by code.
            // The persistent index follows its row if rows shift and turns invalid if the row
            // goes.
            QObject::connect(line, &QLineEdit::textEdited, view, [view, cell] {
                if (cell.isValid()) view->recalculate(view->gridModel()->positionAt(cell.row()), LineTrigger::CostTyped);
            });
        }
        return editor;
    }

private:
    LineGridView* view_;
};

}  // namespace

LineGridView::LineGridView(ui::GridModel* model, const ui::ScreenLayout& layout, std::uint32_t* mark, QWidget* parent)
    : GridView(model, layout, parent), mark_(mark) {
    // setItemDelegate() doesn't delete the delegate it replaces, so the old one is fetched first
    // and deleted once the view has let go of it.
    QAbstractItemDelegate* shared = itemDelegate();
    setItemDelegate(new LineDelegate(model, this));
    delete shared;
}

bool LineGridView::isCostColumn(int column) const {
    return gridModel() && column >= 0 && column < gridModel()->columnCount() &&
           qstrcmp(gridModel()->column(column).field, "stoim") == 0;
}

// The date is asked for anew at each rate check, so a changed invoice date counts from the next
// cell left. An empty function turns the current-law rules and notices off.
void LineGridView::useCurrentLaw(std::function<QDate()> invoiceDate) { lawDate_ = std::move(invoiceDate); }

void LineGridView::cellLeft(const QModelIndex& index) {
    if (!index.isValid() || !gridModel()) return;
    const QLatin1String field(gridModel()->column(index.column()).field);
    const std::uint32_t position = gridModel()->positionAt(index.row());
    const std::optional<LineTrigger> trigger = triggerOnLeaving(field);
    if (trigger) recalculate(position, *trigger);
    data::Table* scheta = gridModel()->table();
    // Runs after the recalculation, so the notice judges the rate as it now stands in the record.
    // "stnds" is checked even if leaving it triggers no recalculation.
    if (lawDate_ && scheta && position != 0 && position <= scheta->recordCount() &&
        (trigger || field == QLatin1String("stnds"))) {
        const QString notice = law::rateNotice(scheta->record(position).text(u"stnds"), lawDate_());
        if (!notice.isEmpty()) Q_EMIT rateNotice(notice);
    }
}

void LineGridView::recalculate(std::uint32_t position, LineTrigger trigger) {
    data::Table* scheta = gridModel() ? gridModel()->table() : nullptr;
    if (!scheta || position == 0) return;
    const RateRules rules = lawDate_ ? RateRules::CurrentLaw : RateRules::Original;
    const data::Result<LineRecalculation> result = recalculateLineAt(*scheta, position, trigger, mark_, rules);
    if (!result) Q_EMIT recalculationFailed(result.message());
    viewport()->update();
}

void LineGridView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    // A mark may remain from an editor closed without moving; kept, it would make the later move
    // skip cellLeft().
    left_ = QPersistentModelIndex();
    GridView::currentChanged(current, previous);  // commits and closes an open editor first
    const bool leftByEditor = left_.isValid() && QModelIndex(left_) == previous;
    left_ = QPersistentModelIndex();
    if (previous.isValid() && previous != current && !leftByEditor) cellLeft(previous);
}

bool LineGridView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    const bool started = GridView::edit(index, trigger, event);
    if (started && indexWidget(index)) editing_ = index;
    return started;
}

void LineGridView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    // Taken and cleared before the base call, which may move on and open the next editor, setting
    // `editing_` again.
    const QPersistentModelIndex cell = editing_;
    editing_ = QPersistentModelIndex();
    GridView::closeEditor(editor, hint);
    // RevertModelCache means the edit was cancelled, so nothing is recalculated.
    if (hint != QAbstractItemDelegate::RevertModelCache && cell.isValid()) {
        left_ = cell;
        cellLeft(cell);
    }
}

void LineGridView::focusOutEvent(QFocusEvent* event) {
    GridView::focusOutEvent(event);
    // The focus goes to another control of the window: the user leaves the cell. Into the
    // cell's editor, to a popup or to another window, the user stays.
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason) return;
    QWidget* focus = QApplication::focusWidget();
    if (focus && isAncestorOf(focus)) return;
    // With an editor open, its closing reports the cell instead.
    if (currentIndex().isValid() && !editing_.isValid()) cellLeft(currentIndex());
}

void LineGridView::keyPressEvent(QKeyEvent* event) {
    const bool tab = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
    if (tab && (event->modifiers() & Qt::ControlModifier)) {
        const bool forward = event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier);
        // The qualified call bypasses the item view's own override, which would turn Tab into a
        // move between cells.
        QWidget::focusNextPrevChild(forward);  // the window's focus chain, not the cells
        event->accept();
        return;
    }
    GridView::keyPressEvent(event);
}

void LineGridView::mousePressEvent(QMouseEvent* event) {
    // The base class goes first, so a cell left by this click is handled before the clicked cost
    // cell.
    GridView::mousePressEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && index.isValid() && isCostColumn(index.column())) {
        recalculate(gridModel()->positionAt(index.row()), LineTrigger::CostClicked);
    }
}

}  // namespace invoice
