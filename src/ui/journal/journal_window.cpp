#include "journal/journal_window.h"

#include "data/table.h"
#include "journal/journal_model.h"
#include "journal/month_view.h"
#include "journal/numbering_dialog.h"
#include "widgets/edit_menu.h"
#include "widgets/error_handler.h"
#include "widgets/notice.h"
#include "widgets/question.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>
#include <variant>

namespace journal {

namespace {

const QString kTitle =
    QStringLiteral("Журнал счетов-фактур - нажатие на шапку упорядочивает записи по соответствующему полю");
constexpr int kDateOrder = 2;
constexpr int kNoticeMs = 2000;

// Cell editors of the list: a line edit fitted to the column's kind. The current row is
// shown by its background alone, so the selection is not painted.
class CellDelegate : public QStyledItemDelegate {
public:
    CellDelegate(const JournalModel* model, QObject* parent) : QStyledItemDelegate(parent), model_(model) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
        auto* editor = new QLineEdit(parent);
        editor->setFrame(false);
        const JournalColumn& column = model_->column(index.column());
        const data::Table* table = model_->table();
        switch (column.kind) {
        case ColumnKind::Money:
            editor->setAlignment(Qt::AlignRight);
            editor->setValidator(new QRegularExpressionValidator(
                QRegularExpression(QStringLiteral("[-+]?[0-9 ]{0,16}([.,][0-9]{0,2})?")), editor));
            break;
        case ColumnKind::Date:
            editor->setValidator(new QRegularExpressionValidator(
                QRegularExpression(QStringLiteral("[0-9./\\- ]{0,12}")), editor));
            break;
        case ColumnKind::Text:
            if (table) {
                const int field = table->fieldIndex(QLatin1String(column.field));
                if (field >= 0) editor->setMaxLength(table->fields()[std::size_t(field)].length);
            }
            break;
        case ColumnKind::Number: break;
        }
        return editor;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        if (auto* line = qobject_cast<QLineEdit*>(editor)) line->setText(index.data(Qt::EditRole).toString());
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        if (auto* line = qobject_cast<QLineEdit*>(editor)) model->setData(index, line->text(), Qt::EditRole);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem plain(option);
        plain.state &= ~QStyle::State_Selected;
        QStyledItemDelegate::paint(painter, plain, index);
    }

private:
    const JournalModel* model_;
};

}  // namespace

JournalWindow::JournalWindow(AppState& state, bool wide, QWidget* parent)
    : QWidget(parent), state_(state), wide_(wide) {
    setObjectName(wide_ ? QStringLiteral("jourq") : QStringLiteral("jour"));
    setWindowTitle(kTitle);

    regist_ = openTable("regist");
    openTable("post");  // for the sales book
    if (regist_) dateField_ = regist_->fieldIndex(u"dats");

    // Opening, step 1: the current month and year, order by date, the first record.
    const QDate today = QDate::currentDate();
    state_.vvv = 0;
    state_.m = QString::number(today.month());
    state_.g = QString::number(today.year());
    if (regist_) {
        regist_->setOrder(kDateOrder);
        regist_->first();
        // The month view of step 5 goes on before the list is built (it does not move the
        // cursor, so steps 3 and 4 see the same record), so the list never lays out all
        // invoices of the table just to drop them.
        applyMonthView();
    }

    buildScreen();

    // Step 2: the spinner and the month list show them.
    {
        const QSignalBlocker blockYear(yearSpinner_);
        const QSignalBlocker blockMonth(monthList_);
        yearSpinner_->setValue(today.year());
        monthList_->setCurrentIndex(today.month() - 1);
    }
    // Step 3: the list is set up on the date order; regnomer is the current invoice's.
    if (regist_) {
        if (regist_->order() != kDateOrder) regist_->setOrder(kDateOrder);
        state_.regnomer = regist_->atEnd() ? data::Decimal() : regist_->number(u"nomer");
    }
    // Step 4: the highlight follows aa from now on.
    state_.aa = regist_ ? regist_->position() : 0;
    // Step 5: the window becomes active.
    becomeActive();
}

