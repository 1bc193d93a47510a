/*
 * Asks for an invoice number, refuses zero or a number already taken, and otherwise appends a
 * record to `regist` and fills it. Control passes from run() through the modal loop to enter(),
 * which leaves the dialog open after a refusal and closes it once a record exists. The remaining
 * header fields come from the table `post` for a new invoice, or from AppState for a copy, so the
 * caller must have filled those AppState members before it opens the copy variant.
 */
#include "journal/numbering_dialog.h"

#include "data/schema.h"
#include "widgets/edit_menu.h"
#include "widgets/error_handler.h"
#include "widgets/notice.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <variant>

namespace journal {

namespace {

const QString kEnterNumber = QStringLiteral("Введите номер счета-фактуры");
const QString kNumberInUse = QStringLiteral("Данный номер счета-фактуры уже есть");
constexpr int kNoticeMs = 3000;

// True when the table holds a record not marked deleted, whatever its restriction.
bool holdsLiveRecord(const data::Table& table) {
    // Storage positions run from 1 to recordCount() inclusive; an empty table skips the loop and
    // gives false.
    for (std::uint32_t p = 1; p <= table.recordCount(); ++p) {
        if (!table.record(p).isDeleted()) return true;
    }
    return false;
}

}  // namespace

NumberingDialog::NumberingDialog(AppState& state, NumberingVariant variant, QWidget* parent)
    : QDialog(parent), state_(state), variant_(variant) {
    setObjectName(QStringLiteral("numberingDialog"));
    setWindowTitle(QStringLiteral("Введите номер счета-фактуры"));
    setModal(true);

    auto* label = new QLabel(QStringLiteral("Номер Счета-Фактуры"), this);
    label->setObjectName(QStringLiteral("numberLabel"));
    numberBox_ = new QLineEdit(QStringLiteral("0"), this);
    numberBox_->setObjectName(QStringLiteral("numberBox"));
    numberBox_->setAlignment(Qt::AlignRight);
    numberBox_->setMaxLength(data::schema::kNumberLength);
    // The pattern admits digits only, but an empty box passes too, so enter() has to deal with
    // empty text itself.
    numberBox_->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("\\d{0,%1}").arg(data::schema::kNumberLength)), numberBox_));
    ui::installEditMenu(numberBox_);
    label->setBuddy(numberBox_);

    enterButton_ = new QPushButton(QStringLiteral("Ввод"), this);
    enterButton_->setObjectName(QStringLiteral("enterButton"));
    enterButton_->setDefault(true);
    connect(enterButton_, &QPushButton::clicked, this, &NumberingDialog::enter);

    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(numberBox_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(enterButton_, 0, Qt::AlignHCenter);
    setMinimumWidth(360);
}

// The answer comes from made_, not from the result of exec(), so it tells whether a record was
// appended.
bool NumberingDialog::run(AppState& state, NumberingVariant variant, QWidget* parent) {
    NumberingDialog dialog(state, variant, parent);
    dialog.exec();
    return dialog.recordMade();
}

void NumberingDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The preset 0 is selected, so the first digit typed replaces it instead of joining it.
    numberBox_->setFocus(Qt::OtherFocusReason);
    numberBox_->selectAll();
}

