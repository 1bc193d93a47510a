#pragma once
// The login dialog "Контроль доступа пользователей": a user name and a password, checked
// against the table `login` (users/login.h). "OK" (or Enter in the password box) accepts a
// matching user and closes the dialog with `nal` = 1; any other answer is the notice
// "паpоль не веpен." for 1.5 seconds with both boxes emptied. "Bыxод" (or Escape) closes it
// with `nal` = 0. Several texts keep the Latin letters that look like Cyrillic ones.

#include "data/table_lease.h"
#include "state/app_state.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace app {

class LoginDialog : public QDialog {
    Q_OBJECT
public:
    // `login` may be empty (the table could not be opened): then nobody can log in.
    LoginDialog(data::TableLease login, QWidget* parent = nullptr);
    ~LoginDialog() override;

    int nal() const { return nal_; }
    QLineEdit* nameBox() const { return name_; }
    QLineEdit* passwordBox() const { return password_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* exitButton() const { return exit_; }

public Q_SLOTS:
    void tryLogin();  // "OK"
    void reject() override;  // "Bыxод" and Escape

protected:
    // Enter on a button that has the focus presses it (no button is the default).
    void keyPressEvent(QKeyEvent* event) override;

private:
    data::TableLease login_;
    QLineEdit* name_ = nullptr;
    QLineEdit* password_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* exit_ = nullptr;
    int nal_ = 0;
};

// Start-up's step: `nal` := 0, opens `login` if it is not open, shows the dialog and waits
// until it closes; `nal` then holds its outcome. Returns nal.
int runLogin(state::Session& session, QWidget* parent);

}  // namespace app
