#include "widgets/question.h"

#include <QMessageBox>

namespace ui {
namespace {

Responder& responder() {
    static Responder hook;
    return hook;
}

}  // namespace

void setResponder(Responder hook) { responder() = std::move(hook); }

Answer ask(QWidget* parent, const QString& text, const QString& title, Answer defaultAnswer) {
    if (responder()) return responder()(text, title, defaultAnswer);

    // A box without a title of its own shows the title of the window it is asked over.
    const QString shown = title.isEmpty() && parent ? parent->window()->windowTitle() : title;
    QMessageBox box(QMessageBox::Question, shown, text, QMessageBox::Yes | QMessageBox::No, parent);
    box.setObjectName(QStringLiteral("question"));
    box.setDefaultButton(defaultAnswer == Answer::Yes ? QMessageBox::Yes : QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes ? Answer::Yes : Answer::No;
}

}  // namespace ui
