#pragma once
// What the service list's backup, load and reindexing bars hand the maintenance windows:
// the program's state and a step that closes every window and table of the main window's
// program.

#include "maintenance/maintenance_windows.h"

#include <functional>

namespace maintenance {

// The main window's step that closes and deletes every other window of the program.
using CloseWindows = std::function<void()>;

// Closing everything: every window of the program is closed and deleted (also those that
// go later, such as a closed journal window or the supplements choice), so none of them
// keeps a lease; then every table of the database is closed. A table someone still holds
// is named in the failure.
MaintenanceContext maintenanceContext(AppState& state, QWidget& window, const CloseWindows& closeWindows);

// Runs one of the operations (arh0, za00, reind) from the service list. Chosen while a
// window of the program runs its own event loop (a modal window under it), every window is
// closed first, which ends those loops, and the operation runs once control is back in the
// main loop: no window is deleted while its own code is still running. A window that will
// not close stops the operation with a message.
void startFromMenu(AppState& state, QWidget& window, CloseWindows closeWindows, void (*operation)(const MaintenanceContext&));

}  // namespace maintenance
