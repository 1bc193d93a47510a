#pragma once
// A line's rate text (`stnds`) as the format's value of `НалСт`: "22.00" or "22" is
// "22%", "22/122" is "22/122", and likewise 20, 18, 10, 7 and 5; a zero rate is "0%";
// «без НДС» is "без НДС" (its VAT written as «без НДС» too). The computed rates of the
// format (9,09 %, 16,67 %, 18,03 %) and "НДС исчисляется налоговым агентом" are taken as
// well. Anything else has no form in the file.

#include "law/rates.h"

#include <QString>

#include <optional>

namespace einvoice {

struct RateForm {
    QString value;          // the value of НалСт
    law::Rate::Kind kind;   // OnTop, Included, Exempt; None for the tax agent's text
};

std::optional<RateForm> rateForm(const QString& stnds);

}  // namespace einvoice
