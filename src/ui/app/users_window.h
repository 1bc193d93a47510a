#pragma once
// The user management window "Ввод имени пользователя и пароля": modeless, centred, the
// users of `login` in storage order (records marked deleted hidden) with two columns, "Имя"
// (`userid`, edited in place) and "Пароль" (never shows a stored password; what is typed
// there, shown as "*", becomes the user's password when the cell is left: its hash goes
// into `pwhash`, `password` is emptied; leaving without typing changes nothing), a delete
// and an add button (images without captions) and "Выход".

#include "data/table_lease.h"
#include "state/app_state.h"
#include "widgets/binding.h"

#include <QDialog>

class QPushButton;

namespace ui {
class GridModel;
class GridView;
}  // namespace ui

namespace app {

class UsersWindow : public QDialog {
    Q_OBJECT
public:
    UsersWindow(state::Session& session, QWidget* parent = nullptr);
    ~UsersWindow() override;

    ui::GridView* grid() const { return grid_; }
    QPushButton* addButton() const { return add_; }
    QPushButton* deleteButton() const { return delete_; }
    QPushButton* exitButton() const { return exit_; }

    // The grid's two columns.
    static constexpr int kNameColumn = 0;
    static constexpr int kPasswordColumn = 1;

public Q_SLOTS:
    void addUser();
    void deleteUser();
    void reject() override { close(); }  // Escape closes the window as "Выход" does

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void release();

    data::TableLease login_;
    ui::GridModel* model_ = nullptr;
    ui::GridView* grid_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* exit_ = nullptr;
};

// The "Пароль" column's binding: shows nothing, stores the typed text's hash.
ui::FieldBinding passwordBinding();

// "Изменение пользователя и пароля": opens the window, or brings the open one to the front.
UsersWindow* openUsers(state::Session& session, QWidget* parent);

}  // namespace app
