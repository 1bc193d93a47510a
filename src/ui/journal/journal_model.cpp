#include "journal/journal_model.h"

namespace journal {

const std::vector<ui::GridColumn>& journalColumns() {
    using ui::FieldKind;
    // Widths: normal, wide. The number, date and amount are never narrower than their
    // widest value; seller and buyer share the rest.
    static const std::vector<ui::GridColumn> columns = {
        {{.field = "nomer", .caption = QStringLiteral("№ СФ"), .kind = FieldKind::Number, .editable = false},
         {.width = {80, 100}, .clickOrder = "NOMER", .rightClickOrder = {"DATS", "NOMER"}}},
        {{.field = "dats", .caption = QStringLiteral("Дата"), .kind = FieldKind::Date},
         {.width = {100, 110}, .clickOrder = "DATS", .rightClickOrder = {"NOMER", "DATS"}}},
        {{.field = "postav", .caption = QStringLiteral("Поставщик")},
         {.clickOrder = "POSTAV", .rightClickOrder = {nullptr, "POSTAV"}}},
        {{.field = "pokup", .caption = QStringLiteral("Покупатель")},
         {.clickOrder = "POKUP", .rightClickOrder = {nullptr, "POKUP"}}},
        {{.field = "summands", .caption = QStringLiteral("Сумма с НДС"), .kind = FieldKind::Money}, {.width = {150, 170}}},
    };
    return columns;
}

}  // namespace journal