void NumberingDialog::enter() {
    // Text that does not parse, such as an empty box, is replaced by a default Decimal and so
    // meets the same test as a typed 0.
    const data::Decimal number = data::Decimal::parse(numberBox_->text().trimmed()).value_or(data::Decimal());
    if (number.isZero()) {
        ui::Notice::show(this, kEnterNumber, kNoticeMs);
        numberBox_->setFocus();
        return;
    }
    data::Table* regist = state_.database ? state_.database->table(u"regist") : nullptr;
    if (!regist) {
        ui::err(this, QStringLiteral("Не удалось открыть таблицу счетов-фактур regist."));
        return;
    }

    // The journal has lifted its restriction, so the search sees every invoice not marked
    // deleted; a found invoice becomes the current record.
    const bool searchNeeded = variant_ == NumberingVariant::Copy || regist->visibleCount() > 0;
    // The copy variant searches in every case; the new-invoice variant skips the search when the
    // table shows no records. The refusal comes before append(), so a number in use leaves no
    // half-made record behind.
    if (searchNeeded && regist->findKey(u"nomer", number)) {
        ui::Notice::show(this, kNumberInUse, kNoticeMs);
        numberBox_->setFocus();
        return;
    }

    const data::Status appended = regist->append();
    if (!appended.ok()) {
        ui::err(this, appended.message());
        return;
    }
    // Set as soon as the record exists and before its fields are written: run() must report the
    // record even if setValues() fails below.
    made_ = true;
    state_.regnomer = number;
    std::vector<std::pair<QString, data::Value>> values = {{QStringLiteral("nomer"), number}};
    const auto more = variant_ == NumberingVariant::NewInvoice ? newInvoiceValues() : copyValues();
    values.insert(values.end(), more.begin(), more.end());
    // The date is today's in both variants; copyValues() carries over neither the number nor
    // `dats` of the copied invoice.
    values.emplace_back(QStringLiteral("dats"), QDate::currentDate());
    const data::Status written = regist->setValues(values);
    // A failed write is shown, but the dialog still closes. The record is already appended, and
    // staying open would let another press append a second one.
    if (!written.ok()) ui::err(this, written.message());
    accept();
}

// Relies on enter() having checked state_.database. When `post` is missing or holds only deleted
// records the list is empty, and the invoice starts with just its number and date.
std::vector<std::pair<QString, data::Value>> NumberingDialog::newInvoiceValues() const {
    data::Table* post = state_.database->table(u"post");
    if (!post || !holdsLiveRecord(*post)) return {};
    // The record at storage position 1 serves even when it is marked deleted.
    post->go(1);
    const data::Record supplier = post->record(1);
    // Pairs of source field in `post` and target field in `regist`. `kod`, `namep` and `adres`
    // appear twice because the same supplier fills both the seller and the consignor fields.
    static const std::pair<const char*, const char*> copied[] = {
        {"kod", "kpostav"},  {"namep", "postav"},   {"adres", "adpost"},     {"telef", "telpost"},
        {"inn", "innpost"},  {"kpp", "kpppost"},    {"kod", "kgrusoot"},     {"namep", "grusoot"},
        {"adres", "adgrusoot"}, {"dir", "dir"},     {"bux", "bux"},
    };
    std::vector<std::pair<QString, data::Value>> values;
    for (const auto& [from, into] : copied) {
        values.emplace_back(QLatin1String(into), supplier.text(QLatin1String(from)));
    }
    return values;
}

std::vector<std::pair<QString, data::Value>> NumberingDialog::copyValues() const {
    const AppState& s = state_;
    return {
        {QStringLiteral("kpostav"), s.a1},     {QStringLiteral("postav"), s.a2},
        {QStringLiteral("adpost"), s.a3},      {QStringLiteral("telpost"), s.a4},
        {QStringLiteral("innpost"), s.a5},     {QStringLiteral("kgrusoot"), s.a6},
        {QStringLiteral("grusoot"), s.a7},     {QStringLiteral("adgrusoot"), s.a8},
        {QStringLiteral("kpokup"), s.a9},      {QStringLiteral("pokup"), s.a10},
        {QStringLiteral("adpokup"), s.a11},    {QStringLiteral("telpokup"), s.a12},
        {QStringLiteral("innpokup"), s.a13},   {QStringLiteral("kgrusopol"), s.a14},
        {QStringLiteral("grusopol"), s.a15},   {QStringLiteral("adgrusopol"), s.a16},
        {QStringLiteral("kdok"), s.a17},       {QStringLiteral("datkdok"), s.a18},
        {QStringLiteral("dopoln"), s.a19},     {QStringLiteral("kpppost"), s.a20},
        {QStringLiteral("kpppokup"), s.a21},   {QStringLiteral("dir"), s.a23},
        {QStringLiteral("bux"), s.a24},        {QStringLiteral("kpost"), s.aaa20},
    };
}

}  // namespace journal
