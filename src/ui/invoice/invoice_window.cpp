/*
 * Runs the modal window of one invoice: header boxes bound to the `regist` record and a grid over
 * that invoice's lines in `scheta`. The constructor opens the tables, finds the record and builds
 * the controls on top of them. Edits go straight into the tables, so actions that read them first
 * call commitEdits, and the screen is read again after another window has worked on them. The
 * caller loops on awaitRequest, which returns when the user asks for a print or closes the window;
 * the printing itself happens outside while the window stays up. A counter of child windows keeps
 * activation events from re-reading the screen in the middle of such an action.
 */
#include "invoice/invoice_window.h"

#include "state/screen_tables.h"
#include "data/table.h"
#include "format/formats.h"
#include "invoice/correction_window.h"
#include "invoice/einvoice_save.h"
#include "invoice/line_grid.h"
#include "law/rates.h"
#include "widgets/binding.h"
#include "widgets/error_handler.h"
#include "widgets/notice.h"
#include "widgets/question.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QEventLoop>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace invoice {

namespace {

const QString kCaption = QStringLiteral("Счет-фактура выданная");
// This mask has ten digit places before the point, kMoneyMask twelve.
const QString kTotalMask = QStringLiteral("# ### ### ###.##");
const QString kMoneyMask = QStringLiteral("### ### ### ###.##");
constexpr int kNoticeMs = 2000;

// A plus or a minus drawn for the two buttons without caption.
QIcon signIcon(bool plus) {
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(plus ? QColor(0, 128, 0) : QColor(192, 0, 0), 3, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(4, 10, 16, 10);
    if (plus) painter.drawLine(10, 4, 10, 16);
    return QIcon(pixmap);
}

}  // namespace

// Both layouts are function statics, so the returned reference stays valid for the life of the
// program. The layout's name also becomes the window's object name.
const ui::ScreenLayout& invoiceLayout(bool wide) {
    static const ui::ScreenLayout normal{ui::LayoutKind::Normal, "schfak", QSize(780, 540), 4};
    static const ui::ScreenLayout wideLayout{ui::LayoutKind::Wide, "schfakq", QSize(1000, 690), 4};
    return wide ? wideLayout : normal;
}

// The list is built once and gives the grid its column order. Code elsewhere finds a column by
// field name through columnOf, so columns can be moved without touching it.
const std::vector<ui::GridColumn>& lineColumns() {
    using ui::FieldKind;
    const auto text = [](const char* field, const QString& caption, bool editMenu = true) {
        return ui::FieldBinding{.field = field, .caption = caption, .editMenu = editMenu};
    };
    const auto figure = [](const char* field, const QString& caption, FieldKind kind) {
        // The mask goes to money columns alone; quantity and price are plain numbers and get an
        // empty one.
        return ui::FieldBinding{.field = field, .caption = caption, .kind = kind, .mask = kind == FieldKind::Money ? kMoneyMask : QString()};
    };
    constexpr bool kNoEditMenu = false;
    // Widths: normal, wide; figures are never narrower than their widest value.
    static const std::vector<ui::GridColumn> columns = {
        {text("tovar", QStringLiteral("Товар")), {.width = {200, 260}}},
        {text("kod1", QStringLiteral("Код ед. изм."), kNoEditMenu), {.width = {60, 70}}},
        {text("edizm", QStringLiteral("Условное обозн. ед.из.")), {.width = {60, 70}}},
        {figure("kolvo", QStringLiteral("К-во"), FieldKind::Number), {.width = {80, 90}}},
        {figure("cena", QStringLiteral("Цена"), FieldKind::Number), {.width = {100, 110}}},
        {figure("stoim", QStringLiteral("Стоимость"), FieldKind::Money), {.width = {120, 130}}},
        {figure("akciz", QStringLiteral("Акциз"), FieldKind::Money), {.width = {120, 130}}},
        {text("stnds", QStringLiteral("Ставка НДС")), {.width = {70, 80}}},
        {figure("sumnalog", QStringLiteral("Сумма налога"), FieldKind::Money), {.width = {120, 130}}},
        {figure("stoimnds", QStringLiteral("Сумма с НДС"), FieldKind::Money), {.width = {120, 130}}},
        {text("kod2", QStringLiteral("Цифровой код страны"), kNoEditMenu), {.width = {60, 70}}},
        {text("strana", QStringLiteral("Краткое наименование страны")), {.width = {120, 140}}},
        {text("nomtam", QStringLiteral("№ТД")), {.width = {160, 200}}},
    };
    return columns;
}

// The field names serve twice: they bind a box to the record and are the keys by which box() finds
// it, so a name changed here must be changed in buildScreen and eventFilter too. The invoice
// number is shown but cannot be edited.
const std::vector<ui::FieldBinding>& headerBoxes() {
    using ui::FieldKind;
    static const std::vector<ui::FieldBinding> boxes = {
        {.field = "nomer", .caption = QStringLiteral("Номер"), .kind = FieldKind::Number, .editable = false},
        {.field = "dats", .caption = QStringLiteral("Дата"), .kind = FieldKind::Date},
        {.field = "postav", .caption = QStringLiteral("Поставщик")},
        {.field = "grusoot", .caption = QStringLiteral("Грузоотправитель")},
        {.field = "pokup", .caption = QStringLiteral("Покупатель")},
        {.field = "grusopol", .caption = QStringLiteral("Грузополучатель")},
        {.field = "kdok", .caption = QStringLiteral("к документу")},
        {.field = "datkdok", .caption = QStringLiteral("Дата документа"), .kind = FieldKind::Date},
        {.field = "dopoln", .caption = QStringLiteral("Дополнения")},
        {.field = "valnam", .caption = QStringLiteral("Валюта: наименование")},
        {.field = "valkod", .caption = QStringLiteral("Валюта: код")},
        {.field = "summas", .caption = QStringLiteral("Итого сумма"), .kind = FieldKind::Money, .mask = kMoneyMask},
        {.field = "nds", .caption = QStringLiteral("Итого НДС"), .kind = FieldKind::Money, .mask = kMoneyMask},
        {.field = "summands", .caption = QStringLiteral("Итого"), .kind = FieldKind::Money, .mask = kTotalMask},
    };
    return boxes;
}

const ui::FieldBinding& exciseBinding() {
    // Bound to no field: only shown through the mask.
    static const ui::FieldBinding excise{.caption = QStringLiteral("В т.ч. акциз"),
                                         .kind = ui::FieldKind::Money,
                                         .mask = kMoneyMask,
                                         .storage = ui::Storage::Never};
    return excise;
}

// The order matters: the grid model takes the line table's lease when it is made, and readBoxes
// needs the boxes and the check box to exist.
InvoiceWindow::InvoiceWindow(InvoiceSlices state, const ui::ScreenLayout& layout, InvoiceHooks hooks, QWidget* parent)
    : QDialog(parent), state_(state), layout_(layout), hooks_(std::move(hooks)) {
    setObjectName(QLatin1String(layout_.name));
    setWindowTitle(kCaption);
    setModal(true);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    // A table that cannot be opened leaves an empty lease and the window still comes up, which is
    // why the methods below test both leases before use.
    regist_ = openTable("regist");
    scheta_ = openTable("scheta");

    // The invoice by its position, its lines by its number, the currency defaults stored,
    // the line mark on the current line.
    if (regist_) {
        // The journal hands over a record position; standing at the end afterwards means there is
        // no such record.
        regist_->go(state_.journal.poz1);
        if (regist_->atEnd()) {
            fail(QStringLiteral("Счет-фактура в позиции %1 не найдена.").arg(state_.journal.poz1));
        } else if (regist_->readOnly()) {
            // The currency defaults are not stored: the boxes show what the record holds.
        } else if (const data::Status s = storeCurrencyDefaults(*regist_); !s) {
            fail(s.message());
        }
    }
    if (scheta_) {
        // The line table may hold the lines of other invoices, so the view is narrowed to this
        // number before the first line is taken and marked.
        restrictToInvoice(*scheta_, state_.journal.regnomer);
        scheta_->first();
        state_.journal.aa = scheta_->position();
    }

    buildScreen();
    readBoxes();
    resize(layout_.size);
}

InvoiceWindow::~InvoiceWindow() {
    // The controls go after this object: what they signal while they go (a box losing the
    // focus) must not reach it.
    for (QObject* child : findChildren<QObject*>()) QObject::disconnect(child, nullptr, this, nullptr);
    // The window lets go of its own leases first; a table another window still holds stays
    // open for it.
    if (grid_) grid_->detach();
    regist_.reset();
    scheta_.reset();
    // Closes just the tables this window opened itself. The message gets no parent, as the window
    // is already being destroyed.
    for (const QString& name : openedTables_) ui::check(nullptr, state::closeScreenTable(state_.session, name));
}

// Waits in a nested event loop that ends in two ways: printDocument quits it with a request set,
// or the dialog finishes. After a print request the window is still visible, so the caller can
// serve it and call again. Once the window is closed, further calls return Closed at once.
InvoiceRequest InvoiceWindow::awaitRequest() {
    if (closed_) return InvoiceRequest::Closed;
    // Preset, so a loop that ends without a request from printDocument counts as closed.
    request_ = InvoiceRequest::Closed;
    if (!isVisible()) show();  // modal: the window is made modal on construction
    QEventLoop loop;
    // While this pointer is set, printDocument knows that somebody is waiting for its request.
    awaiting_ = &loop;
    // The loop is the receiver, so the connection ends with it and repeated calls do not pile up
    // connections.
    connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::DialogExec);
    awaiting_ = nullptr;
    // Closing outranks a request: if both happened before the loop returned, the caller must not
    // print for a finished window.
    return closed_ ? InvoiceRequest::Closed : request_;
}

