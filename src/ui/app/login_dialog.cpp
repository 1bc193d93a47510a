/*
 * Asks for a user name and password in a modal dialog and turns the answer into a number, 1 for an
 * accepted login and 0 for leaving without one. runLogin borrows the user table, hands the lease
 * to the dialog and waits in exec. Each attempt passes through tryLogin, which either ends the
 * dialog or empties the boxes for another try, while leaving passes through reject. Both set nal_
 * before the dialog ends, because runLogin reads that field and not the result of exec.
 */
#include "app/login_dialog.h"

#include "users/login.h"
#include "users/passwords.h"
#include "widgets/edit_menu.h"
#include "widgets/error_handler.h"
#include "widgets/notice.h"

#include <QDir>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace app {

namespace {
// "паpоль не веpен." with the Latin "p" in both words.
constexpr int kRefusedMs = 1500;
}  // namespace

LoginDialog::LoginDialog(data::TableLease login, QWidget* parent) : QDialog(parent), login_(std::move(login)) {
    setObjectName(QStringLiteral("login"));
    // No close box: the dialog ends by an accepted login or by "Bыxод".
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("Контроль доступа пользователей"));
    setModal(true);

    auto* heading = new QLabel(QStringLiteral("Bведите имя пользователя и па\u0070оль"), this);
    heading->setObjectName(QStringLiteral("heading"));
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("name"));
    password_ = new QLineEdit(this);
    password_->setObjectName(QStringLiteral("password"));
    password_->setEchoMode(QLineEdit::Password);
    // One "*" per character typed, whatever the style would draw.
    password_->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    ui::installEditMenu(name_);
    ui::installEditMenu(password_);

    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setObjectName(QStringLiteral("ok"));
    exit_ = new QPushButton(QStringLiteral("Bы\u0078од"), this);
    exit_->setObjectName(QStringLiteral("exit"));
    // Enter acts as "OK" in the password box only; no button is the dialog's default.
    for (QPushButton* b : {ok_, exit_}) {
        // A QPushButton inside a dialog is auto-default from the start. Left so, Enter in the name
        // box would also press a button instead of just moving to the password.
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    auto* boxes = new QGridLayout;
    auto* nameLabel = new QLabel(QStringLiteral("имя пользователя"), this);
    nameLabel->setBuddy(name_);
    auto* passwordLabel = new QLabel(QStringLiteral("па\u0070оль"), this);
    passwordLabel->setBuddy(password_);
    boxes->addWidget(nameLabel, 0, 0);
    boxes->addWidget(name_, 0, 1);
    boxes->addWidget(passwordLabel, 1, 0);
    boxes->addWidget(password_, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(exit_);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading, 0, Qt::AlignHCenter);
    layout->addLayout(boxes);
    layout->addLayout(buttons);
    name_->setMinimumWidth(220);

    connect(ok_, &QPushButton::clicked, this, &LoginDialog::tryLogin);
    connect(exit_, &QPushButton::clicked, this, &LoginDialog::reject);
    connect(password_, &QLineEdit::returnPressed, this, &LoginDialog::tryLogin);
    // The tab reason makes the line edit select its content, so typing replaces a password already
    // there.
    connect(name_, &QLineEdit::returnPressed, this, [this] { password_->setFocus(Qt::TabFocusReason); });
    setTabOrder(name_, password_);
    setTabOrder(password_, ok_);
    setTabOrder(ok_, exit_);
    name_->setFocus(Qt::OtherFocusReason);

    adjustSize();
    // The size is fixed only after adjustSize has fitted it to the layout, and the centring below
    // relies on that final size.
    setFixedSize(size());
    // With a parent, Qt places the dialog itself. Without one, half the dialog is subtracted from
    // the screen's centre: on an area 1920 wide starting at 0, a dialog 300 wide gets x = 959 -
    // 149 = 810.
    if (!parent) {
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    }
}

LoginDialog::~LoginDialog() = default;

void LoginDialog::tryLogin() {
    // The typed password shares its characters with the box's own text: wiping it here
    // overwrites what the box holds, before the box lets it go.
    QString typed = password_->text();
    users::LoginOutcome outcome;
    // With an empty lease the check is skipped and the outcome keeps its initial values.
    if (login_) outcome = users::checkLogin(*login_, name_->text(), typed);
    users::wipe(typed);
    password_->clear();
    if (outcome.accepted) {
        // A failure reported along with an accepted login is shown but does not stop the login.
        if (!outcome.failure.isEmpty()) ui::err(this, outcome.failure);
        nal_ = 1;
        done(QDialog::Accepted);
        return;
    }
    ui::Notice::show(this, QStringLiteral("па\u0070оль не ве\u0070ен."), kRefusedMs);
    name_->clear();
    password_->clear();
    name_->setFocus(Qt::OtherFocusReason);
}

void LoginDialog::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && event->modifiers() == Qt::NoModifier) {
        // In a text box the cast gives null, so Enter goes on to QDialog, which finds no default
        // button to press.
        if (auto* button = qobject_cast<QPushButton*>(focusWidget())) {
            button->click();
            return;
        }
    }
    // Escape is handled here too: QDialog calls the virtual reject, which runs the override below.
    QDialog::keyPressEvent(event);
}

void LoginDialog::reject() {
    QString typed = password_->text();
    users::wipe(typed);
    password_->clear();
    nal_ = 0;
    QDialog::reject();
}

int runLogin(state::Session& session, QWidget* parent) {
    // Reset first, so the session does not count as logged in while the dialog is open.
    session.nal = 0;
    data::TableLease login;
    if (session.database) {
        QString error;
        login = session.database->table(u"login", &error);
        // Nobody can log in without the users: the way in again is from the command line.
        if (!login) {
            const QString folder = QDir::toNativeSeparators(session.workingFolder);
            // One arg call fills both places at once, so a "%2" inside the error text stays as it
            // is.
            ui::err(parent, QStringLiteral("%1\n\nБез таблицы пользователей войти в программу нельзя. Закройте "
                                           "программу и отключите вход по паролю командой journal-tool -C %2 login off.")
                                .arg(error, folder));
        }
    }
    LoginDialog dialog(std::move(login), parent);
    dialog.exec();
    session.nal = dialog.nal();
    return session.nal;
}

}  // namespace app
