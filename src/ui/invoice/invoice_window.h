#pragma once
// The invoice window: the header of one invoice record (`regist`, the record at `poz1`)
// and the grid of its lines (`scheta`, the lines of `regnomer` in the order they were
// added). Every box is bound to its field and writes it as soon as the user leaves it;
// there is no save step. Each time the window becomes active again the line restriction
// is applied anew and every control re-reads its field, so what a directory window wrote
// shows at once.
//
// The directory windows and printing are connected through InvoiceHooks: each hook gets
// the invoice window as its parent and the window's layout. A hook left unset does
// nothing.

#include "invoice/invoice_lines.h"
#include "state/app_state.h"
#include "widgets/binding.h"
#include "widgets/grid.h"
#include "widgets/screen_layout.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace invoice {

class LineGridView;

// The window's two layouts: "schfak" and the wide "schfakq".
const ui::ScreenLayout& invoiceLayout(bool wide);

// The 13 columns of the line grid, in their order on the screen.
const std::vector<ui::GridColumn>& lineColumns();

struct InvoiceHooks {
    using Open = std::function<void(QWidget* parent, const ui::ScreenLayout& layout)>;
    // The choices of the directories: the seller (double click on "Поставщик"), the
    // consignor (single click on "Грузоотправитель"), the buyer (double click on
    // "Покупатель"), the consignee (single click on "Грузополучатель"), the supplements
    // (double click on "Дополнения") and the goods of the current line (double click on a
    // "Товар" cell).
    Open openSeller, openConsignor, openBuyer, openConsignee, openSupplements, openGoods;
    // "Документ": prints the invoice, or previews it when `preview` ("Просмотр") is set.
    std::function<void(QWidget* parent, const ui::ScreenLayout& layout, bool preview)> printDocument;
};

class InvoiceWindow : public QDialog {
    Q_OBJECT
public:
    InvoiceWindow(AppState& state, const ui::ScreenLayout& layout, InvoiceHooks hooks, QWidget* parent = nullptr);
    ~InvoiceWindow() override;

    // Opens the window on `poz1` and `regnomer` and returns when it has closed.
    static void run(AppState& state, const ui::ScreenLayout& layout, const InvoiceHooks& hooks, QWidget* parent);

    const ui::ScreenLayout& layout() const { return layout_; }
    // What the window was given (printing reopens the window with the same hooks).
    const InvoiceHooks& hooks() const { return hooks_; }
    // The header box bound to `field` (nullptr for another name).
    QLineEdit* box(const char* field) const;
    QCheckBox* advanceBox() const { return advance_; }
    QCheckBox* previewBox() const { return preview_; }
    QLineEdit* exciseBox() const { return excise_; }
    bool previewChecked() const;
    ui::GridView* lines() const;
    ui::GridModel* lineModel() const { return model_; }
    QPushButton* button(const char* objectName) const;

    // The window's actions, as its buttons run them.
    void addLine();
    void deleteLine();
    void recalculateTotals();
    void openCorrection();
    void printDocument();
    // The line restriction again and every control re-reads its field.
    void reactivate();
    // Writes every box the user changed and has not left yet (before another window opens
    // and when this one closes).
    void commitEdits();

    void done(int result) override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildScreen();
    void readBoxes();
    void openDirectory(const InvoiceHooks::Open& hook);
    void readUntouchedBoxes();
    void tell(const QString& message);
    void fail(const QString& message);
    data::TableLease openTable(const char* name);

    AppState& state_;
    ui::ScreenLayout layout_;
    InvoiceHooks hooks_;
    data::TableLease regist_;
    data::TableLease scheta_;
    std::vector<QString> openedTables_;  // tables this window opened, closed when it closes
    QString linesFault_;  // why the line table could not be opened

    std::unique_ptr<ui::BoxGroup> boxes_;  // the header boxes and the excise box
    QCheckBox* advance_ = nullptr;
    QCheckBox* preview_ = nullptr;
    QLineEdit* excise_ = nullptr;
    ui::GridModel* model_ = nullptr;
    LineGridView* grid_ = nullptr;
    bool opened_ = false;
    int childWindows_ = 0;  // windows this one opened that are still up
};

}  // namespace invoice
