/*
 * Runs the user's side of backup, load and reindexing: the windows, the order of the steps and the
 * messages. Backup and load begin with a ProceedWindow, whose button starts the real operation
 * after the window has closed; that operation shows a FolderWindow and learns from a mark in the
 * shared dialog state whether the user confirmed. Tables are closed before the work and again
 * after the folder window, since that window opens a table itself. Reindexing has neither window
 * and goes through three tables in turn, showing each one afterwards.
 */
#include "maintenance/maintenance_windows.h"

#include "maintenance/backup.h"
#include "maintenance/folder_chooser.h"
#include "maintenance/load.h"
#include "maintenance/reindex.h"

#include "widgets/error_handler.h"
#include "widgets/notice.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace maintenance {
namespace {

const QString kCaption = QStringLiteral("Сообщение");

// The steps that close everything: a table still held is what the step after it refuses
// with a message naming the table, so the closing itself says nothing.
void closeAll(const MaintenanceContext& context) {
    if (context.closeEverything) {
        ui::guard(context.owner, [&] { (void)context.closeEverything(); });
    }
}

// Looks the database up at the moment of use; a null result has already been reported to the user,
// so callers just return.
data::Database* databaseOf(const MaintenanceContext& context) {
    data::Database* db = context.state.session.database.get();
    if (!db) ui::err(context.owner, QStringLiteral("База данных journal не открыта: откройте журнал из меню «Журнал счетов-фактур» и повторите."));
    return db;
}

void showProceedWindow(const MaintenanceContext& context, const char* name, const QString& text, void (*next)(const MaintenanceContext&)) {
    // The window is shown without waiting, so it outlives this call and perhaps the caller's
    // context, which may be a temporary. The button's function therefore keeps its own copy.
    const MaintenanceContext copy = context;
    auto* window = new ProceedWindow(name, text, [copy, next] { next(copy); }, context.owner);
    window->adjustSize();
    if (context.owner) window->move(context.owner->geometry().center() - window->rect().center());
    window->show();
}

}  // namespace

// ---------------------------------------------------------------- pred3, za0

ProceedWindow::ProceedWindow(const char* name, const QString& text, std::function<void()> next, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), proceed_(std::move(next)) {
    setObjectName(QLatin1String(name));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(kCaption);
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(text, this);
    label->setObjectName(QStringLiteral("text"));
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    next_ = new QPushButton(QStringLiteral("Далее"), this);
    next_->setObjectName(QStringLiteral("next"));
    next_->setDefault(true);
    layout->addWidget(next_, 0, Qt::AlignHCenter);
    connect(next_, &QPushButton::clicked, this, [this] {
        // The operation runs once this window has gone and control is back in the event loop.
        std::function<void()> proceed = proceed_;
        // The timer hangs on the parent or the application, not on this window: close() has this
        // window deleted, and a timer tied to it would be dropped with it. `proceed` is a local
        // copy for the same reason.
        QObject* context = parentWidget() ? static_cast<QObject*>(parentWidget()) : static_cast<QObject*>(qApp);
        close();
        QTimer::singleShot(0, context, [proceed] { proceed(); });
    });
}

// ---------------------------------------------------------------- pred4, za1

