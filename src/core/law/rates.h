#pragma once
// The VAT rates of the current-law edition: the general rate of an invoice date, the rate
// of a new line, the reading of a rate text ("22", "22.00", "22%", "22/122", "без НДС")
// and the notice for a line whose rate is not the general one of its date.

#include "data/decimal.h"
#include "format/today.h"

#include <QDate>
#include <QString>

#include <optional>

namespace law {

// The general rate in per cent of an invoice (shipment) date: 20 up to 31.12.2003, 18 up
// to 31.12.2018, 20 up to 31.12.2025, 22 from 01.01.2026. An empty date takes the rate of
// `today`.
int generalRate(const QDate& dats, const QDate& today = format::today());

// The rate of a new line: "22.00" on top, or "22/122" included in the price on an advance
// invoice (with the general rate of the date).
QString newLineRate(const QDate& dats, bool advance, const QDate& today = format::today());

// A rate text, read. `Exempt` is «без НДС»; `None` a text that names no rate.
struct Rate {
    enum class Kind { None, OnTop, Included, Exempt };
    Kind kind = Kind::None;
    data::Decimal percent;  // N of "N", "N.NN", "N%" and "N/(100+N)"; 0 for the others

    bool computes() const { return kind != Kind::None; }
    // No VAT: «без НДС» or a rate of 0.
    bool isZero() const { return kind == Kind::Exempt || (kind != Kind::None && percent.isZero()); }
};

// Reads the trimmed text: "N" or "N.NN" (a point or a comma, N from 0 to 99.99), "N%" (a
// blank before the sign allowed), "N/(100+N)" for a whole N ("22/122", "10/110"), and
// «без НДС» in any letter case. Anything else is no rate.
Rate parseRate(const QString& stnds);

// The VAT in a cost at the rate, with the decimals of the VAT field: cost × N / 100 on
// top, cost × N / (100 + N) included, 0 for no VAT; empty for no rate or an overflow.
std::optional<data::Decimal> vatOf(const data::Decimal& stoim, const Rate& rate, int decimals);

// The notice for a line whose rate differs from the general rate of the invoice date
// (18 % on an invoice of 2026); empty when it does not, for no rate and for the reduced
// and zero rates (10, 7, 5, 0, «без НДС»), which apply on any date.
QString rateNotice(const QString& stnds, const QDate& dats, const QDate& today = format::today());

}  // namespace law
