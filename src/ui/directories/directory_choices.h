#pragma once
// The entry points of the directory windows: one per choice of the invoice window, and the
// supplier upkeep of the service list. Each opens the window of the caller's layout. The
// modal ones return when the window has closed; the supplements window does not make its
// caller wait, and its choice writes into the invoice current at the moment of the choice.

#include "directories/directory_window.h"
#include "widgets/screen_layout.h"

class QWidget;

namespace directories {

// Double-click on "Поставщик": `post` or `postq`.
void openSellerChoice(DirectorySlices state, QWidget* parent, const ui::ScreenLayout& invoiceLayout);
// Click on "Грузоотправитель": `post2` or `post2q`.
void openConsignorChoice(DirectorySlices state, QWidget* parent, const ui::ScreenLayout& invoiceLayout);
// Double-click on "Покупатель": `pol` or `polq`.
void openBuyerChoice(DirectorySlices state, QWidget* parent, const ui::ScreenLayout& invoiceLayout);
// Click on "Грузополучатель": `pol2` or `pol2q`.
void openConsigneeChoice(DirectorySlices state, QWidget* parent, const ui::ScreenLayout& invoiceLayout);
// Double-click on a line's "Товар" cell: `tovq` in both layouts.
void openGoodsChoice(DirectorySlices state, QWidget* parent, const ui::ScreenLayout& invoiceLayout);
// Double-click on "Дополнения": `dop`, or `dopq` from the wide invoice window. Shown and
// returned at once; it closes itself on a choice and goes with `parent`.
DirectoryWindow* openSupplementChoice(DirectorySlices state, QWidget* parent, const ui::ScreenLayout& invoiceLayout);
// The service list's "Справочник поставщиков": `post1` or `post1q`.
void openSupplierUpkeep(DirectorySlices state, QWidget* parent, bool wide);

// Opens the named modal directory window and returns when it has closed.
void runDirectory(DirectorySlices state, QWidget* parent, const char* name);

}  // namespace directories