// Returns an empty lease on failure, after showing the fault. openedHere tells whether this call
// opened the table or found it open; a table found open is left to its opener, both for closing
// and for the read-only notice.
data::TableLease InvoiceWindow::openTable(const char* name) {
    const QString tableName = QLatin1String(name);
    QString error;
    bool openedHere = false;
    data::TableLease table = state::openScreenTable(state_.session, tableName, error, openedHere);
    if (!table) {
        fail(error);
        // Kept for the grid, which shows the reason in place of the lines.
        if (tableName == QLatin1String("scheta")) linesFault_ = error;
        return {};
    }
    // The line table stays open when the window closes: reading its records again for
    // every invoice opened would cost as much as the whole table. The database closes it.
    if (openedHere && tableName != QLatin1String("scheta")) openedTables_.push_back(tableName);
    // A table that can only be read is shown all the same; the screen that opened it says
    // once why every change is refused (when the window is up).
    if (openedHere && table->readOnly()) {
        const QString notice = state::readOnlyNotice(*table);
        // A zero timer fires once the event loop runs, so the message comes after the constructor
        // and not in the middle of it. With this window as context the call is dropped if the
        // window goes first; the text is captured by value because the lease may be gone by then.
        QTimer::singleShot(0, this, [this, notice] { fail(notice); });
    }
    return table;
}

