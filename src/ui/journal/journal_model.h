#pragma once
// The journal list: a table model over the invoice table's visible rows in the active
// order, and the column list that says what each column shows, whether it can be edited,
// and which order a click or right-click on its header selects.
//
// The model copies nothing per row: rowCount() and data() read the table's visible list
// and the record bytes directly, so a month of a large journal costs only the rows drawn.
// The table's cursor is the source of truth for the current row; the window keeps the
// view's current index in step with it.

#include "data/decimal.h"
#include "data/table.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace journal {

enum class ColumnKind { Number, Date, Text, Money };

struct JournalColumn {
    const char* field;   // field of `regist`
    QString header;
    ColumnKind kind;
    bool editable;       // false: the cell cannot be entered, edited, double- or right-clicked
    const char* clickOrder;  // tag of the order a header click selects; nullptr: nothing happens
    const char* rightClickOrderNormal;
    const char* rightClickOrderWide;
};

// The five columns of the journal list, in display order.
const std::vector<JournalColumn>& journalColumns();

// The money mask "### ### ### ###.##" read back: blanks between groups allowed, a sign,
// at most twelve digits before the point and two after. Empty text is zero.
std::optional<data::Decimal> parseMoney(const QString& text);

class JournalModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // `highlightPosition` gives the storage position drawn with `highlightColour`
    // (read on every paint, so a new value shows at the next redraw).
    JournalModel(data::Table* table, std::vector<JournalColumn> columns,
                 std::function<std::uint32_t()> highlightPosition, std::function<QColor()> highlightColour,
                 QObject* parent = nullptr);
    ~JournalModel() override;

    // Stops listening to the table (before the table closes).
    void detach();

    data::Table* table() const { return table_; }
    const std::vector<JournalColumn>& columns() const { return columns_; }
    const JournalColumn& column(int index) const { return columns_[std::size_t(index)]; }
    // The column showing `field`, or -1.
    int columnOf(const char* field) const;
    // The storage position shown in `row`; 0 outside the rows.
    std::uint32_t positionAt(int row) const;
    // True while a change of the table is waiting to be shown (a reset comes shortly).
    bool resetPending() const { return resetPending_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Writes the cell's field of its record at once (moving the table's cursor to the
    // record first when it is elsewhere). A value that does not parse writes nothing and is
    // reported by valueRejected(); a failed write by writeFailed().
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

Q_SIGNALS:
    void valueRejected(const QString& message);
    void writeFailed(const QString& message);
    // The records or their order changed without a change of the row count: the rows may
    // show other records now.
    void rowsRearranged();

private:
    void onTableChange(const data::TableChange& change);
    void resetNow();
    void scheduleReset();

    data::Table* table_;
    std::vector<JournalColumn> columns_;
    std::vector<int> fieldIndexes_;
    std::function<std::uint32_t()> highlightPosition_;
    std::function<QColor()> highlightColour_;
    int observer_ = 0;
    int rows_ = 0;  // the row count the views know
    bool writing_ = false;
    bool resetPending_ = false;
};

}  // namespace journal
