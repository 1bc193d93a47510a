#pragma once
// The entry points of the directory windows: one per choice of the invoice window, and the
// supplier upkeep of the service list. Each opens the window of the caller's layout. The
// modal ones return when the window has closed; the supplements window does not make its
// caller wait, and its choice writes into the invoice current at the moment of the choice.

#include "state/app_state.h"
#include "widgets/screen_layout.h"

class QWidget;

namespace directories {

class DirectoryWindow;

// Double-click on "Поставщик": `post` or `postq`.
void openSellerChoice(AppState& state, QWidget* parent, const ui::ScreenLayout& invoiceLayout);
// Click on "Грузоотправитель": `post2` or `post2q`.
void openConsignorChoice(AppState& state, QWidget* parent, const ui::ScreenLayout& invoiceLayout);
// Double-click on "Покупатель": `pol` or `polq`.
void openBuyerChoice(AppState& state, QWidget* parent, const ui::ScreenLayout& invoiceLayout);
// Click on "Грузополучатель": `pol2` or `pol2q`.
void openConsigneeChoice(AppState& state, QWidget* parent, const ui::ScreenLayout& invoiceLayout);
// Double-click on a line's "Товар" cell: `tovq` in both layouts.
void openGoodsChoice(AppState& state, QWidget* parent, const ui::ScreenLayout& invoiceLayout);
// Double-click on "Дополнения": `dop`, or `dopq` from the wide invoice window. Shown and
// returned at once; it closes itself on a choice and goes with `parent`.
DirectoryWindow* openSupplementChoice(AppState& state, QWidget* parent, const ui::ScreenLayout& invoiceLayout);
// The service list's "Справочник поставщиков": `post1` or `post1q`.
void openSupplierUpkeep(AppState& state, QWidget* parent, bool wide);

// Opens the named modal directory window and returns when it has closed.
void runDirectory(AppState& state, QWidget* parent, const char* name);

}  // namespace directories