void InvoiceWindow::buildScreen() {
    const auto label = [this](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };
    // The boxes ask for the record's table when they need it, so they get null, not a stale
    // pointer, once the lease is empty. Of the two callbacks the first shows a passing notice, the
    // second an error.
    boxes_ = std::make_unique<ui::BoxGroup>(this, [this] { return regist_.get(); },
                                            ui::BoundBox::Messages{[this](const QString& m) { tell(m); },
                                                                   [this](const QString& m) { fail(m); },
                                                                   QStringLiteral("Нет текущего счета-фактуры; значение не записано.")});
    // The boxes have to be added before the lookups below, whose results are used without a null
    // test.
    for (const ui::FieldBinding& binding : headerBoxes()) boxes_->add(binding);
    QLineEdit* nomer = box("nomer");
    QLineEdit* dats = box("dats");
    QLineEdit* postav = box("postav");
    QLineEdit* grusoot = box("grusoot");
    QLineEdit* pokup = box("pokup");
    QLineEdit* grusopol = box("grusopol");
    QLineEdit* kdok = box("kdok");
    QLineEdit* datkdok = box("datkdok");
    QLineEdit* dopoln = box("dopoln");
    QLineEdit* valnam = box("valnam");
    QLineEdit* valkod = box("valkod");
    QLineEdit* summas = box("summas");
    QLineEdit* nds = box("nds");
    QLineEdit* summands = box("summands");
    // These five boxes open a directory by mouse or F4 through eventFilter; the grid gets the same
    // filter further down.
    for (QLineEdit* e : {postav, grusoot, pokup, grusopol, dopoln}) e->installEventFilter(this);

    // The dates and amounts are never narrower than their widest value.
    const QFontMetrics metrics = fontMetrics();
    const int dateWidth = metrics.horizontalAdvance(QStringLiteral("88.88.88888")) + 16;
    const int moneyWidth = metrics.horizontalAdvance(QStringLiteral("-999 999 999 999.99")) + 16;
    for (QLineEdit* e : {dats, datkdok}) e->setMinimumWidth(dateWidth);
    for (QLineEdit* e : {summas, nds, summands}) e->setMinimumWidth(moneyWidth);
    nomer->setMinimumWidth(metrics.horizontalAdvance(QStringLiteral("9999999999")) + 16);
    valkod->setMaximumWidth(metrics.horizontalAdvance(QStringLiteral("8888")) + 16);

    advance_ = new QCheckBox(QStringLiteral("Аванс"), this);
    advance_->setObjectName(QStringLiteral("avans"));
    // The signal is clicked and not toggled: it comes from the user's action and not from
    // setChecked, so filling the box from the record does not write the record back. If the write
    // fails, readBoxes returns the mark to the stored value.
    connect(advance_, &QCheckBox::clicked, this, [this](bool checked) {
        if (!regist_ || regist_->atEnd()) return;
        if (const data::Status s = regist_->setValue(u"avans", checked); !s) {
            fail(s.message());
            readBoxes();
        }
    });
    // Not part of the record; printDocument reads it at the moment of the request.
    preview_ = new QCheckBox(QStringLiteral("Просмотр"), this);
    preview_->setObjectName(QStringLiteral("preview"));

    // Made through the group for its mask and its messages. It is bound to no field that could
    // name it, hence the explicit object name.
    excise_ = boxes_->add(exciseBinding(), QStringLiteral("exciseBox"));
    excise_->setMinimumWidth(moneyWidth);

    model_ = new ui::GridModel(scheta_, lineColumns(), this);
    // Both values are fetched through functions at the time of use, so the mark follows the
    // journal state as it changes. The grid gets the address of the same mark, so the two work on
    // one value.
    model_->setHighlight([this] { return state_.journal.aa; }, [this] { return state_.session.svt1; });
    grid_ = new LineGridView(model_, layout_, &state_.journal.aa, this);
    grid_->setObjectName(QStringLiteral("lineGrid"));
    // With an empty lease the grid stays in place and shows the fault kept by openTable.
    if (!scheta_) grid_->setUnavailable(QStringLiteral("Строки счета-фактуры не показаны: %1").arg(linesFault_));
    grid_->installEventFilter(this);
    connect(grid_, &LineGridView::recalculationFailed, this, &InvoiceWindow::tell);
    if (state_.session.currentLaw) {
        // The date is read from the record each time it is asked for, so a changed invoice date
        // takes effect without reopening the window. Without a record the result is an invalid
        // date.
        grid_->useCurrentLaw([this] { return regist_ && !regist_->atEnd() ? regist_->date(u"dats") : QDate(); });
        connect(grid_, &LineGridView::rateNotice, this, &InvoiceWindow::tell);
    }
    connect(grid_, &ui::GridView::cellDoubleClicked, this, [this](const QModelIndex& index) {
        if (index.column() == model_->columnOf("tovar")) openDirectory(hooks_.openGoods);
    });
    connect(model_, &ui::GridModel::valueRejected, this, [this](const QString& message) {
        // Queued, because the model reports from inside its own write. A message that runs an
        // event loop there would let the user act on a cell whose edit is not finished. The text
        // is copied into the call.
        QMetaObject::invokeMethod(this, [this, message] { tell(message); }, Qt::QueuedConnection);
    });
    connect(model_, &ui::GridModel::writeFailed, this, [this](const QString& message) {
        QMetaObject::invokeMethod(this, [this, message] { fail(message); }, Qt::QueuedConnection);
    });

    const auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        // Push buttons in a QDialog are auto-default, so Enter typed in a header box would
        // otherwise press one of them.
        b->setAutoDefault(false);
        return b;
    };
    QPushButton* ok = button("okButton", QStringLiteral("ОК"));
    QPushButton* document = button("documentButton", QStringLiteral("Документ"));
    QPushButton* totals = button("calculateButton", QStringLiteral("Рассчитать"));
    QPushButton* correction = button("correctionButton", QStringLiteral("Исправление"));
    QPushButton* add = button("addLineButton", QString());
    QPushButton* remove = button("deleteLineButton", QString());
    add->setIcon(signIcon(true));
    remove->setIcon(signIcon(false));
    add->setToolTip(QStringLiteral("Добавить строку"));
    // These two buttons have an icon and no caption, so the name for screen readers is given
    // separately.
    add->setAccessibleName(QStringLiteral("Добавить строку"));
    remove->setToolTip(QStringLiteral("Удалить строку"));
    remove->setAccessibleName(QStringLiteral("Удалить строку"));
    // accept leads to done(), which writes pending edits, so nothing needs to be stored here.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    // A button with a menu opens it on a click, so in this branch printing hangs on the menu
    // action and not on the button's clicked signal. The menu is a child of the button and goes
    // with it.
    if (state_.session.currentLaw) {
        // With the current law "Документ" offers the electronic invoice beside the printed form.
        auto* menu = new QMenu(document);
        QAction* printed = menu->addAction(QStringLiteral("Печатная форма"));
        printed->setObjectName(QStringLiteral("printedFormAction"));
        QAction* electronic = menu->addAction(QStringLiteral("Электронный счет-фактура (XML-файл)..."));
        electronic->setObjectName(QStringLiteral("einvoiceAction"));
        connect(printed, &QAction::triggered, this, &InvoiceWindow::printDocument);
        connect(electronic, &QAction::triggered, this, &InvoiceWindow::saveElectronic);
        document->setMenu(menu);
    } else {
        connect(document, &QPushButton::clicked, this, &InvoiceWindow::printDocument);
    }
    connect(totals, &QPushButton::clicked, this, &InvoiceWindow::recalculateTotals);
    connect(correction, &QPushButton::clicked, this, &InvoiceWindow::openCorrection);
    connect(add, &QPushButton::clicked, this, &InvoiceWindow::addLine);
    connect(remove, &QPushButton::clicked, this, &InvoiceWindow::deleteLine);

    // The header: number, date and the two boxes; the four counterparties in pairs; the
    // payment document and the currency, each on a row of its own, so that both boxes show a
    // usual value whole; the supplements.
    auto* header = new QGridLayout;
    header->addWidget(label(QStringLiteral("Номер"), nomer), 0, 0);
    auto* numberRow = new QHBoxLayout;
    numberRow->addWidget(nomer);
    numberRow->addWidget(label(QStringLiteral("Дата"), dats));
    numberRow->addWidget(dats);
    numberRow->addStretch(1);
    numberRow->addWidget(advance_);
    numberRow->addWidget(preview_);
    header->addLayout(numberRow, 0, 1, 1, 3);
    header->addWidget(label(QStringLiteral("Поставщик"), postav), 1, 0);
    header->addWidget(postav, 1, 1);
    header->addWidget(label(QStringLiteral("Грузоотправитель"), grusoot), 1, 2);
    header->addWidget(grusoot, 1, 3);
    header->addWidget(label(QStringLiteral("Покупатель"), pokup), 2, 0);
    header->addWidget(pokup, 2, 1);
    header->addWidget(label(QStringLiteral("Грузополучатель"), grusopol), 2, 2);
    header->addWidget(grusopol, 2, 3);
    header->addWidget(label(QStringLiteral("к документу"), kdok), 3, 0);
    auto* documentRow = new QHBoxLayout;
    documentRow->addWidget(kdok, 1);
    documentRow->addWidget(label(QStringLiteral("от"), datkdok));
    documentRow->addWidget(datkdok);
    header->addLayout(documentRow, 3, 1, 1, 3);
    auto* currencyRow = new QHBoxLayout;
    currencyRow->addWidget(label(QStringLiteral("Валюта: наименование"), valnam));
    currencyRow->addWidget(valnam, 1);
    currencyRow->addWidget(label(QStringLiteral("код"), valkod));
    currencyRow->addWidget(valkod);
    header->addLayout(currencyRow, 4, 0, 1, 4);
    header->addWidget(label(QStringLiteral("Дополнения"), dopoln), 5, 0);
    header->addWidget(dopoln, 5, 1, 1, 3);
    // The two value columns share the spare width, and the label columns keep their natural size.
    header->setColumnStretch(1, 1);
    header->setColumnStretch(3, 1);

    // The totals, the excise and the buttons: in the wide layout two rows; in the normal
    // one the total with VAT goes down beside the excise, so the window fits a screen
    // 800 pixels wide at the program's font.
    const bool wide = layout_.isWide();
    auto* totalsRow = new QHBoxLayout;
    totalsRow->addWidget(add);
    totalsRow->addWidget(remove);
    totalsRow->addStretch(1);
    totalsRow->addWidget(label(QStringLiteral("Итого сумма"), summas));
    totalsRow->addWidget(summas);
    totalsRow->addWidget(label(QStringLiteral("Итого НДС"), nds));
    totalsRow->addWidget(nds);
    // In the wide layout both names mean the same row, so the grand total simply continues it.
    // That is also why the row is added to the window below just in the normal layout: a layout
    // must not be added twice.
    auto* exciseRow = wide ? totalsRow : new QHBoxLayout;
    if (!wide) {
        exciseRow->addWidget(label(QStringLiteral("В т.ч. акциз"), excise_));
        exciseRow->addWidget(excise_);
        exciseRow->addStretch(1);
    }
    exciseRow->addWidget(label(QStringLiteral("Итого"), summands));
    exciseRow->addWidget(summands);

    auto* buttonsRow = new QHBoxLayout;
    // The wide layout shows the excise at the left of the button row instead.
    if (wide) {
        buttonsRow->addWidget(label(QStringLiteral("В т.ч. акциз"), excise_));
        buttonsRow->addWidget(excise_);
    }
    buttonsRow->addStretch(1);
    for (QPushButton* b : {ok, document, totals, correction}) buttonsRow->addWidget(b);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(header);
    // The stretch factor gives spare height to the line grid; the rows around it keep theirs.
    layout->addWidget(grid_, 1);
    layout->addLayout(totalsRow);
    if (!wide) layout->addLayout(exciseRow);
    layout->addLayout(buttonsRow);

    // The keys reach the controls in reading order.
    QWidget* order[] = {nomer, dats, advance_, preview_, postav, grusoot, pokup, grusopol, kdok, datkdok, valnam, valkod,
                        dopoln, grid_, add, remove, summas, nds, summands, excise_, ok, document, totals, correction};
    // setTabOrder links one pair at a time, so the pairs are set from front to back: 24 controls
    // make 23 calls, each putting the next control behind the one just placed.
    for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
}

