#include "widgets/edit_menu.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>

namespace ui {
namespace {

std::function<void(QMenu*)>& menuHook() {
    static std::function<void(QMenu*)> hook;
    return hook;
}

const char* const kFilterName = "editMenuFilter";

void showEditMenu(QLineEdit* edit, const QPoint& globalPos) {
    QMenu* menu = buildEditMenu(edit, nullptr);
    if (menuHook()) {
        menuHook()(menu);
    } else {
        menu->exec(globalPos);
    }
    delete menu;
}

// On a line edit, and on the composite widget that holds it (a spin box, a combo box): a
// right-click shows the edit shortcut menu for the line edit in place of the widget's own.
class EditMenuFilter : public QObject {
public:
    EditMenuFilter(QLineEdit* edit, QObject* parent) : QObject(parent), edit_(edit) {
        setObjectName(QLatin1String(kFilterName));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ContextMenu || !edit_) return QObject::eventFilter(watched, event);
        showEditMenu(edit_, static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }

private:
    QPointer<QLineEdit> edit_;
};

bool hasFilter(QObject* object) {
    return object->findChild<QObject*>(QLatin1String(kFilterName), Qt::FindDirectChildrenOnly) != nullptr;
}

void attach(QLineEdit* edit, QWidget* holder) {
    if (!edit) return;
    QWidget* owner = holder ? holder : edit;
    if (hasFilter(owner)) return;
    auto* filter = new EditMenuFilter(edit, owner);
    edit->installEventFilter(filter);
    if (holder) holder->installEventFilter(filter);
}

// Every editor a grid creates for a cell: a line edit itself, or a widget holding one.
void attachToEditor(QWidget* editor) {
    if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        attach(edit, nullptr);
        return;
    }
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(editor)) {
        installEditMenu(spin);
        return;
    }
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        installEditMenu(combo);
        return;
    }
    if (auto* edit = editor->findChild<QLineEdit*>()) attach(edit, editor);
}

// On a grid's viewport: editors get the menu as they appear, and a right-click on an
// editable cell that is not being edited opens its editor and shows the menu there.
class ViewEditMenuFilter : public QObject {
public:
    explicit ViewEditMenuFilter(QAbstractItemView* view) : QObject(view), view_(view), viewport_(view->viewport()) {
        setObjectName(QLatin1String(kFilterName));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only the two events concern the view: while the view is being destroyed others
        // still arrive, and the view must not be touched then.
        const bool concerned = event->type() == QEvent::ChildPolished || event->type() == QEvent::ContextMenu;
        if (concerned && watched == viewport_) {
            if (event->type() == QEvent::ChildPolished) {
                if (auto* editor = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child()))
                    attachToEditor(editor);
            } else if (event->type() == QEvent::ContextMenu) {
                auto* menuEvent = static_cast<QContextMenuEvent*>(event);
                const QModelIndex index = view_->indexAt(menuEvent->pos());
                if (!index.isValid() || !(index.flags() & Qt::ItemIsEditable) || !(index.flags() & Qt::ItemIsEnabled))
                    return QObject::eventFilter(watched, event);
                view_->setCurrentIndex(index);
                view_->edit(index);
                QWidget* editor = view_->indexWidget(index);
                if (!editor) return true;
                QLineEdit* edit = qobject_cast<QLineEdit*>(editor);
                if (!edit) edit = editor->findChild<QLineEdit*>();
                if (edit) {
                    attachToEditor(editor);
                    // The caret goes where the mouse is, as in a text box; nothing is selected.
                    edit->deselect();
                    edit->setCursorPosition(edit->cursorPositionAt(edit->mapFromGlobal(menuEvent->globalPos())));
                    showEditMenu(edit, menuEvent->globalPos());
                }
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QAbstractItemView* view_;
    QObject* viewport_;
};

// A bar of the edit menu: its name, its text with the shortcut, whether it can be used now,
// and what it does to the box.
template <typename Box>
struct Bar {
    const char* name;
    QString text;
    bool enabled;
    void (*command)(Box*);
};

// The menu "editMenu" of the four bars for `box`; a bar does nothing once the box is gone.
template <typename Box, std::size_t N>
QMenu* menuOfBars(Box* box, QWidget* parent, const Bar<Box> (&bars)[N]) {
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("editMenu"));
    QPointer<Box> target(box);
    for (const Bar<Box>& bar : bars) {
        QAction* action = menu->addAction(bar.text);
        action->setObjectName(QLatin1String(bar.name));
        action->setEnabled(bar.enabled);
        const auto command = bar.command;
        QObject::connect(action, &QAction::triggered, menu, [target, command] {
            if (target) command(target.data());
        });
    }
    return menu;
}

}  // namespace

