#pragma once
// The working folder of a run started from the desktop menu (invoice-journal --user-folder):
// the folder that `workingFolder` names in the user's configuration file, else the folder
// "Журнал счетов-фактур" in the desktop's documents folder.

#include <QString>

namespace settings {

// The name of the working folder made in the documents folder.
QString userFolderName();

// The user's configuration file: invoice-journal/invoice-journal.conf in the desktop's
// configuration folder (~/.config by default).
QString userConfigFile();

// The working folder for the configuration file `configFile` (which may be missing), the
// documents folder `documents` and the home folder `home`. A `workingFolder` that begins
// with "~/" or is relative is taken from `home`; a blank one counts as none.
QString userWorkingFolder(const QString& configFile, const QString& documents, const QString& home);

// The same for this user, from the desktop's folders.
QString userWorkingFolder();

}  // namespace settings
