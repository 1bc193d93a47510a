#include "report/report_engine.h"

#include "report/form_painter.h"
#include "widgets/error_handler.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QScreen>
#include <QGuiApplication>
#include <QTimer>

namespace report {
namespace {

DialogResponder& responder() {
    static DialogResponder hook;
    return hook;
}

// Runs the responder inside the dialog's event loop, then closes what it left open.
void answerFromTest(DialogKind kind, QDialog& dialog, QPrinter& printer) {
    if (!responder()) return;
    // The zero timer fires once exec() runs the event loop, so this has to be called before
    // exec(). The captured references hold because the callers' dialog and printer outlive exec();
    // with the dialog as context, the call is dropped if the dialog is destroyed first.
    QTimer::singleShot(0, &dialog, [kind, &dialog, &printer] {
        const bool confirmed = responder()(kind, dialog, printer);
        // A responder that closed the dialog itself has already settled its result, which must not
        // be overwritten.
        if (!dialog.isVisible()) return;
        dialog.done(confirmed && kind == DialogKind::Print ? QDialog::Accepted : QDialog::Rejected);
    });
}

// A printer that writes a PDF file (no other printer is installed) is given the title as its
// file name in the working folder: the printer dialog would otherwise take everything after
// the title's last point for an extension and drop it, the year of "… от 31.12.2026".
void suggestFileName(QPrinter& printer, const QString& title) {
    if (printer.outputFormat() != QPrinter::PdfFormat || !printer.outputFileName().isEmpty()) return;
    QString name = title;
    name.replace(QLatin1Char('/'), QLatin1Char('-')).replace(QLatin1Char('\\'), QLatin1Char('-'));
    printer.setOutputFileName(QDir::current().filePath(name + QStringLiteral(".pdf")));
}

bool paintOn(const Layout& layout, QPagedPaintDevice& device) {
    QPainter painter;
    if (!painter.begin(&device)) return false;
    layout.paint(painter, device);
    return painter.end();
}

}  // namespace

QPageLayout Layout::pageLayout() const {
    return QPageLayout(QPageSize(QPageSize::A4), orientation(), QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
}

data::Status exportPdf(const Layout& layout, const QString& path) {
    ensureFormFonts();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return data::Status::failure(
            QStringLiteral("Не удалось создать файл %1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
    }
    {
        QPdfWriter writer(&file);
        writer.setResolution(600);
        writer.setTitle(layout.title());
        writer.setCreator(QStringLiteral("Журнал счетов-фактур"));
        writer.setPageLayout(layout.pageLayout());
        if (!paintOn(layout, writer)) {
            file.cancelWriting();
            return data::Status::failure(
                QStringLiteral("Не удалось записать файл %1: печать не началась").arg(QDir::toNativeSeparators(path)));
        }
    }
    if (!file.commit()) {
        return data::Status::failure(
            QStringLiteral("Не удалось записать файл %1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
    }
    return {};
}

void preview(const Layout& layout, QWidget* parent) {
    ensureFormFonts();
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(layout.pageLayout());
    printer.setDocName(layout.title());
    suggestFileName(printer, layout.title());
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("preview"));
    dialog.setWindowTitle(layout.title());
    // The page is read at its full width only on the whole screen: the preview's own size
    // showed it at a third of its size, its print button behind the toolbar's overflow.
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        const QRect room = screen->availableGeometry();
        dialog.setGeometry(room);
    }
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&layout](QPrinter* target) {
        QPainter painter;
        if (!painter.begin(target)) return;
        layout.paint(painter, *target);
    });
    answerFromTest(DialogKind::Preview, dialog, printer);
    dialog.exec();
}

void print(const Layout& layout, QWidget* parent) {
    ensureFormFonts();
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(layout.pageLayout());
    printer.setDocName(layout.title());
    suggestFileName(printer, layout.title());
    QPrintDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("printDialog"));
    answerFromTest(DialogKind::Print, dialog, printer);
    if (dialog.exec() != QDialog::Accepted) return;
    if (!paintOn(layout, printer)) {
        ui::err(parent, QStringLiteral("Не удалось напечатать документ %1: принтер не готов").arg(layout.title()));
    }
}

void setDialogResponder(DialogResponder hook) { responder() = std::move(hook); }

}  // namespace report
