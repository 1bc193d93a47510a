#pragma once
// The arithmetic of invoice lines and invoice totals: a line's cost, VAT and total from its
// quantity, price and rate text, and the three invoice totals summed from the stored lines.
// Every value is rounded to the decimals of the field it goes into (half away from zero)
// before anything reads it again, in exact decimals. A value that does not fit its field
// is a failure with a Russian message, and then nothing is to be written.

#include "data/decimal.h"
#include "data/result.h"
#include "law/rates.h"

#include <QString>

namespace data {
class Record;
class Table;
}  // namespace data

namespace invoice {

// The fields of a `scheta` line that the recalculation reads and writes.
struct LineValues {
    data::Decimal kolvo;     // quantity
    data::Decimal cena;      // price
    data::Decimal stoim;     // cost
    data::Decimal sumnalog;  // VAT
    data::Decimal stoimnds;  // total with VAT
    QString stnds;           // the rate, as text
};

// Full: on leaving the quantity, price or cost cell. WithoutZeroRate: on a click into the
// cost cell and on every change typed there; a zero rate then leaves VAT and total alone.
enum class LineForm { Full, WithoutZeroRate };

// Which rates the recalculation computes: the program's 18 % rules, or every rate the
// current-law setting reads (law/rates.h: "N", "N.NN", "N%", "N/(100+N)", «без НДС»).
enum class RateRules { Original, CurrentLaw };

struct LineRecalculation {
    LineValues line;
    // False when the quantity or the price is 0: nothing was computed and no field is to
    // be written.
    bool computed = false;
};

// The program's 18 % rules as a rate, on the rate text with the blanks around it removed:
// beginning with "18/118", 18 % included; else beginning with "18" (so "180" too), 18 % on
// top; a text whose leading number is 0 (blank, zero, or no number at all: «без НДС»), the
// zero rate; anything else no rate.
law::Rate originalRate(const QString& stnds);

// The rate read by `rules` (RateRules::CurrentLaw: law::parseRate). A zero rate gives VAT 0
// only in the full form; a text that is no rate leaves VAT and total as they are.
data::Result<LineRecalculation> recalculateLine(const LineValues& line, LineForm form,
                                                RateRules rules = RateRules::Original);

// The line fields of a `scheta` record, as stored.
LineValues lineOf(const data::Record& record);
// Writes cost, VAT and total into the current record of `scheta` when the recalculation
// computed anything; otherwise writes nothing.
data::Status storeLine(data::Table& scheta, const LineRecalculation& result);

// The totals of "Рассчитать".
struct InvoiceTotals {
    data::Decimal summas;    // sum of the lines' costs
    data::Decimal nds;       // sum of their VAT
    data::Decimal summands;  // sum of their totals with VAT
};

// Sums the stored values of the lines of `scheta` whose `schfakt` is `nomer` and that are
// not marked deleted (queries::liveLinesOf), whatever the table's restriction. Excise
// enters no sum.
data::Result<InvoiceTotals> sumLines(const data::Table& scheta, const data::Decimal& nomer);
// Writes the totals into the current record of `regist`, all three or, when one does not
// fit its field, none.
data::Status storeTotals(data::Table& regist, const InvoiceTotals& totals);
// "Рассчитать" for the current record of `regist`: sums its lines and stores the totals.
data::Result<InvoiceTotals> recalculateTotals(const data::Table& scheta, data::Table& regist);

}  // namespace invoice
