// The directory windows as data: each is a description of the one directory window.

#include "data/schema.h"
#include "directories/directory_window.h"

#include <cstring>

namespace directories {
namespace {

namespace schema = data::schema;
using ui::ColumnKind;
using ui::GridColumn;
using ui::LayoutKind;

// A text column of the given width in both layouts; a header with an order sets it on a
// left click and, when `right` is set, on a right click too.
GridColumn column(const char* field, const char* caption, int width, const char* click = nullptr, bool right = true,
                  bool editMenu = true, ColumnKind kind = ColumnKind::Text) {
    // Without `click` both header orders stay null whatever `right` says, so a call that passes
    // "nullptr, true" does so only to reach `editMenu`.
    GridColumn c;
    c.field = field;
    c.caption = QString::fromUtf8(caption);
    c.kind = kind;
    c.editable = true;
    c.editMenu = editMenu;
    c.width = {width, width};
    c.clickOrder = click;
    // The right click either repeats the left click's order or does nothing. The "kname" column
    // leaves `right` at true, so both buttons set its order; "namep" of the buyer window passes
    // false, so only the left one does.
    const char* rightOrder = right ? click : nullptr;
    c.rightClickOrder = {rightOrder, rightOrder};
    return c;
}

// The three windows over the `post` table. The value decides their columns, whether the search box
// has the edit menu, and what a choice fills in; Upkeep makes no choice.
enum class SupplierWindow { Seller, Consignor, Upkeep };

// Seller gets 15 columns, Upkeep 14 (no `knam`) and Consignor 12 (no `knam`, `dir` or `bux`).
std::vector<GridColumn> supplierColumns(SupplierWindow window) {
    const bool seller = window == SupplierWindow::Seller;
    const bool upkeep = window == SupplierWindow::Upkeep;
    std::vector<GridColumn> c;
    c.push_back(column("kod", "Код", 70));
    // The only header of the supplier windows that sets an order; the other columns pass no click
    // order.
    c.push_back(column("namep", "Наименование поставщика", 240, schema::post::kByName));
    // The short name is shown and edited only where the seller is chosen.
    if (seller) c.push_back(column("knam", "Краткое наименование", 160, nullptr, true, false));
    c.push_back(column("nambank", "Название банка", 180));
    c.push_back(column("schet", "Рассчетный счет", 160));
    c.push_back(column("korschet", "Корр. счет", 160));
    c.push_back(column("adres", "Адрес", 240));
    c.push_back(column("bik", "БИК", 90));
    c.push_back(column("inn", "ИНН", 110));
    c.push_back(column("kpp", "КПП", 90));
    c.push_back(column("okpo", "ОКПО", 100));
    c.push_back(column("okonh", "ОКОНХ", 100));
    c.push_back(column("telef", "Телефон", 130));
    if (window != SupplierWindow::Consignor) {
        // The last argument is `editMenu`: the seller window offers the edit menu in these two
        // columns, the upkeep window does not. Both remain editable in either window.
        c.push_back(column("dir", "Директор", 160, nullptr, true, !upkeep));
        c.push_back(column("bux", "Бухгалтер", 160, nullptr, true, !upkeep));
    }
    return c;
}

// Both windows get the same 13 columns; `buyer` changes only what a left click on the "namep"
// header does.
std::vector<GridColumn> buyerColumns(bool buyer) {
    std::vector<GridColumn> c;
    c.push_back(column("kod", "Код", 70));
    // The full-name header orders only the buyer window, and only on a left click.
    c.push_back(column("namep", "Наименование получателя", 240, buyer ? schema::pol::kByName : nullptr, false));
    // This header sets the order by short name on either mouse button in both windows. It is also
    // their opening order, so a click here brings back the order the window started with.
    c.push_back(column("kname", "Краткое наим. получ.", 170, schema::pol::kByShortName));
    c.push_back(column("nambank", "Название банка", 180));
    c.push_back(column("schet", "Рассчетный счет", 160));
    c.push_back(column("korschet", "Корр. счет", 160));
    c.push_back(column("adres", "Адрес", 240));
    c.push_back(column("bik", "БИК", 90));
    c.push_back(column("inn", "ИНН", 110));
    c.push_back(column("kpp", "КПП", 90));
    c.push_back(column("okpo", "ОКПО", 100));
    c.push_back(column("okonh", "ОКОНХ", 100));
    c.push_back(column("telef", "Телефон", 130));
    return c;
}

// The kind alone picks the size: 1000 x 660 for Wide, 780 x 500 otherwise. The name becomes the
// key that directoryDescription compares and the objectName of the window.
ui::ScreenLayout layoutOf(const char* name, LayoutKind kind) {
    const bool wide = kind == LayoutKind::Wide;
    return ui::ScreenLayout{kind, name, wide ? QSize(1000, 660) : QSize(780, 500), 4};
}

// The braces fill DirectoryDescription by position, so the values must follow the order of its
// fields. The compiler would accept the two bools at the end, `searchEditMenu` and `modal`, in the
// wrong order.
DirectoryDescription supplier(const char* name, LayoutKind kind, SupplierWindow window) {
    DirectoryDescription d{layoutOf(name, kind),
                           "post",
                           QStringLiteral("Справочник поставщиков"),
                           supplierColumns(window),
                           schema::post::kByName,
                           true,
                           QStringLiteral("Поиск по наименованию"),
                           "namep",
                           schema::post::kByName,
                           SearchSlot::Suppliers,
                           std::nullopt,
                           window != SupplierWindow::Seller,
                           true};
    // Upkeep matches neither test and keeps the empty choice from above, which makes the window
    // show "Выход" instead of "Ввод" and leaves Enter in the grid without a choice.
    if (window == SupplierWindow::Seller) d.choice = Choice::Seller;
    if (window == SupplierWindow::Consignor) d.choice = Choice::Consignor;
    return d;
}

// Both windows open in the order by short name and search the same field. `isBuyer` picks the
// columns and the choice, and the search box has the edit menu only when it is false.
DirectoryDescription buyer(const char* name, LayoutKind kind, bool isBuyer) {
    return DirectoryDescription{layoutOf(name, kind),
                                "pol",
                                QStringLiteral("Справочник получателей"),
                                buyerColumns(isBuyer),
                                schema::pol::kByShortName,
                                true,
                                QStringLiteral("Поиск по кр. наименованию"),
                                "kname",
                                schema::pol::kByShortName,
                                SearchSlot::Buyers,
                                isBuyer ? Choice::Buyer : Choice::Consignee,
                                !isBuyer,
                                true};
}

// One window serves both layouts, so the kind is fixed at Normal and the size at 700 x 480. It
// opens and searches by name; the code order is reached only through the headers.
DirectoryDescription goods() {
    // The price header sets the order by code, as the code header does.
    std::vector<GridColumn> columns{column("kod", "Код товара", 110, schema::tovar::kByCode),
                                    column("namtovar", "Наименование товара", 0, schema::tovar::kByName),
                                    column("price", "Цена товара", 150, schema::tovar::kByCode, true, true, ColumnKind::Money)};
    return DirectoryDescription{ui::ScreenLayout{LayoutKind::Normal, "tovq", QSize(700, 480), 4},
                                "tovar",
                                QStringLiteral("Справочник товаров"),
                                std::move(columns),
                                schema::tovar::kByName,
                                true,
                                QStringLiteral("Поиск по наименованию"),
                                "namtovar",
                                schema::tovar::kByName,
                                SearchSlot::Goods,
                                Choice::Goods,
                                true,
                                true};
}

// "dop" and "dopq" differ in their names alone: kind, size and columns are the same. The window
// opens ordered by code, yet the search goes through the text order on `dopoln`. Its search text
// is held in the slot that the supplier windows use.
DirectoryDescription supplements(const char* name) {
    std::vector<GridColumn> columns{column("ndop", "Код дополнения", 130, schema::dopol::kByCode),
                                    column("dopoln", "Дополнение", 0, schema::dopol::kByText)};
    // Opens on the record the table stands on, and does not make its caller wait.
    return DirectoryDescription{ui::ScreenLayout{LayoutKind::Normal, name, QSize(700, 480), 4},
                                "dopol",
                                QStringLiteral("Справочник дополнений"),
                                std::move(columns),
                                schema::dopol::kByCode,
                                false,
                                QStringLiteral("Поиск по дополнению"),
                                "dopoln",
                                schema::dopol::kByText,
                                SearchSlot::Suppliers,
                                Choice::Supplement,
                                true,
                                false};
}

// Makes 13 descriptions, one for each window name. The names must stay unique, because the lookup
// returns the first match and a second "post" would never be reached.
std::vector<DirectoryDescription> build() {
    std::vector<DirectoryDescription> d;
    d.push_back(supplier("post", LayoutKind::Normal, SupplierWindow::Seller));
    d.push_back(supplier("postq", LayoutKind::Wide, SupplierWindow::Seller));
    d.push_back(supplier("post2", LayoutKind::Normal, SupplierWindow::Consignor));
    d.push_back(supplier("post2q", LayoutKind::Wide, SupplierWindow::Consignor));
    d.push_back(supplier("post1", LayoutKind::Normal, SupplierWindow::Upkeep));
    d.push_back(supplier("post1q", LayoutKind::Wide, SupplierWindow::Upkeep));
    d.push_back(buyer("pol", LayoutKind::Normal, true));
    d.push_back(buyer("polq", LayoutKind::Wide, true));
    d.push_back(buyer("pol2", LayoutKind::Normal, false));
    d.push_back(buyer("pol2q", LayoutKind::Wide, false));
    d.push_back(goods());
    d.push_back(supplements("dop"));
    d.push_back(supplements("dopq"));
    return d;
}

}  // namespace

// Built on the first call and constant from then on, so a reference to an entry stays valid until
// the program ends. DirectoryWindow relies on this: it keeps a reference to its description, not a
// copy.
const std::vector<DirectoryDescription>& directoryDescriptions() {
    static const std::vector<DirectoryDescription> descriptions = build();
    return descriptions;
}

// Compares the text of the names, not the pointers, so a name from another source file matches
// too. The result needs no check by the caller, because an unknown name does not return.
const DirectoryDescription& directoryDescription(const char* name) {
    for (const DirectoryDescription& d : directoryDescriptions()) {
        if (std::strcmp(d.layout.name, name) == 0) return d;
    }
    // Ends the program. A name added to the entry points but not to build() shows up here the
    // first time its window is opened.
    qFatal("no directory window named %s", name);
}

}  // namespace directories
