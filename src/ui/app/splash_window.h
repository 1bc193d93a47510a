#pragma once
// The splash window: modal, centred, without a title bar, showing the picture zastav.jpg of
// the working folder and nothing else. It closes 2 seconds after it has become visible, or
// at a key press or a mouse click. A picture that is missing or cannot be read gives a
// plain window with the program's title instead; it never raises an error.

#include <QDialog>
#include <QString>

#include <functional>

class QLabel;

namespace app {

class SplashWindow : public QDialog {
    Q_OBJECT
public:
    static constexpr int kShownMs = 2000;

    SplashWindow(const QString& workingFolder, QWidget* parent = nullptr);
    // True when the picture was read; false: the program's title stands in its place.
    bool showsPicture() const { return picture_; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool picture_ = false;
    bool timerStarted_ = false;
};

// Shows the splash window for `workingFolder` and waits until it has closed.
void showSplash(const QString& workingFolder, QWidget* parent);

// Tests: when a listener is set, showSplash() hands it the folder and returns at once.
void setSplashListener(std::function<void(const QString& workingFolder)> listener);

}  // namespace app
