/*
 * Presents the visible rows of the invoice table to Qt views and writes cell edits straight into
 * the record. A read goes from the row through positionAt() to a storage position, then to the
 * field that `fieldIndexes_` gives for the column. A write goes through setData() to the table,
 * whose observer calls onTableChange(); that either redraws the rows or resets the model. `rows_`
 * is the count last announced to the views, so after construction it changes only inside a model
 * reset, and a reset caused during a write is queued.
 */
#include "journal/journal_model.h"

#include "format/formats.h"

#include <QBrush>
#include <QMetaObject>

#include <variant>

namespace journal {

const std::vector<JournalColumn>& journalColumns() {
    static const std::vector<JournalColumn> columns = {
        {"nomer", QStringLiteral("№ СФ"), ColumnKind::Number, false, 1, 2, 1},
        {"dats", QStringLiteral("Дата"), ColumnKind::Date, true, 2, 1, 2},
        {"postav", QStringLiteral("Поставщик"), ColumnKind::Text, true, 3, 0, 3},
        {"pokup", QStringLiteral("Покупатель"), ColumnKind::Text, true, 4, 0, 4},
        {"summands", QStringLiteral("Сумма с НДС"), ColumnKind::Money, true, 0, 0, 0},
    };
    return columns;
}

// Builds the amount from decimal digits in an integer count of hundredths, so no binary rounding
// occurs. For "-1 234,5" the sign is taken off, the rest becomes "1234.5", the fraction "5" is
// padded to "50", and 123450 units at scale 2 give -1234.50. One side of the point may be empty:
// ".5" is 0.50 and "5." is 5.00, but a lone point or sign is rejected.
std::optional<data::Decimal> parseMoney(const QString& text) {
    QString digits = text.trimmed();
    if (digits.isEmpty()) return data::Decimal(0, 2);
    int sign = 1;
    if (digits.startsWith(QLatin1Char('-')) || digits.startsWith(QLatin1Char('+'))) {
        if (digits.startsWith(QLatin1Char('-'))) sign = -1;
        digits.remove(0, 1);
    }
    digits.remove(QLatin1Char(' '));
    digits.replace(QLatin1Char(','), QLatin1Char('.'));
    const qsizetype point = digits.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? digits : digits.left(point);
    const QString fraction = point < 0 ? QString() : digits.mid(point + 1);
    if (whole.isEmpty() && fraction.isEmpty()) return std::nullopt;
    // Twelve digits plus two make at most 14, so `units` cannot overflow 64 bits. Leading zeros
    // count towards the twelve.
    if (whole.size() > 12 || fraction.size() > 2) return std::nullopt;
    // This also catches a second point, which ends up in the fraction, and a second sign, which
    // stays in the whole part.
    for (QChar c : whole + fraction) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    }
    std::int64_t units = 0;
    for (QChar c : whole) units = units * 10 + (c.unicode() - '0');
    const QString cents = (fraction + QStringLiteral("00")).left(2);
    for (QChar c : cents) units = units * 10 + (c.unicode() - '0');
    const data::Decimal money(units, 2);
    return sign < 0 ? -money : money;
}

// A null table is allowed and gives a model with columns but no rows. `fieldIndexes_` runs
// parallel to `columns_`, and a column with index -1 shows nothing in data().
JournalModel::JournalModel(data::Table* table, std::vector<JournalColumn> columns,
                           std::function<std::uint32_t()> highlightPosition, std::function<QColor()> highlightColour,
                           QObject* parent)
    : QAbstractTableModel(parent),
      table_(table),
      columns_(std::move(columns)),
      highlightPosition_(std::move(highlightPosition)),
      highlightColour_(std::move(highlightColour)) {
    for (const JournalColumn& c : columns_) {
        fieldIndexes_.push_back(table_ ? table_->fieldIndex(QLatin1String(c.field)) : -1);
    }
    if (table_) {
        rows_ = table_->visibleCount();
        observer_ = table_->addObserver([this](const data::TableChange& change) { onTableChange(change); });
    }
}

JournalModel::~JournalModel() { detach(); }

// Can be called more than once; the destructor calls it again. The reset tells the views that the
// rows are gone, and with `table_` null positionAt() returns 0, so later reads and edits do
// nothing.
void JournalModel::detach() {
    if (table_ && observer_) table_->removeObserver(observer_);
    observer_ = 0;
    if (table_) {
        beginResetModel();
        table_ = nullptr;
        rows_ = 0;
        endResetModel();
    }
}

int JournalModel::columnOf(const char* field) const {
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        if (qstrcmp(columns_[i].field, field) == 0) return int(i);
    }
    return -1;
}

// The row is checked against the table's own count as well as `rows_`, because the table may
// already have shrunk while a queued reset has not yet told the views.
std::uint32_t JournalModel::positionAt(int row) const {
    if (!table_ || row < 0 || row >= rows_ || row >= table_->visibleCount()) return 0;
    return table_->visibleAt(row);
}

int JournalModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int JournalModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(columns_.size()); }

namespace {

QString trimmedRight(QString text) {
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1) == QLatin1Char(' ')) --n;
    text.truncate(n);
    return text;
}

// `scale` matters only for a value that is not already a Decimal; a stored Decimal keeps its own
// scale.
data::Decimal decimalOf(const data::Value& value, int scale) {
    if (const auto* d = std::get_if<data::Decimal>(&value)) return *d;
    return value.toDecimal(scale);
}

}  // namespace