// Null until the box group exists. eventFilter can rely on that, since a watched object is not
// null and so matches no missing box.
QLineEdit* InvoiceWindow::box(const char* field) const {
    return boxes_ ? boxes_->box(field) : nullptr;
}

bool InvoiceWindow::previewChecked() const { return preview_->isChecked(); }

ui::GridView* InvoiceWindow::lines() const { return grid_; }

// Searches the child tree by object name; an unknown name gives null.
QPushButton* InvoiceWindow::button(const char* objectName) const {
    return findChild<QPushButton*>(QLatin1String(objectName));
}

// ---- the header boxes

void InvoiceWindow::readBoxes() {
    // Covers both a table that did not open and a record that was not found; in either case the
    // advance box is shown unchecked.
    const bool have = regist_ && !regist_->atEnd();
    boxes_->readAll();
    // Keeps setChecked from emitting while the window is only showing what is stored. It lasts to
    // the end of the method.
    const QSignalBlocker block(advance_);
    advance_->setChecked(have && regist_->logical(u"avans"));
}

// Writes pending input to the tables, and has to come before an action reads them or leaves the
// window. The open cell editor is a descendant of the grid, so moving the focus to the grid itself
// ends the edit; with the focus already on the grid there is no editor to end.
void InvoiceWindow::commitEdits() {
    // A cell editor or a box with the focus hands its text over when the focus leaves it.
    if (QWidget* focus = QApplication::focusWidget(); focus && grid_ && grid_->isAncestorOf(focus)) {
        grid_->setFocus(Qt::OtherFocusReason);
    }
    if (boxes_) boxes_->writeAll();
}

