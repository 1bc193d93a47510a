#pragma once
// The help window "Помощь": modeless, centred, the help text (`nn` of the first record of
// `help`) in a multi-line scrollable box whose every change is stored at once, with the
// edit shortcut menu, and "Выход".

#include "data/table_lease.h"
#include "state/app_state.h"

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace app {

class HelpWindow : public QDialog {
    Q_OBJECT
public:
    HelpWindow(state::Session& session, QWidget* parent = nullptr);
    ~HelpWindow() override;

    QPlainTextEdit* textBox() const { return text_; }
    QPushButton* exitButton() const { return exit_; }

public Q_SLOTS:
    void reject() override { close(); }  // Escape closes the window as "Выход" does

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void release();

    data::TableLease help_;
    QPlainTextEdit* text_ = nullptr;
    QPushButton* exit_ = nullptr;
};

// "Помощь": opens the help window, or brings the one already open to the front.
HelpWindow* openHelp(state::Session& session, QWidget* parent);

}  // namespace app
