// The plain view of a whole table that reindexing shows: every field a column, every record
// not marked deleted a row in storage order, each cell editable and written at once.
#include "maintenance/maintenance_windows.h"

#include "format/formats.h"
#include "widgets/error_handler.h"

#include "data/table.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

#include <vector>

namespace maintenance {

// Maps a table's fields and records onto a Qt table model through two index lists and puts that
// model in a dialog. columns_ holds field indexes and rows_ holds record numbers counted from 1;
// both are filled once in the constructor, so a record added or marked deleted later does not
// change the grid. data() reads the table at each call and gives one text for showing and editing.
// setData() parses such a text by field type, moves the table to the record, writes the value and
// emits dataChanged. The dialog owns the model and, through it, the lease on the table.
class PlainTableModel : public QAbstractTableModel {
public:
    PlainTableModel(data::TableLease table, QWidget* owner) : table_(std::move(table)), owner_(owner) {
        for (std::size_t i = 0; i < table_->fields().size(); ++i) {
            if (table_->fields()[i].type != '0' && !table_->fields()[i].isSystem()) columns_.push_back(int(i));
        }
        for (std::uint32_t p = 1; p <= table_->recordCount(); ++p) {
            if (!table_->record(p).isDeleted()) rows_.push_back(p);
        }
    }

    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(rows_.size()); }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(columns_.size()); }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (role != Qt::DisplayRole) return {};
        if (orientation == Qt::Horizontal) return field(section).name;
        // Rows are numbered by their place in the view, not by record: with record 2 marked
        // deleted, record 3 carries the number 2.
        return section + 1;
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags f = QAbstractTableModel::flags(index);
        if (!table_->readOnly() && !field(index.column()).isMemo()) f |= Qt::ItemIsEditable;
        return f;
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
        const data::Field& f = field(index.column());
        const data::Value v = table_->record(rows_[std::size_t(index.row())]).value(columns_[std::size_t(index.column())]);
        switch (f.type) {
        case 'D': return format::formatDate(v.toDate());
        case 'L': return v.toBool() ? QStringLiteral("Да") : QStringLiteral("Нет");
        case 'N': case 'F': case 'I': case 'Y': case 'B': return v.toDecimal(f.decimals).toQString();
        default: {
            QString text = v.toText();
            while (!text.isEmpty() && text.back() == QLatin1Char(' ')) text.chop(1);
            return text;
        }
        }
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (!index.isValid() || role != Qt::EditRole) return false;
        const data::Field& f = field(index.column());
        const QString text = value.toString();
        data::Value v;
        switch (f.type) {
        case 'D': {
            const QDate d = format::parseDate(text);
            // Text that is neither blank nor a date is refused before the table is touched; for
            // blank text the value parseDate returned is written as it is.
            if (!text.trimmed().isEmpty() && !d.isValid()) return refuse(QStringLiteral("«%1» не является датой (поле %2)").arg(text, f.name));
            v = d;
            break;
        }
        case 'L': {
            // Lowered first, so the «Да» that data() hands the editor comes back as true. Whatever
            // is not listed, «Нет» and blank text included, is stored as false without a refusal.
            const QString t = text.trimmed().toLower();
            v = t == QStringLiteral("да") || t == QStringLiteral("t") || t == QStringLiteral("y") || t == QStringLiteral("1") ||
                t == QStringLiteral("истина");
            break;
        }
        case 'N': case 'F': case 'I': case 'Y': case 'B': {
            if (text.trimmed().isEmpty()) {
                v = data::Decimal();
                break;
            }
            const auto d = format::parseNumber(text);
            if (!d) return refuse(QStringLiteral("«%1» не является числом (поле %2)").arg(text, f.name));
            v = *d;
            break;
        }
        default: v = text;
        }
        // setValue names only the field, so the table must stand on the record first; rows_ turns
        // the view's row into the record number.
        table_->go(rows_[std::size_t(index.row())]);
        if (!ui::check(owner_, table_->setValue(f.name, v))) return false;
        Q_EMIT dataChanged(index, index);
        return true;
    }

private:
    // A model column is not a field index: when field 1 is left out, columns_ starts 0, 2 and
    // model column 1 is field 2.
    const data::Field& field(int column) const { return table_->fields()[std::size_t(columns_[std::size_t(column)])]; }
    bool refuse(const QString& message) const {
        ui::err(owner_, message);
        return false;
    }

    data::TableLease table_;
    QWidget* owner_;
    std::vector<int> columns_;
    std::vector<std::uint32_t> rows_;
};

PlainTableView::PlainTableView(data::TableLease table, QWidget* parent) : QDialog(parent) {
    // Taken before the lease is moved into the model below.
    const QString name = table->name();
    setObjectName(QStringLiteral("reind_") + name);
    setWindowTitle(name);
    setModal(true);
    resize(760, 480);
    auto* layout = new QVBoxLayout(this);
    view_ = new QTableView(this);
    view_->setObjectName(QStringLiteral("table"));
    model_ = new PlainTableModel(std::move(table), this);
    view_->setModel(model_);
    view_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Each column as wide as its name and values (the first thousand rows), so that a value
    // is not cut; a very long text keeps a column no wider than half the window.
    view_->resizeColumnsToContents();
    const int widest = width() / 2;
    for (int c = 0; c < model_->columnCount(QModelIndex()); ++c)
        if (view_->columnWidth(c) > widest) view_->setColumnWidth(c, widest);
    layout->addWidget(view_);
}

PlainTableView::~PlainTableView() {
    // The model lets go of its table with the view.
    view_->setModel(nullptr);
    // The model has no Qt parent, since the dialog is passed to it only as the owner of its
    // messages; it must be deleted here, and its lease on the table ends with it.
    delete model_;
}

}  // namespace maintenance
