/*
 * Prepares the maintenance operations and starts them only when no window's own event loop is
 * running. startFromMenu goes to startWhenOutside, which either runs the operation or closes the
 * visible windows and tries again from a timer. The operation gets a context whose closing step
 * closes windows first and tables second.
 */
#include "maintenance/maintenance_context.h"

#include "widgets/error_handler.h"

#include <QApplication>
#include <QPointer>
#include <QThread>
#include <QTimer>


namespace maintenance {

MaintenanceContext maintenanceContext(AppState& state, QWidget& window, const CloseWindows& closeWindows) {
    MaintenanceContext context{MaintenanceSlices(state), &window, {}};
    state::Session* session = &state.session;
    // Holds a pointer to the session, so the database is looked up at each call; `state` must
    // outlive the context.
    context.closeEverything = [closeWindows, session]() -> data::Status {
        // Also deletes the windows that would go later, so none of them keeps a lease.
        closeWindows();
        if (!session->database) return {};
        return session->database->closeAllTables();
    };
    return context;
}

namespace {

// The main loop is level 1; 2 or more means a nested one.
bool insideAWindowsLoop() { return QApplication::activeModalWidget() || QThread::currentThread()->loopLevel() > 1; }

void startWhenOutside(AppState& state, QPointer<QWidget> window, const CloseWindows& closeWindows,
                      void (*operation)(const MaintenanceContext&), int triesLeft) {
    if (!window) return;
    if (!insideAWindowsLoop()) {
        operation(maintenanceContext(state, *window, closeWindows));
        return;
    }
    if (triesLeft == 0) {
        ui::err(window, QStringLiteral("Не все окна программы закрылись. Закройте их и повторите."));
        return;
    }
    for (QWidget* w : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = w->windowType();
        if (w == window || !w->isVisible() || type == Qt::Popup || type == Qt::ToolTip || type == Qt::Desktop) continue;
        w->close();
    }
    // Tied to `window`: if it is deleted, the retry is dropped. 100 tries 10 ms apart give about a
    // second.
    QTimer::singleShot(10, window, [&state, window, closeWindows, operation, triesLeft] {
        startWhenOutside(state, window, closeWindows, operation, triesLeft - 1);
    });
}

}  // namespace

void startFromMenu(AppState& state, QWidget& window, CloseWindows closeWindows, void (*operation)(const MaintenanceContext&)) {
    startWhenOutside(state, QPointer<QWidget>(&window), closeWindows, operation, 100);
}

}  // namespace maintenance
