/*
 * Shows the correction number and date of one invoice record in a small modal dialog and writes
 * them back to `regist`. The constructor leases the table, moves it to the record at `poz1` and
 * only then fills the boxes, which work on the table's current record. Whatever way the dialog
 * closes, `done` flushes the boxes before the window goes. Without a database or table the dialog
 * still opens, with nothing behind its boxes.
 */
#include "invoice/correction_window.h"

#include "data/table.h"
#include "widgets/error_handler.h"
#include "widgets/notice.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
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
    // `CustomizeWindowHint` drops the default title bar hints, so the title and the close box are
    // asked for by name.
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) &
                   ~(Qt::WindowMaximizeButtonHint | Qt::WindowContextHelpButtonHint));

    if (session_.database) {
        QString error;
        regist_ = session_.database->table(u"regist", &error);
        if (!regist_) ui::err(this, error);
    }
    // Must come before `readAll`, or the boxes would show whichever record the table stood on.
    if (regist_) regist_->go(journal_.poz1);

    // The table is handed over as a function that may return null; the last message is for that
    // case.
    boxes_ = std::make_unique<ui::BoxGroup>(this, [this] { return regist_.get(); },
                                            ui::BoundBox::Messages{[this](const QString& m) { ui::Notice::show(this, m, 2000); },
                                                                   [this](const QString& m) { ui::err(this, m); },
                                                                   QStringLiteral("Нет текущего счета-фактуры; значение не записано.")});
    number_ = boxes_->add({.field = "nomer1", .caption = kNumberCaption});
    date_ = boxes_->add({.field = "dats1", .caption = kDateCaption, .kind = ui::FieldKind::Date});
    // The sample is one character longer than a date like 01.02.2024, which leaves room while
    // typing.
    date_->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("88.88.88888")) + 24);

    auto* exit = new QPushButton(QStringLiteral("Выход"), this);
    exit->setObjectName(QStringLiteral("exitButton"));
    // Otherwise Enter in a box could press the button and close the dialog.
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
    // Holds the dialog at its layout's size, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    boxes_->readAll();
}

CorrectionWindow::~CorrectionWindow() {
    // The boxes go after this object: their signals while they go must not reach it.
    boxes_.reset();
}

// The window lives on the stack, so it releases its table lease before this returns.
void CorrectionWindow::run(state::Session& session, const state::JournalPlace& journal, QWidget* parent) {
    CorrectionWindow window(session, journal, parent);
    window.exec();
}

void CorrectionWindow::done(int result) {
    // Closing by "Выход", the close box or Esc: a box left unfinished is written first.
    boxes_->writeAll();
    QDialog::done(result);
}

}  // namespace invoice
