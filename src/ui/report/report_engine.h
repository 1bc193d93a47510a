#pragma once
// The report engine: a layout draws its pages with QPainter on any paged device, and the
// engine sends it to a preview window, to a printer the user picks in the printer dialog,
// or to a PDF file.

#include "data/result.h"

#include <QPageLayout>
#include <QString>

#include <functional>

class QDialog;
class QPagedPaintDevice;
class QPainter;
class QPrinter;
class QWidget;

namespace report {

class Layout {
public:
    virtual ~Layout() = default;
    // The layout's name (the form's name in the program, such as "fak1new").
    virtual QString name() const = 0;
    // What the user reads: the title of the preview window, the printer's document name
    // and the PDF's title, in Russian. The name unless the layout has a title of its own.
    virtual QString title() const { return name(); }
    // A4 with 10 mm margins in the layout's orientation (landscape unless it says otherwise).
    virtual QPageLayout::Orientation orientation() const { return QPageLayout::Landscape; }
    QPageLayout pageLayout() const;
    // Draws every page inside the device's margins; the painter is open on `device`, and
    // the layout calls device.newPage() before each page after the first.
    virtual void paint(QPainter& painter, QPagedPaintDevice& device) const = 0;
};

// Writes the layout's pages to a PDF file (the form font embedded). A failure names the
// file in Russian; nothing half-written is left under the name.
data::Status exportPdf(const Layout& layout, const QString& path);

// The preview window (zoom, page navigation, a print button); returns when it is closed.
void preview(const Layout& layout, QWidget* parent);

// The system's printer dialog, then the pages on the chosen printer; returns whatever the
// user did in the dialog. A printer that cannot be started goes to the error handler.
void print(const Layout& layout, QWidget* parent);

// Tests: when a responder is set, it is called from inside the event loop of each preview
// or printer dialog the engine shows, with the dialog and its printer. A dialog it leaves
// open is closed afterwards: a preview as by its close box; a printer dialog confirmed
// when the responder returns true (printing to the printer as the responder left it, for
// example to a PDF file), cancelled otherwise.
enum class DialogKind { Preview, Print };
using DialogResponder = std::function<bool(DialogKind kind, QDialog& dialog, QPrinter& printer)>;
void setDialogResponder(DialogResponder responder);

}  // namespace report