// ---- becoming active

bool InvoiceWindow::event(QEvent* event) {
    // The dialog handles the event first, then this window reacts.
    const bool handled = QDialog::event(event);
    if (event->type() == QEvent::WindowActivate) {
        // The first activation follows the constructor, which has just read the record. Later ones
        // read it again, unless a child window is counted: the method that opened the child then
        // does so itself when it returns.
        if (!opened_) {
            opened_ = true;
        } else if (childWindows_ == 0) {
            reactivate();
        }
    }
    return handled;
}

// Other windows can work on the same tables, so the restriction to this invoice is set again
// before anything is shown, and boxes and grid are drawn from what is stored now.
void InvoiceWindow::reactivate() {
    if (scheta_) restrictToInvoice(*scheta_, state_.journal.regnomer);
    readBoxes();
    if (grid_) grid_->viewport()->update();
}

bool InvoiceWindow::eventFilter(QObject* watched, QEvent* event) {
    // F4 opens the same choice as the mouse does, for the keyboard alone: on a counterparty
    // or supplements box, and in the line grid on a "Товар" cell.
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Modifiers must be absent, so that Alt+F4 still reaches the desktop or the window.
        if (key->key() == Qt::Key_F4 && key->modifiers() == Qt::NoModifier) {
            const QObject* w = watched;
            // A pointer is enough to tell "not a box with a directory" from "a box whose hook is
            // unset". In the second case openDirectory does nothing, but the key still counts as
            // handled.
            const InvoiceHooks::Open* hook = w == box("postav")     ? &hooks_.openSeller
                                             : w == box("grusoot")  ? &hooks_.openConsignor
                                             : w == box("pokup")    ? &hooks_.openBuyer
                                             : w == box("grusopol") ? &hooks_.openConsignee
                                             : w == box("dopoln")   ? &hooks_.openSupplements
                                                                    : nullptr;
            // On the grid F4 works just when the current cell is in the goods column; otherwise
            // the key goes on to the grid.
            if (!hook && grid_ && w == grid_ && grid_->currentIndex().isValid() &&
                grid_->currentIndex().column() == model_->columnOf("tovar"))
                hook = &hooks_.openGoods;
            if (hook) {
                openDirectory(*hook);
                // Handled, so the key does not reach the box or the grid as well.
                return true;
            }
        }
    }
    const bool press = event->type() == QEvent::MouseButtonPress;
    const bool doubleClick = event->type() == QEvent::MouseButtonDblClick;
    if ((press || doubleClick) && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        const QObject* w = watched;
        // The consignor and consignee boxes open on a single left press, the seller, buyer and
        // supplements boxes on a double click, which leaves a single click there for placing the
        // cursor. The grid is not in this list; it reports double clicks by its own signal.
        if (press && w == box("grusoot")) {
            openDirectory(hooks_.openConsignor);
        } else if (press && w == box("grusopol")) {
            openDirectory(hooks_.openConsignee);
        } else if (doubleClick && w == box("postav")) {
            openDirectory(hooks_.openSeller);
        } else if (doubleClick && w == box("pokup")) {
            openDirectory(hooks_.openBuyer);
        } else if (doubleClick && w == box("dopoln")) {
            openDirectory(hooks_.openSupplements);
        }
    }
    // The mouse event is passed on even when a directory was opened, so the box still gets its
    // click.
    return QDialog::eventFilter(watched, event);
}

