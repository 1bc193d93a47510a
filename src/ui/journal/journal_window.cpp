#include "journal/journal_window.h"

#include "state/screen_tables.h"
#include "data/table.h"
#include "format/today.h"
#include "journal/invoice_operations.h"
#include "journal/journal_model.h"
#include "journal/journal_report.h"
#include "journal/journal_report_layout.h"
#include "journal/month_view.h"
#include "journal/numbering_dialog.h"
#include "journal/period_dialog.h"
#include "report/report_engine.h"
#include "state/copied_header.h"
#include "tables/after_delete.h"
#include "tables/order_tag.h"
#include "widgets/grid.h"
#include "widgets/error_handler.h"
#include "widgets/notice.h"
#include "widgets/question.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

namespace journal {

namespace {

const QString kTitle =
    QStringLiteral("Журнал счетов-фактур - нажатие на шапку упорядочивает записи по соответствующему полю");
constexpr const char* kDateOrder = "DATS";
constexpr int kNoticeMs = 2000;

}  // namespace

const ui::ScreenLayout& journalLayout(bool wide) {
    static const ui::ScreenLayout normal{ui::LayoutKind::Normal, "jour", QSize(790, 545), 4};
    static const ui::ScreenLayout wideLayout{ui::LayoutKind::Wide, "jourq", QSize(1015, 705), 8};
    return wide ? wideLayout : normal;
}

JournalWindow::JournalWindow(JournalSlices state, const ui::ScreenLayout& layout, QWidget* parent)
    : QWidget(parent), state_(state), layout_(layout) {
    setObjectName(QLatin1String(layout_.name));
    setWindowTitle(kTitle);

    QString registFault;
    regist_ = openTable("regist", &registFault);
    post_ = openTable("post");  // for the sales book
    if (regist_) {
        dateField_ = regist_->fieldIndex(u"dats");
        dateOrder_ = tables::orderNumber(*regist_, kDateOrder);
    }

    // On opening: the current month and year, order by date, the first record.
    const QDate today = format::today();
    state_.dialogs.vvv = 0;
    state_.journal.m = QString::number(today.month());
    state_.journal.g = QString::number(today.year());
    if (regist_) {
        regist_->setOrder(dateOrder_);
        regist_->first();
        // The month view goes on before the list is built, so the list never lays
        // out all invoices of the table just to drop them. The first record of the table is
        // often outside the month; then the first invoice the month lists is the current
        // one, as after a change of month, so the list opens with a current row.
        applyMonthView();
        keepCurrentListed();
    }

    buildScreen();
    if (!regist_) list_->setUnavailable(QStringLiteral("Счета-фактуры не показаны: %1").arg(registFault));

    // The spinner and the month list show them.
    {
        const QSignalBlocker blockYear(yearSpinner_);
        const QSignalBlocker blockMonth(monthList_);
        yearSpinner_->setValue(today.year());
        monthList_->setCurrentIndex(today.month() - 1);
    }
    // The list is set up on the date order; regnomer is the current invoice's.
    if (regist_) {
        if (regist_->order() != dateOrder_) regist_->setOrder(dateOrder_);
        state_.journal.regnomer = regist_->atEnd() ? data::Decimal() : regist_->number(u"nomer");
    }
    // The highlight follows aa from now on.
    state_.journal.aa = regist_ ? regist_->position() : 0;
    // The window becomes active.
    becomeActive();
}

JournalWindow::~JournalWindow() {
    // The boxes may still speak while the window's children are destroyed (the month box
    // takes the typed name as its item when its text box loses the focus): not to this
    // window any more.
    if (monthList_) disconnect(monthList_, nullptr, this, nullptr);
    if (yearSpinner_) disconnect(yearSpinner_, nullptr, this, nullptr);
    // The window lets go of its own leases first; a table another window still holds stays
    // open for it.
    if (list_) list_->detach();
    subscription_.reset();
    regist_.reset();
    post_.reset();
    for (const QString& name : openedTables_) ui::check(nullptr, state::closeScreenTable(state_.session, name));
}

data::TableLease JournalWindow::openTable(const char* name, QString* fault) {
    const QString tableName = QLatin1String(name);
    QString error;
    bool openedHere = false;
    data::TableLease table = state::openScreenTable(state_.session, tableName, error, openedHere);
    if (!table) {
        report(error);
        if (fault) *fault = error;
        return {};
    }
    if (openedHere) openedTables_.push_back(tableName);
    // A table that can only be read is shown all the same; the user hears once why every
    // change is refused (when the window is up).
    if (openedHere && table->readOnly()) {
        const QString notice = state::readOnlyNotice(*table);
        QTimer::singleShot(0, this, [this, notice] { report(notice); });
    }
    return table;
}

bool JournalWindow::refuseChange() {
    if (!regist_ || !regist_->readOnly()) return false;
    report(QStringLiteral("Файл %1 доступен только для чтения: счета-фактуры нельзя создавать, копировать и удалять.")
               .arg(QFileInfo(regist_->path()).fileName()));
    return true;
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

    model_ = new JournalModel(regist_, journalColumns(), this);
    model_->setHighlight([this] { return state_.journal.aa; }, [this] { return state_.session.svt1; });
    list_ = new ui::GridView(model_, layout_, this);
    list_->setObjectName(QStringLiteral("invoiceList"));
    // Tab leaves the list for the buttons; the arrows move between its cells.
    list_->setTabKeyNavigation(false);
    list_->horizontalHeader()->setObjectName(QStringLiteral("invoiceListHeader"));

    connect(list_, &ui::GridView::currentRecordChanged, this, [this](std::uint32_t position) { state_.journal.aa = position; });
    // An edit in the list can take the current invoice out of the view (a date moved to
    // another month): the first listed invoice becomes current, so the list keeps a row
    // the keys and the buttons act on.
    const auto keepListedAfterEdit = [this] {
        if (modalDepth_ > 0 || !isVisible() || hasCurrentRecord()) return;
        keepCurrentListed();
        // Only an edit in the list takes the focus back to it: a month being typed or a
        // year being spun keeps the focus in its box, so the next key goes there too.
        const QWidget* focus = QApplication::focusWidget();
        if (!focus || focus == list_ || list_->isAncestorOf(focus)) focusAndRedraw();
        else list_->viewport()->update();
    };
    connect(model_, &QAbstractItemModel::modelReset, this, keepListedAfterEdit, Qt::QueuedConnection);
    connect(model_, &ui::GridModel::rowsRearranged, this, keepListedAfterEdit, Qt::QueuedConnection);
    connect(list_, &ui::GridView::orderChanged, this, &JournalWindow::focusAndRedraw);
    connect(list_, &ui::GridView::cellDoubleClicked, this, &JournalWindow::openCurrentInvoice);
    connect(model_, &JournalModel::valueRejected, this, [this](const QString& message) {
        // Shown once the editor has closed.
        QTimer::singleShot(0, this, [this, message] { ui::Notice::show(this, message, kNoticeMs); });
    });
    connect(model_, &JournalModel::writeFailed, this, [this](const QString& message) {
        QTimer::singleShot(0, this, [this, message] { report(message); });
    });
    if (regist_) {
        subscription_ = regist_->subscribe([this](const data::TableChange& change) {
            if (change.kind != data::TableChange::CursorMoved) monthViewFresh_ = false;
        });
    }

    connect(yearSpinner_, &QSpinBox::valueChanged, this, &JournalWindow::yearChanged);
    connect(monthList_, &QComboBox::currentTextChanged, this, &JournalWindow::monthChanged);
    // A month picked from the list shows that month even when the list already showed it
    // (after a change of year, which shows the whole year): no change of value comes then.
    connect(monthList_, &QComboBox::activated, this, [this] {
        if (monthViewFresh_ && appliedG_ == state_.journal.g && appliedM_ == state_.journal.m) return;
        monthChanged(monthList_->currentText());
    });

    const auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        // Enter presses the focused button, as Space does: the buttons have no Alt keys,
        // so the keyboard reaches them with Tab and presses them with either key. (No
        // button is the default one: Enter elsewhere in the window presses none.)
        b->setAutoDefault(true);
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
    connect(registrationButton, &QPushButton::clicked, this, &JournalWindow::registrationJournal);
    connect(salesBookButton, &QPushButton::clicked, this, &JournalWindow::salesBook);
    connect(exitButton, &QPushButton::clicked, this, &JournalWindow::closeRequested);
    // With the current law the electronic invoices of a period; without it the row is as before.
    QPushButton* einvoiceButton = nullptr;
    if (state_.session.currentLaw) {
        einvoiceButton = button("einvoiceButton", QStringLiteral("XML-файлы"));
        einvoiceButton->setToolTip(QStringLiteral("Электронные счета-фактуры за период в папку"));
        connect(einvoiceButton, &QPushButton::clicked, this, &JournalWindow::einvoiceFiles);
    }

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
    const int perRow = layout_.buttonsPerRow;
    int index = 0;
    std::vector<QPushButton*> row{newButton, copyButton, deleteButton, allButton, openButton, registrationButton,
                                  salesBookButton, exitButton};
    if (einvoiceButton) row.insert(row.end() - 1, einvoiceButton);
    for (QPushButton* b : row) {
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
    if (event->type() == QEvent::WindowDeactivate) {
        // The window that takes the activation is already the active one: none when the
        // user went to another program, a modal box when one opened over the program.
        const QWidget* next = QApplication::activeWindow();
        keepListOnReturn_ = !next || next->windowModality() != Qt::NonModal;
    } else if (event->type() == QEvent::WindowActivate) {
        // An activation that arrives late, while a dialog this window opened is still up, is
        // not a return to the window: that comes when the dialog has closed. The dialogs it
        // opens apply the month view themselves when they have closed.
        const bool returning = modalDepth_ == 0 && !QApplication::activeModalWidget();
        if (returning && !keepListOnReturn_) becomeActive();
        if (returning) keepListOnReturn_ = false;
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
    if (!periodHeld(state_.period)) {
        applyMonthView();
        keepCurrentListed();
    }
    focusAndRedraw();
}

void JournalWindow::keepCurrentListed() {
    if (regist_ && regist_->visibleCount() > 0 && !hasCurrentRecord()) regist_->first();
}

void JournalWindow::applyMonthView() {
    if (!regist_) return;
    if (monthViewFresh_ && appliedG_ == state_.journal.g && appliedM_ == state_.journal.m) return;  // nothing changed since
    regist_->setRestriction(monthView(dateField_, state_.journal.g, state_.journal.m), monthViewRange(dateOrder_, state_.journal.g, state_.journal.m));
    appliedG_ = state_.journal.g;
    appliedM_ = state_.journal.m;
    monthViewFresh_ = true;
}

void JournalWindow::focusAndRedraw() { list_->focusAndRedraw(); }

// ---- year and month

void JournalWindow::yearChanged(int year) {
    state_.journal.g = QString::number(year);
    if (!regist_) return;
    regist_->setRestriction(yearView(dateField_, state_.journal.g), yearViewRange(dateOrder_, state_.journal.g));
    regist_->first();
}

void JournalWindow::monthChanged(const QString& text) {
    state_.journal.m = QString::number(monthNumber(text));
    if (!regist_) return;
    regist_->setRestriction(monthView(dateField_, state_.journal.g, state_.journal.m), monthViewRange(dateOrder_, state_.journal.g, state_.journal.m));
    regist_->first();
    appliedG_ = state_.journal.g;
    appliedM_ = state_.journal.m;
    monthViewFresh_ = true;
}

// ---- the list and the cursor

bool JournalWindow::hasCurrentRecord() const {
    return regist_ && !regist_->atEnd() && regist_->rowOf(regist_->position()) >= 0;
}

// ---- headers

void JournalWindow::headerClicked(int column) { list_->headerClicked(column); }

void JournalWindow::headerRightClicked(int column) { list_->headerRightClicked(column); }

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
        made = NumberingDialog::run({state_.session, state_.journal, state_.copied}, variant, this);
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
    state_.journal.regnomer = regist_->number(u"nomer");
    state_.journal.poz1 = regist_->position();
    runInvoiceWindow();
    becomeActive();
}

void JournalWindow::newInvoice() {
    if (!regist_) {
        report(QStringLiteral("Таблица счетов-фактур regist не открыта."));
        return;
    }
    if (refuseChange()) return;
    numberAndOpen(NumberingVariant::NewInvoice);
}

void JournalWindow::copyInvoice() {
    if (!hasCurrentRecord() || refuseChange()) return;
    state::takeCopiedHeader(*regist_, state_.copied);
    numberAndOpen(NumberingVariant::Copy);
}

void JournalWindow::numberAndOpen(NumberingVariant variant) {
    // All invoices count for the number; the invoice window opens on the record made.
    regist_->clearRestriction();
    if (runNumbering(variant)) {
        state_.journal.poz1 = regist_->position();
        runInvoiceWindow();
    }
    becomeActive();
}

void JournalWindow::deleteInvoice() {
    if (!hasCurrentRecord() || refuseChange()) return;
    ++modalDepth_;
    const ui::Answer answer = ui::ask(this, QStringLiteral("Удалить эту запись?"), QString(), ui::Answer::No);
    --modalDepth_;
    if (answer == ui::Answer::Yes && hasCurrentRecord()) {
        // The invoice goes with its lines, or neither goes.
        if (const data::TableLease lines = openTable("scheta")) {
            const data::Status deleted = deleteInvoiceWithLines(*regist_, *lines);
            if (!deleted.ok()) report(deleted.message());
        }
    }
    tables::moveAfterDelete(*regist_);
    focusAndRedraw();
    becomeActive();
}

void JournalWindow::registrationJournal() {
    if (!regist_) {
        report(QStringLiteral("Таблица счетов-фактур regist не открыта."));
        return;
    }
    {
        PeriodHold hold(state_.period);
        ++modalDepth_;
        if (PeriodDialog::run({state_.period, state_.dialogs}, regist_, this)) {
            const JournalReport period = journal::registrationJournal(state_.period, *regist_);
            if (period.tooLarge) {
                report(QStringLiteral("Итоги журнала учета за период превышают допустимую величину: журнал не сформирован."));
            } else {
                focusAndRedraw();
                ::report::preview(JournalReportLayout(period), this);
            }
        }
        --modalDepth_;
    }
    becomeActive();
}

}  // namespace journal
