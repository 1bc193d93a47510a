#pragma once
// What the service list's backup, load and reindexing bars hand the maintenance windows:
// the program's state and a step that closes every window and table of the main window's
// program.

#include "maintenance/maintenance_windows.h"

namespace app {
class MainWindow;
}

namespace maintenance {

// Closing everything: every window of the program is closed and deleted (also those that
// go later, such as a closed journal window or the supplements choice), so none of them
// keeps a lease; then every table of the database is closed. A table someone still holds
// is named in the failure.
MaintenanceContext maintenanceContext(AppState& state, app::MainWindow& window);

}  // namespace maintenance
