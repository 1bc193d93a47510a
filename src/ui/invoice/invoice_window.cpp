#include "invoice/invoice_window.h"

#include "state/screen_tables.h"
#include "data/table.h"
#include "format/formats.h"
#include "invoice/correction_window.h"
#include "invoice/line_grid.h"
#include "widgets/edit_menu.h"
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
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

namespace invoice {

namespace {

const QString kCaption = QStringLiteral("Счет-фактура выданная");
const QString kTotalMask = QStringLiteral("# ### ### ###.##");
const QString kMoneyMask = QStringLiteral("### ### ### ###.##");
constexpr int kNoticeMs = 2000;

enum BoxKind { ShownNumber, Text, Date, Money };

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

QValidator* moneyValidator(QObject* parent) {
    return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[-+]?[0-9 \\x{00A0}\\x{202F}.,']{0,24}")), parent);
}

// An amount through its mask; one with more digits than the mask holds (the total's mask
// has two fewer than its field) is shown through the field's full mask, never as stars.
QString shownMoney(const data::Decimal& value, const QString& mask) {
    const QString text = ui::formatMoney(value, mask);
    return (text.contains(QLatin1Char('*')) ? ui::formatMoney(value, kMoneyMask) : text).trimmed();
}

}  // namespace

struct InvoiceWindow::Box {
    const char* field;
    int kind;
    QString caption;  // what the window calls the field: its label
    QString mask;
    QLineEdit* edit;
};

const ui::ScreenLayout& invoiceLayout(bool wide) {
    static const ui::ScreenLayout normal{ui::LayoutKind::Normal, "schfak", QSize(780, 540), 4};
    static const ui::ScreenLayout wideLayout{ui::LayoutKind::Wide, "schfakq", QSize(1000, 690), 4};
    return wide ? wideLayout : normal;
}

const std::vector<ui::GridColumn>& lineColumns() {
    using ui::ColumnKind;
    // Widths: normal, wide; figures are never narrower than their widest value.
    static const std::vector<ui::GridColumn> columns = {
        {"tovar", QStringLiteral("Товар"), ColumnKind::Text, {}, true, true, {200, 260}},
        {"kod1", QStringLiteral("Код ед. изм."), ColumnKind::Text, {}, true, false, {60, 70}},
        {"edizm", QStringLiteral("Условное обозн. ед.из."), ColumnKind::Text, {}, true, true, {60, 70}},
        {"kolvo", QStringLiteral("К-во"), ColumnKind::Number, {}, true, true, {80, 90}},
        {"cena", QStringLiteral("Цена"), ColumnKind::Number, {}, true, true, {100, 110}},
        {"stoim", QStringLiteral("Стоимость"), ColumnKind::Money, kMoneyMask, true, true, {120, 130}},
        {"akciz", QStringLiteral("Акциз"), ColumnKind::Money, kMoneyMask, true, true, {120, 130}},
        {"stnds", QStringLiteral("Ставка НДС"), ColumnKind::Text, {}, true, true, {70, 80}},
        {"sumnalog", QStringLiteral("Сумма налога"), ColumnKind::Money, kMoneyMask, true, true, {120, 130}},
        {"stoimnds", QStringLiteral("Сумма с НДС"), ColumnKind::Money, kMoneyMask, true, true, {120, 130}},
        {"kod2", QStringLiteral("Цифровой код страны"), ColumnKind::Text, {}, true, false, {60, 70}},
        {"strana", QStringLiteral("Краткое наименование страны"), ColumnKind::Text, {}, true, true, {120, 140}},
        {"nomtam", QStringLiteral("№ТД"), ColumnKind::Text, {}, true, true, {160, 200}},
    };
    return columns;
}

InvoiceWindow::InvoiceWindow(InvoiceSlices state, const ui::ScreenLayout& layout, InvoiceHooks hooks, QWidget* parent)
    : QDialog(parent), state_(state), layout_(layout), hooks_(std::move(hooks)) {
    setObjectName(QLatin1String(layout_.name));
    setWindowTitle(kCaption);
    setModal(true);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    regist_ = openTable("regist");
    scheta_ = openTable("scheta");

    // The invoice by its position, its lines by its number, the currency defaults stored,
    // the line mark on the current line.
    if (regist_) {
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
    for (const QString& name : openedTables_) ui::check(nullptr, state::closeScreenTable(state_.session, name));
}

InvoiceRequest InvoiceWindow::awaitRequest() {
    if (closed_) return InvoiceRequest::Closed;
    request_ = InvoiceRequest::Closed;
    if (!isVisible()) show();  // modal: the window is made modal on construction
    QEventLoop loop;
    awaiting_ = &loop;
    connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::DialogExec);
    awaiting_ = nullptr;
    return closed_ ? InvoiceRequest::Closed : request_;
}

data::TableLease InvoiceWindow::openTable(const char* name) {
    const QString tableName = QLatin1String(name);
    QString error;
    bool openedHere = false;
    data::TableLease table = state::openScreenTable(state_.session, tableName, error, openedHere);
    if (!table) {
        fail(error);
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
        QTimer::singleShot(0, this, [this, notice] { fail(notice); });
    }
    return table;
}

QLineEdit* InvoiceWindow::addBox(const char* field, int kind, const QString& caption, const QString& mask) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QLatin1String(field));
    switch (kind) {
    case ShownNumber:
        edit->setReadOnly(true);
        edit->setAlignment(Qt::AlignRight);
        break;
    case Text:
        if (regist_) {
            const int index = regist_->fieldIndex(QLatin1String(field));
            if (index >= 0) edit->setMaxLength(regist_->fields()[std::size_t(index)].length);
        }
        break;
    case Date:
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9./\\- ]{0,12}")), edit));
        edit->setPlaceholderText(ui::readableDateFormat(ui::shortDateFormat()));
        break;
    case Money:
        edit->setAlignment(Qt::AlignRight);
        edit->setValidator(moneyValidator(edit));
        break;
    }
    ui::installEditMenu(edit);
    boxes_.push_back({field, kind, caption, mask, edit});
    if (kind != ShownNumber) {
        const std::size_t index = boxes_.size() - 1;
        connect(edit, &QLineEdit::editingFinished, this, [this, index] { writeBox(boxes_[index]); });
    }
    return edit;
}

