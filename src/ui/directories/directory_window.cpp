#include "directories/directory_window.h"

#include "data/database.h"
#include "data/table.h"
#include "directories/directory_search.h"
#include "state/screen_tables.h"
#include "tables/after_delete.h"
#include "tables/order_tag.h"
#include "widgets/edit_menu.h"
#include "widgets/error_handler.h"
#include "widgets/notice.h"
#include "widgets/question.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace directories {

namespace {

constexpr int kNotFoundMs = 1000;
constexpr int kNoticeMs = 2000;

}  // namespace

DirectoryWindow::DirectoryWindow(DirectorySlices state, const DirectoryDescription& description, QWidget* parent)
    : QDialog(parent), state_(state), description_(description) {
    setObjectName(QLatin1String(description_.layout.name));
    setWindowTitle(description_.caption);
    setModal(description_.modal);
    // The program's font (the main window's) reaches the directory windows too.
    setAttribute(Qt::WA_WindowPropagation);
    resize(description_.layout.size);

    if (!description_.modal && parent) belongTo(parent->window());
    QString error;
    table_ = state::openScreenTable(state_.session, QLatin1String(description_.table), error, openedTable_);
    if (!table_) {
        tableFault_ = error;
        report(tableFault_);
    } else if (openedTable_ && table_->readOnly()) {
        // Shown all the same; the user hears once, over the window, why every change is refused.
        const QString notice = state::readOnlyNotice(*table_);
        QTimer::singleShot(0, this, [this, notice] { report(notice); });
    }
    if (table_) {
        const int order = tables::orderNumber(*table_, description_.openingOrder);
        if (order > 0) table_->setOrder(order);
        if (description_.moveToFirst) table_->first();
    }
    // Every opening starts with an empty search text.
    searchTextChanged(QString());

    buildScreen();
}

DirectoryWindow::~DirectoryWindow() {
    // The window lets go of its own leases first; a table another window still holds stays
    // open for it.
    if (grid_) grid_->detach();
    table_.reset();
    if (openedTable_) ui::check(nullptr, state::closeScreenTable(state_.session, QLatin1String(description_.table)));
}

void DirectoryWindow::belongTo(QWidget* owner) {
    ownedByWindow_ = true;
    owner_ = owner;
    connect(owner, &QObject::destroyed, this, &DirectoryWindow::ownerGone);
    if (auto* dialog = qobject_cast<QDialog*>(owner)) connect(dialog, &QDialog::finished, this, &DirectoryWindow::ownerGone);
}

void DirectoryWindow::ownerGone() {
    // What the owner stood on is no longer the user's: the window lets go of it and closes.
    owner_ = nullptr;
    close();
}