JournalWindow::~JournalWindow() {
    if (list_) list_->setModel(nullptr);
    if (model_) model_->detach();
    if (regist_ && observer_) regist_->removeObserver(observer_);
    if (state_.database) {
        for (const QString& name : openedTables_) {
            ui::check(nullptr, state_.database->closeTable(name));
        }
    }
}

data::Table* JournalWindow::openTable(const char* name) {
    if (!state_.database) {
        report(QStringLiteral("База данных journal не открыта."));
        return nullptr;
    }
    const QString tableName = QLatin1String(name);
    const bool wasOpen = state_.database->isOpen(tableName);
    QString error;
    data::Table* table = state_.database->table(tableName, &error);
    if (!table) {
        report(error.isEmpty() ? QStringLiteral("Не удалось открыть таблицу %1.").arg(tableName) : error);
        return nullptr;
    }
    if (!wasOpen) openedTables_.push_back(tableName);
    return table;
}

void JournalWindow::buildScreen() {
    titleLabel_ = new QLabel(kTitle, this);
    titleLabel_->setObjectName(QStringLiteral("titleLabel"));
    titleLabel_->setWordWrap(true);
    titleLabel_->setVisible(false);

    auto* yearLabel = new QLabel(QStringLiteral("Год"), this);
    yearLabel->setObjectName(QStringLiteral("yearLabel"));
    yearSpinner_ = new QSpinBox(this);
    yearSpinner_->setObjectName(QStringLiteral("yearSpinner"));
    yearSpinner_->setRange(0, 9999);
    yearSpinner_->setKeyboardTracking(true);
    yearLabel->setBuddy(yearSpinner_);

    auto* monthLabel = new QLabel(QStringLiteral("Месяц"), this);
    monthLabel->setObjectName(QStringLiteral("monthLabel"));
    monthList_ = new QComboBox(this);
    monthList_->setObjectName(QStringLiteral("monthList"));
    monthList_->setEditable(true);
    monthList_->setInsertPolicy(QComboBox::NoInsert);
    monthList_->setCompleter(nullptr);
    monthList_->addItems(monthNames());
    monthList_->setMaxVisibleItems(12);
    monthLabel->setBuddy(monthList_);

    list_ = new QTableView(this);
    list_->setObjectName(QStringLiteral("invoiceList"));
    model_ = new JournalModel(
        regist_, journalColumns(), [this] { return state_.aa; }, [this] { return state_.svt1; }, this);
    list_->setModel(model_);
    list_->setItemDelegate(new CellDelegate(model_, list_));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setSelectionBehavior(QAbstractItemView::SelectItems);
    list_->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
    list_->setSortingEnabled(false);
    list_->setWordWrap(false);
    list_->verticalHeader()->setVisible(false);
    list_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    list_->verticalHeader()->setDefaultSectionSize(list_->fontMetrics().height() + 6);
    QHeaderView* header = list_->horizontalHeader();
    header->setObjectName(QStringLiteral("invoiceListHeader"));
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(false);
    header->setHighlightSections(false);
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    // The number, date and amount keep their widths; seller and buyer share the rest, so
    // the list fits the window in either layout without a horizontal scroll bar.
    const std::vector<int> widths = wide_ ? std::vector<int>{100, 110, 0, 0, 170} : std::vector<int>{80, 100, 0, 0, 150};
    for (int c = 0; c < model_->columnCount() && c < int(widths.size()); ++c) {
        if (widths[std::size_t(c)] > 0) {
            header->resizeSection(c, widths[std::size_t(c)]);
        } else {
            header->setSectionResizeMode(c, QHeaderView::Stretch);
        }
    }
    ui::installEditMenu(list_);

    connect(header, &QHeaderView::sectionClicked, this, &JournalWindow::headerClicked);
    connect(header, &QHeaderView::customContextMenuRequested, this,
            [this, header](const QPoint& pos) { headerRightClicked(header->logicalIndexAt(pos)); });
    connect(list_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { listRowChanged(current); });
    connect(list_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid() && model_->column(index.column()).editable) openCurrentInvoice();
    });
    connect(model_, &QAbstractItemModel::modelReset, this, &JournalWindow::followCursor);
    connect(model_, &JournalModel::rowsRearranged, this, &JournalWindow::scheduleFollowCursor);
    connect(model_, &JournalModel::valueRejected, this, [this](const QString& message) {
        // Shown once the editor has closed.
        QTimer::singleShot(0, this, [this, message] { ui::Notice::show(this, message, kNoticeMs); });
    });
    connect(model_, &JournalModel::writeFailed, this, [this](const QString& message) {
        QTimer::singleShot(0, this, [this, message] { report(message); });
    });
    if (regist_) {
        observer_ = regist_->addObserver([this](const data::TableChange& change) {
            if (change.kind != data::TableChange::CursorMoved) {
                monthViewFresh_ = false;
            } else if (!movingCursor_) {
                followCursor();
            }
        });
    }

    connect(yearSpinner_, &QSpinBox::valueChanged, this, &JournalWindow::yearChanged);
    connect(monthList_, &QComboBox::currentTextChanged, this, &JournalWindow::monthChanged);

    const auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    QPushButton* newButton = button("newInvoiceButton", QStringLiteral("Новый документ"));
    QPushButton* copyButton = button("copyInvoiceButton", QStringLiteral("Копировать"));
    QPushButton* deleteButton = button("deleteInvoiceButton", QStringLiteral("Удалить"));
    QPushButton* allButton = button("allInvoicesButton", QStringLiteral("Все С-Ф."));
    QPushButton* openButton = button("openInvoiceButton", QStringLiteral("Счет-Фактура"));
    QPushButton* registrationButton = button("registrationJournalButton", QStringLiteral("Журнал учета"));
    QPushButton* salesBookButton = button("salesBookButton", QStringLiteral("Книга продаж"));
    QPushButton* exitButton = button("exitButton", QStringLiteral("Выход"));
    connect(newButton, &QPushButton::clicked, this, &JournalWindow::newInvoice);
    connect(copyButton, &QPushButton::clicked, this, &JournalWindow::copyInvoice);
    connect(deleteButton, &QPushButton::clicked, this, &JournalWindow::deleteInvoice);
    connect(allButton, &QPushButton::clicked, this, &JournalWindow::showAllInvoices);
    connect(openButton, &QPushButton::clicked, this, &JournalWindow::openCurrentInvoice);
    // The registration journal and the sales book are built by their own modules.
    connect(exitButton, &QPushButton::clicked, this, &JournalWindow::closeRequested);

    auto* top = new QHBoxLayout;
    top->addWidget(yearLabel);
    top->addWidget(yearSpinner_);
    top->addSpacing(16);
    top->addWidget(monthLabel);
    top->addWidget(monthList_);
    top->addStretch(1);
    // The wide layout has room for the eight buttons in one row; the normal one puts them
    // in two rows of four.
    auto* buttons = new QGridLayout;
    const int perRow = wide_ ? 8 : 4;
    int index = 0;
    for (QPushButton* b : {newButton, copyButton, deleteButton, allButton, openButton, registrationButton,
                           salesBookButton, exitButton}) {
        buttons->addWidget(b, index / perRow, index % perRow);
        ++index;
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(titleLabel_);
    layout->addLayout(top);
    layout->addWidget(list_, 1);
    layout->addLayout(buttons);
}

