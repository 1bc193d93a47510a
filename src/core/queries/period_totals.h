#pragma once
// The totals of a period, each under a name that says what it sums and over which of the
// period's invoices. The registration journal and the sales book both leave `jjj` and
// `iii` in the program state, but they do not sum the same VAT:
//
//   registration journal   jjj  summands over every invoice of the period
//                          iii  nds over every invoice of the period, whatever its sign
//   sales book             jjj  summands over every invoice of the period
//                          iii  nds over the invoices with nds > 0
//                          hhh  summas over the invoices with nds > 0
//                          zzz  summas over the invoices with nds = 0
//
// So an invoice with nds < 0 lowers the journal's iii but adds to the sales book's jjj
// only. An invoice whose totals were never calculated has nds = 0.
//
// Every sum is exact, with the decimals of the field it sums; a sum past what a Decimal
// holds sets `tooLarge`, and then none of the totals is to be used.

#include "data/decimal.h"
#include "data/table.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <vector>

namespace queries {

// Which invoices a sum takes, by the sign of their VAT total `nds`.
enum class VatSign { Any, Positive, Zero };

// One named sum: the field of `regist` it adds up and the invoices it adds it over.
struct InvoiceSum {
    const char* field;
    VatSign over;
};

inline constexpr InvoiceSum kTotalWithVat{"summands", VatSign::Any};          // jjj of both
inline constexpr InvoiceSum kVatWhateverItsSign{"nds", VatSign::Any};         // the journal's iii
inline constexpr InvoiceSum kVatOfTaxedInvoices{"nds", VatSign::Positive};    // the sales book's iii
inline constexpr InvoiceSum kBaseOfTaxedInvoices{"summas", VatSign::Positive};  // hhh
inline constexpr InvoiceSum kBaseOfZeroVatInvoices{"summas", VatSign::Zero};    // zzz

// The sums over the invoice records at `invoices` (storage positions, as invoicesOfPeriod
// gives them), in the order asked; empty when one of them does not fit a Decimal.
std::optional<std::vector<data::Decimal>> sumInvoices(const data::Table& regist,
                                                      const std::vector<std::uint32_t>& invoices,
                                                      std::initializer_list<InvoiceSum> sums);

struct RegistrationJournalTotals {
    data::Decimal jjj;  // kTotalWithVat
    data::Decimal iii;  // kVatWhateverItsSign
    bool tooLarge = false;
};
RegistrationJournalTotals registrationJournalTotals(const data::Table& regist,
                                                    const std::vector<std::uint32_t>& invoices);

struct SalesBookTotals {
    data::Decimal jjj;  // kTotalWithVat
    data::Decimal iii;  // kVatOfTaxedInvoices
    data::Decimal hhh;  // kBaseOfTaxedInvoices
    data::Decimal zzz;  // kBaseOfZeroVatInvoices
    bool tooLarge = false;
};
SalesBookTotals salesBookTotals(const data::Table& regist, const std::vector<std::uint32_t>& invoices);

}  // namespace queries
