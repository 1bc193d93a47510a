#pragma once
// Answers a modal dialog or a popup menu from the test: `act` runs with the first one that
// appears within the time limit, from the event loop that shows it.

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

namespace testing_support {

enum class Await { ModalDialog, PopupMenu, WindowNamed };

inline void whenShown(Await kind, std::function<void(QWidget*)> act, const QString& name = {}, int timeoutMs = 5000) {
    auto* timer = new QTimer(qApp);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, clock, kind, act, name, timeoutMs] {
        QWidget* found = nullptr;
        if (kind == Await::ModalDialog) {
            found = QApplication::activeModalWidget();
        } else if (kind == Await::PopupMenu) {
            found = QApplication::activePopupWidget();
        } else {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->objectName() == name) found = w;
        }
        if (!found && clock->elapsed() < timeoutMs) return;
        timer->stop();
        timer->deleteLater();
        if (found) act(found);
    });
    timer->start();
}

}  // namespace testing_support
