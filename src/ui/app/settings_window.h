#pragma once
// The settings window "Настройки программы": modal, centred, no maximise button. Its check
// boxes (settings::switches(): "Отключить заставку", "Отключить вход по паролю", then
// "Ставки НДС и бланки по действующему закону") write their field of the first record of
// `nast` at once; the colour box "Цвет курсора в журнале"
// (the four colour names, typed text accepted) writes `svet` at every change and sets
// `svt1` when the text begins with a colour's name. "Выход" closes it.

#include "data/table_lease.h"
#include "state/app_state.h"

#include <QDialog>

#include <vector>

class QCheckBox;
class QComboBox;
class QPushButton;

namespace app {

class SettingsWindow : public QDialog {
    Q_OBJECT
public:
    SettingsWindow(state::Session& session, QWidget* parent = nullptr);
    ~SettingsWindow() override;

    // The check box of a field of `nast` ("kl", "kl1", law::kField), or nullptr.
    QCheckBox* checkBox(const char* field) const;
    QComboBox* colourBox() const { return colour_; }
    QPushButton* exitButton() const { return exit_; }

private:
    void colourChanged(const QString& text);

    state::Session& session_;
    data::TableLease nast_;
    std::vector<QCheckBox*> checks_;
    QComboBox* colour_ = nullptr;
    QPushButton* exit_ = nullptr;
};

// "Настройка  интерфейса": the window, and the journal and invoice lines redrawn after it
// in the colour it left.
void openSettings(state::Session& session, QWidget* parent);

}  // namespace app