QVariant JournalModel::data(const QModelIndex& index, int role) const {
    const std::uint32_t position = positionAt(index.row());
    if (position == 0 || index.column() < 0 || index.column() >= int(columns_.size())) return {};
    const JournalColumn& column = columns_[std::size_t(index.column())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        const int field = fieldIndexes_[std::size_t(index.column())];
        if (field < 0) return {};
        const data::Value value = table_->record(position).value(field);
        switch (column.kind) {
        case ColumnKind::Number: return decimalOf(value, 0).toQString();
        case ColumnKind::Date: return ui::formatDate(value.toDate());
        case ColumnKind::Text: return trimmedRight(value.toText());
        case ColumnKind::Money: {
            const QString money = ui::formatMoney(decimalOf(value, 2));
            // The editor starts from the amount without outer blanks, while the cell shows it
            // exactly as formatted.
            return role == Qt::EditRole ? money.trimmed() : money;
        }
        }
        return {};
    }
    case Qt::BackgroundRole:
        // The comparison uses the storage position, not the row, so the highlight stays with its
        // record when the order changes. Without either callback the background is white.
        return QBrush(highlightPosition_ && position == highlightPosition_() && highlightColour_ ? highlightColour_()
                                                                                                  : QColor(Qt::white));
    case Qt::ForegroundRole: return QBrush(QColor(Qt::black));
    case Qt::TextAlignmentRole:
        if (column.kind == ColumnKind::Number || column.kind == ColumnKind::Money) {
            return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        }
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    default: return {};
    }
}

QVariant JournalModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
    if (section < 0 || section >= int(columns_.size())) return {};
    return columns_[std::size_t(section)].header;
}

Qt::ItemFlags JournalModel::flags(const QModelIndex& index) const {
    if (!index.isValid() || index.column() >= int(columns_.size())) return Qt::NoItemFlags;
    // A column that is not editable gets no flags at all, so its cells cannot be selected or
    // become current either.
    if (!columns_[std::size_t(index.column())].editable) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

// Parses the text by the kind of the column, moves the cursor to the record and stores the value.
// Rejected text returns before the cursor moves, so it changes nothing in the table.
bool JournalModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole) return false;
    const std::uint32_t position = positionAt(index.row());
    if (position == 0 || !(flags(index) & Qt::ItemIsEditable)) return false;
    const JournalColumn& column = columns_[std::size_t(index.column())];
    const QString text = value.toString();

    data::Value stored;
    switch (column.kind) {
    case ColumnKind::Date: {
        const QString trimmed = text.trimmed();
        QDate date;
        // Empty text skips the parsing and stores a null date, which is how a date is cleared.
        if (!trimmed.isEmpty()) {
            date = ui::parseDate(trimmed);
            if (!date.isValid()) {
                Q_EMIT valueRejected(QStringLiteral("Неверная дата: «%1». Введите дату в виде %2.")
                                         .arg(trimmed, ui::shortDateFormat()));
                return false;
            }
        }
        stored = date;
        break;
    }
    case ColumnKind::Money: {
        const std::optional<data::Decimal> money = parseMoney(text);
        if (!money) {
            Q_EMIT valueRejected(QStringLiteral("Неверная сумма: «%1». Допускается до 12 цифр до точки и 2 после.")
                                     .arg(text.trimmed()));
            return false;
        }
        stored = *money;
        break;
    }
    case ColumnKind::Text: stored = text; break;
    // Number cells are refused here even if a column list marks them as editable.
    case ColumnKind::Number: return false;
    }

    // setValue() is given a field but no position, so the cursor has to be on the edited record
    // first.
    if (table_->position() != position) table_->go(position);
    // The flag covers only the write itself, so that a table change reported during it makes
    // onTableChange() queue the reset.
    writing_ = true;
    const data::Status status = table_->setValue(QLatin1String(column.field), stored);
    writing_ = false;
    if (!status.ok()) {
        Q_EMIT writeFailed(status.message());
        return false;
    }
    // The value went in, with "?" for the characters the code page lacks: the user is told.
    if (!status.note().isEmpty()) Q_EMIT valueRejected(status.note());
    // With a reset pending, the row may no longer belong to this record, and the reset redraws
    // everything anyway.
    if (!resetPending_) {
        const int row = index.row();
        Q_EMIT dataChanged(this->index(row, 0), this->index(row, int(columns_.size()) - 1));
    }
    return true;
}

// Cursor moves change no rows. A changed record with the same row count needs only a redraw; any
// other change resets the model. If a new date takes an invoice out of a view of 30 rows, the
// table counts 29 against `rows_` 30, so a reset follows.
void JournalModel::onTableChange(const data::TableChange& change) {
    switch (change.kind) {
    case data::TableChange::CursorMoved: return;
    case data::TableChange::RecordChanged:
        if (!resetPending_ && table_->visibleCount() == rows_) {
            // The record may have moved in the active order or left the restriction while
            // another entered: redraw every row and let the window find the cursor again.
            if (rows_ > 0) Q_EMIT dataChanged(index(0, 0), index(rows_ - 1, int(columns_.size()) - 1));
            Q_EMIT rowsRearranged();
            return;
        }
        break;
    default: break;
    }
    if (writing_) {
        scheduleReset();  // never reset under the editor that is committing
    } else {
        resetNow();
    }
}

// Several changes before the event loop runs share one queued reset.
void JournalModel::scheduleReset() {
    if (resetPending_) return;
    resetPending_ = true;
    QMetaObject::invokeMethod(this, &JournalModel::resetNow, Qt::QueuedConnection);
}

void JournalModel::resetNow() {
    beginResetModel();
    // The flag and the count are both updated before endResetModel(), so slots on modelReset
    // already see the new state. A queued call that arrives after detach() finds no table and
    // reports zero rows.
    resetPending_ = false;
    rows_ = table_ ? table_->visibleCount() : 0;
    endResetModel();
}

}  // namespace journal
