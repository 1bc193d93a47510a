#pragma once
// The line grid of the invoice window: the shared grid over `scheta` that also tells the
// window when the user leaves a cell (moving to another cell, closing its editor with a
// value, or taking the focus out of the grid), clicks into a "Стоимость" cell, or types
// into one.

#include "widgets/grid.h"

#include <QPersistentModelIndex>

namespace invoice {

class LineGridView : public ui::GridView {
    Q_OBJECT
public:
    LineGridView(ui::GridModel* model, const ui::ScreenLayout& layout, QWidget* parent = nullptr);

    bool isCostColumn(int column) const;

Q_SIGNALS:
    void cellLeft(const QModelIndex& index);
    void costClicked(const QModelIndex& index);
    void costTyped(const QModelIndex& index);

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    // Tab moves from cell to cell; Ctrl+Tab (with Shift: backwards) leaves the grid.
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPersistentModelIndex editing_;  // the cell whose editor is open
    QPersistentModelIndex left_;     // the cell just left by closing its editor
};

}  // namespace invoice
