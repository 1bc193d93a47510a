#pragma once
// The line grid of the invoice window: the shared grid over `scheta` that runs the line
// recalculation of the invoice's core (invoice/invoice_lines.h) when the user leaves a
// cell (moving to another cell, closing its editor with a value, or taking the focus out
// of the grid), clicks into a "Стоимость" cell, or types into one. The line mark goes to
// the recalculated line; the window only shows what failed.

#include "invoice/invoice_lines.h"
#include "widgets/grid.h"

#include <QPersistentModelIndex>

#include <QDate>

#include <cstdint>
#include <functional>

namespace invoice {

class LineGridView : public ui::GridView {
    Q_OBJECT
public:
    // `mark` receives the storage position of every line recalculated (the line mark).
    LineGridView(ui::GridModel* model, const ui::ScreenLayout& layout, std::uint32_t* mark, QWidget* parent = nullptr);

    bool isCostColumn(int column) const;
    // The recalculation of `trigger` on the line at `position`.
    void recalculate(std::uint32_t position, LineTrigger trigger);

    // The current-law setting: every rate text the setting reads is computed, and leaving a
    // line's rate, quantity, price or cost tells when its rate is not the general rate of
    // the invoice date (`invoiceDate`).
    void useCurrentLaw(std::function<QDate()> invoiceDate);

Q_SIGNALS:
    // A recalculation stored nothing: a value did not fit its field.
    void recalculationFailed(const QString& message);
    // A warning about a line's rate (the current-law setting); nothing is refused.
    void rateNotice(const QString& message);

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    // Tab moves from cell to cell; Ctrl+Tab (with Shift: backwards) leaves the grid.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void cellLeft(const QModelIndex& index);

    std::uint32_t* mark_;
    std::function<QDate()> lawDate_;  // set: the current-law setting is on
    QPersistentModelIndex editing_;  // the cell whose editor is open
    QPersistentModelIndex left_;     // the cell just left by closing its editor
};

}  // namespace invoice
