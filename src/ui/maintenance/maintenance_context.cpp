#include "maintenance/maintenance_context.h"

#include "app/main_window.h"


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

}  // namespace maintenance
