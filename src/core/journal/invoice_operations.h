#pragma once
// The journal's operations on invoice records, without any window: numbering a new or
// copied invoice (the numbering dialog's "Ввод") and deleting the current invoice with its
// lines (the journal's "Удалить" after Yes). The dialogs call these and show the outcome;
// the tests call them directly.

#include "data/decimal.h"
#include "data/result.h"
#include "data/table.h"
#include "state/app_state.h"

#include <QString>

namespace journal {

enum class NumberingVariant { NewInvoice, Copy };

struct NumberingOutcome {
    enum Kind {
        Made,         // the record is made and current; regnomer is its number
        NoNumber,     // the number is 0: nothing searched, nothing written
        NumberInUse,  // an invoice not marked deleted has it; that invoice is now current
        Failed,       // a table could not be opened or written; nothing is left made
    };
    Kind kind = Failed;
    QString message;  // the notice or the failure, in Russian; empty when made
};

// The notices of the numbering dialog.
QString enterNumberNotice();   // "Введите номер счета-фактуры"
QString numberInUseNotice();   // "Данный номер счета-фактуры уже есть"

// Makes an invoice record under `number` in the invoice table of the session's database, and
// `regnomer` becomes `number`: refuses
// 0 and a number in use among the invoices the table shows (the journal has lifted its
// restriction, so that is every invoice not marked deleted). A new invoice takes the
// seller and consignor from the supplier record at storage position 1, a copy the copied
// header (a1 … aaa20); both are dated today. Lines left under the number by an invoice
// deleted earlier are marked deleted first, so a number given again starts without lines.
NumberingOutcome makeInvoice(state::Session& session, state::JournalPlace& journal, const state::CopiedHeader& copied,
                             NumberingVariant variant, const data::Decimal& number);

// Marks deleted the current invoice of `regist` and every line of `scheta` under its
// number (whatever restriction `scheta` has), or nothing: when a step fails, the steps
// before it are undone and the failure returned. The cursors of both tables stay where
// they were.
data::Status deleteInvoiceWithLines(data::Table& regist, data::Table& scheta);

}  // namespace journal
