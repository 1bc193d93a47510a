#include "widgets/notice.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace ui {
namespace {

Notice::Listener& listener() {
    static Notice::Listener hook;
    return hook;
}

// While a notice is up, any key press or mouse click anywhere in the program closes it;
// the key or click is used up by that. A modal window that opens while the notice waits (an
// error box of a step that was already under way) stands over it: input goes to that
// window, else nothing could close it and the program would hang under the notice.
class CloseOnInput : public QObject {
public:
    explicit CloseOnInput(QEventLoop& loop) : loop_(loop), modalAtStart_(QApplication::activeModalWidget()) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (QApplication::activeModalWidget() != modalAtStart_) return QObject::eventFilter(watched, event);
        switch (event->type()) {
        case QEvent::ShortcutOverride:
            event->accept();  // no shortcut fires: the key only closes the notice
            return true;
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            loop_.quit();
            return true;
        case QEvent::KeyRelease:
        case QEvent::MouseButtonRelease:
            return true;
        default:
            return QObject::eventFilter(watched, event);
        }
    }

private:
    QEventLoop& loop_;
    QPointer<QWidget> modalAtStart_;
};

}  // namespace

void Notice::setListener(Listener hook) { listener() = std::move(hook); }

void Notice::show(QWidget* parent, const QString& text, int milliseconds) {
    if (listener()) {
        listener()(text, milliseconds);
        return;
    }

    QFrame window(parent ? parent->window() : nullptr,
                  Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    window.setObjectName(QStringLiteral("notice"));
    window.setAttribute(Qt::WA_ShowWithoutActivating);
    window.setFrameShape(QFrame::Box);
    window.setStyleSheet(QStringLiteral("QFrame#notice { background: #ffffe1; border: 1px solid black; }"));
    auto* layout = new QHBoxLayout(&window);
    auto* label = new QLabel(text, &window);
    label->setObjectName(QStringLiteral("noticeText"));
    layout->addWidget(label);
    window.adjustSize();

    // A text wider than the screen is broken into lines, so that none of it runs off.
    QScreen* screen = parent ? parent->window()->screen() : QGuiApplication::primaryScreen();
    const QRect screenArea = screen ? screen->availableGeometry() : QRect();
    if (screenArea.isValid() && window.width() > screenArea.width() - 16) {
        label->setWordWrap(true);
        window.setFixedWidth(screenArea.width() - 16);
        window.adjustSize();
    }

    // Near the top-right corner of the window it belongs to (or of the screen), and always
    // inside the screen, also when that window is narrower than the notice.
    QRect area = screenArea;
    if (parent) {
        QWidget* top = parent->window();
        area = QRect(top->mapToGlobal(QPoint(0, 0)), top->size());
    }
    QPoint at(area.right() - window.width() - 8, area.top() + 8);
    if (screenArea.isValid()) {
        at.setX(std::clamp(at.x(), screenArea.left() + 8, std::max(screenArea.left() + 8, screenArea.right() - window.width() - 8)));
        at.setY(std::clamp(at.y(), screenArea.top() + 8, std::max(screenArea.top() + 8, screenArea.bottom() - window.height() - 8)));
    }
    window.move(at);

    QEventLoop loop;
    CloseOnInput filter(loop);
    QTimer timer;
    timer.setSingleShot(true);
    // A coarse timer may end up to a twentieth early; the notice stays its whole time.
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    // Its time over, the notice goes at once, also while a window opened over it still runs.
    QObject::connect(&timer, &QTimer::timeout, &window, &QWidget::hide);
    qApp->installEventFilter(&filter);
    window.show();
    timer.start(milliseconds);
    loop.exec();
    qApp->removeEventFilter(&filter);
    window.hide();
}

}  // namespace ui
