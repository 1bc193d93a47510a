/*
 * Lists the records of the `login` table in an editable grid and lets the user add, rename and
 * delete users or give them a new password. The window holds one table lease, on which the grid
 * and both button slots work. A typed password travels from the masked editor through the model's
 * setData() to the column's store function, and the local copy is wiped afterwards. On closing or
 * destruction the grid is detached first and the lease given up second, so the table is free as
 * soon as the window has closed.
 */
#include "app/users_window.h"

#include "users/login.h"
#include "users/passwords.h"
#include "widgets/error_handler.h"
#include "widgets/single_window.h"
#include "widgets/grid.h"
#include "widgets/question.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace app {
namespace {

// One static object, built at the first call, so the reference handed to the grid stays valid
// after the constructor returns.
const ui::ScreenLayout& usersLayout() {
    static const ui::ScreenLayout layout{ui::LayoutKind::Normal, "login", QSize(420, 320), 3};
    return layout;
}

// The editor of the "Пароль" cell: a "*" per character; its text is stored only when the
// user typed something, and is wiped once it has been handed on.
class PasswordDelegate : public ui::GridDelegate {
public:
    using ui::GridDelegate::GridDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QWidget* editor = ui::GridDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            line->setEchoMode(QLineEdit::Password);
            // The style sheet takes the mask character as its Unicode number; 42 is "*".
            line->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
        }
        return editor;
    }

    // The base class is not called, so the editor opens empty whatever the model holds. The
    // modified flag is reset after clear() because setModelData() takes it as the sign that the
    // user typed something.
    void setEditorData(QWidget* editor, const QModelIndex&) const override {
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            line->clear();
            line->setModified(false);
        }
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        auto* line = qobject_cast<QLineEdit*>(editor);
        if (!line) return;
        // The flag decides, not the text: typing a character and erasing it again still counts as
        // a change and passes an empty string on.
        if (line->isModified()) {
            // A named variable, so that the same string can be wiped once the model has taken it.
            QString typed = line->text();
            model->setData(index, typed, Qt::EditRole);
            users::wipe(typed);
        }
        // A view may commit the same editor twice, for example at Enter and again when the focus
        // leaves. With the flag reset, the second commit does not store the now empty text as a
        // password.
        line->clear();
        line->setModified(false);
    }
};

}  // namespace

// The field name is empty because the cell maps to no single field: `show` ignores the record, and
// `store` leaves the writing to users::setPassword(). `store` receives the table but no row, so
// the table must stand on the user being edited.
ui::FieldBinding passwordBinding() {
    return {.field = "",
            .caption = QStringLiteral("Пароль"),
            .kind = ui::FieldKind::Text,
            .editable = true,
            .editMenu = true,
            .storage = ui::Storage::Through,
            .length = 50,
            .show = [](const data::Record&) { return QString(); },
            .store = [](data::Table& table, const QString& text) { return users::setPassword(table, text); }};
}

