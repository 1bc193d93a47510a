#pragma once
// Start-up: opens the database of the working folder, reads the settings, installs the
// main menu and opens the journal window in the layout that the screen width selects.

#include "state/app_state.h"
#include "app/main_window.h"

#include <QFont>
#include <QString>

#include <memory>

class QCoreApplication;

namespace app {

struct StartUpOutcome {
    // The main window, shown, with its menu and the journal window; nullptr when start-up
    // ended the run.
    std::unique_ptr<MainWindow> window;
    // Why start-up ended the run (already shown to the user); empty when the login was
    // refused or the run goes on.
    QString failure;
};

// Starts the program up to its event loop, which is the caller's, for `workingFolder`
// and a screen `screenWidth` pixels wide. `state` must outlive the main window.
StartUpOutcome startUp(AppState& state, const QString& workingFolder, int screenWidth);

// The splash window and the login dialog, each unless the settings switch it off. Returns
// whether start-up goes on.
bool showSplashAndLogin(AppState& state, MainWindow& window);

// The program's font: the desktop's family at size 12. Start-up makes it the application's
// font, so every window and box the program shows has the same size.
QFont programFont();

// Loads Qt's own Russian translation, so that standard buttons and dialogs read "Да",
// "Нет", "Отмена". Returns whether it was found.
bool installRussianTranslation(QCoreApplication& application);

}  // namespace app