FolderWindow::FolderWindow(Kind kind, MaintenanceSlices state, QWidget* parent) : QDialog(parent), kind_(kind), state_(state) {
    setObjectName(kind == Kind::Backup ? QStringLiteral("pred4") : QStringLiteral("za1"));
    setWindowTitle(kCaption);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    const QStringList lines = kind == Kind::Backup
                                  ? QStringList{QStringLiteral("Выберите носитель (папку), куда Вы хотите сохранить"),
                                                QStringLiteral("папку с  таблицами  (fbackup)")}
                                  : QStringList{QStringLiteral("Выберите папку, из которой Вы хотите"), QStringLiteral("загрузить информацию"),
                                                QStringLiteral("Папка с программой предыдущей версии"),
                                                QStringLiteral("В выбранной папке должен содержаться файл journal.dbc"),
                                                QStringLiteral(" либо папка fbackup  в архиве")};
    for (const QString& line : lines) {
        auto* label = new QLabel(line, this);
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label);
    }
    if (kind == Kind::Load) {
        auto* warning = new QLabel(QStringLiteral("Вся текущая информация в базе будет удалена!"), this);
        warning->setObjectName(QStringLiteral("warning"));
        warning->setAlignment(Qt::AlignCenter);
        QPalette p = warning->palette();
        p.setColor(QPalette::WindowText, Qt::red);
        warning->setPalette(p);
        layout->addWidget(warning);
    }
    auto* row = new QHBoxLayout();
    box_ = new QLineEdit(this);
    box_->setObjectName(QStringLiteral("folder"));
    row->addWidget(box_, 1);
    browse_ = new QToolButton(this);
    browse_->setObjectName(QStringLiteral("browse"));
    browse_->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    browse_->setToolTip(QStringLiteral("Выбрать папку"));
    row->addWidget(browse_);
    layout->addLayout(row);
    next_ = new QPushButton(QStringLiteral("Далее"), this);
    next_->setObjectName(QStringLiteral("next"));
    next_->setAutoDefault(false);
    layout->addWidget(next_, 0, Qt::AlignHCenter);

    // On opening the folder record is current; for the backup ee becomes 0.
    if (kind == Kind::Backup) state_.dialogs.ee = 0;
    // Backup and load keep their folders in separate tables, so choosing one does not overwrite
    // the other.
    const QString tableName = kind == Kind::Backup ? QStringLiteral("arput") : QStringLiteral("arput1");
    QString error;
    if (state_.session.database) table_ = state_.session.database->table(tableName, &error);
    else error = QStringLiteral("база данных journal не открыта");
    if (table_) {
        table_->go(1);
        const int put = table_->fieldIndex(u"put");
        // Typing stops at the width of the field: with a length of 60 the box takes 60 characters.
        // A missing field (index -1) leaves the box's own limit.
        if (put >= 0) box_->setMaxLength(table_->fields()[std::size_t(put)].length);
        box_->setText(stored());
    } else {
        // The message belongs to the parent because this window is not on the screen yet. The
        // window still opens without its table; stored() then gives empty text and store() does
        // nothing.
        ui::err(parent, QStringLiteral("Таблица %1 не открыта: %2").arg(tableName, error));
    }
    // textEdited comes from the user's typing only, so the setText calls here and in browse() do
    // not write the text back into the table.
    connect(box_, &QLineEdit::textEdited, this, [this](const QString& text) { store(text); });
    connect(browse_, &QToolButton::clicked, this, &FolderWindow::browse);
    connect(next_, &QPushButton::clicked, this, &FolderWindow::confirm);
}

FolderWindow::~FolderWindow() = default;

// The folder lives in the first record of the table, not in the window; go(1) makes that record
// current before each read and write. Trimming drops the blanks around the stored text.
QString FolderWindow::stored() const {
    if (!table_) return {};
    table_->go(1);
    return table_->text(u"put").trimmed();
}

// Called at each edit, so the folder goes to the table while it is typed, without waiting for
// "Далее"; closing the window does not take it back.
void FolderWindow::store(const QString& folder) {
    if (!table_) return;
    table_->go(1);
    ui::check(this, table_->setValue(u"put", folder));
}

void FolderWindow::browse() {
    FolderChooser chooser;
    const QString chosen = chooser.BrowseFolders();
    // Stored even when empty (a cancel empties the stored folder), and shown.
    store(chosen);
    // Read back from the table, so the box shows what was stored, not what the dialog returned.
    box_->setText(stored());
}

// Takes the folder from the table rather than from the box. The mark must be set before accept(),
// because arh and za test it as soon as exec() returns; a window closed in another way leaves it
// at 0 and the operation ends silently.
void FolderWindow::confirm() {
    state_.dialogs.aaFolder = confirmedFolder(stored());
    if (kind_ == Kind::Backup) state_.dialogs.ee = 1;
    else state_.dialogs.vipp = 1;
    accept();
}

// ---------------------------------------------------------------- backup

void arh0(const MaintenanceContext& context) {
    closeAll(context);
    // Control returns to the menu at once; arh runs later, from the button of the window.
    showProceedWindow(context, "pred3", QStringLiteral("Для продолжения архивации нажмите Далее"), &arh);
}

