#include "app/settings_window.h"

#include "law/current_law.h"
#include "settings/settings.h"
#include "widgets/edit_menu.h"
#include "widgets/error_handler.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace app {

SettingsWindow::SettingsWindow(state::Session& session, QWidget* parent) : QDialog(parent), session_(session) {
    setObjectName(QStringLiteral("nastr"));
    setWindowTitle(QStringLiteral("Настройки программы"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    QString error;
    if (session_.database) nast_ = session_.database->table(u"nast", &error);
    if (!nast_ && !error.isEmpty()) ui::err(parent, error);
    const settings::Settings stored = nast_ ? settings::read(*nast_) : settings::Settings{};

    auto* layout = new QVBoxLayout(this);
    for (const settings::Switch& entry : settings::switches()) {
        auto* box = new QCheckBox(QString::fromUtf16(entry.caption), this);
        box->setObjectName(QLatin1String(entry.field));
        if (nast_) {
            nast_->first();
            box->setChecked(!nast_->atEnd() && nast_->logical(QLatin1String(entry.field)));
        }
        const char* field = entry.field;
        connect(box, &QCheckBox::toggled, this, [this, field](bool on) {
            if (nast_) ui::check(this, settings::setSwitch(*nast_, field, on));
        });
        layout->addWidget(box);
        checks_.push_back(box);
    }

    // The current-law setting: a field that an older `nast` lacks, added the first time it
    // is switched on. The rewrite takes the table for itself, so the window hands in its own
    // lease and gets the new table back. A failure leaves the box as the setting stands.
    auto* law = new QCheckBox(QStringLiteral("Ставки НДС и бланки по действующему закону"), this);
    law->setObjectName(QLatin1String(law::kField));
    law->setChecked(nast_ ? law::currentLawIn(*nast_) : session_.currentLaw);
    connect(law, &QCheckBox::toggled, this, [this, law](bool on) {
        if (ui::check(this, law::setCurrentLaw(session_, on, nast_ ? &nast_ : nullptr))) return;
        const QSignalBlocker quiet(law);
        law->setChecked(!on);
    });
    layout->addWidget(law);
    checks_.push_back(law);

    auto* colourRow = new QHBoxLayout;
    auto* colourLabel = new QLabel(QStringLiteral("Цвет курсора в журнале"), this);
    colour_ = new QComboBox(this);
    colour_->setObjectName(QStringLiteral("svet"));
    colour_->setEditable(true);
    colour_->setInsertPolicy(QComboBox::NoInsert);
    // Typed text is stored as typed: no completion puts a name of the list in its place.
    colour_->setCompleter(nullptr);
    colour_->addItems(settings::colourNames());
    // A stored name of the list is that item (the arrows go on from it); other text is shown as typed.
    if (const int item = colour_->findText(stored.svet); item >= 0) {
        colour_->setCurrentIndex(item);
    } else {
        colour_->setEditText(stored.svet);
    }
    colour_->setMinimumWidth(160);
    if (nast_) {
        // Typed text no longer than the field.
        if (const int field = nast_->fieldIndex(u"svet"); field >= 0)
            colour_->lineEdit()->setMaxLength(nast_->fields()[std::size_t(field)].length);
    }
    colourLabel->setBuddy(colour_);
    ui::installEditMenu(colour_);
    colourRow->addWidget(colourLabel);
    colourRow->addWidget(colour_);
    layout->addLayout(colourRow);
    connect(colour_, &QComboBox::currentTextChanged, this, &SettingsWindow::colourChanged);

    exit_ = new QPushButton(QStringLiteral("Выход"), this);
    exit_->setObjectName(QStringLiteral("exit"));
    exit_->setAutoDefault(false);
    connect(exit_, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(exit_, 0, Qt::AlignHCenter);

    // Without its table (one that cannot be read, named in the error above) the window
    // only shows: a box that takes a tick or a colour would keep nothing.
    if (!nast_) {
        for (QCheckBox* box : checks_) box->setEnabled(false);
        colour_->setEnabled(false);
        exit_->setFocus(Qt::OtherFocusReason);
    } else if (!checks_.empty()) {
        checks_.front()->setFocus(Qt::OtherFocusReason);
    }
    adjustSize();
    setFixedSize(size());
}

SettingsWindow::~SettingsWindow() = default;

QCheckBox* SettingsWindow::checkBox(const char* field) const {
    for (QCheckBox* box : checks_) {
        if (box->objectName() == QLatin1String(field)) return box;
    }
    return nullptr;
}

void SettingsWindow::colourChanged(const QString& text) {
    if (nast_) ui::check(this, settings::setColourName(*nast_, text, session_.svt1));
}

void openSettings(state::Session& session, QWidget* parent) {
    {
        SettingsWindow window(session, parent);
        window.exec();
    }
    // The lists that draw the highlight take the colour at their next paint.
    for (QWidget* widget : QApplication::allWidgets()) {
        if (auto* view = qobject_cast<QAbstractItemView*>(widget)) view->viewport()->update();
    }
}

}  // namespace app
