#include "maintenance/maintenance_context.h"

#include "app/main_window.h"

#include "widgets/error_handler.h"

#include <QApplication>
#include <QPointer>
#include <QThread>
#include <QTimer>


namespace maintenance {

MaintenanceContext maintenanceContext(AppState& state, app::MainWindow& window) {
    MaintenanceContext context{MaintenanceSlices(state), &window, {}};
    app::MainWindow* main = &window;
    state::Session* session = &state.session;
    context.closeEverything = [main, session]() -> data::Status {
        // Also deletes the windows that would go later, so none of them keeps a lease.
        main->closeEveryWindow();
        if (!session->database) return {};
        return session->database->closeAllTables();
    };
    return context;
}

namespace {

bool insideAWindowsLoop() { return QApplication::activeModalWidget() || QThread::currentThread()->loopLevel() > 1; }

void startWhenOutside(AppState& state, QPointer<app::MainWindow> window, void (*operation)(const MaintenanceContext&), int triesLeft) {
    if (!window) return;
    if (!insideAWindowsLoop()) {
        operation(maintenanceContext(state, *window));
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
    QTimer::singleShot(10, window, [&state, window, operation, triesLeft] { startWhenOutside(state, window, operation, triesLeft - 1); });
}

}  // namespace

void startFromMenu(AppState& state, app::MainWindow& window, void (*operation)(const MaintenanceContext&)) {
    startWhenOutside(state, QPointer<app::MainWindow>(&window), operation, 100);
}

}  // namespace maintenance
