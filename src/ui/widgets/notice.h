#pragma once
// The transient notice: a short message that closes by itself after its time, or on a key
// press or a click. show() returns when it has closed.

#include <QString>

#include <functional>

class QWidget;

namespace ui {

class Notice {
public:
    static void show(QWidget* parent, const QString& text, int milliseconds);

    // Tests: when a listener is set, show() hands it the notice and returns at once,
    // without a window and without waiting.
    using Listener = std::function<void(const QString& text, int milliseconds)>;
    static void setListener(Listener listener);
};

}  // namespace ui
