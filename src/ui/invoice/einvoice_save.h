#pragma once
// The electronic invoice from the windows (with the current-law setting on): the invoice
// window's "Документ" → "Электронный счет-фактура (XML)" writes the current invoice into a
// file the user names (the format's name proposed), and the journal window writes the files
// of a period's invoices into a folder. Where the file or folder is asked for can be
// replaced (tests).

#include "data/database.h"
#include "data/table.h"

#include <QString>

#include <cstdint>
#include <functional>

class QWidget;

namespace invoice {

struct EinvoiceChoosers {
    // The file to write, `proposed` offered; empty: the user cancelled. Unset: the
    // toolkit's save dialog.
    std::function<QString(QWidget* parent, const QString& proposed)> file;
    // The folder of a period's files, starting at `start`; empty: cancelled. Unset: the
    // toolkit's folder dialog.
    std::function<QString(QWidget* parent, const QString& start)> folder;
};
EinvoiceChoosers& einvoiceChoosers();

// The tables an electronic invoice reads besides `regist` and `scheta`: the directories
// that give the consignor's and consignee's numbers (either may be missing).
struct EinvoiceDirectories {
    data::TableLease post, pol;
};
EinvoiceDirectories openEinvoiceDirectories(data::Database& database);

// The invoice at `position` checked, its file asked for and written; a fault goes to err()
// and a success to a notice over `parent`. `folder` is where the proposed name lies.
void saveEinvoice(QWidget* parent, data::Database& database, const data::Table& regist, const data::Table& scheta,
                  std::uint32_t position, const QString& folder);

}  // namespace invoice
