#pragma once
// Yes/No questions in a message box with the question icon.

#include <QString>

#include <functional>

class QWidget;

namespace ui {

enum class Answer { Yes, No };

// An empty title leaves the box without a title of its own (the main window's serves).
Answer ask(QWidget* parent, const QString& text, const QString& title, Answer defaultAnswer);

// Tests: when a responder is set, ask() hands it the question and returns its answer
// without showing a box.
using Responder = std::function<Answer(const QString& text, const QString& title, Answer defaultAnswer)>;
void setResponder(Responder responder);

}  // namespace ui
