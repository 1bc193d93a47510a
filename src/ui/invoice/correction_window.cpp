#include "invoice/correction_window.h"

#include "data/table.h"
#include "widgets/edit_menu.h"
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

CorrectionWindow::CorrectionWindow(AppState& state, QWidget* parent) : QDialog(parent), state_(state) {
    setObjectName(QStringLiteral("schfakis"));
    setWindowTitle(QStringLiteral("Исправление счета-фактуры"));
    setModal(true);
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) &
                   ~(Qt::WindowMaximizeButtonHint | Qt::WindowContextHelpButtonHint));

    if (state_.database) {
        QString error;
        regist_ = state_.database->table(u"regist", &error);
        if (!regist_) ui::err(this, error);
    }
    if (regist_) regist_->go(state_.poz1);

    number_ = addBox({.field = "nomer1", .caption = kNumberCaption});
    date_ = addBox({.field = "dats1", .caption = kDateCaption, .kind = ui::FieldKind::Date});
    date_->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("88.88.88888")) + 24);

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

    for (const auto& b : boxes_) b->read();
}

CorrectionWindow::~CorrectionWindow() {
    // The boxes go after this object: their signals while they go must not reach it.
    for (const auto& b : boxes_) QObject::disconnect(b->edit(), nullptr, this, nullptr);
}

void CorrectionWindow::run(AppState& state, QWidget* parent) {
    CorrectionWindow window(state, parent);
    window.exec();
}

QLineEdit* CorrectionWindow::addBox(const ui::FieldBinding& binding) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QLatin1String(binding.field));
    ui::prepareEditor(binding, edit, regist_.get(), ui::EditorPlace::Box);
    ui::installEditMenu(edit);
    ui::BoundBox::Messages messages{[this](const QString& m) { ui::Notice::show(this, m, 2000); },
                                    [this](const QString& m) { ui::err(this, m); },
                                    QStringLiteral("Нет текущего счета-фактуры; значение не записано.")};
    auto box = std::make_unique<ui::BoundBox>(binding, edit, [this] { return regist_.get(); }, std::move(messages));
    ui::BoundBox* bound = box.get();
    boxes_.push_back(std::move(box));
    connect(edit, &QLineEdit::editingFinished, this, [bound] { bound->write(); });
    return edit;
}

void CorrectionWindow::done(int result) {
    // Closing by "Выход", the close box or Esc: a box left unfinished is written first.
    for (const auto& b : boxes_) b->write();
    QDialog::done(result);
}

}  // namespace invoice
