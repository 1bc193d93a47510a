#include "journal/journal_model.h"

namespace journal {

const std::vector<ui::GridColumn>& journalColumns() {
    using ui::ColumnKind;
    // Widths: normal, wide. The number, date and amount are never narrower than their
    // widest value; seller and buyer share the rest.
    static const std::vector<ui::GridColumn> columns = {
        {"nomer", QStringLiteral("№ СФ"), ColumnKind::Number, {}, false, true, {80, 100}, "NOMER", {"DATS", "NOMER"}},
        {"dats", QStringLiteral("Дата"), ColumnKind::Date, {}, true, true, {100, 110}, "DATS", {"NOMER", "DATS"}},
        {"postav", QStringLiteral("Поставщик"), ColumnKind::Text, {}, true, true, {0, 0}, "POSTAV", {nullptr, "POSTAV"}},
        {"pokup", QStringLiteral("Покупатель"), ColumnKind::Text, {}, true, true, {0, 0}, "POKUP", {nullptr, "POKUP"}},
        {"summands", QStringLiteral("Сумма с НДС"), ColumnKind::Money, QStringLiteral("### ### ### ###.##"), true, true,
         {150, 170}, nullptr, {nullptr, nullptr}},
    };
    return columns;
}

}  // namespace journal
