#pragma once
// The document written as the exchange file: XML in windows-1251, every text escaped. A
// character the code page cannot hold, or one XML cannot carry (a control character), is
// named in a message with its field; then nothing is returned to be written.

#include "data/result.h"
#include "einvoice/document.h"

#include <QByteArray>

namespace einvoice {

// The file's bytes; a failure's message begins with `prefix` ("Счет-фактура № 12: ").
data::Result<QByteArray> writeXml(const Document& document, const QString& prefix);

}  // namespace einvoice
