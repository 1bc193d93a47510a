#pragma once
// The directory window: one class for every directory, configured by a description. A grid
// over the whole table in its current order (every cell edited in place, the current
// record's row in the desktop's selection colours),
// "Добавить пункт", "Удалить пункт", a search box with its button, headers that set orders
// and, in the choosing windows, "Ввод" (or a double-click on a cell) that copies the
// current record into the invoice and closes the window. The upkeep window has "Выход"
// instead. The window works on the table's shared cursor.
//
// A modeless window opened for another window (the supplements chosen from the invoice
// window) belongs to it: when that window finishes or goes, this one lets go of it and
// closes, and a choice made after that writes nothing.
//
// Keyboard: Tab walks the controls; Enter in the grid makes the choice, Enter in the
// search box runs the search; Escape closes the window without a choice.

#include "directories/choices.h"
#include "state/app_state.h"
#include "widgets/grid.h"
#include "widgets/screen_layout.h"

#include <QDialog>
#include <QPointer>
#include <QString>

#include <optional>
#include <vector>

class QLineEdit;
class QPushButton;

namespace directories {

// Which pair of program-wide values holds the window's search text and its length.
enum class SearchSlot { Suppliers, Buyers, Goods };

struct DirectoryDescription {
    ui::ScreenLayout layout;            // the window's name ("post", "postq") and size
    const char* table = "";             // "post", "pol", "tovar", "dopol"
    QString caption{};
    std::vector<ui::GridColumn> columns{}; // captions, header orders, edit menu exceptions
    const char* openingOrder = nullptr; // order tag set on opening
    bool moveToFirst = true;            // false: the table's current record stays current
    QString searchCaption{};
    const char* searchField = "";
    const char* searchOrder = nullptr;
    SearchSlot searchSlot = SearchSlot::Suppliers;
    std::optional<Choice> choice{};     // none: the upkeep window
    bool searchEditMenu = true;         // the search box offers the edit shortcut menu
    bool modal = true;
};

// The windows, by their names: "post", "post2", "post1", "pol", "pol2", "tovq", "dop" and
// the wide twins "postq", "post2q", "post1q", "polq", "pol2q", "dopq".
const DirectoryDescription& directoryDescription(const char* name);
const std::vector<DirectoryDescription>& directoryDescriptions();

// The slices of the program state a directory window works with: the session (its table
// and the invoice tables a choice writes into) and the search texts.
struct DirectorySlices {
    DirectorySlices(state::Session& sessionSlice, state::DirectorySearches& searchesSlice)
        : session(sessionSlice), searches(searchesSlice) {}
    DirectorySlices(AppState& state) : DirectorySlices(state.session, state.searches) {}  // NOLINT: implicit on purpose
    state::Session& session;
    state::DirectorySearches& searches;
};

class DirectoryWindow : public QDialog {
    Q_OBJECT
public:
    // Opens the description's table when it is not open (and closes it again with the
    // window, unless another window still holds it), sets the opening order and, unless
    // the description says otherwise, moves to the first record. Empties the search text.
    // A modeless window belongs to the window of `parent`.
    DirectoryWindow(DirectorySlices state, const DirectoryDescription& description, QWidget* parent = nullptr);
    ~DirectoryWindow() override;

    const DirectoryDescription& description() const { return description_; }
    const data::TableLease& table() const { return table_; }
    // The window this modeless one was opened for, while it is there (nullptr otherwise,
    // and always for a modal window).
    QWidget* owner() const { return owner_; }
    ui::GridView* grid() const { return grid_; }
    QLineEdit* searchBox() const { return searchBox_; }
    QPushButton* searchButton() const { return searchButton_; }
    QPushButton* addButton() const { return addButton_; }
    QPushButton* deleteButton() const { return deleteButton_; }
    QPushButton* chooseButton() const { return chooseButton_; }  // nullptr in the upkeep window
    QPushButton* exitButton() const { return exitButton_; }      // only in the upkeep window

    // The window's actions, as its buttons, grid and headers run them.
    void addRecord();
    void deleteRecord();
    void runSearch();
    // Copies the current record into the invoice and closes the window (choosing windows
    // only). The double-click on a cell first makes its row current.
    void choose();
    void chooseRow(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildScreen();
    void searchTextChanged(const QString& content);
    void report(const QString& message);
    void belongTo(QWidget* owner);
    void ownerGone();

    DirectorySlices state_;
    const DirectoryDescription& description_;
    data::TableLease table_;
    bool openedTable_ = false;
    bool ownedByWindow_ = false;  // opened for another window (owner_ while it is there)
    QPointer<QWidget> owner_;
    QString tableFault_;  // why the table could not be opened
    ui::GridModel* model_ = nullptr;
    ui::GridView* grid_ = nullptr;
    QLineEdit* searchBox_ = nullptr;
    QPushButton* searchButton_ = nullptr;
    QPushButton* addButton_ = nullptr;
    QPushButton* deleteButton_ = nullptr;
    QPushButton* chooseButton_ = nullptr;
    QPushButton* exitButton_ = nullptr;
};

}  // namespace directories
