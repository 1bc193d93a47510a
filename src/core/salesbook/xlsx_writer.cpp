#include "salesbook/xlsx_writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <fcntl.h>
#include <limits.h>
#include <sys/statvfs.h>
#include <sys/stat.h>
#include <unistd.h>

#include <xlsxwriter.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <tuple>

namespace salesbook {
namespace {

// The paper code of A4 in a worksheet's page set-up.
constexpr std::uint8_t kA4Paper = 9;

QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

// libxlsxwriter reports its failures on the standard error stream, in English, besides
// returning them; the user gets one Russian message instead. While this lives, what the
// library prints goes nowhere.
class QuietStderr {
public:
    QuietStderr() {
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        const int sink = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && sink >= 0) ::dup2(sink, STDERR_FILENO);
        if (sink >= 0) ::close(sink);
    }
    ~QuietStderr() {
        std::fflush(stderr);
        if (saved_ >= 0) {
            ::dup2(saved_, STDERR_FILENO);
            ::close(saved_);
        }
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_ = -1;
};

// The longest file name the folder takes, in bytes.
long nameLimit(const QByteArray& folder) {
    const long limit = ::pathconf(folder.constData(), _PC_NAME_MAX);
    return limit > 0 ? limit : 255;
}

// Why the folder cannot take a new file, or empty when it can: checked before the book is
// written, so the user hears the true cause.
QString folderFault(const QString& folder) {
    const QFileInfo info(folder);
    if (!info.exists()) return QStringLiteral("такой папки нет");
    if (!info.isDir()) return QStringLiteral("это не папка");
    const QByteArray name = QFile::encodeName(folder);
    if (::access(name.constData(), W_OK | X_OK) != 0) {
        if (errno == EROFS) return QStringLiteral("диск доступен только для чтения");
        return QStringLiteral("нет права записи в эту папку");
    }
    return {};
}

// What a failure of the writer means for the user: the folder's state and the system's
// error number `error` (taken right after the failure) name the cause where they can.
QString reason(lxw_error failure, int error, const QString& folder) {
    if (failure == LXW_ERROR_MEMORY_MALLOC_FAILED) return QStringLiteral("не хватает памяти");
    if (const QString fault = folderFault(folder); !fault.isEmpty()) return QStringLiteral("папка %1: %2").arg(shown(folder), fault);
    struct statvfs disk {};
    const bool full = ::statvfs(QFile::encodeName(folder).constData(), &disk) == 0 &&
                      std::uint64_t(disk.f_bavail) * disk.f_frsize < (std::uint64_t(1) << 20);
    if (full || error == ENOSPC || error == EDQUOT) return QStringLiteral("на диске не хватает места");
    switch (error) {
    case EACCES: case EPERM: return QStringLiteral("нет права записи в папку %1").arg(shown(folder));
    case EROFS: return QStringLiteral("диск доступен только для чтения");
    case ENAMETOOLONG: return QStringLiteral("слишком длинное имя файла");
    case EIO: return QStringLiteral("ошибка ввода-вывода на диске");
    case EMFILE: case ENFILE: return QStringLiteral("открыто слишком много файлов");
    default: return QStringLiteral("ошибка записи книги (код %1, системный код %2)").arg(int(failure)).arg(error);
    }
}

struct FormatKey {
    CellFormat f;
    bool operator<(const FormatKey& o) const {
        return std::tuple(f.bold, f.fontSize, f.borders, f.numberFormat, f.centred, f.top, f.wrap) <
               std::tuple(o.f.bold, o.f.fontSize, o.f.borders, o.f.numberFormat, o.f.centred, o.f.top, o.f.wrap);
    }
};

// The workbook's formats, one per distinct cell format.
class Formats {
public:
    explicit Formats(lxw_workbook* workbook) : workbook_(workbook) {}
    lxw_format* of(const CellFormat& f) {
        if (f == CellFormat{}) return nullptr;
        if (f == last_) return lastFormat_;
        auto [it, added] = formats_.try_emplace(FormatKey{f}, nullptr);
        if (added) {
            lxw_format* x = workbook_add_format(workbook_);
            if (f.bold) format_set_bold(x);
            if (f.fontSize > 0) format_set_font_size(x, f.fontSize);
            if (f.borders & kLeft) format_set_left(x, LXW_BORDER_THIN);
            if (f.borders & kRight) format_set_right(x, LXW_BORDER_THIN);
            if (f.borders & kTop) format_set_top(x, LXW_BORDER_THIN);
            if (f.borders & kBottom) format_set_bottom(x, LXW_BORDER_THIN);
            if (f.numberFormat) format_set_num_format(x, "0.00");
            if (f.centred) format_set_align(x, LXW_ALIGN_CENTER);
            if (f.top) format_set_align(x, LXW_ALIGN_VERTICAL_TOP);
            if (f.wrap) format_set_text_wrap(x);
            it->second = x;
        }
        last_ = f;
        lastFormat_ = it->second;
        return it->second;
    }

private:
    lxw_workbook* workbook_;
    std::map<FormatKey, lxw_format*> formats_;
    CellFormat last_;
    lxw_format* lastFormat_ = nullptr;
};

lxw_error writeCell(lxw_worksheet* ws, lxw_row_t row, lxw_col_t col, const Cell& cell, lxw_format* format,
                    QByteArray& buffer) {
    if (const auto* text = std::get_if<QString>(&cell.value); text && !text->isEmpty()) {
        buffer = text->toUtf8();
        return worksheet_write_string(ws, row, col, buffer.constData(), format);
    }
    if (const auto* number = std::get_if<double>(&cell.value)) return worksheet_write_number(ws, row, col, *number, format);
    // An empty text, or no value: the cell keeps its format only.
    return format ? worksheet_write_blank(ws, row, col, format) : LXW_NO_ERROR;
}

}  // namespace

data::Status writeXlsx(const Sheet& sheet, const QString& path, const WriteProgress& progress) {
    const QFileInfo target(path);
    const QString folder = target.absolutePath();
    if (target.exists())
        return data::Status::failure(QStringLiteral("Файл %1 уже существует: книга продаж не записана.").arg(shown(path)));
    if (const QString fault = folderFault(folder); !fault.isEmpty())
        return data::Status::failure(
            QStringLiteral("В папку %1 нельзя записать файл (%2): книга продаж не записана.").arg(shown(folder), fault));
    const QByteArray encodedFolder = QFile::encodeName(folder);
    const long limit = nameLimit(encodedFolder);
    const qsizetype nameBytes = QFile::encodeName(target.fileName()).size();
    if (nameBytes > limit)
        return data::Status::failure(QStringLiteral("Имя файла %1 слишком длинное (%2 байт, а папка принимает не более %3): "
                                                    "книга продаж не записана.")
                                         .arg(target.fileName()).arg(nameBytes).arg(limit));
    if (QFile::encodeName(folder + QLatin1Char('/') + target.fileName()).size() >= PATH_MAX)
        return data::Status::failure(QStringLiteral("Путь к файлу %1 слишком длинный: книга продаж не записана.").arg(shown(path)));

    // The temporary name's part from the book's name is cut so that the whole temporary name
    // fits where the book's name fits.
    QString base = target.completeBaseName();
    const qsizetype room = limit - qsizetype(std::strlen(".-XXXXXX.part"));
    while (!base.isEmpty() && QFile::encodeName(base).size() > room) base.chop(1);
    // What a write of the same book cut short left (a kill, a power cut) goes first.
    {
        const QString prefix = QLatin1Char('.') + base + QLatin1Char('-');
        const QDir dir(folder);
        for (const QString& entry : dir.entryList({prefix + QStringLiteral("??????.part")}, QDir::Files | QDir::Hidden)) {
            if (entry.size() == prefix.size() + 11) QFile::remove(dir.filePath(entry));
        }
    }
    // The temporary name is taken now, so no other writer picks it; libxlsxwriter writes the
    // file anew under that name.
    QTemporaryFile temporary(folder + QStringLiteral("/.") + base + QStringLiteral("-XXXXXX.part"));
    if (!temporary.open())
        return data::Status::failure(QStringLiteral("В папке %1 не удалось создать временный файл: книга продаж не записана.")
                                         .arg(shown(folder)));
    const QString temporaryPath = temporary.fileName();
    temporary.close();
    const QByteArray temporaryName = QFile::encodeName(temporaryPath);
    const QByteArray tmpdir = encodedFolder;
    const QuietStderr quiet;

    lxw_workbook_options options{};
    options.constant_memory = LXW_FALSE;
    // libxlsxwriter's own scratch files go to the same folder, so a full disk there is
    // found while the book is written.
    options.tmpdir = const_cast<char*>(tmpdir.constData());
    errno = 0;
    lxw_workbook* workbook = workbook_new_opt(temporaryName.constData(), &options);
    if (!workbook) {
        const int error = errno;
        QFile::remove(temporaryPath);
        return data::Status::failure(QStringLiteral("Не удалось начать запись книги продаж в файл %1: %2.")
                                         .arg(shown(path), reason(LXW_ERROR_MEMORY_MALLOC_FAILED, error, folder)));
    }
    const QByteArray sheetName = (sheet.name.isEmpty() ? QStringLiteral("Лист1") : sheet.name).toUtf8();
    lxw_worksheet* ws = workbook_add_worksheet(workbook, sheetName.constData());
    lxw_error failed = ws ? LXW_NO_ERROR : LXW_ERROR_MEMORY_MALLOC_FAILED;
    if (ws) {
        worksheet_gridlines(ws, sheet.gridLines ? LXW_SHOW_SCREEN_GRIDLINES : LXW_HIDE_ALL_GRIDLINES);
        if (sheet.landscape) worksheet_set_landscape(ws);
        if (sheet.a4) worksheet_set_paper(ws, kA4Paper);
        if (sheet.printZoom > 0) worksheet_set_print_scale(ws, std::uint16_t(sheet.printZoom));
        for (const auto& [column, width] : sheet.columnWidths())
            worksheet_set_column(ws, lxw_col_t(column - 1), lxw_col_t(column - 1), width, nullptr);

        Formats formats(workbook);
        QByteArray buffer;
        const int rows = sheet.rowCount();
        for (int r = 1; r <= rows && !failed; ++r) {
            const std::vector<Cell>& cells = sheet.row(r);
            for (std::size_t c = 0; c < cells.size() && !failed; ++c) {
                const Cell& cell = cells[c];
                if (!cell.touched) continue;
                failed = writeCell(ws, lxw_row_t(r - 1), lxw_col_t(c), cell, formats.of(cell.format), buffer);
            }
            if (progress) progress(r, rows);
        }
        // A merge keeps the value and format of its top-left cell; the other cells of the
        // range are written anew with their own formats, so that each keeps its lines.
        for (const Range& m : sheet.merges()) {
            if (failed) break;
            const Cell* first = sheet.cell(m.firstRow, m.firstColumn);
            const Cell none;
            const Cell& top = first ? *first : none;
            const QString* text = std::get_if<QString>(&top.value);
            buffer = text ? text->toUtf8() : QByteArray();
            failed = worksheet_merge_range(ws, lxw_row_t(m.firstRow - 1), lxw_col_t(m.firstColumn - 1),
                                           lxw_row_t(m.lastRow - 1), lxw_col_t(m.lastColumn - 1), buffer.constData(),
                                           formats.of(top.format));
            if (const auto* number = std::get_if<double>(&top.value); number && !failed)
                failed = worksheet_write_number(ws, lxw_row_t(m.firstRow - 1), lxw_col_t(m.firstColumn - 1), *number,
                                                formats.of(top.format));
            for (int r = m.firstRow; r <= m.lastRow && !failed; ++r)
                for (int c = m.firstColumn; c <= m.lastColumn && !failed; ++c)
                    if (const Cell* other = sheet.cell(r, c); other && (r != m.firstRow || c != m.firstColumn))
                        failed = worksheet_write_blank(ws, lxw_row_t(r - 1), lxw_col_t(c - 1), formats.of(other->format));
        }
    }
    errno = 0;
    const lxw_error closed = workbook_close(workbook);
    const int closeError = errno;
    if (!failed) failed = closed;
    if (failed) {
        QFile::remove(temporaryPath);
        return data::Status::failure(
            QStringLiteral("Книга продаж не записана в файл %1: %2.").arg(shown(path), reason(failed, closeError, folder)));
    }
    // The temporary name was made for this user alone; the book gets the permissions of
    // any new file of the user's, and is on the disk before it takes its name.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(temporaryName.constData(), 0666 & ~mask);
    if (const int fd = ::open(temporaryName.constData(), O_RDONLY); fd >= 0) {
        const bool synced = ::fsync(fd) == 0;
        const int syncError = synced ? 0 : errno;
        ::close(fd);
        if (!synced) {
            QFile::remove(temporaryPath);
            return data::Status::failure(QStringLiteral("Книга продаж не записана на диск: %1 (%2).").arg(shown(path), reason(LXW_NO_ERROR, syncError, folder)));
        }
    }
    // rename() never replaces a file: one that appeared meanwhile is kept.
    if (!QFile::rename(temporaryPath, path)) {
        QFile::remove(temporaryPath);
        return data::Status::failure(QStringLiteral("Книга продаж не записана: файл %1 не удалось создать.").arg(shown(path)));
    }
    return {};
}

}  // namespace salesbook
