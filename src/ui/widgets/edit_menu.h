#pragma once
// The edit shortcut menu: on a right-click in a text box or an editable cell, a menu at the
// mouse position with "Вырезать" "CTRL+X", "Копировать" "CTRL+C", "Вставить" "CTRL+V" and
// "Удалить" "DEL", each available exactly when the widget's own edit command is.

#include <functional>

class QLineEdit;
class QAbstractSpinBox;
class QComboBox;
class QPlainTextEdit;
class QMenu;
class QWidget;
class QAbstractItemView;

namespace ui {

// Replaces the widget's own context menu with the edit shortcut menu.
void installEditMenu(QLineEdit* edit);
void installEditMenu(QAbstractSpinBox* spin);
void installEditMenu(QComboBox* combo);  // editable combo boxes
// For grids: every editor the view creates for a cell gets the menu.
void installEditMenu(QAbstractItemView* view);

// A cell editor made by a delegate: a line edit, or a widget that holds one (spin box,
// combo box, date editor). installEditMenu(view) does this for every editor of the view.
void installEditMenuOnEditor(QWidget* editor);

// The menu for a line edit, built but not shown (tests read its actions).
QMenu* buildEditMenu(QLineEdit* edit, QWidget* parent);

// The same menu on a multi-line text box (the help window's), built but not shown, and
// installed in place of the box's own.
QMenu* buildEditMenu(QPlainTextEdit* box, QWidget* parent);
void installEditMenu(QPlainTextEdit* box);

// Tests: when a hook is set, a right-click hands it the menu instead of showing it (the
// hook may trigger an action); the menu is deleted when the hook returns.
void setEditMenuHook(std::function<void(QMenu*)> hook);

}  // namespace ui