// ---- becoming active

bool JournalWindow::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    // An activation that arrives late, while a dialog this window opened is still up, is
    // not a return to the window: that comes when the dialog has closed.
    if (event->type() == QEvent::WindowActivate && modalDepth_ == 0 && !QApplication::activeModalWidget()) {
        becomeActive();
    }
    return handled;
}

void JournalWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    titleLabel_->setVisible(!isWindow());
    if (!shownOnce_) {
        shownOnce_ = true;
        becomeActive();
    }
}

void JournalWindow::becomeActive() {
    applyMonthView();
    focusAndRedraw();
}

void JournalWindow::applyMonthView() {
    if (!regist_) return;
    if (monthViewFresh_ && appliedG_ == state_.g && appliedM_ == state_.m) return;  // nothing changed since
    regist_->setRestriction(monthView(dateField_, state_.g, state_.m), monthViewRange(kDateOrder, state_.g, state_.m));
    appliedG_ = state_.g;
    appliedM_ = state_.m;
    monthViewFresh_ = true;
}

void JournalWindow::focusAndRedraw() {
    list_->setFocus(Qt::OtherFocusReason);
    list_->viewport()->update();
}

// ---- year and month

void JournalWindow::yearChanged(int year) {
    state_.g = QString::number(year);
    if (!regist_) return;
    regist_->setRestriction(yearView(dateField_, state_.g), yearViewRange(kDateOrder, state_.g));
    regist_->first();
}

