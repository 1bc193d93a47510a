// The journal window's "Книга продаж" (JournalWindow::salesBook) and its notice.

#include "journal/sales_book_window.h"

#include "journal/journal_window.h"
#include "salesbook/sales_book.h"
#include "salesbook/xlsx_writer.h"
#include "widgets/error_handler.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>

namespace journal {
namespace {

// The notice is repainted at most this often while the book is built.
constexpr int kRepaintMs = 100;

}  // namespace

// The documents folder is taken only when it exists, is a directory and can be written to; a
// missing or read-only one falls through. `workingFolder` is then returned as given, without such
// a check, and an empty one gives the current directory of the process.
QString defaultSalesBookFolder(const QString& workingFolder) {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir() && QFileInfo(documents).isWritable()) return documents;
    return workingFolder.isEmpty() ? QDir::currentPath() : workingFolder;
}

// A frameless tool window owned by `parent`, with no title bar to close it by. close() also
// deletes it, so a pointer to the notice must not be used after that call; on the failing paths of
// salesBook it is the last use.
SalesBookNotice::SalesBookNotice(QWidget* parent) : QFrame(parent, Qt::Tool | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("salesBookNotice"));
    setFrameShape(QFrame::Box);
    setAttribute(Qt::WA_DeleteOnClose);
    auto* text = new QLabel(salesbook::waitNotice(), this);
    QFont bold = text->font();
    bold.setBold(true);
    text->setFont(bold);
    count_ = new QLabel(this);
    count_->setObjectName(QStringLiteral("salesBookCount"));
    bar_ = new QProgressBar(this);
    bar_->setTextVisible(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(count_);
    layout->addWidget(bar_);
    if (parent) {
        // The size must be settled before the move, which subtracts half of it. With the window's
        // centre at 800,500 and a notice of 301 by 101 the corner lands at 650,450.
        adjustSize();
        const QWidget* top = parent->window();
        move(top->mapToGlobal(top->rect().center()) - rect().center());
    }
}

void SalesBookNotice::setProgress(int done, int total) {
    count_->setText(QStringLiteral("Записано счетов-фактур: %1 из %2").arg(done).arg(total));
    // A range of 0 to 0 would turn the bar into a busy indicator, so a total of 0 becomes the
    // range 0 to 1 with the value 1, a full bar. With 10 of 40 the bar stands at a quarter.
    bar_->setRange(0, std::max(total, 1));
    bar_->setValue(total > 0 ? done : 1);
    repaint();
}

void SalesBookNotice::setWriting(int done, int total) {
    count_->setText(QStringLiteral("Запись файла: строк %1 из %2").arg(done).arg(total));
    bar_->setRange(0, std::max(total, 1));
    bar_->setValue(done);
    repaint();
}

void SalesBookNotice::setFinished(const QString& text) {
    count_->setText(text);
    bar_->setRange(0, 1);
    bar_->setValue(1);
    repaint();
}

QString SalesBookNotice::countText() const { return count_->text(); }

// The application-wide filter is there only while the notice is visible: close() hides it, and
// hideEvent takes the filter off again before the object is deleted.
void SalesBookNotice::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    qApp->installEventFilter(this);
}

void SalesBookNotice::hideEvent(QHideEvent* event) {
    qApp->removeEventFilter(this);
    QFrame::hideEvent(event);
}

bool SalesBookNotice::eventFilter(QObject* watched, QEvent* event) {
    // The notice never has the focus: the program's own input closes it. While the book is
    // built, user input waits, so this sees only what comes after.
    const QEvent::Type type = event->type();
    // The press is watched, not consumed: the base call returns false, so it still reaches its own
    // widget. The deletion that close() asks for waits for the event loop, so the object is still
    // there for the return below.
    if ((type == QEvent::KeyPress || type == QEvent::MouseButtonPress) && !QApplication::activeModalWidget())
        close();
    return QFrame::eventFilter(watched, event);
}

void SalesBookNotice::mousePressEvent(QMouseEvent* event) {
    QFrame::mousePressEvent(event);
    close();
}