// Runs a directory over this window. Typed text is stored first, because the directory writes into
// the same record and the boxes are read again afterwards; text not yet stored would be
// overwritten on the screen. An unset hook ends the call before anything is touched.
void InvoiceWindow::openDirectory(const InvoiceHooks::Open& hook) {
    if (!hook) return;
    commitEdits();
    // A snapshot of the children, to recognise afterwards the windows that the hook has left open.
    const QObjectList before = children();
    // Raised for the time of the hook, so that event() does not re-read the screen. The count must
    // come down again: left raised, it would switch off the refresh on activation for good.
    ++childWindows_;
    ui::guard(this, [&] { hook(this, layout_); });
    --childWindows_;
    reactivate();
    // A directory that does not make this window wait (the supplements) writes its choice
    // later: the boxes show it as soon as that window goes, whichever window the desktop
    // activates then.
    for (QObject* child : children()) {
        // Looks for new children that are windows of their own. One that has closed and been
        // deleted before the hook returned is no longer in the list and needs no watching.
        auto* window = qobject_cast<QWidget*>(child);
        if (window && window->isWindow() && !before.contains(child))
            connect(window, &QObject::destroyed, this, &InvoiceWindow::readUntouchedBoxes);
    }
}

void InvoiceWindow::readUntouchedBoxes() {
    // What the user is typing into a box stays; it is written when the box is left.
    if (boxes_) boxes_->readUntouched();
}

