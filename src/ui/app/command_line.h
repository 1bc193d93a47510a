#pragma once
// The options invoice-journal reads itself. --help and --version are answered before the
// application starts, so they need no desktop session; --user-folder (the desktop menu's
// call) picks the user's working folder in place of the current folder. Qt's own options
// (-platform and the like) are left to Qt.

#include <optional>

namespace app {

// The exit code when the call is answered already (--help or --version printed).
std::optional<int> answerInformationOptions(int argc, char** argv);

// Whether the call asks for the user's working folder (settings::userWorkingFolder).
bool wantsUserFolder(int argc, char** argv);

}  // namespace app
