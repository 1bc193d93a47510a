#pragma once
// The setting "Ставки НДС и бланки по действующему закону": a logical field at the end of
// the record of `nast`. A database made before the field existed reads as the setting
// off and stays as it is; the field is added the first time the setting is switched on,
// by writing a new `nast` file whole beside the old one and renaming it in, while the
// table is held for exclusive use. Nothing else of the program depends on the field.

#include "data/result.h"
#include "data/table_lease.h"

namespace data {
class Database;
class Table;
}  // namespace data

namespace state {
struct Session;
}

namespace law {

// The name of the field in `nast`.
inline constexpr char kField[] = "zakon";

// The setting in the first record of `nast`: false when the table has no such field or
// no record.
bool currentLawIn(const data::Table& nast);
// The setting of the database's `nast` (false when the table cannot be opened).
bool readCurrentLaw(data::Database& db);

// Switches the setting on or off and stores it at once. When the field is missing,
// switching off writes nothing (the setting is off already) and switching on adds the
// field: all or nothing, the old file stays as it was on any failure. The rewrite needs
// the table for exclusive use: a caller that keeps a lease on `nast` hands it in as
// `held`; it is let go for the rewrite and given the table again afterwards. Any other
// lease still held refuses the rewrite with a message.
data::Status setCurrentLaw(data::Database& db, bool on, data::TableLease* held = nullptr);

// The settings window's check box "Ставки НДС и бланки по действующему закону": stores the
// setting in the session's database and, once stored, carries it in the session
// (`currentLaw`), so that the invoice windows and printing opened from then on follow it.
// A failure leaves the session as it was.
data::Status setCurrentLaw(state::Session& session, bool on, data::TableLease* held = nullptr);

}  // namespace law
