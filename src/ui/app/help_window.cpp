#include "app/help_window.h"

#include "settings/settings.h"
#include "widgets/edit_menu.h"
#include "widgets/error_handler.h"
#include "widgets/single_window.h"

#include <QCloseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace app {
HelpWindow::HelpWindow(state::Session& session, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("help"));
    setWindowTitle(QStringLiteral("Помощь"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(false);
    setAttribute(Qt::WA_DeleteOnClose);
    QString error;
    if (session.database) help_ = session.database->table(u"help", &error);
    if (!help_ && !error.isEmpty()) ui::err(parent, error);

    text_ = new QPlainTextEdit(this);
    text_->setObjectName(QStringLiteral("nn"));
    text_->setPlainText(help_ ? settings::helpText(*help_) : QString());
    text_->setReadOnly(!help_ || help_->readOnly());
    ui::installEditMenu(text_);
    // Tab goes on to "Выход" (the keyboard alone can leave the box); it types no tab.
    text_->setTabChangesFocus(true);
    connect(text_, &QPlainTextEdit::textChanged, this, [this] {
        if (help_) ui::check(this, settings::setHelpText(*help_, text_->toPlainText()));
    });

    exit_ = new QPushButton(QStringLiteral("Выход"), this);
    exit_->setObjectName(QStringLiteral("exit"));
    exit_->setAutoDefault(false);
    connect(exit_, &QPushButton::clicked, this, &QWidget::close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text_);
    layout->addWidget(exit_, 0, Qt::AlignHCenter);
    resize(600, 440);
    text_->setFocus(Qt::OtherFocusReason);
}

HelpWindow::~HelpWindow() = default;

void HelpWindow::release() { help_ = {}; }

void HelpWindow::closeEvent(QCloseEvent* event) {
    // The table goes with the window at once, not when the window is deleted later: the
    // maintenance operations close all tables right after closing the windows.
    release();
    event->accept();
}

HelpWindow* openHelp(state::Session& session, QWidget* parent) {
    static QPointer<HelpWindow> open;
    return ui::showSingle(open, parent, [&] { return new HelpWindow(session, parent); });
}

}  // namespace app