// ---- lines

void InvoiceWindow::addLine() {
    if (!scheta_ || !regist_ || regist_->atEnd()) return;
    const bool advance = regist_->logical(u"avans");
    // With the current law the rate follows from date and advance mark, otherwise from the advance
    // mark alone. Both are read from the stored record.
    const QString rate = state_.session.currentLaw ? law::newLineRate(regist_->date(u"dats"), advance) : invoice::newLineRate(advance);
    if (const data::Status s = invoice::addLineWithRate(*scheta_, state_.journal.regnomer, rate); !s) fail(s.message());
    // Done after a failure too, so the grid shows what the table really holds.
    grid_->focusAndRedraw();
}

void InvoiceWindow::deleteLine() {
    if (!scheta_) return;
    // A current record that is not among the shown rows counts as no line: the user is not asked,
    // and nothing is deleted.
    if (scheta_->atEnd() || scheta_->rowOf(scheta_->position()) < 0) {
        grid_->focusAndRedraw();
        return;
    }
    // Closing the question activates this window again; the count keeps that from moving the
    // restriction while the line to delete is still the current record.
    ++childWindows_;
    // "No" is the default answer, so a careless Enter keeps the line.
    const ui::Answer answer = ui::ask(this, QStringLiteral("Удалить эту запись?"), QString(), ui::Answer::No);
    --childWindows_;
    // The namespace has to be written out: inside the class the bare name finds the member, which
    // takes no arguments. The same goes for recalculateTotals below.
    if (const data::Status s = invoice::deleteLine(*scheta_, answer == ui::Answer::Yes); !s) fail(s.message());
    grid_->focusAndRedraw();
}

