#pragma once
// The invoice being edited, without any window: the header record at its storage position,
// the currency defaults stored on opening, the restriction of `scheta` to the invoice's
// lines (in the order they were added), adding and deleting a line, and the line
// recalculation run on the current line by each trigger of the line grid. The invoice
// window binds its controls to these; the tests call them directly.

#include "data/decimal.h"
#include "data/result.h"
#include "data/table.h"
#include "invoice/vat.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace invoice {

// The currency a new invoice is made out in.
QString defaultCurrencyName();  // "российский рубль"
QString defaultCurrencyCode();  // "643"

// Writes the default currency name and code into the current record of `regist` where
// the field is empty or blank; the other is left as it is.
data::Status storeCurrencyDefaults(data::Table& regist);

// Restricts `scheta` to the lines of the invoice `nomer`, in storage order (the order the
// lines were added); deleted lines stay hidden. The current line stays when it is one of
// them, else the first line becomes current (none: the cursor is at the end).
void restrictToInvoice(data::Table& scheta, const data::Decimal& nomer);

// The rate of a new line: "18/118" on an advance invoice, else "18.00".
QString newLineRate(bool advance);

// Appends a line to the invoice `nomer`, which becomes the current line: the rate for
// `advance`, unit "шт", unit code "796", every other field empty or 0.
data::Status addLine(data::Table& scheta, const data::Decimal& nomer, bool advance);
// The same with the rate given (the current-law setting's rate of the invoice date).
data::Status addLineWithRate(data::Table& scheta, const data::Decimal& nomer, const QString& rate);

// After the delete question, whatever the answer: on Yes (`remove`) the current line is
// marked deleted; then the line below becomes current, or the last one when there is none
// below; with no lines left none is current.
data::Status deleteLine(data::Table& scheta, bool remove);

// What the user did in the line grid that runs the line recalculation.
enum class LineTrigger { QuantityLeft, PriceLeft, CostLeft, CostClicked, CostTyped };

// The recalculation of `trigger` on the line's values: leaving the quantity, the price or
// the cost runs the full form, a click into the cost cell and a change typed there the form
// without the zero-rate step.
data::Result<LineRecalculation> recalculateLine(const LineValues& line, LineTrigger trigger,
                                                RateRules rules = RateRules::Original);

// Runs the recalculation of `trigger` on the current line of `scheta` and stores what it
// computed. A value that does not fit its field stores nothing and is returned as the
// failure. The line mark goes to the line either way (`mark` gets its position).
data::Result<LineRecalculation> recalculateCurrentLine(data::Table& scheta, LineTrigger trigger, std::uint32_t* mark,
                                                       RateRules rules = RateRules::Original);

// The trigger of leaving a cell of the line field `field`: the quantity, the price and the
// cost recalculate the line; leaving any other cell does not.
std::optional<LineTrigger> triggerOnLeaving(QLatin1String field);

// recalculateCurrentLine on the line at storage position `position`; the cursor goes back
// to the line it stood on.
data::Result<LineRecalculation> recalculateLineAt(data::Table& scheta, std::uint32_t position, LineTrigger trigger,
                                                  std::uint32_t* mark, RateRules rules = RateRules::Original);

}  // namespace invoice
