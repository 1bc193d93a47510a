#pragma once
// The electronic invoices read from the tables and written as files: one invoice into a
// file of the user's choice, or every invoice of a period into a folder under the names
// the format gives them. A file is written whole (a temporary file renamed into place) and
// only when every check of its invoice passed.

#include "data/result.h"
#include "data/table.h"
#include "einvoice/invoice_mapping.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

namespace einvoice {

// The invoice at storage position `position` of `regist`, its live lines from `scheta`,
// and the consignor's and consignee's numbers from the directory records their codes name
// (`post` and `pol`, either may be absent).
data::Result<InvoiceSource> sourceAt(const data::Table& regist, const data::Table& scheta, const data::Table* post,
                                     const data::Table* pol, std::uint32_t position);

// Checks and writes the invoice into `path`; `ИдФайл` is the file's name without ".xml".
data::Status writeInvoiceFile(const InvoiceSource& source, const QString& path, const QDateTime& formed);

struct PeriodFiles {
    int invoices = 0;          // the invoices of the period
    QStringList written;       // the files written, by name
    QStringList faults;        // one message for each invoice not written
};

// Every invoice of the period from `from` to `to` (both days included) into the folder
// `folder`, each under the name its `ИдФайл` gives. `progress(done, total)` is called
// after each invoice; when it returns false the rest is left unwritten.
data::Result<PeriodFiles> writePeriodFiles(const data::Table& regist, const data::Table& scheta, const data::Table* post,
                                           const data::Table* pol, const QDate& from, const QDate& to,
                                           const QString& folder, const QDateTime& formed,
                                           const std::function<bool(int, int)>& progress = {});

}  // namespace einvoice
