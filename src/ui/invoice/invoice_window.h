#pragma once
// The invoice window: the header of one invoice record (`regist`, the record at `poz1`)
// and the grid of its lines (`scheta`, the lines of `regnomer` in the order they were
// added). Every box is bound to its field and writes it as soon as the user leaves it;
// there is no save step. Each time the window becomes active again the line restriction
// is applied anew and every control re-reads its field, so what a directory window wrote
// shows at once.
//
// The directory windows are connected through InvoiceHooks: each hook gets the invoice
// window as its parent and the window's layout. A hook left unset does nothing. Printing
// is not the window's: "Документ" asks the invoice sequence that runs the window
// (app/invoice_sequence.h) for the preview or the printer, and awaitRequest() returns it.

#include "invoice/invoice_lines.h"
#include "state/app_state.h"
#include "widgets/binding.h"
#include "widgets/grid.h"
#include "widgets/screen_layout.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QEventLoop;
class QLineEdit;
class QPushButton;

namespace invoice {

class LineGridView;

// The window's two layouts: "schfak" and the wide "schfakq".
const ui::ScreenLayout& invoiceLayout(bool wide);

// The 13 columns of the line grid, in their order on the screen.
const std::vector<ui::GridColumn>& lineColumns();

// The slices of the program state the invoice window works with: the session (the database,
// the highlight colour `svt1`) and the journal's place (`poz1`, `regnomer`, the line mark
// `aa`).
struct InvoiceSlices {
    InvoiceSlices(state::Session& sessionSlice, state::JournalPlace& journalSlice)
        : session(sessionSlice), journal(journalSlice) {}
    InvoiceSlices(AppState& state) : InvoiceSlices(state.session, state.journal) {}  // NOLINT: implicit on purpose
    state::Session& session;
    state::JournalPlace& journal;
};

// What the window hands back to the sequence that runs it.
enum class InvoiceRequest {
    Closed,   // closed by "ОК", the close box or another window closing it
    Preview,  // "Документ" with "Просмотр" checked: the window stays open for the preview
    Print,    // "Документ" without it: the window stays open for the printer dialog
};

struct InvoiceHooks {
    using Open = std::function<void(QWidget* parent, const ui::ScreenLayout& layout)>;
    // The choices of the directories: the seller (double click on "Поставщик"), the
    // consignor (single click on "Грузоотправитель"), the buyer (double click on
    // "Покупатель"), the consignee (single click on "Грузополучатель"), the supplements
    // (double click on "Дополнения") and the goods of the current line (double click on a
    // "Товар" cell).
    Open openSeller, openConsignor, openBuyer, openConsignee, openSupplements, openGoods;
};

class InvoiceWindow : public QDialog {
    Q_OBJECT
public:
    InvoiceWindow(InvoiceSlices state, const ui::ScreenLayout& layout, InvoiceHooks hooks, QWidget* parent = nullptr);
    ~InvoiceWindow() override;

    // Shows the window modally on `poz1` and `regnomer` (or goes on with it when it is up)
    // and returns when it has closed or when "Документ" asks for printing; for printing the
    // window stays open. A window that has closed returns Closed at once.
    InvoiceRequest awaitRequest();

    const ui::ScreenLayout& layout() const { return layout_; }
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
    // "Документ": the edits written, the preview or the printer asked for (awaitRequest()
    // returns); outside awaitRequest() nothing is printed.
    void printDocument();
    // With the current-law setting, "Документ" → "Электронный счет-фактура": the invoice
    // as the tax service's XML file, in a file the user names (invoice/einvoice_save.h).
    void saveElectronic();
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

    InvoiceSlices state_;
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
    QPointer<QEventLoop> awaiting_;  // the loop of awaitRequest() while it runs
    InvoiceRequest request_ = InvoiceRequest::Closed;
    bool closed_ = false;
};

}  // namespace invoice