// Without a database or a readable table login_ stays empty. The window still opens, with a
// message in the grid, and addUser() and deleteUser() then return at once.
UsersWindow::UsersWindow(state::Session& session, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("login"));
    setWindowTitle(QStringLiteral("Ввод имени пользователя и пароля"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(false);
    // The window deletes itself after closing, so it must be created with new, and a pointer kept
    // to it must be able to notice its end, as the QPointer in openUsers() does.
    setAttribute(Qt::WA_DeleteOnClose);
    QString error;
    if (session.database) login_ = session.database->table(u"login", &error);

    std::vector<ui::GridColumn> columns;
    columns.push_back({{.field = "userid", .caption = QStringLiteral("Имя"), .kind = ui::FieldKind::Text}, {.width = {200, 200}}});
    columns.push_back({passwordBinding(), {.width = {0, 0}}});
    model_ = new ui::GridModel(login_, std::move(columns), this);
    grid_ = new ui::GridView(model_, usersLayout(), this);
    grid_->setObjectName(QStringLiteral("users"));
    // Tab leaves the list for the buttons; the arrows move between its cells.
    grid_->setTabKeyNavigation(false);
    grid_->setItemDelegateForColumn(kPasswordColumn, new PasswordDelegate(model_, grid_));
    if (!login_) grid_->setUnavailable(QStringLiteral("Список пользователей не показан: %1").arg(error));
    if (login_) {
        // Storage order, every user listed.
        login_->setOrder(0);
        login_->clearRestriction();
        // Comes after the order and the restriction are reset, so that it lands on the first
        // record of the full list.
        login_->first();
    }
    connect(model_, &ui::GridModel::valueRejected, this, [this](const QString& m) { ui::err(this, m); });
    connect(model_, &ui::GridModel::writeFailed, this, [this](const QString& m) { ui::err(this, m); });

    delete_ = new QPushButton(this);
    delete_->setObjectName(QStringLiteral("delete"));
    delete_->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    delete_->setToolTip(QStringLiteral("Удалить пользователя"));
    delete_->setAccessibleName(QStringLiteral("Удалить пользователя"));
    add_ = new QPushButton(this);
    add_->setObjectName(QStringLiteral("add"));
    add_->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    add_->setToolTip(QStringLiteral("Добавить пользователя"));
    add_->setAccessibleName(QStringLiteral("Добавить пользователя"));
    exit_ = new QPushButton(QStringLiteral("Выход"), this);
    exit_->setObjectName(QStringLiteral("exit"));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter pressed in the
    // list could then click one of them, even the delete button.
    for (QPushButton* b : {delete_, add_, exit_}) b->setAutoDefault(false);
    connect(delete_, &QPushButton::clicked, this, &UsersWindow::deleteUser);
    connect(add_, &QPushButton::clicked, this, &UsersWindow::addUser);
    connect(exit_, &QPushButton::clicked, this, &QWidget::close);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(delete_);
    buttons->addWidget(add_);
    buttons->addStretch();
    buttons->addWidget(exit_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_);
    layout->addLayout(buttons);
    setTabOrder(grid_, delete_);
    setTabOrder(delete_, add_);
    setTabOrder(add_, exit_);
    resize(usersLayout().size);
    grid_->followCursor();
    grid_->setFocus(Qt::OtherFocusReason);
}

// Covers a window destroyed without being closed, for example along with its parent, when no
// closeEvent() arrives. The grid is a child widget and still exists at this point.
UsersWindow::~UsersWindow() { release(); }

// Runs twice when the window is closed and then deleted, so both steps must bear repeating. The
// grid lets go of the table before the lease is emptied.
void UsersWindow::release() {
    if (grid_) grid_->detach();
    login_ = {};
}

void UsersWindow::addUser() {
    if (!login_) return;
    ui::check(this, users::addUser(*login_));
    grid_->focusAndRedraw();
}

void UsersWindow::deleteUser() {
    if (!login_) return;
    // A password being typed is written first, as leaving the cell does.
    grid_->setFocus(Qt::OtherFocusReason);
    const ui::Answer answer = ui::ask(this, QStringLiteral("Удалить эту запись?"), QString(), ui::Answer::No);
    // Called on either answer; only Yes passes true. The grid is redrawn in both cases.
    ui::check(this, users::deleteUser(*login_, answer == ui::Answer::Yes));
    grid_->focusAndRedraw();
}

void UsersWindow::closeEvent(QCloseEvent* event) {
    // The table goes with the window at once (the maintenance operations close all tables
    // right after the windows).
    release();
    // QDialog::closeEvent() is left out on purpose: it calls reject(), which this class redirects
    // to close(), and that would lead back here.
    event->accept();
}

UsersWindow* openUsers(state::Session& session, QWidget* parent) {
    // Becomes null when the window deletes itself, so the next call creates a new one.
    static QPointer<UsersWindow> open;
    return ui::showSingle(open, parent, [&] { return new UsersWindow(session, parent); });
}

}  // namespace app
