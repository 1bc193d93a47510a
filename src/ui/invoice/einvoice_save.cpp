/*
 * Saves one invoice as an electronic XML file: it gathers the source from the tables, builds the
 * document as a check, asks for a path, writes and shows a notice. Each failure is reported over
 * `parent` and ends the save.
 */
#include "invoice/einvoice_save.h"

#include "einvoice/file_id.h"
#include "einvoice/invoice_files.h"
#include "widgets/error_handler.h"
#include "widgets/notice.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QUuid>

namespace invoice {
namespace {

constexpr int kNoticeMs = 4000;

}  // namespace

// One shared instance, returned by reference so that a chooser set here replaces the system's file
// dialog in later saves.
EinvoiceChoosers& einvoiceChoosers() {
    static EinvoiceChoosers choosers;
    return choosers;
}

// A table that cannot be opened leaves its lease empty without a message; `saveEinvoice` then
// passes null for it.
EinvoiceDirectories openEinvoiceDirectories(data::Database& database) {
    EinvoiceDirectories d;
    d.post = database.table(u"post");
    d.pol = database.table(u"pol");
    return d;
}

void saveEinvoice(QWidget* parent, data::Database& database, const data::Table& regist, const data::Table& scheta,
                  std::uint32_t position, const QString& folder) {
    // Kept in a local so the leases outlast the raw pointers taken from them below.
    const EinvoiceDirectories directories = openEinvoiceDirectories(database);
    auto source = einvoice::sourceAt(regist, scheta, directories.post ? &*directories.post : nullptr,
                                     directories.pol ? &*directories.pol : nullptr, position);
    if (!source) {
        ui::err(parent, source.message());
        return;
    }
    // The checks come before the question where to write: a file that cannot be made is
    // said at once.
    const QDateTime formed = QDateTime::currentDateTime();
    auto document = einvoice::buildDocument(*source, formed);
    if (!document) {
        ui::err(parent, document.message());
        return;
    }
    // A new UUID is passed on each call; `folder` only seeds the proposal, and the user may pick
    // another place.
    const QString proposed =
        QDir(folder).filePath(einvoice::fileIdFor(*document, QUuid::createUuid()) + QStringLiteral(".xml"));
    const auto& chooser = einvoiceChoosers().file;
    const QString path = chooser ? chooser(parent, proposed)
                                 : QFileDialog::getSaveFileName(parent, QStringLiteral("Электронный счет-фактура"), proposed,
                                                                QStringLiteral("Файлы XML (*.xml)"));
    // An empty path means the user cancelled, so nothing is written or reported.
    if (path.isEmpty()) return;
    // Uses the same `formed` as the check above, so both work with one moment.
    const data::Status written = einvoice::writeInvoiceFile(*source, path, formed);
    if (!written) {
        ui::err(parent, written.message());
        return;
    }
    // The format's names are long: the name and its folder each on a line of their own.
    const QFileInfo file(path);
    ui::Notice::show(parent,
                     QStringLiteral("Записан файл %1\nв папке %2").arg(file.fileName(), QDir::toNativeSeparators(file.absolutePath())),
                     kNoticeMs);
}

}  // namespace invoice