void JournalWindow::monthChanged(const QString& text) {
    state_.m = QString::number(monthNumber(text));
    if (!regist_) return;
    regist_->setRestriction(monthView(dateField_, state_.g, state_.m), monthViewRange(kDateOrder, state_.g, state_.m));
    regist_->first();
    appliedG_ = state_.g;
    appliedM_ = state_.m;
    monthViewFresh_ = true;
}

// ---- the list and the cursor

bool JournalWindow::hasCurrentRecord() const {
    return regist_ && !regist_->atEnd() && regist_->rowOf(regist_->position()) >= 0;
}

void JournalWindow::listRowChanged(const QModelIndex& current) {
    const std::uint32_t position = current.isValid() ? model_->positionAt(current.row()) : 0;
    if (position == 0) return;
    if (!followingCursor_ && regist_->position() != position) {
        movingCursor_ = true;
        regist_->go(position);
        movingCursor_ = false;
    }
    state_.aa = position;
    list_->viewport()->update();
}

void JournalWindow::followCursor() {
    followPending_ = false;
    if (!regist_ || model_->resetPending()) return;  // the reset to come follows it
    const int row = regist_->atEnd() ? -1 : regist_->rowOf(regist_->position());
    if (row >= model_->rowCount()) return;
    const QModelIndex current = list_->currentIndex();
    followingCursor_ = true;
    if (row < 0) {
        // The current record is not in the list: no row is current (and none is chosen for it).
        list_->setCurrentIndex(QModelIndex());
    } else if (current.row() != row || !current.isValid()) {
        int column = current.isValid() ? current.column() : -1;
        if (column < 0 || !model_->column(column).editable) column = model_->columnOf("dats");
        list_->setCurrentIndex(model_->index(row, column));
        list_->scrollTo(list_->currentIndex());
    }
    followingCursor_ = false;
    list_->viewport()->update();
}

void JournalWindow::scheduleFollowCursor() {
    if (followPending_) return;
    followPending_ = true;
    QTimer::singleShot(0, this, &JournalWindow::followCursor);
}

// ---- headers

void JournalWindow::headerClicked(int column) {
    if (column < 0 || column >= model_->columnCount()) return;
    applyOrder(model_->column(column).clickOrder);
}

void JournalWindow::headerRightClicked(int column) {
    if (column < 0 || column >= model_->columnCount()) return;
    const JournalColumn& c = model_->column(column);
    applyOrder(wide_ ? c.rightClickOrderWide : c.rightClickOrderNormal);
}

void JournalWindow::applyOrder(int order) {
    if (order == 0 || !regist_) return;
    regist_->setOrder(order);
    focusAndRedraw();
}

// ---- buttons

void JournalWindow::report(const QString& message) { ui::err(this, message); }

