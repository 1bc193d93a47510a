/*
 * Asks the user for a folder and returns its path as cleaned text. BrowseFolders fills in what the
 * caller left out, turns the root's number into a path, and passes the result either to the
 * function set with setDialog or to the toolkit's dialog. The answer is cut to a plain path and
 * kept in `selectedfolder`. The replacement is one static object shared by the whole program, so
 * setting it affects every chooser.
 */
#include "maintenance/folder_chooser.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QMainWindow>
#include <QStandardPaths>

namespace maintenance {
namespace {

// The type column of the dialog's list in Russian: the toolkit's own provider names the
// kinds in English ("Folder") whatever translation is loaded.
class RussianTypes : public QFileIconProvider {
public:
    QString type(const QFileInfo& info) const override {
        // The root is tested first because it is a directory too and would otherwise be named a
        // plain folder. A file is named by its last suffix: "a.tar.gz" gives "Файл gz".
        if (info.isRoot()) return QStringLiteral("Диск");
        if (info.isDir()) return QStringLiteral("Папка");
        const QString suffix = info.suffix();
        return suffix.isEmpty() ? QStringLiteral("Файл") : QStringLiteral("Файл %1").arg(suffix);
    }
};

// Each flag bit sets one option, two of them inverted or indirect: the edit box rules out the
// native dialog, and a missing kNewDialogStyle makes the dialog read-only. The default 81 is 64 +
// 16 + 1, so it gives folders only, the toolkit's own dialog and new folders allowed.
QString toolkitDialog(QWidget* owner, const QString& prompt, int flags, const QString& root) {
    RussianTypes types;  // outlives the dialog that uses it
    QFileDialog dialog(owner, prompt, root);
    dialog.setIconProvider(&types);
    dialog.setObjectName(QStringLiteral("folderDialog"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setOption(QFileDialog::ShowDirsOnly, (flags & FolderChooser::kOnlyFileSystemFolders) != 0);
    // The toolkit's own dialog has the box to type a folder in and the button for a new folder.
    dialog.setOption(QFileDialog::DontUseNativeDialog, (flags & FolderChooser::kEditBox) != 0);
    dialog.setOption(QFileDialog::ReadOnly, (flags & FolderChooser::kNewDialogStyle) == 0);
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Выбрать"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("Отмена"));
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("Папка:"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Папка:"));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("Тип:"));
    if (dialog.exec() != QDialog::Accepted) return {};
    const QStringList chosen = dialog.selectedFiles();
    return chosen.isEmpty() ? QString() : chosen.first();
}

// Returns a reference, so setDialog writes the same object that BrowseFolders reads; it is created
// empty on the first call.
FolderChooser::Dialog& dialogHook() {
    static FolderChooser::Dialog hook;
    return hook;
}

// Falls back to the active window, which may be null; the dialog then has no owner.
QWidget* mainWindow() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow*>(w)) return w;
    }
    return QApplication::activeWindow();
}

}  // namespace

void FolderChooser::setDialog(Dialog dialog) { dialogHook() = std::move(dialog); }

QString FolderChooser::specialFolder(int number) {
    switch (number) {
    case 5: return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    case 17: return QDir::rootPath();
    case 40: return QDir::homePath();
    default: break;
    }
    // Reached by 0 and by numbers without a case of their own; a desktop folder missing on the
    // disk gives the home folder.
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    return QDir(desktop).exists() ? desktop : QDir::homePath();
}

QString FolderChooser::BrowseFolders(const QVariant& hwndowner, const QVariant& smessage, const QVariant& browset,
                                     const QVariant& rootfolder) {
    // Goes by the stored type, not by what could be converted: the text "17" is no number here and
    // leaves the default in place.
    auto isNumber = [](const QVariant& v) {
        const int id = v.typeId();
        return id == QMetaType::Int || id == QMetaType::UInt || id == QMetaType::LongLong || id == QMetaType::ULongLong ||
               id == QMetaType::Double || id == QMetaType::Long || id == QMetaType::ULong;
    };
    QWidget* owner = hwndowner.canConvert<QWidget*>() && hwndowner.value<QWidget*>() ? hwndowner.value<QWidget*>() : mainWindow();
    const QString prompt = (smessage.typeId() == QMetaType::QString ? smessage.toString() : caption).trimmed();
    const int flags = isNumber(browset) ? browset.toInt() : browsetype;
    const int root = isNumber(rootfolder) ? rootfolder.toInt() : foldertype;
    const Dialog& hook = dialogHook();
    QString path = hook ? hook(owner, prompt, flags, specialFolder(root)) : toolkitDialog(owner, prompt, flags, specialFolder(root));
    // The path ends before a NUL character, and has no trailing separator but at the root.
    if (const qsizetype nul = path.indexOf(QChar(u'\0')); nul >= 0) path.truncate(nul);
    while (path.size() > 1 && (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\')))) path.chop(1);
    // Written on a cancel as well, so the previous choice does not survive it.
    selectedfolder = path;
    return path;
}

}  // namespace maintenance
