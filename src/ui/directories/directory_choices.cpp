/*
 * Opens the directory window under the description name that fits the purpose and the layout; a
 * wide layout takes the name ending in "q", such as "postq" instead of "post". The supplement
 * window is modeless, while the others hold the caller until the user closes them.
 */
#include "directories/directory_choices.h"

#include "directories/directory_window.h"
#include "widgets/error_handler.h"

namespace directories {

void runDirectory(DirectorySlices state, QWidget* parent, const char* name) {
    DirectoryWindow window(state, directoryDescription(name), parent);
    // Blocks in a nested event loop; the window is destroyed before the function returns.
    window.exec();
}

void openSellerChoice(DirectorySlices state, QWidget* parent, const ui::ScreenLayout& invoiceLayout) {
    runDirectory(state, parent, invoiceLayout.isWide() ? "postq" : "post");
}

void openConsignorChoice(DirectorySlices state, QWidget* parent, const ui::ScreenLayout& invoiceLayout) {
    runDirectory(state, parent, invoiceLayout.isWide() ? "post2q" : "post2");
}

void openBuyerChoice(DirectorySlices state, QWidget* parent, const ui::ScreenLayout& invoiceLayout) {
    runDirectory(state, parent, invoiceLayout.isWide() ? "polq" : "pol");
}

void openConsigneeChoice(DirectorySlices state, QWidget* parent, const ui::ScreenLayout& invoiceLayout) {
    runDirectory(state, parent, invoiceLayout.isWide() ? "pol2q" : "pol2");
}

// Both layouts share one description, so the layout argument is unused.
void openGoodsChoice(DirectorySlices state, QWidget* parent, const ui::ScreenLayout&) { runDirectory(state, parent, "tovq"); }

// Returns at once with the window still open. The pointer dangles after the window closes, so a
// caller that keeps it needs a QPointer.
DirectoryWindow* openSupplementChoice(DirectorySlices state, QWidget* parent, const ui::ScreenLayout& invoiceLayout) {
    auto* window = new DirectoryWindow(state, directoryDescription(invoiceLayout.isWide() ? "dopq" : "dop"), parent);
    // It goes when it closes, or with the invoice window.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    return window;
}

void openSupplierUpkeep(DirectorySlices state, QWidget* parent, bool wide) { runDirectory(state, parent, wide ? "post1q" : "post1"); }

}  // namespace directories