// ---- buttons

void InvoiceWindow::recalculateTotals() {
    // The totals are computed from the stored lines, so a cell still being edited must be written
    // first.
    commitEdits();
    if (!scheta_ || !regist_) return;
    if (const data::Result<InvoiceTotals> totals = invoice::recalculateTotals(*scheta_, *regist_); !totals) {
        fail(totals.status().message());
    }
    // The boxes are read on failure as well, so they show the stored totals and not a result that
    // was refused.
    readBoxes();
}

void InvoiceWindow::openCorrection() {
    commitEdits();
    // The same bracket as in openDirectory: edits stored, activation muted while the window runs,
    // then one refresh.
    ++childWindows_;
    ui::guard(this, [&] { CorrectionWindow::run(state_.session, state_.journal, this); });
    --childWindows_;
    reactivate();
}

void InvoiceWindow::printDocument() {
    commitEdits();
    // Without a waiting caller there is nobody to print, so just the edits are stored.
    if (!awaiting_) return;
    request_ = previewChecked() ? InvoiceRequest::Preview : InvoiceRequest::Print;
    // Ends the wait but not the dialog, which stays on the screen while the caller prints.
    awaiting_->quit();
}

void InvoiceWindow::saveElectronic() {
    commitEdits();
    // An electronic invoice needs the header, the lines and the database, which holds the
    // directories it reads besides. If one is missing, the user is told that no file was written.
    if (!regist_ || regist_->atEnd() || !scheta_ || !state_.session.database) {
        fail(QStringLiteral("Счет-фактура не открыт: электронный счет-фактура не записан."));
        return;
    }
    // The file dialog and the messages over this window activate it again when they close, hence
    // the count.
    ++childWindows_;
    ui::guard(this, [&] {
        // The current record's position names the invoice to save, and the working folder is where
        // the proposed file name lies.
        saveEinvoice(this, *state_.session.database, *regist_, *scheta_, regist_->position(), state_.session.workingFolder);
    });
    --childWindows_;
    reactivate();
}

// OK, Esc and the close button of a QDialog all end here, so this one place stores pending edits.
// closed_ has to be set before the base call: that call emits finished, which ends the loop in
// awaitRequest, and the flag is what it then returns by.
void InvoiceWindow::done(int result) {
    commitEdits();
    closed_ = true;
    QDialog::done(result);
}

// ---- messages

void InvoiceWindow::tell(const QString& message) { ui::Notice::show(this, message, kNoticeMs); }

// For faults; tell() is for passing notices, which are given kNoticeMs, two seconds.
void InvoiceWindow::fail(const QString& message) { ui::err(this, message); }

}  // namespace invoice
