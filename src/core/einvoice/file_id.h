#pragma once
// The exchange file's identifier `ИдФайл`, which is also its name without ".xml":
// ON_NSCHFDOPPR_A_O_YYYYMMDD_N, where A names the recipient, O the sender, YYYYMMDD is the
// day the file is formed and N a unique identifier of 36 characters. The tables hold no
// e-invoicing operator's participant codes; A and O are the buyer's and the seller's ИНН
// followed by their КПП (the ИНН alone for an entrepreneur).

#include "einvoice/document.h"

#include <QString>
#include <QUuid>

namespace einvoice {

QString fileIdFor(const Document& document, const QUuid& unique);

// The identifier a file of the user's choice gets: its name without the extension ".xml".
QString fileIdOfPath(const QString& path);

}  // namespace einvoice
