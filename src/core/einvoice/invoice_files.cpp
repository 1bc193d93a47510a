/*
 * Turns invoice records into exchange files. An invoice is gathered from the tables by sourceAt(),
 * checked and mapped by buildDocument(), given its identifier, and passed to write(), which makes
 * the XML and hands the bytes to one of two ways of saving. A single file goes through QSaveFile;
 * the files of a period are renamed one by one and flushed to the disk together at the end. In a
 * period run a failing invoice adds its message to the faults and the loop goes on with the next.
 */
#include "einvoice/invoice_files.h"

#include "einvoice/file_id.h"
#include "einvoice/xml_writer.h"
#include "data/schema.h"
#include "queries/invoices_of_period.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUuid>

#include <fcntl.h>
#include <unistd.h>

namespace einvoice {
namespace {

// The taxpayer numbers of the first record not marked deleted whose `kod` is `code`.
std::optional<PartyNumbers> numbersOf(const data::Table* directory, const QString& code) {
    // An empty code would otherwise match the first record whose own `kod` is blank.
    if (!directory || code.trimmed().isEmpty()) return std::nullopt;
    const QString wanted = code.trimmed();
    // Positions count from 1 and are walked in storage order, so of two live records with the same
    // code the lower position wins.
    for (std::uint32_t p = 1; p <= directory->recordCount(); ++p) {
        const data::Record r = directory->record(p);
        if (r.isDeleted() || r.text(u"kod").trimmed() != wanted) continue;
        return PartyNumbers{r.text(u"inn"), r.text(u"kpp")};
    }
    return std::nullopt;
}

// A period's file: written under a temporary name beside it and renamed into place, so a
// cut write never leaves a short file under the format's name; the folder is brought to
// the disk once, after the last file (syncFolder), not after each of thousands.
data::Status saveInPeriod(const QByteArray& bytes, const QString& path) {
    const QString shown = QDir::toNativeSeparators(path);
    const QString temporary = path + QStringLiteral(".part");
    QFile file(temporary);
    // NewOnly fails when the temporary name already exists, so an existing file is neither
    // overwritten here nor removed by the cleanup below.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return data::Status::failure(QStringLiteral("Файл %1 не удалось создать: %2").arg(shown, file.errorString()));
    // write() may only fill the file's buffer, so a full disk can first show in flush(); both have
    // to succeed before the rename.
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    // The error text is taken before close(), which clears it.
    const QString error = file.errorString();
    file.close();
    // QFile::rename() does not replace an existing file. With the bytes written, a failure here is
    // therefore reported as a name already taken.
    if (!written || !QFile::rename(temporary, path)) {
        QFile::remove(temporary);
        return data::Status::failure(QStringLiteral("Файл %1 не удалось записать: %2").arg(shown, written ? QStringLiteral("файл с таким именем уже есть") : error));
    }
    return {};
}

data::Status syncFolder(const QString& folder) {
    // The folder is opened only to get a descriptor: syncfs() flushes the whole file system
    // holding it, so the contents of the files and their new names are both covered by one call.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool synced = fd >= 0 && ::syncfs(fd) == 0;
    if (fd >= 0) ::close(fd);
    if (!synced)
        return data::Status::failure(QStringLiteral("Файлы в папке %1 не удалось сохранить на диск.").arg(QDir::toNativeSeparators(folder)));
    return {};
}

data::Status save(const QByteArray& bytes, const QString& path) {
    QSaveFile file(path);
    const QString shown = QDir::toNativeSeparators(path);
    if (!file.open(QIODevice::WriteOnly))
        return data::Status::failure(QStringLiteral("Файл %1 не удалось создать: %2").arg(shown, file.errorString()));
    // The target is replaced only by commit(); on a return before it, QSaveFile drops its
    // temporary file and an earlier file at the path stays as it was.
    if (file.write(bytes) != bytes.size() || !file.commit())
        return data::Status::failure(QStringLiteral("Файл %1 не удалось записать: %2").arg(shown, file.errorString()));
    return {};
}

data::Status write(Document& document, const QString& path, const data::Decimal& nomer, bool inPeriod = false) {
    // The identifier has to be set before this call. The length is counted without the extension,
    // in UTF-16 units.
    if (document.fileId.isEmpty() || document.fileId.size() > 255)
        return data::Status::failure(invoicePrefix(nomer) + QStringLiteral("имя файла «%1» должно быть от 1 до 255 знаков без «.xml».")
                                                                .arg(QFileInfo(path).fileName()));
    auto bytes = writeXml(document, invoicePrefix(nomer));
    if (!bytes) return bytes.status();
    return inPeriod ? saveInPeriod(*bytes, path) : save(*bytes, path);
}

}  // namespace

data::Result<InvoiceSource> sourceAt(const data::Table& regist, const data::Table& scheta, const data::Table* post,
                                     const data::Table* pol, std::uint32_t position) {
    auto form = invoice::loadInvoiceForm(regist, scheta, position);
    if (!form) return form.status();
    InvoiceSource source;
    source.header = std::move(form->header);
    source.lines = std::move(form->lines);
    const data::Record r = regist.record(position);
    source.consignor = numbersOf(post, r.text(u"kgrusoot"));
    source.consignee = numbersOf(pol, r.text(u"kgrusopol"));
    return source;
}

data::Status writeInvoiceFile(const InvoiceSource& source, const QString& path, const QDateTime& formed) {
    auto document = buildDocument(source, formed);
    if (!document) return document.status();
    // The identifier follows the path, so the name the user chose and the one inside the document
    // agree.
    document->fileId = fileIdOfPath(path);
    return write(*document, path, source.header.nomer);
}

data::Result<PeriodFiles> writePeriodFiles(const data::Table& regist, const data::Table& scheta, const data::Table* post,
                                           const data::Table* pol, const QDate& from, const QDate& to,
                                           const QString& folder, const QDateTime& formed,
                                           const std::function<bool(int, int)>& progress) {
    const QFileInfo where(folder);
    if (!where.isDir())
        return data::Status::failure(QStringLiteral("Папка %1 не найдена.").arg(QDir::toNativeSeparators(folder)));
    // Without a usable date order, 0 is passed as the order number.
    const int byDate = regist.orderNumber(QLatin1String(data::schema::regist::kByDate));
    const std::vector<std::uint32_t> positions = queries::invoicesOfPeriod(regist, from, to, byDate > 0 ? byDate : 0);
    PeriodFiles files;
    files.invoices = int(positions.size());
    int done = 0;
    for (std::uint32_t position : positions) {
        auto source = sourceAt(regist, scheta, post, pol, position);
        // The status starts as the result of reading and is overwritten by each later step that
        // runs, so after the block it holds the first failure or the success of the write.
        data::Status status = source.status();
        if (source) {
            auto document = buildDocument(*source, formed);
            status = document.status();
            if (document) {
                document->fileId = fileIdFor(*document, QUuid::createUuid());
                const QString name = document->fileId + QStringLiteral(".xml");
                status = write(*document, QDir(folder).filePath(name), source->header.nomer, true);
                if (status) files.written << name;
            }
        }
        if (!status) files.faults << status.message();
        // Failed invoices count as done too, so the progress reaches the total. A stop takes
        // effect after the current invoice, and files already written remain.
        if (progress && !progress(++done, files.invoices)) break;
    }
    // Reached after a stopped run as well, because the files renamed so far still need their
    // flush.
    if (!files.written.isEmpty())
        if (const data::Status synced = syncFolder(folder); !synced) files.faults << synced.message();
    return files;
}

}  // namespace einvoice