void DirectoryWindow::buildScreen() {
    searchBox_ = new QLineEdit(this);
    searchBox_->setObjectName(QStringLiteral("searchBox"));
    if (description_.searchEditMenu) {
        ui::installEditMenu(searchBox_);
    } else {
        searchBox_->setContextMenuPolicy(Qt::NoContextMenu);
    }
    const auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    searchButton_ = button("searchButton", description_.searchCaption);

    model_ = new ui::GridModel(table_, description_.columns, this);
    // The current record's row stands out as the journal's does, in the desktop's selection
    // colours (the highlight colour of the settings belongs to the journal and the lines).
    const QColor selection = palette().color(QPalette::Active, QPalette::Highlight);
    model_->setHighlight([this] { return table_ && !table_->atEnd() ? table_->position() : 0; },
                         [selection] { return state::Rgb{selection.red(), selection.green(), selection.blue()}; },
                         palette().color(QPalette::Active, QPalette::HighlightedText));
    grid_ = new ui::GridView(model_, description_.layout, this);
    if (!table_) grid_->setUnavailable(QStringLiteral("Справочник не показан: %1").arg(tableFault_));
    grid_->setObjectName(QStringLiteral("directoryGrid"));
    grid_->horizontalHeader()->setObjectName(QStringLiteral("directoryGridHeader"));
    grid_->installEventFilter(this);
    // Tab walks the window's controls; the arrow keys walk the cells.
    grid_->setTabKeyNavigation(false);

    addButton_ = button("addButton", QStringLiteral("Добавить пункт"));
    deleteButton_ = button("deleteButton", QStringLiteral("Удалить пункт"));
    if (description_.choice) {
        chooseButton_ = button("chooseButton", QStringLiteral("Ввод"));
        connect(chooseButton_, &QPushButton::clicked, this, &DirectoryWindow::choose);
        connect(grid_, &ui::GridView::cellDoubleClicked, this, [this](const QModelIndex& index) { chooseRow(index.row()); });
    } else {
        exitButton_ = button("exitButton", QStringLiteral("Выход"));
        connect(exitButton_, &QPushButton::clicked, this, &QDialog::reject);
    }

    connect(searchBox_, &QLineEdit::textChanged, this, &DirectoryWindow::searchTextChanged);
    connect(searchBox_, &QLineEdit::returnPressed, this, &DirectoryWindow::runSearch);
    connect(searchButton_, &QPushButton::clicked, this, &DirectoryWindow::runSearch);
    connect(addButton_, &QPushButton::clicked, this, &DirectoryWindow::addRecord);
    connect(deleteButton_, &QPushButton::clicked, this, &DirectoryWindow::deleteRecord);
    connect(grid_, &ui::GridView::orderChanged, grid_, &ui::GridView::focusAndRedraw);
    connect(model_, &ui::GridModel::valueRejected, this, [this](const QString& message) {
        QTimer::singleShot(0, this, [this, message] { ui::Notice::show(this, message, kNoticeMs); });
    });
    connect(model_, &ui::GridModel::writeFailed, this, [this](const QString& message) {
        QTimer::singleShot(0, this, [this, message] { report(message); });
    });

    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(searchBox_, 1);
    searchRow->addWidget(searchButton_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(addButton_);
    buttons->addWidget(deleteButton_);
    buttons->addStretch(1);
    buttons->addWidget(chooseButton_ ? chooseButton_ : exitButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(searchRow);
    layout->addWidget(grid_, 1);
    layout->addLayout(buttons);

    setTabOrder(searchBox_, searchButton_);
    setTabOrder(searchButton_, grid_);
    setTabOrder(grid_, addButton_);
    setTabOrder(addButton_, deleteButton_);
    setTabOrder(deleteButton_, chooseButton_ ? chooseButton_ : exitButton_);
    // The window opens in the search box: a name typed at once searches instead of
    // overwriting a cell of the current record. Enter there searches and hands the focus to
    // the grid, where Enter chooses.
    searchBox_->setFocus(Qt::OtherFocusReason);
}

bool DirectoryWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grid_ && event->type() == QEvent::KeyPress && description_.choice) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // The focus test keeps Enter for a cell being edited: the focus is then in the editor, not
        // in the grid. Returning true stops the grid and the dialog from acting on the same key.
        if (enter && key->modifiers() == Qt::NoModifier && grid_->hasFocus()) {
            choose();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void DirectoryWindow::report(const QString& message) { ui::err(this, message); }

void DirectoryWindow::searchTextChanged(const QString& content) {
    const QString text = searchText(content);
    switch (description_.searchSlot) {
    case SearchSlot::Suppliers:
        state_.searches.vvpost = text;
        state_.searches.nznpost = int(text.size());
        break;
    case SearchSlot::Buyers:
        state_.searches.vvpol = text;
        state_.searches.nznpol = int(text.size());
        break;
    case SearchSlot::Goods:
        state_.searches.vvtov = text;
        state_.searches.nzntov = int(text.size());
        break;
    }
}

void DirectoryWindow::addRecord() {
    if (!table_) return;
    ui::check(this, table_->append());
    grid_->focusAndRedraw();
}

void DirectoryWindow::deleteRecord() {
    if (!table_) return;
    const ui::Answer answer = ui::ask(this, QStringLiteral("Удалить эту запись?"), QString(), ui::Answer::No);
    if (answer == ui::Answer::Yes && !table_->atEnd()) ui::check(this, table_->markDeleted());
    tables::moveAfterDelete(*table_);
    grid_->focusAndRedraw();
}

void DirectoryWindow::runSearch() {
    if (!table_) return;
    QString text;
    switch (description_.searchSlot) {
    case SearchSlot::Suppliers: text = state_.searches.vvpost; break;
    case SearchSlot::Buyers: text = state_.searches.vvpol; break;
    case SearchSlot::Goods: text = state_.searches.vvtov; break;
    }
    const bool found = search(*table_, description_.searchOrder, description_.searchField, text);
    grid_->focusAndRedraw();
    if (!found) ui::Notice::show(this, QStringLiteral("Нету тут такого"), kNotFoundMs);
}

void DirectoryWindow::chooseRow(int row) {
    const std::uint32_t position = model_->positionAt(row);
    // Position 0 stands for no record, and the cursor moves only if it is elsewhere: with the
    // cursor at 5 and the clicked row at 17, it goes to 17 before choose() copies the record.
    if (table_ && position != 0 && table_->position() != position) table_->go(position);
    choose();
}

void DirectoryWindow::choose() {
    if (!description_.choice || !table_) return;
    const ChoiceMapping& mapping = mappingOf(*description_.choice);
    const QString target = QLatin1String(mapping.target);
    // The target is the record the invoice window stands on at this moment; the window
    // that opened this one has the table open. Once that window has gone the choice has
    // nowhere to go.
    if (ownedByWindow_ && !owner_) {
        close();
        return;
    }
    if (!state_.session.database || !state_.session.database->isOpen(target)) {
        report(QStringLiteral("Счет-фактура не открыт: выбор никуда не записан."));
    } else if (const data::TableLease targetTable = state_.session.database->table(target)) {
        ui::check(this, applyChoice(mapping, *table_, *targetTable));
    }
    if (description_.modal) {
        accept();
    } else {
        close();
    }
}

}  // namespace directories