void JournalWindow::runInvoiceWindow() {
    if (!openInvoiceWindow) return;
    ++modalDepth_;
    try {
        openInvoiceWindow();
    } catch (const std::exception& e) {
        report(QString::fromUtf8(e.what()));
    }
    --modalDepth_;
}

bool JournalWindow::runNumbering(NumberingVariant variant) {
    bool made = false;
    ++modalDepth_;
    try {
        made = NumberingDialog::run(state_, variant, this);
    } catch (const std::exception& e) {
        report(QString::fromUtf8(e.what()));
    }
    --modalDepth_;
    return made;
}

void JournalWindow::showAllInvoices() {
    if (!regist_) return;
    regist_->clearRestriction();
    regist_->first();
    focusAndRedraw();
}

void JournalWindow::openCurrentInvoice() {
    if (!hasCurrentRecord()) return;
    state_.regnomer = regist_->number(u"nomer");
    state_.poz1 = regist_->position();
    runInvoiceWindow();
    becomeActive();
}

void JournalWindow::newInvoice() {
    if (!regist_) {
        report(QStringLiteral("Таблица счетов-фактур regist не открыта."));
        return;
    }
    numberAndOpen(NumberingVariant::NewInvoice);
}

void JournalWindow::copyInvoice() {
    if (!hasCurrentRecord()) return;
    const data::Table& r = *regist_;
    state_.a1 = r.text(u"kpostav");
    state_.a2 = r.text(u"postav");
    state_.a3 = r.text(u"adpost");
    state_.a4 = r.text(u"telpost");
    state_.a5 = r.text(u"innpost");
    state_.a6 = r.text(u"kgrusoot");
    state_.a7 = r.text(u"grusoot");
    state_.a8 = r.text(u"adgrusoot");
    state_.a9 = r.text(u"kpokup");
    state_.a10 = r.text(u"pokup");
    state_.a11 = r.text(u"adpokup");
    state_.a12 = r.text(u"telpokup");
    state_.a13 = r.text(u"innpokup");
    state_.a14 = r.text(u"kgrusopol");
    state_.a15 = r.text(u"grusopol");
    state_.a16 = r.text(u"adgrusopol");
    state_.a17 = r.text(u"kdok");
    state_.a18 = r.date(u"datkdok");
    state_.a19 = r.text(u"dopoln");
    state_.a20 = r.text(u"kpppost");
    state_.a21 = r.text(u"kpppokup");
    state_.a23 = r.text(u"dir");
    state_.a24 = r.text(u"bux");
    state_.aaa20 = r.text(u"kpost");
    numberAndOpen(NumberingVariant::Copy);
}

void JournalWindow::numberAndOpen(NumberingVariant variant) {
    // All invoices count for the number; the invoice window opens on the record made.
    regist_->clearRestriction();
    if (runNumbering(variant)) {
        state_.poz1 = regist_->position();
        runInvoiceWindow();
    }
    becomeActive();
}

void JournalWindow::deleteInvoice() {
    if (!hasCurrentRecord()) return;
    ++modalDepth_;
    const ui::Answer answer = ui::ask(this, QStringLiteral("Удалить эту запись?"), QString(), ui::Answer::No);
    --modalDepth_;
    if (answer == ui::Answer::Yes && hasCurrentRecord()) {
        const data::Decimal number = regist_->number(u"nomer");
        if (data::Table* lines = openTable("scheta")) {
            const int field = lines->fieldIndex(u"schfakt");
            const data::Result<int> marked = lines->markDeletedWhere([field, number](const data::Record& line) {
                const data::Value value = line.value(field);
                const auto* stored = std::get_if<data::Decimal>(&value);
                return stored && *stored == number;
            });
            if (!marked.ok()) report(marked.message());
        }
        const data::Status deleted = regist_->markDeleted();
        if (!deleted.ok()) report(deleted.message());
    }
    regist_->next();
    if (regist_->atEnd() && regist_->visibleCount() > 0) regist_->last();
    focusAndRedraw();
    becomeActive();
}

}  // namespace journal
