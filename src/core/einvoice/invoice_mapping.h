#pragma once
// The invoice as the tables hold it, made into the electronic invoice's document, with the
// checks of what the file needs and the tables may lack: each missing or wrong item is
// one Russian message naming the invoice, the field and what is needed ("Счет-фактура
// № 12: у продавца не указан ИНН ..."). When one check fails there is no document, so
// nothing is written.

#include "data/result.h"
#include "einvoice/document.h"
#include "invoice/invoice_form.h"

#include <QDateTime>

#include <optional>
#include <vector>

namespace einvoice {

// A consignor's or consignee's taxpayer numbers, from the directory record its code
// names (`post` for the consignor, `pol` for the consignee).
struct PartyNumbers {
    QString inn, kpp;
};

struct InvoiceSource {
    invoice::InvoiceHeader header;
    std::vector<invoice::InvoiceLine> lines;   // the live lines, in storage order
    std::optional<PartyNumbers> consignor, consignee;
};

// The document of the invoice, formed at `formed` (ДатаИнфПр, ВремИнфПр). Its `fileId` is
// left empty: the file's name gives it (einvoice/file_id.h).
data::Result<Document> buildDocument(const InvoiceSource& source, const QDateTime& formed);

// The heading of every message about invoice `nomer`: "Счет-фактура № 12: ".
QString invoicePrefix(const data::Decimal& nomer);

}  // namespace einvoice
