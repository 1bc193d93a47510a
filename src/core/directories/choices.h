#pragma once
// What a directory choice copies: for each choice the target table and the pairs of fields,
// target from source, in the order they are written. A choice copies the current record of
// the directory (or, when none is current, the empty value of every source field) into the
// current record of the target: the invoice record `regist`, or the invoice line `scheta`
// for goods. Plain assignments: no conversion, trimming or check.

#include "data/result.h"
#include "data/table.h"

#include <vector>

namespace directories {

enum class Choice { Seller, Consignor, Buyer, Consignee, Goods, Supplement };

struct FieldPair {
    const char* target;  // field of the target table
    const char* source;  // field of the directory table
};

struct ChoiceMapping {
    const char* directory;  // the directory table: "post", "pol", "tovar", "dopol"
    const char* target;     // "regist" or "scheta"
    std::vector<FieldPair> pairs;
};

const ChoiceMapping& mappingOf(Choice choice);

// Copies the directory's current record (empty values at its end) into the target's
// current record, pair by pair in the listed order. The target without a current record
// is refused and nothing is written.
data::Status applyChoice(const ChoiceMapping& mapping, const data::Table& directory, data::Table& target);

}  // namespace directories
