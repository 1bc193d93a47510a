// The journal window's "Книга продаж" (JournalWindow::salesBook) and its notice.

#include "journal/sales_book_output.h"

#include "journal/journal_window.h"
#include "salesbook/sales_book.h"
#include "salesbook/xlsx_writer.h"
#include "widgets/error_handler.h"

#include <QApplication>
#include <QGuiApplication>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace journal {
namespace {

// The notice is repainted at most this often while the book is built.
constexpr int kRepaintMs = 100;
// The notice keeps this far from the screen's edges.
constexpr int kScreenMargin = 8;

// A place to break a line after each separator of a path: a long path wraps there instead
// of running off the screen.
const QChar kBreak(0x200B);  // zero width space

}  // namespace

QString defaultSalesBookFolder(const QString& workingFolder) {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir() && QFileInfo(documents).isWritable()) return documents;
    return workingFolder.isEmpty() ? QDir::currentPath() : workingFolder;
}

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
    count_->setWordWrap(true);
    bar_ = new QProgressBar(this);
    bar_->setTextVisible(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(count_);
    layout->addWidget(bar_);
    if (parent) fitOnScreen();
}

void SalesBookNotice::fitOnScreen() {
    const QWidget* top = parentWidget() ? parentWidget()->window() : nullptr;
    QScreen* screen = top && top->screen() ? top->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
    const int widest = std::max(minimumSizeHint().width(), area.width() - 2 * kScreenMargin);
    // The width of the text on one line if the screen has room, else the screen's.
    const QMargins margins = contentsMargins() + layout()->contentsMargins();
    const int oneLine = count_->fontMetrics().horizontalAdvance(countText()) + margins.left() + margins.right() + 2;
    const int width = std::min(widest, std::max(sizeHint().width(), oneLine));
    resize(width, std::max(layout()->totalHeightForWidth(width), sizeHint().height()));
    const QPoint centre = top ? top->mapToGlobal(top->rect().center()) : area.center();
    QRect placed(QPoint(0, 0), size());
    placed.moveCenter(centre);
    const QRect inside = area.adjusted(kScreenMargin, kScreenMargin, -kScreenMargin, -kScreenMargin);
    placed.moveLeft(std::clamp(placed.left(), inside.left(), std::max(inside.left(), inside.right() - placed.width() + 1)));
    placed.moveTop(std::clamp(placed.top(), inside.top(), std::max(inside.top(), inside.bottom() - placed.height() + 1)));
    move(placed.topLeft());
}

void SalesBookNotice::setProgress(int done, int total) {
    count_->setText(QStringLiteral("Записано счетов-фактур: %1 из %2").arg(done).arg(total));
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
    QString breakable = text;
    breakable.replace(QLatin1Char('/'), QStringLiteral("/") + kBreak);
    breakable.replace(QLatin1Char('\\'), QStringLiteral("\\") + kBreak);
    count_->setText(breakable);
    bar_->setRange(0, 1);
    bar_->setValue(1);
    fitOnScreen();
    repaint();
}

QString SalesBookNotice::countText() const { return QString(count_->text()).remove(kBreak); }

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
        PeriodHold hold(state_.period);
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
                if (done != total && sinceRepaint.elapsed() < kRepaintMs) return;
                sinceRepaint.restart();
                notice->setProgress(done, total);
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
                    const QString done =
                        QStringLiteral("Книга продаж записана в файл %1").arg(QDir::toNativeSeparators(path));
                    notice->setFinished(done);
                    const bool opened = salesBookOutput.open
                                            ? salesBookOutput.open(path)
                                            : QDesktopServices::openUrl(QUrl::fromLocalFile(path));
                    // The book is written all the same: the notice says so, and that it is
                    // for the user to open.
                    if (!opened)
                        notice->setFinished(done + QStringLiteral("\nНе удалось открыть ее в программе электронных "
                                                                  "таблиц; откройте файл сами."));
                }
            }
        }
    }
    // Step 16: the month view again, whether or not a period was chosen.
    becomeActive();
}

}  // namespace journal
