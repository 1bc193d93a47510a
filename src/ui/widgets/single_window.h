#pragma once
// A modeless window the program keeps one of: made on first use, centred over its parent,
// and brought to the front each time it is asked for again.

#include <QPointer>
#include <QWidget>

namespace ui {

template <typename Window, typename Make>
Window* showSingle(QPointer<Window>& open, QWidget* parent, Make make) {
    if (!open) {
        open = make();
        if (parent) open->move(parent->geometry().center() - open->rect().center());
    }
    open->show();
    open->raise();
    open->activateWindow();
    return open;
}

}  // namespace ui
