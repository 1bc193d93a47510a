#include "maintenance/maintenance_context.h"

#include "app/main_window.h"

#include <QCoreApplication>
#include <QEvent>

namespace maintenance {

MaintenanceContext maintenanceContext(AppState& state, app::MainWindow& window) {
    MaintenanceContext context{MaintenanceSlices(state), &window, {}};
    app::MainWindow* main = &window;
    state::Session* session = &state.session;
    context.closeEverything = [main, session]() -> data::Status {
        main->closeEveryWindow();
        // The windows that were closed go now, not when control is back in the event loop,
        // and their leases with them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!session->database) return {};
        return session->database->closeAllTables();
    };
    return context;
}

}  // namespace maintenance