void arh(const MaintenanceContext& context) {
    closeAll(context);
    MaintenanceSlices state = context.state;
    // Cleared before the window opens, so a 1 left by an earlier backup cannot pass for a
    // confirmation.
    state.dialogs.ee = 0;
    {
        // The block destroys the window, and with it its hold on the table, before the tables are
        // closed below.
        FolderWindow window(FolderWindow::Kind::Backup, state, context.owner);
        window.exec();
    }
    if (state.dialogs.ee != 1) return;
    // No folder is no folder: not the root of the file system.
    if (state.dialogs.aaFolder.trimmed().isEmpty()) {
        ui::err(context.owner, noFolderRefusal());
        return;
    }
    ui::Notice::show(context.owner, QStringLiteral("Начато архивирование базы в папку \\fbackup\\"), 3000);
    // The folder window opened arput after the first closing, so everything is closed once more
    // before the files are copied.
    closeAll(context);
    data::Database* db = databaseOf(context);
    if (!db) return;
    const BackupOutcome outcome = backupDatabase(*db, state.dialogs.aaFolder);
    // A refusal is a single message that ends the operation; failures are listed one by one, each
    // in its own message.
    if (!outcome.refusal.isEmpty()) {
        ui::err(context.owner, outcome.refusal);
        return;
    }
    // A backup that did not complete is never reported as done.
    if (!outcome.ok()) {
        for (const QString& failure : outcome.failures) ui::err(context.owner, QStringLiteral("Архивирование не выполнено: %1").arg(failure));
        return;
    }
    ui::Notice::show(context.owner, QStringLiteral("Архивирование базы завершено!"), 2000);
}

// ---------------------------------------------------------------- load

void za00(const MaintenanceContext& context) {
    closeAll(context);
    showProceedWindow(context, "za0", QStringLiteral("Для продолжения загрузки информации нажмите Далее"), &za);
}

// Same course as arh, with vipp as the mark of confirmation in place of ee. The chosen folder is
// tested before the database is touched, so a folder without the expected files leaves the current
// data as it is.
void za(const MaintenanceContext& context) {
    MaintenanceSlices state = context.state;
    state.dialogs.vipp = 0;
    closeAll(context);
    {
        FolderWindow window(FolderWindow::Kind::Load, state, context.owner);
        window.exec();
    }
    if (state.dialogs.vipp != 1) return;
    if (!hasDatabaseSign(state.dialogs.aaFolder)) {
        ui::Notice::show(context.owner, QStringLiteral("В выбранной папке отсутствует информация!!!"), 2000);
    } else {
        // Closes arput1, which the folder window had opened, before the load begins.
        closeAll(context);
        data::Database* db = databaseOf(context);
        if (!db) return;
        const LoadOutcome outcome = loadDatabase(*db, state.dialogs.aaFolder);
        if (!outcome.refusal.isEmpty()) {
            ui::err(context.owner, outcome.refusal);
            return;
        }
        // These messages do not stop the operation, unlike the refusal above: the closing notice
        // still follows them.
        for (const QString& line : outcome.messages()) ui::err(context.owner, line);
    }
    ui::Notice::show(context.owner, QStringLiteral("Перенос данных завершен!"), 2000);
}

// ---------------------------------------------------------------- reindexing

void reind(const MaintenanceContext& context) {
    ui::Notice::show(context.owner, QStringLiteral("Начата переиндексация базы"), 2000);
    closeAll(context);
    data::Database* db = databaseOf(context);
    if (!db) return;
    // One table after the other; a table that cannot be taken for exclusive use is reported
    // and the others are still reindexed.
    auto one = [&](const QString& name) {
        // The lease is held from the reindexing through the viewing, so the user looks at the very
        // table that was just reindexed.
        auto lease = reindexTable(*db, name);
        if (!lease) {
            ui::err(context.owner, lease.message());
            return false;
        }
        {
            // The view works on the leased table, so the block ends its life before the lease is
            // given back.
            PlainTableView view(*lease, context.owner);
            view.exec();
        }
        // Given back before closeTable, so this function no longer holds the table when it is
        // closed.
        lease->reset();
        db->closeTable(name);
        return true;
    };
    if (one(QStringLiteral("regist"))) ui::Notice::show(context.owner, QStringLiteral("Журнал переиндексирован"), 2000);
    // Both results are stored first: written as one(post) && one(pol), a failure of post would
    // skip pol altogether.
    const bool post = one(QStringLiteral("post"));
    const bool pol = one(QStringLiteral("pol"));
    if (post && pol) ui::Notice::show(context.owner, QStringLiteral("Справочники переиндексированы"), 2000);
    ui::Notice::show(context.owner, QStringLiteral("Переиндексация завершена"), 2000);
}

}  // namespace maintenance
