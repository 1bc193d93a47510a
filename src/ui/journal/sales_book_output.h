#pragma once
// The journal window's "Книга продаж", its window side: where the workbook file goes, how
// it is shown to the user, and the notice with the count of invoices written while a long
// book is built. The steps themselves are in the core (salesbook/sales_book.h).

#include <QFrame>
#include <QString>

#include <functional>

class QLabel;
class QProgressBar;

namespace journal {

// Where the sales book is written and how it is opened; both can be replaced (tests).
struct SalesBookOutput {
    // The folder of the workbook files; empty: the user's documents folder when there is
    // one, else the working folder.
    QString folder;
    // Opens the written file in the desktop's spreadsheet program; false when none could
    // be started. Unset: the desktop's default handler (QDesktopServices::openUrl).
    std::function<bool(const QString& path)> open;
};

// The folder the book goes to when `output.folder` is empty.
QString defaultSalesBookFolder(const QString& workingFolder);

// The notice "ПОДОЖДИТЕ! Идет формирование данных для таблицы EXCEL", shown without waiting
// for the user, with the count of invoices written. It stays when the book is done, until
// the user presses a key or clicks anywhere in the program (the key or click then does its
// own job as well); input to a window opened over the program meanwhile (an error box)
// leaves it.
class SalesBookNotice : public QFrame {
    Q_OBJECT
public:
    explicit SalesBookNotice(QWidget* parent);
    // n invoice rows of `total` written; repaints at once.
    void setProgress(int done, int total);
    // Rows of the sheet handed to the file, of `total`.
    void setWriting(int done, int total);
    // The closing text (the file written, and whether it opened); a long path is broken
    // at its separators, so the whole notice stays on the screen.
    void setFinished(const QString& text);
    QString countText() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Sized for its text, no wider than the screen, centred over the program's window and
    // kept inside the screen.
    void fitOnScreen();

    QLabel* count_ = nullptr;
    QProgressBar* bar_ = nullptr;
};

}  // namespace journal
