// invoice-journal: the journal of issued VAT invoices, on the database `journal` of the
// current working folder.

#include "app/app_state.h"
#include "app/startup.h"

#include <QApplication>
#include <QDir>
#include <QScreen>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // Boxes without a title of their own show the program's title.
    QGuiApplication::setApplicationDisplayName(QString::fromUtf16(app::kProductTitle));
    app::installRussianTranslation(application);

    AppState state;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int screenWidth = screen ? screen->geometry().width() : 0;
    app::StartUpOutcome outcome = app::startUp(state, QDir::currentPath(), screenWidth);
    if (!outcome.window) return outcome.failure.isEmpty() ? 0 : 1;

    // Step 12: the event loop runs until one of the exits ends it.
    const int code = QApplication::exec();
    outcome.window.reset();
    return code;
}
