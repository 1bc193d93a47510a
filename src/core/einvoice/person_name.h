#pragma once
// A name kept as one text, split into surname, given name and patronymic: "Иванов Иван
// Иванович", "Иванов И.И.", "Иванов И. И." and "И.И. Иванов" alike. An entrepreneur's name
// loses its leading "ИП" or "Индивидуальный предприниматель" first.

#include "einvoice/document.h"

#include <optional>

namespace einvoice {

// Empty when the text holds fewer than a surname and a name.
std::optional<PersonName> splitPersonName(const QString& text);

// The entrepreneur's own name in a participant's name ("ИП Петров Пётр Петрович").
QString entrepreneurName(const QString& text);

}  // namespace einvoice
