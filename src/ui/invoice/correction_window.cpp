#include "invoice/correction_window.h"

#include "data/table.h"
#include "format/formats.h"
#include "widgets/edit_menu.h"
#include "widgets/error_handler.h"
#include "widgets/notice.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace invoice {

namespace {

const QString kNumberCaption = QStringLiteral("Номер");
const QString kDateCaption = QStringLiteral("Дата");

}  // namespace

CorrectionWindow::CorrectionWindow(state::Session& session, const state::JournalPlace& journal, QWidget* parent)
    : QDialog(parent), session_(session), journal_(journal) {
    setObjectName(QStringLiteral("schfakis"));
    setWindowTitle(QStringLiteral("Исправление счета-фактуры"));
    setModal(true);
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) &
                   ~(Qt::WindowMaximizeButtonHint | Qt::WindowContextHelpButtonHint));

    if (session_.database) {
        QString error;
        regist_ = session_.database->table(u"regist", &error);
        if (!regist_) ui::err(this, error);
    }
    if (regist_) regist_->go(journal_.poz1);

    number_ = new QLineEdit(this);
    number_->setObjectName(QStringLiteral("nomer1"));
    if (regist_) {
        const int field = regist_->fieldIndex(u"nomer1");
        if (field >= 0) number_->setMaxLength(regist_->fields()[std::size_t(field)].length);
    }
    date_ = new QLineEdit(this);
    date_->setObjectName(QStringLiteral("dats1"));
    date_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9./\\- ]{0,12}")), date_));
    date_->setPlaceholderText(ui::readableDateFormat(ui::shortDateFormat()));
    date_->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("88.88.88888")) + 24);
    ui::installEditMenu(number_);
    ui::installEditMenu(date_);
    connect(number_, &QLineEdit::editingFinished, this, &CorrectionWindow::writeNumber);
    connect(date_, &QLineEdit::editingFinished, this, &CorrectionWindow::writeDate);

    auto* exit = new QPushButton(QStringLiteral("Выход"), this);
    exit->setObjectName(QStringLiteral("exitButton"));
    exit->setAutoDefault(false);
    connect(exit, &QPushButton::clicked, this, &QDialog::accept);

    auto* form = new QFormLayout;
    auto* numberLabel = new QLabel(kNumberCaption, this);
    auto* dateLabel = new QLabel(kDateCaption, this);
    numberLabel->setBuddy(number_);
    dateLabel->setBuddy(date_);
    form->addRow(numberLabel, number_);
    form->addRow(dateLabel, date_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(exit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    read();
}

CorrectionWindow::~CorrectionWindow() {
    // The boxes go after this object: their signals while they go must not reach it.
    QObject::disconnect(number_, nullptr, this, nullptr);
    QObject::disconnect(date_, nullptr, this, nullptr);
}

void CorrectionWindow::run(state::Session& session, const state::JournalPlace& journal, QWidget* parent) {
    CorrectionWindow window(session, journal, parent);
    window.exec();
}

bool CorrectionWindow::haveRecord() {
    if (regist_ && !regist_->atEnd()) return true;
    ui::err(this, QStringLiteral("Нет текущего счета-фактуры; значение не записано."));
    return false;
}

void CorrectionWindow::read() {
    const bool have = regist_ && !regist_->atEnd();
    number_->setText(have ? regist_->text(u"nomer1") : QString());
    date_->setText(have ? ui::formatDate(regist_->date(u"dats1")) : QString());
    number_->setModified(false);
    date_->setModified(false);
}

void CorrectionWindow::writeNumber() {
    if (!number_->isModified()) return;
    number_->setModified(false);
    if (!haveRecord()) return;
    const data::Status s = regist_->setValue(u"nomer1", number_->text());
    if (!s) {
        ui::err(this, ui::withCaption(s.message(), QStringLiteral("nomer1"), kNumberCaption));
        number_->setText(regist_->text(u"nomer1"));
        number_->setModified(false);
    } else if (!s.note().isEmpty()) {
        ui::Notice::show(this, ui::withCaption(s.note(), QStringLiteral("nomer1"), kNumberCaption), 2000);
    }
}

void CorrectionWindow::writeDate() {
    if (!date_->isModified()) return;
    date_->setModified(false);
    if (!haveRecord()) return;
    const QString text = date_->text().trimmed();
    QDate date;
    if (!text.isEmpty()) {
        date = ui::parseDate(text);
        if (!date.isValid()) {
            ui::Notice::show(this,
                             QStringLiteral("Неверная дата в поле «%1»: «%2». Введите дату в виде %3; значение не записано.")
                                 .arg(kDateCaption, text, ui::readableDateFormat(ui::shortDateFormat())),
                             2000);
            showDate();
            return;
        }
    }
    if (const data::Status s = regist_->setValue(u"dats1", date); !s)
        ui::err(this, ui::withCaption(s.message(), QStringLiteral("dats1"), kDateCaption));
    showDate();
}

void CorrectionWindow::showDate() {
    date_->setText(regist_ && !regist_->atEnd() ? ui::formatDate(regist_->date(u"dats1")) : QString());
    date_->setModified(false);
}

void CorrectionWindow::done(int result) {
    // Closing by "Выход", the close box or Esc: a box left unfinished is written first.
    writeNumber();
    writeDate();
    QDialog::done(result);
}

}  // namespace invoice