void SalesBookNotice::keyPressEvent(QKeyEvent* event) {
    QFrame::keyPressEvent(event);
    close();
}

// From the clearing of the marks on, each way out goes through becomeActive, also a failure or a
// dialog that was cancelled; only the check for open tables returns without it.
void JournalWindow::salesBook() {
    if (!regist_ || !state_.session.database) {
        report(QStringLiteral("Таблица счетов-фактур regist не открыта."));
        return;
    }
    // Step 1, before the dialog: also a dialog then closed without "Далее" leaves the marks
    // cleared.
    if (const data::Status cleared = salesbook::clearMarks(*regist_); !cleared) {
        report(cleared.message());
        becomeActive();
        return;
    }
    {
        // Lives to the end of this block, so it spans the dialog, the build and the naming of the
        // file, and is gone before becomeActive runs at the end.
        PeriodHold hold(state_.period);
        // Raised only while the dialog runs; the two steps must stay paired around the call, or
        // the depth would be wrong from then on.
        ++modalDepth_;
        const bool chosen = PeriodDialog::run({state_.period, state_.dialogs}, regist_, this);
        --modalDepth_;
        if (chosen) {
            // The notice of an earlier book gives way to this one's.
            for (SalesBookNotice* earlier : findChildren<SalesBookNotice*>()) earlier->close();
            auto* notice = new SalesBookNotice(this);
            notice->setProgress(0, 0);
            notice->show();
            QElapsedTimer sinceRepaint;
            sinceRepaint.start();
            // The list and the notice repaint while the book is built; the user's input waits.
            const auto keepPainting = [&](int done, int total) {
                // Reports that come too soon are dropped, except the last one. After a repaint,
                // calls at 40 and 90 ms do nothing, one at 130 ms paints and restarts the clock;
                // done == total paints whatever the time, so the final count is shown.
                if (done != total && sinceRepaint.elapsed() < kRepaintMs) return;
                sinceRepaint.restart();
                notice->setProgress(done, total);
                // Keys and clicks are held back, not lost: they are delivered once the normal
                // event loop runs again, so they cannot start another command in the middle of the
                // build.
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            };
            data::Result<salesbook::Sheet> sheet =
                salesbook::salesBookOfPeriod(state_.period, *state_.session.database, post_.get(), keepPainting);
            if (!sheet) {
                notice->close();
                report(sheet.message());
            } else {
                const QString folder = salesBookOutput.folder.isEmpty()
                                           ? defaultSalesBookFolder(state_.session.workingFolder)
                                           : salesBookOutput.folder;
                const QString path = salesbook::freeBookPath(folder, state_.period.ddd1, state_.period.ddd2);
                // Shares the clock with the build, so the first rows written may go unshown until
                // 100 ms have passed since the last repaint.
                const data::Status written = salesbook::writeXlsx(sheet.value(), path, [&](int done, int total) {
                    if (done != total && sinceRepaint.elapsed() < kRepaintMs) return;
                    sinceRepaint.restart();
                    notice->setWriting(done, total);
                    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                });
                if (!written) {
                    notice->close();
                    report(written.message());
                } else {
                    // Set before the opening is tried: the file exists by now, and a spreadsheet
                    // program that will not start does not undo it.
                    notice->setFinished(QStringLiteral("Книга продаж записана в файл %1").arg(QDir::toNativeSeparators(path)));
                    // fromLocalFile makes a proper file URL, so a drive letter is not read as a
                    // scheme and a # in the name does not cut the path.
                    const bool opened = salesBookOutput.open
                                            ? salesBookOutput.open(path)
                                            : QDesktopServices::openUrl(QUrl::fromLocalFile(path));
                    if (!opened)
                        report(QStringLiteral("Не удалось открыть книгу продаж в программе электронных таблиц. "
                                              "Книга записана в файл %1")
                                   .arg(QDir::toNativeSeparators(path)));
                }
            }
        }
    }
    // Step 16: the month view again, whether or not a period was chosen.
    becomeActive();
}

}  // namespace journal
