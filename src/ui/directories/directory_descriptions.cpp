// The directory windows as data: each is a description of the one directory window.

#include "data/schema.h"
#include "directories/directory_window.h"

#include <cstring>

namespace directories {
namespace {

namespace schema = data::schema;
using ui::GridColumn;
using ui::LayoutKind;

// What a column's header orders: `click` on a left click and, unless `leftOnly`, on a
// right click too.
struct HeaderOrders {
    // Null leaves the header without an order, which is what a column gets when `column` is called
    // without orders.
    const char* click = nullptr;
    bool leftOnly = false;
};

// A column as wide in both layouts.
GridColumn column(ui::FieldBinding cell, int width, HeaderOrders orders = {}) {
    // The default passes the same order to both buttons: `{.click = kByName}` orders on a left and
    // on a right click. With `leftOnly` the right click gets null, whatever `click` holds.
    const char* right = orders.leftOnly ? nullptr : orders.click;
    // Width and right-click order are pairs, one value per layout. Repeating the value makes the
    // layouts agree: 70 becomes {70, 70}.
    return GridColumn{std::move(cell), {.width = {width, width}, .clickOrder = orders.click, .rightClickOrder = {right, right}}};
}

// A text cell edited in place.
ui::FieldBinding text(const char* field, const char* caption) { return {.field = field, .caption = QString::fromUtf8(caption)}; }

// The bank, address, codes and telephone of a supplier or a buyer, in their order. The
// accounts and codes are as wide as every digit their fields hold at the program's font.
void addDetails(std::vector<GridColumn>& c) {
    // The columns are appended at the end of `c`, so the place of the call decides where the block
    // stands. Both `post` and `pol` are read through these ten field names; a field renamed in one
    // table needs a list of its own.
    c.push_back(column(text("nambank", "Название банка"), 180));
    c.push_back(column(text("schet", "Рассчетный счет"), 225));
    c.push_back(column(text("korschet", "Корр. счет"), 225));
    c.push_back(column(text("adres", "Адрес"), 240));
    c.push_back(column(text("bik", "БИК"), 105));
    c.push_back(column(text("inn", "ИНН"), 135));
    c.push_back(column(text("kpp", "КПП"), 105));
    c.push_back(column(text("okpo", "ОКПО"), 115));
    c.push_back(column(text("okonh", "ОКОНХ"), 115));
    c.push_back(column(text("telef", "Телефон"), 130));
}

// Three uses of the one `post` table. The value decides which columns are shown, which of them
// offer the edit menu, whether the window makes a choice and whether its search box has a menu.
enum class SupplierWindow { Seller, Consignor, Upkeep };

// Starts from code and name, adds what the window needs and keeps the shared details in the
// middle. The seller window ends up with 15 columns, the upkeep window with 14 and the consignor
// window with 12.
std::vector<GridColumn> supplierColumns(SupplierWindow window) {
    const bool seller = window == SupplierWindow::Seller;
    const bool upkeep = window == SupplierWindow::Upkeep;
    std::vector<GridColumn> c;
    c.push_back(column(text("kod", "Код"), 70));
    c.push_back(column(text("namep", "Наименование поставщика"), 240, {.click = schema::post::kByName}));
    // The short name is shown and edited only where the seller is chosen.
    if (seller) c.push_back(column({.field = "knam", .caption = QStringLiteral("Краткое наименование"), .editMenu = false}, 160));
    addDetails(c);
    if (window != SupplierWindow::Consignor) {
        // The director and the accountant are left out for a consignor. The seller window offers
        // the edit menu on these two cells, the upkeep window does not.
        c.push_back(column({.field = "dir", .caption = QStringLiteral("Директор"), .editMenu = !upkeep}, 160));
        c.push_back(column({.field = "bux", .caption = QStringLiteral("Бухгалтер"), .editMenu = !upkeep}, 160));
    }
    return c;
}

// The buyer and the consignee windows show the same 13 columns; `buyer` changes only whether the
// full-name header sets an order.
std::vector<GridColumn> buyerColumns(bool buyer) {
    std::vector<GridColumn> c;
    c.push_back(column(text("kod", "Код"), 70));
    // The full-name header orders only the buyer window, and only on a left click.
    c.push_back(column(text("namep", "Наименование получателя"), 240,
                       {.click = buyer ? schema::pol::kByName : nullptr, .leftOnly = true}));
    // This header orders both windows on either button, by the same tag they open and search with.
    c.push_back(column(text("kname", "Краткое наим. получ."), 170, {.click = schema::pol::kByShortName}));
    addDetails(c);
    return c;
}

// Sizes the supplier and buyer windows: 1000 by 660 when wide, 780 by 500 otherwise. The goods and
// supplement windows set their own size and do not come through here.
ui::ScreenLayout layoutOf(const char* name, LayoutKind kind) {
    const bool wide = kind == LayoutKind::Wide;
    return ui::ScreenLayout{kind, name, wide ? QSize(1000, 660) : QSize(780, 500), 4};
}

DirectoryDescription supplier(const char* name, LayoutKind kind, SupplierWindow window) {
    // Stays empty for the upkeep window. `DirectoryWindow` then builds "Выход" in place of "Ввод",
    // and its `choose` returns without writing anything.
    std::optional<Choice> choice;
    if (window == SupplierWindow::Seller) choice = Choice::Seller;
    if (window == SupplierWindow::Consignor) choice = Choice::Consignor;
    // The window opens in the order its search uses. Only the seller window turns the search box's
    // menu off, which makes `DirectoryWindow` set `Qt::NoContextMenu` on it.
    return {.layout = layoutOf(name, kind),
            .table = "post",
            .caption = QStringLiteral("Справочник поставщиков"),
            .columns = supplierColumns(window),
            .openingOrder = schema::post::kByName,
            .searchCaption = QStringLiteral("Поиск по наименованию"),
            .searchField = "namep",
            .searchOrder = schema::post::kByName,
            .searchSlot = SearchSlot::Suppliers,
            .choice = choice,
            .searchEditMenu = window != SupplierWindow::Seller};
}

// Unlike `supplier`, this always sets a choice, so there is no upkeep window for buyers. Opening
// order, search field and search order all go by the short name; changing one of them means
// changing the caption and the others with it.
DirectoryDescription buyer(const char* name, LayoutKind kind, bool isBuyer) {
    return {.layout = layoutOf(name, kind),
            .table = "pol",
            .caption = QStringLiteral("Справочник получателей"),
            .columns = buyerColumns(isBuyer),
            .openingOrder = schema::pol::kByShortName,
            .searchCaption = QStringLiteral("Поиск по кр. наименованию"),
            .searchField = "kname",
            .searchOrder = schema::pol::kByShortName,
            .searchSlot = SearchSlot::Buyers,
            .choice = isBuyer ? Choice::Buyer : Choice::Consignee,
            .searchEditMenu = !isBuyer};
}

// Takes no name or layout kind because `tovq` serves both invoice layouts, so the list holds it
// once.
DirectoryDescription goods() {
    // The price header sets the order by code, as the code header does.
    return {.layout = ui::ScreenLayout{LayoutKind::Normal, "tovq", QSize(700, 480), 4},
            .table = "tovar",
            .caption = QStringLiteral("Справочник товаров"),
            .columns = {column(text("kod", "Код товара"), 110, {.click = schema::tovar::kByCode}),
                        column(text("namtovar", "Наименование товара"), 0, {.click = schema::tovar::kByName}),
                        column({.field = "price", .caption = QStringLiteral("Цена товара"), .kind = ui::FieldKind::Money}, 150,
                               {.click = schema::tovar::kByCode})},
            .openingOrder = schema::tovar::kByName,
            .searchCaption = QStringLiteral("Поиск по наименованию"),
            .searchField = "namtovar",
            .searchOrder = schema::tovar::kByName,
            .searchSlot = SearchSlot::Goods,
            .choice = Choice::Goods};
}

// `dop` and `dopq` differ in name only; both get the normal layout at 700 by 480. Being modeless,
// the window ties itself to its parent's window and ends a choice with `close()` instead of
// `accept()`.
DirectoryDescription supplements(const char* name) {
    // Opens on the record the table stands on, and does not make its caller wait.
    return {.layout = ui::ScreenLayout{LayoutKind::Normal, name, QSize(700, 480), 4},
            .table = "dopol",
            .caption = QStringLiteral("Справочник дополнений"),
            .columns = {column(text("ndop", "Код дополнения"), 130, {.click = schema::dopol::kByCode}),
                        column(text("dopoln", "Дополнение"), 0, {.click = schema::dopol::kByText})},
            .openingOrder = schema::dopol::kByCode,
            .moveToFirst = false,
            .searchCaption = QStringLiteral("Поиск по дополнению"),
            .searchField = "dopoln",
            .searchOrder = schema::dopol::kByText,
            .searchSlot = SearchSlot::Suppliers,
            .choice = Choice::Supplement,
            .modal = false};
}

// Lists the 13 windows. The order does not matter to the lookup, but each name must appear once,
// since the first match wins. A new window can be opened by name only after it is added here.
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

// Built on the first call and kept until the program ends. Each `DirectoryWindow` holds a
// reference to its description, so the vector must not be changed or rebuilt afterwards; the const
// return keeps callers from doing so.
const std::vector<DirectoryDescription>& directoryDescriptions() {
    static const std::vector<DirectoryDescription> descriptions = build();
    return descriptions;
}

// Compares the characters, not the pointers, and needs the whole name to match: "post" does not
// find "postq". `name` must not be null.
const DirectoryDescription& directoryDescription(const char* name) {
    for (const DirectoryDescription& d : directoryDescriptions()) {
        if (std::strcmp(d.layout.name, name) == 0) return d;
    }
    // An unknown name is a programming mistake, not a user's error. `qFatal` ends the program, so
    // no value has to be returned here.
    qFatal("no directory window named %s", name);
}

}  // namespace directories
