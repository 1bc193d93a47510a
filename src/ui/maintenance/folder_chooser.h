#pragma once
// The folder chooser SH_GetFolder: a small non-visual object whose BrowseFolders shows the
// toolkit's folder dialog (the prompt, the tree rooted at a special folder, folders only,
// a box to type a name in, a new folder can be made) and returns the chosen folder's path,
// or empty text when the user cancels. Tests replace the dialog (setDialog).

#include <QString>
#include <QVariant>

#include <functional>

class QWidget;

namespace maintenance {

class FolderChooser {
public:
    // The flags of the system's folder dialog that BrowseFolders hands on.
    static constexpr int kOnlyFileSystemFolders = 0x01;
    static constexpr int kEditBox = 0x10;
    static constexpr int kNewDialogStyle = 0x40;  // larger, resizable, offers a new folder

    int browsetype = 81;                              // 0x51: the three flags above
    int foldertype = 0;                               // special folder at the root; 0 is the desktop
    QString caption = QStringLiteral("Укажите папку"); // the prompt
    QString selectedfolder;                           // the path of the last BrowseFolders

    // Shows the dialog and returns the chosen folder, without a trailing separator (except
    // the root), or empty text on a cancel. Each argument is optional: one that is missing
    // (an invalid QVariant) or of another type takes its default: the application's main
    // window, `caption`, `browsetype`, `foldertype`.
    QString BrowseFolders(const QVariant& hwndowner = {}, const QVariant& smessage = {}, const QVariant& browset = {},
                          const QVariant& rootfolder = {});

    // The folder of a special folder number (0 the desktop, 5 the documents, 17 the whole
    // computer, 40 the home folder; others: the desktop).
    static QString specialFolder(int number);

    // The dialog itself: the owner, the prompt, the flags and the root folder; the path
    // chosen or empty. Tests set their own; an empty function puts the toolkit's back.
    using Dialog = std::function<QString(QWidget* owner, const QString& prompt, int flags, const QString& root)>;
    static void setDialog(Dialog dialog);
};

}  // namespace maintenance