void InvoiceWindow::buildScreen() {
    const auto label = [this](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };
    QLineEdit* nomer = addBox("nomer", ShownNumber, QStringLiteral("Номер"));
    QLineEdit* dats = addBox("dats", Date, QStringLiteral("Дата"));
    QLineEdit* postav = addBox("postav", Text, QStringLiteral("Поставщик"));
    QLineEdit* grusoot = addBox("grusoot", Text, QStringLiteral("Грузоотправитель"));
    QLineEdit* pokup = addBox("pokup", Text, QStringLiteral("Покупатель"));
    QLineEdit* grusopol = addBox("grusopol", Text, QStringLiteral("Грузополучатель"));
    QLineEdit* kdok = addBox("kdok", Text, QStringLiteral("к документу"));
    QLineEdit* datkdok = addBox("datkdok", Date, QStringLiteral("Дата документа"));
    QLineEdit* dopoln = addBox("dopoln", Text, QStringLiteral("Дополнения"));
    QLineEdit* valnam = addBox("valnam", Text, QStringLiteral("Валюта: наименование"));
    QLineEdit* valkod = addBox("valkod", Text, QStringLiteral("Валюта: код"));
    QLineEdit* summas = addBox("summas", Money, QStringLiteral("Итого сумма"), kMoneyMask);
    QLineEdit* nds = addBox("nds", Money, QStringLiteral("Итого НДС"), kMoneyMask);
    QLineEdit* summands = addBox("summands", Money, QStringLiteral("Итого"), kTotalMask);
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
    connect(advance_, &QCheckBox::clicked, this, [this](bool checked) {
        if (!regist_ || regist_->atEnd()) return;
        if (const data::Status s = regist_->setValue(u"avans", checked); !s) {
            fail(s.message());
            readBoxes();
        }
    });
    preview_ = new QCheckBox(QStringLiteral("Просмотр"), this);
    preview_->setObjectName(QStringLiteral("preview"));

    excise_ = new QLineEdit(this);
    excise_->setObjectName(QStringLiteral("exciseBox"));
    excise_->setAlignment(Qt::AlignRight);
    excise_->setValidator(moneyValidator(excise_));
    excise_->setMinimumWidth(moneyWidth);
    ui::installEditMenu(excise_);
    connect(excise_, &QLineEdit::editingFinished, this, [this] {
        // Bound to no field: only shown through the mask.
        if (excise_->text().trimmed().isEmpty()) return;
        const std::optional<data::Decimal> value = ui::parseMoney(excise_->text());
        if (!value) {
            tell(ui::badMoneyMessage(QStringLiteral("В т.ч. акциз"), excise_->text()));
            excise_->clear();
            return;
        }
        excise_->setText(ui::formatMoney(*value, kMoneyMask).trimmed());
    });

    model_ = new ui::GridModel(scheta_, lineColumns(), this);
    model_->setHighlight([this] { return state_.journal.aa; }, [this] { return state_.session.svt1; });
    grid_ = new LineGridView(model_, layout_, this);
    grid_->setObjectName(QStringLiteral("lineGrid"));
    if (!scheta_) grid_->setUnavailable(QStringLiteral("Строки счета-фактуры не показаны: %1").arg(linesFault_));
    grid_->installEventFilter(this);
    connect(grid_, &LineGridView::cellLeft, this, &InvoiceWindow::lineCellLeft);
    connect(grid_, &LineGridView::costClicked, this,
            [this](const QModelIndex& index) { recalculateLine(model_->positionAt(index.row()), LineTrigger::CostClicked); });
    connect(grid_, &LineGridView::costTyped, this,
            [this](const QModelIndex& index) { recalculateLine(model_->positionAt(index.row()), LineTrigger::CostTyped); });
    connect(grid_, &ui::GridView::cellDoubleClicked, this, [this](const QModelIndex& index) {
        if (index.column() == model_->columnOf("tovar")) openDirectory(hooks_.openGoods);
    });
    connect(model_, &ui::GridModel::valueRejected, this, [this](const QString& message) {
        QMetaObject::invokeMethod(this, [this, message] { tell(message); }, Qt::QueuedConnection);
    });
    connect(model_, &ui::GridModel::writeFailed, this, [this](const QString& message) {
        QMetaObject::invokeMethod(this, [this, message] { fail(message); }, Qt::QueuedConnection);
    });

    const auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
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
    add->setAccessibleName(QStringLiteral("Добавить строку"));
    remove->setToolTip(QStringLiteral("Удалить строку"));
    remove->setAccessibleName(QStringLiteral("Удалить строку"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(document, &QPushButton::clicked, this, &InvoiceWindow::printDocument);
    connect(totals, &QPushButton::clicked, this, &InvoiceWindow::recalculateTotals);
    connect(correction, &QPushButton::clicked, this, &InvoiceWindow::openCorrection);
    connect(add, &QPushButton::clicked, this, &InvoiceWindow::addLine);
    connect(remove, &QPushButton::clicked, this, &InvoiceWindow::deleteLine);

    // The header: number, date and the two boxes; the four counterparties in pairs; the
    // payment document and the currency; the supplements.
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
    header->addLayout(documentRow, 3, 1);
    header->addWidget(label(QStringLiteral("Валюта: наименование"), valnam), 3, 2);
    auto* currencyRow = new QHBoxLayout;
    currencyRow->addWidget(valnam, 1);
    currencyRow->addWidget(label(QStringLiteral("код"), valkod));
    currencyRow->addWidget(valkod);
    header->addLayout(currencyRow, 3, 3);
    header->addWidget(label(QStringLiteral("Дополнения"), dopoln), 4, 0);
    header->addWidget(dopoln, 4, 1, 1, 3);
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
    auto* exciseRow = wide ? totalsRow : new QHBoxLayout;
    if (!wide) {
        exciseRow->addWidget(label(QStringLiteral("В т.ч. акциз"), excise_));
        exciseRow->addWidget(excise_);
        exciseRow->addStretch(1);
    }
    exciseRow->addWidget(label(QStringLiteral("Итого"), summands));
    exciseRow->addWidget(summands);

    auto* buttonsRow = new QHBoxLayout;
    if (wide) {
        buttonsRow->addWidget(label(QStringLiteral("В т.ч. акциз"), excise_));
        buttonsRow->addWidget(excise_);
    }
    buttonsRow->addStretch(1);
    for (QPushButton* b : {ok, document, totals, correction}) buttonsRow->addWidget(b);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addWidget(grid_, 1);
    layout->addLayout(totalsRow);
    if (!wide) layout->addLayout(exciseRow);
    layout->addLayout(buttonsRow);

    // The keys reach the controls in reading order.
    QWidget* order[] = {nomer, dats, advance_, preview_, postav, grusoot, pokup, grusopol, kdok, datkdok, valnam, valkod,
                        dopoln, grid_, add, remove, summas, nds, summands, excise_, ok, document, totals, correction};
    for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
}

QLineEdit* InvoiceWindow::box(const char* field) const {
    for (const Box& b : boxes_) {
        if (qstrcmp(b.field, field) == 0) return b.edit;
    }
    return nullptr;
}

bool InvoiceWindow::previewChecked() const { return preview_->isChecked(); }

ui::GridView* InvoiceWindow::lines() const { return grid_; }

QPushButton* InvoiceWindow::button(const char* objectName) const {
    return findChild<QPushButton*>(QLatin1String(objectName));
}

// ---- the header boxes

void InvoiceWindow::readBox(Box& b) {
    QString text;
    if (regist_ && !regist_->atEnd()) {
        switch (b.kind) {
        case ShownNumber: text = regist_->number(QLatin1String(b.field)).toQString(); break;
        case Text: text = regist_->text(QLatin1String(b.field)); break;
        case Date: text = ui::formatDate(regist_->date(QLatin1String(b.field))); break;
        case Money: text = shownMoney(regist_->number(QLatin1String(b.field)), b.mask); break;
        }
    }
    if (b.edit->text() != text) b.edit->setText(text);
    b.edit->setModified(false);
    b.edit->setCursorPosition(0);
}

void InvoiceWindow::readBoxes() {
    const bool have = regist_ && !regist_->atEnd();
    for (Box& b : boxes_) readBox(b);
    const QSignalBlocker block(advance_);
    advance_->setChecked(have && regist_->logical(u"avans"));
}

void InvoiceWindow::writeBox(Box& b) {
    if (!b.edit->isModified()) return;
    b.edit->setModified(false);
    if (!regist_ || regist_->atEnd()) {
        fail(QStringLiteral("Нет текущего счета-фактуры; значение не записано."));
        return;
    }
    const QString text = b.edit->text();
    data::Value value;
    switch (b.kind) {
    case ShownNumber: return;
    case Text: value = text; break;
    case Date: {
        QDate date;
        if (!text.trimmed().isEmpty()) {
            date = ui::parseDate(text.trimmed());
            if (!date.isValid()) {
                tell(QStringLiteral("Неверная дата в поле «%1»: «%2». Введите дату в виде %3; значение не записано.")
                         .arg(b.caption, text.trimmed(), ui::readableDateFormat(ui::shortDateFormat())));
                readBoxes();
                return;
            }
        }
        value = date;
        break;
    }
    case Money: {
        const std::optional<data::Decimal> money = ui::parseMoney(text);
        if (!money) {
            tell(ui::badMoneyMessage(b.caption, text));
            readBoxes();
            return;
        }
        value = *money;
        break;
    }
    }
    const data::Status status = regist_->setValue(QLatin1String(b.field), value);
    if (!status) {
        fail(ui::withCaption(status.message(), QLatin1String(b.field), b.caption));
        // The box shows what the field still holds.
        readBox(b);
        return;
    }
    if (!status.note().isEmpty()) tell(ui::withCaption(status.note(), QLatin1String(b.field), b.caption));
    // The box shows what the field now holds (a date in the system's form, an amount
    // through its mask).
    if (b.kind != Text) {
        const QString shown = b.kind == Date ? ui::formatDate(regist_->date(QLatin1String(b.field)))
                                             : shownMoney(regist_->number(QLatin1String(b.field)), b.mask);
        b.edit->setText(shown);
        b.edit->setModified(false);
    }
}

void InvoiceWindow::commitEdits() {
    // A cell editor or a box with the focus hands its text over when the focus leaves it.
    if (QWidget* focus = QApplication::focusWidget(); focus && grid_ && grid_->isAncestorOf(focus)) {
        grid_->setFocus(Qt::OtherFocusReason);
    }
    for (Box& b : boxes_) writeBox(b);
}

// ---- becoming active

bool InvoiceWindow::event(QEvent* event) {
    const bool handled = QDialog::event(event);
    if (event->type() == QEvent::WindowActivate) {
        if (!opened_) {
            opened_ = true;
        } else if (childWindows_ == 0) {
            reactivate();
        }
    }
    return handled;
}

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
        if (key->key() == Qt::Key_F4 && key->modifiers() == Qt::NoModifier) {
            const QObject* w = watched;
            const InvoiceHooks::Open* hook = w == box("postav")     ? &hooks_.openSeller
                                             : w == box("grusoot")  ? &hooks_.openConsignor
                                             : w == box("pokup")    ? &hooks_.openBuyer
                                             : w == box("grusopol") ? &hooks_.openConsignee
                                             : w == box("dopoln")   ? &hooks_.openSupplements
                                                                    : nullptr;
            if (!hook && grid_ && w == grid_ && grid_->currentIndex().isValid() &&
                grid_->currentIndex().column() == model_->columnOf("tovar"))
                hook = &hooks_.openGoods;
            if (hook) {
                openDirectory(*hook);
                return true;
            }
        }
    }
    const bool press = event->type() == QEvent::MouseButtonPress;
    const bool doubleClick = event->type() == QEvent::MouseButtonDblClick;
    if ((press || doubleClick) && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        const QObject* w = watched;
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
    return QDialog::eventFilter(watched, event);
}

void InvoiceWindow::openDirectory(const InvoiceHooks::Open& hook) {
    if (!hook) return;
    commitEdits();
    ++childWindows_;
    ui::guard(this, [&] { hook(this, layout_); });
    --childWindows_;
    reactivate();
}

// ---- lines

void InvoiceWindow::lineCellLeft(const QModelIndex& index) {
    if (!index.isValid()) return;
    const char* field = model_->column(index.column()).field;
    LineTrigger trigger;
    if (qstrcmp(field, "kolvo") == 0) {
        trigger = LineTrigger::QuantityLeft;
    } else if (qstrcmp(field, "cena") == 0) {
        trigger = LineTrigger::PriceLeft;
    } else if (qstrcmp(field, "stoim") == 0) {
        trigger = LineTrigger::CostLeft;
    } else {
        return;
    }
    recalculateLine(model_->positionAt(index.row()), trigger);
}

void InvoiceWindow::recalculateLine(std::uint32_t position, LineTrigger trigger) {
    if (!scheta_ || position == 0) return;
    // The recalculation works on the current line; the cursor goes back where it was.
    const std::uint32_t current = scheta_->position();
    if (current != position) scheta_->go(position);
    const data::Result<LineRecalculation> result = recalculateCurrentLine(*scheta_, trigger, &state_.journal.aa);
    if (current != position && current != 0) scheta_->go(current);
    if (!result) tell(result.status().message());
    grid_->viewport()->update();
}

void InvoiceWindow::addLine() {
    if (!scheta_ || !regist_ || regist_->atEnd()) return;
    if (const data::Status s = invoice::addLine(*scheta_, state_.journal.regnomer, regist_->logical(u"avans")); !s) fail(s.message());
    grid_->focusAndRedraw();
}

void InvoiceWindow::deleteLine() {
    if (!scheta_) return;
    if (scheta_->atEnd() || scheta_->rowOf(scheta_->position()) < 0) {
        grid_->focusAndRedraw();
        return;
    }
    ++childWindows_;
    const ui::Answer answer = ui::ask(this, QStringLiteral("Удалить эту запись?"), QString(), ui::Answer::No);
    --childWindows_;
    if (const data::Status s = invoice::deleteLine(*scheta_, answer == ui::Answer::Yes); !s) fail(s.message());
    grid_->focusAndRedraw();
}

// ---- buttons

void InvoiceWindow::recalculateTotals() {
    commitEdits();
    if (!scheta_ || !regist_) return;
    if (const data::Result<InvoiceTotals> totals = invoice::recalculateTotals(*scheta_, *regist_); !totals) {
        fail(totals.status().message());
    }
    readBoxes();
}

void InvoiceWindow::openCorrection() {
    commitEdits();
    ++childWindows_;
    ui::guard(this, [&] { CorrectionWindow::run(state_.session, state_.journal, this); });
    --childWindows_;
    reactivate();
}

void InvoiceWindow::printDocument() {
    commitEdits();
    if (!awaiting_) return;
    request_ = previewChecked() ? InvoiceRequest::Preview : InvoiceRequest::Print;
    awaiting_->quit();
}

void InvoiceWindow::done(int result) {
    commitEdits();
    closed_ = true;
    QDialog::done(result);
}

// ---- messages

void InvoiceWindow::tell(const QString& message) { ui::Notice::show(this, message, kNoticeMs); }

void InvoiceWindow::fail(const QString& message) { ui::err(this, message); }

}  // namespace invoice