QMenu* buildEditMenu(QLineEdit* edit, QWidget* parent) {
    // The same conditions as the line edit's own commands.
    const bool selection = edit->hasSelectedText();
    const bool writable = !edit->isReadOnly();
    const bool normalEcho = edit->echoMode() == QLineEdit::Normal;
    const bool clipboardText = !QGuiApplication::clipboard()->text().isEmpty();

    const Bar<QLineEdit> bars[] = {
        {"cut", QStringLiteral("Вырезать\tCTRL+X"), selection && writable && normalEcho, [](QLineEdit* e) { e->cut(); }},
        {"copy", QStringLiteral("Копировать\tCTRL+C"), selection && normalEcho, [](QLineEdit* e) { e->copy(); }},
        {"paste", QStringLiteral("Вставить\tCTRL+V"), writable && clipboardText, [](QLineEdit* e) { e->paste(); }},
        {"delete", QStringLiteral("Удалить\tDEL"), selection && writable, [](QLineEdit* e) { e->del(); }},
    };
    return menuOfBars(edit, parent, bars);
}

void installEditMenu(QLineEdit* edit) { attach(edit, nullptr); }

void installEditMenu(QAbstractSpinBox* spin) {
    if (!spin) return;
    attach(spin->findChild<QLineEdit*>(), spin);
}

void installEditMenu(QComboBox* combo) {
    if (!combo || !combo->lineEdit()) return;
    attach(combo->lineEdit(), combo);
}

void installEditMenu(QAbstractItemView* view) {
    if (!view || hasFilter(view)) return;
    view->viewport()->installEventFilter(new ViewEditMenuFilter(view));
}

void installEditMenuOnEditor(QWidget* editor) {
    if (editor) attachToEditor(editor);
}

void setEditMenuHook(std::function<void(QMenu*)> hook) { menuHook() = std::move(hook); }

// ---------------------------------------------------------------- a multi-line box

QMenu* buildEditMenu(QPlainTextEdit* box, QWidget* parent) {
    const bool selection = box->textCursor().hasSelection();
    const bool writable = !box->isReadOnly();
    const Bar<QPlainTextEdit> bars[] = {
        {"cut", QStringLiteral("Вырезать\tCTRL+X"), selection && writable, [](QPlainTextEdit* e) { e->cut(); }},
        {"copy", QStringLiteral("Копировать\tCTRL+C"), selection, [](QPlainTextEdit* e) { e->copy(); }},
        {"paste", QStringLiteral("Вставить\tCTRL+V"), writable && box->canPaste(), [](QPlainTextEdit* e) { e->paste(); }},
        {"delete", QStringLiteral("Удалить\tDEL"), selection && writable,
         [](QPlainTextEdit* e) { e->textCursor().removeSelectedText(); }},
    };
    return menuOfBars(box, parent, bars);
}

void installEditMenu(QPlainTextEdit* box) {
    if (!box) return;
    box->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(box, &QWidget::customContextMenuRequested, box, [box](const QPoint& pos) {
        QMenu* menu = buildEditMenu(box, nullptr);
        if (menuHook()) {
            menuHook()(menu);
        } else {
            menu->exec(box->viewport()->mapToGlobal(pos));
        }
        delete menu;
    });
}

}  // namespace ui
