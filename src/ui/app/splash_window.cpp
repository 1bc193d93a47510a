/*
 * Shows a frameless modal picture, or the product title when the picture cannot be read, and holds
 * the caller until it goes away. showSplash() builds the window on the stack and runs a nested
 * event loop; the timer started at the first show, a key press or a mouse press ends that loop
 * through accept(). A hook set beforehand takes the place of the window, and setting an empty
 * function brings the window back.
 */
#include "app/splash_window.h"

#include "app/main_window.h"
#include "settings/settings.h"

#include <QDir>
#include <QGuiApplication>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace app {
namespace {

// Returns a reference to one static object, so what setSplashListener() assigns is what
// showSplash() later tests and calls.
std::function<void(const QString&)>& listener() {
    static std::function<void(const QString&)> hook;
    return hook;
}

}  // namespace

SplashWindow::SplashWindow(const QString& workingFolder, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("zastav"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setModal(true);
    auto* label = new QLabel(this);
    label->setObjectName(QStringLiteral("picture"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label);

    QImageReader reader(QDir(workingFolder).filePath(settings::splashFileName()), "jpeg");
    // A missing or damaged file gives a null image instead of an exception, so both cases end in
    // the title branch.
    const QImage image = reader.read();
    if (!image.isNull()) {
        picture_ = true;
        label->setPixmap(QPixmap::fromImage(image));
    } else {
        // The program's title on a plain window.
        label->setText(QString::fromUtf16(kProductTitle));
        label->setAlignment(Qt::AlignCenter);
        QFont font = label->font();
        // With the 12 point font that start-up sets, the title comes out at 20 points.
        font.setPointSize(font.pointSize() + 8);
        font.setBold(true);
        label->setFont(font);
        label->setMinimumSize(480, 240);
        label->setFrameShape(QFrame::Box);
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, Qt::white);
        setPalette(palette);
        setAutoFillBackground(true);
    }
    adjustSize();
    // The size must be final before the centring below, which subtracts half of it.
    setFixedSize(size());
    // Centred on the window it stands over, else on the screen.
    if (parent && parent->isVisible()) {
        move(parent->frameGeometry().center() - rect().center());
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
}

void SplashWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A window can be shown more than once; the time runs from the first show only.
    if (timerStarted_) return;
    timerStarted_ = true;
    // With `this` as context, the timer is dropped if a key or click has already ended the
    // window's life.
    QTimer::singleShot(kShownMs, Qt::PreciseTimer, this, &QDialog::accept);  // a coarse timer may fire 5 % early
}

// The base class is not called, so Escape ends in accept() like other keys, not in reject().
void SplashWindow::keyPressEvent(QKeyEvent* event) {
    event->accept();
    accept();
}

void SplashWindow::mousePressEvent(QMouseEvent* event) {
    Q_UNUSED(event);
    accept();
}

void showSplash(const QString& workingFolder, QWidget* parent) {
    if (listener()) {
        listener()(workingFolder);
        return;
    }
    SplashWindow window(workingFolder, parent);
    window.exec();
}

void setSplashListener(std::function<void(const QString&)> hook) { listener() = std::move(hook); }

}  // namespace app
