/*
 * Carries one value between a table record and a line edit, as a FieldBinding describes it.
 * Outward, editText passes the record's value through textOf and its formatter; inward, writeBack
 * parses the typed text, checks its width and stores it, returning the outcome rather than showing
 * it. BoundBox ties both paths to one edit and relies on the edit's modified flag to know of
 * unsaved typing. BoxGroup builds a window's boxes and connects leaving an editable box to its
 * write; it must be destroyed while the edits still exist.
 */
#include "widgets/binding.h"

#include "format/formats.h"
#include "widgets/edit_menu.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QWidget>

#include <algorithm>
#include <string>
#include <variant>

namespace ui {

namespace {

const QString kDefaultMask = QStringLiteral("### ### ### ###.##");

// The scale matters only for a value that is not yet a Decimal; a Decimal keeps the decimals it
// has.
data::Decimal decimalOf(const data::Value& value, int scale) {
    if (const auto* d = std::get_if<data::Decimal>(&value)) return *d;
    return value.toDecimal(scale);
}

// Only plain spaces at the right end go; leading blanks count as part of the text and stay.
QString trimmedRight(QString text) {
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1) == QLatin1Char(' ')) --n;
    text.truncate(n);
    return text;
}

// The patterns accept an empty box and half-typed input on purpose: QLineEdit emits
// editingFinished only while its validator accepts the text, and the write-back hangs on that
// signal. The validator belongs to `parent`.
QValidator* validatorOf(const FieldBinding& binding, QObject* parent) {
    QString pattern;
    switch (binding.kind) {
    case FieldKind::Text: return nullptr;
    // Digits, blanks of every kind and the separators; parseMoney decides the rest.
    case FieldKind::Money: pattern = QStringLiteral("[-+]?[0-9 \\x{00A0}\\x{202F}.,']{0,24}"); break;
    case FieldKind::Date: pattern = QStringLiteral("[0-9./\\- ]{0,12}"); break;
    case FieldKind::Number:
        // Digits, blanks of every kind and either separator; parseNumber decides the rest.
        pattern = binding.digitsOnly ? QStringLiteral("\\d{0,%1}").arg(binding.length > 0 ? binding.length : 24)
                                     : QStringLiteral("[-+]?[0-9 \\x{00A0}\\x{202F}]{0,24}([.,][0-9]{0,6})?");
        break;
    }
    return new QRegularExpressionValidator(QRegularExpression(pattern), parent);
}

// A figure too wide for its numeric field, told in the form the user typed it (the store
// would name it with a point); empty when it fits.
QString tooWide(const FieldBinding& binding, const data::Field* field, const data::Value& value) {
    // Values that are not Decimals and fields of types other than N and F are not checked here;
    // the empty answer lets them through.
    const auto* figure = std::get_if<data::Decimal>(&value);
    if (!figure || !field || (field->type != 'N' && field->type != 'F')) return {};
    // No result here means the figure cannot be brought to the field's decimals; it then skips the
    // check below and is reported as too wide.
    const std::optional<data::Decimal> rounded = figure->tryRescaled(field->decimals);
    // The field keeps room for a sign: a positive figure may not take that place either, or
    // the line's cost, VAT and total (fields of the same width) could never be worked out
    // from it.
    const int wholeDigits = field->length - (field->decimals > 0 ? field->decimals + 1 : 0) - 1;
    // For a field of length 10 with 2 decimals, wholeDigits is 10 - 3 - 1 = 6. So 999999.99 fits,
    // and so does -999999.99 with exactly 10 characters, but 1000000.00 is refused although it
    // also has 10.
    if (rounded) {
        const std::string shown = rounded->toString();
        const std::size_t first = shown.starts_with('-') ? 1 : 0;
        // Without a point, find returns npos, and min turns that into the end of the text, so
        // whole figures are counted the same way.
        const std::size_t point = std::min(shown.find('.'), shown.size());
        if (int(point - first) <= wholeDigits && int(shown.size()) <= field->length) return {};
    }
    const bool comma = format::moneySeparators().decimal == QLatin1Char(',');
    return QStringLiteral("Число %1 не помещается в поле «%2» (не более %3 цифр до %4); значение не записано.")
        .arg(format::formatNumber(*figure), binding.caption)
        .arg(wholeDigits)
        .arg(comma ? QStringLiteral("запятой") : QStringLiteral("точки"));
}

}  // namespace

QString maskOf(const FieldBinding& binding) { return binding.mask.isEmpty() ? kDefaultMask : binding.mask; }

// The pointer leads into the table's own field list, so use it only while that list stands. The
// binding's field may be "" but not null, as its first character is read.
const data::Field* fieldOf(const FieldBinding& binding, const data::Table* table) {
    if (!table || !*binding.field) return nullptr;
    const int index = table->fieldIndex(QLatin1String(binding.field));
    return index >= 0 ? &table->fields()[std::size_t(index)] : nullptr;
}

void prepareEditor(const FieldBinding& binding, QLineEdit* edit, const data::Table* table, EditorPlace place) {
    const bool figure = binding.kind == FieldKind::Number || binding.kind == FieldKind::Money;
    if (figure) edit->setAlignment(Qt::AlignRight);
    // A read-only edit keeps the alignment set above but gets no validator, placeholder or length
    // limit, since nothing is typed into it.
    if (!binding.editable) {
        edit->setReadOnly(true);
        return;
    }
    if (QValidator* validator = validatorOf(binding, edit)) edit->setValidator(validator);
    if (binding.kind == FieldKind::Date && place == EditorPlace::Box) {
        edit->setPlaceholderText(format::readableDateFormat(format::shortDateFormat()));
    }
    // The table's width wins over the binding's own length. Money and ordinary numbers get no
    // limit from the field, because their grouping blanks may make a valid text longer than the
    // stored figure; tooWide judges those on writing.
    if (binding.kind == FieldKind::Text || binding.digitsOnly) {
        const data::Field* field = fieldOf(binding, table);
        const int length = field ? field->length : binding.length;
        if (length > 0) edit->setMaxLength(length);
    }
}

QString textOf(const FieldBinding& binding, const data::Value& value) {
    switch (binding.kind) {
    case FieldKind::Number: return format::formatNumber(decimalOf(value, 0));
    case FieldKind::Date: return format::formatDate(value.toDate());
    case FieldKind::Text: return trimmedRight(value.toText());
    case FieldKind::Money: {
        // An amount with more digits than the mask holds (a total's mask has two fewer
        // than its field) goes through the full mask, never as stars.
        const data::Decimal amount = decimalOf(value, 2);
        const QString text = format::formatMoney(amount, maskOf(binding));
        return text.contains(QLatin1Char('*')) ? format::formatMoney(amount, kDefaultMask) : text;
    }
    }
    return {};
}

QString editText(const FieldBinding& binding, const data::Record& record) {
    // `show` comes first, so it also serves a binding without a field and can hide the value of
    // one that has a field.
    if (binding.show) return binding.show(record);
    if (!*binding.field) return {};
    const QString text = textOf(binding, record.value(QLatin1String(binding.field)));
    // Text keeps its leading blanks, because readTyped takes a text exactly as it stands and
    // trimming here would change the value on the next write.
    return binding.kind == FieldKind::Text ? text : text.trimmed();
}

data::Result<data::Value> readTyped(const FieldBinding& binding, const QString& text) {
    const QString trimmed = text.trimmed();
    switch (binding.kind) {
    // Text cannot fail to read and is passed on untrimmed.
    case FieldKind::Text: return data::Value(text);
    case FieldKind::Date: {
        // A blank box leaves this date null, which is returned as a valid result; only a non-blank
        // text that does not parse is an error.
        QDate date;
        if (!trimmed.isEmpty()) {
            date = format::parseDate(trimmed);
            if (!date.isValid()) {
                return data::Status::failure(
                    QStringLiteral("Неверная дата в поле «%1»: «%2»; значение не записано. Введите дату в виде %3.")
                        .arg(binding.caption, trimmed, format::readableDateFormat(format::shortDateFormat())));
            }
        }
        return data::Value(date);
    }
    case FieldKind::Money: {
        const std::optional<data::Decimal> money = format::parseMoney(text);
        if (!money) return data::Status::failure(format::badMoneyMessage(binding.caption, text));
        return data::Value(*money);
    }
    case FieldKind::Number: {
        const std::optional<data::Decimal> number = format::parseNumber(text);
        if (!number) {
            return data::Status::failure(
                QStringLiteral("Неверное число в поле «%1»: «%2»; значение не записано.").arg(binding.caption, trimmed));
        }
        return data::Value(*number);
    }
    }
    return data::Value(text);
}

QString namedByCaption(const FieldBinding& binding, const QString& storeMessage) {
    return *binding.field ? format::withCaption(storeMessage, QLatin1String(binding.field), binding.caption) : storeMessage;
}

WriteBack readBack(const FieldBinding& binding, const QString& text) {
    // The default WriteBack has the kind Unchanged, which counts as ok() but carries no value.
    if (!binding.editable) return {};
    data::Result<data::Value> typed = readTyped(binding, text);
    if (!typed) return {WriteBack::Refused, typed.message(), {}};
    return {WriteBack::Written, {}, *typed};
}

// The order matters: text that does not parse stops first, a Storage::Never binding ends after
// parsing, and the width check runs before anything touches the table.
WriteBack writeBack(const FieldBinding& binding, data::Table& table, const QString& text) {
    WriteBack read = readBack(binding, text);
    if (read.kind != WriteBack::Written || binding.storage == Storage::Never) return read;
    if (const QString wide = tooWide(binding, fieldOf(binding, &table), read.value); !wide.isEmpty()) {
        return {WriteBack::Failed, wide, {}};
    }
    data::Status status;
    if (binding.storage == Storage::Through) {
        // `store` receives the raw text, not the parsed value, though the text had to parse in the
        // binding's kind to get here. A binding without a `store` function fails with a message
        // instead of losing the input silently.
        status = binding.store ? binding.store(table, text)
                               : data::Status::failure(QStringLiteral("Значение поля «%1» некуда записать.").arg(binding.caption));
    } else {
        status = table.setValue(QLatin1String(binding.field), read.value);
    }
    if (!status) return {WriteBack::Failed, namedByCaption(binding, status.message()), {}};
    // The value went in, with "?" for the characters the code page lacks: the note says so.
    read.message = status.note().isEmpty() ? QString() : namedByCaption(binding, status.note());
    return read;
}

// ---------------------------------------------------------------- a bound box

BoundBox::BoundBox(FieldBinding binding, QLineEdit* edit, std::function<data::Table*()> table, Messages messages)
    : binding_(std::move(binding)), edit_(edit), table_(std::move(table)), messages_(std::move(messages)) {}

// Having no table and standing past the last record look the same to callers. The table is asked
// for anew on each call, so no pointer to it is kept between calls.
data::Table* BoundBox::currentTable() const {
    data::Table* table = table_ ? table_() : nullptr;
    return table && !table->atEnd() ? table : nullptr;
}

void BoundBox::read() {
    if (binding_.storage == Storage::Never) return;  // bound to no field: it keeps what it shows
    const data::Table* table = currentTable();
    const QString text = table ? editText(binding_, table->record(table->position())) : QString();
    // setText drops the undo history and the selection, so it is skipped when the text is already
    // right.
    if (edit_->text() != text) edit_->setText(text);
    // Needed when setText was skipped: typing that ended in the same text would otherwise still
    // count as a change.
    edit_->setModified(false);
    edit_->setCursorPosition(0);
}

void BoundBox::write() {
    if (!edit_->isModified()) return;
    // Cleared before any message is shown: if a handler takes the focus away, editingFinished may
    // call write() again, and that call then stops at the check above instead of repeating the
    // message.
    edit_->setModified(false);
    if (!binding_.editable) return;
    const QString text = edit_->text();
    const auto tell = [](const std::function<void(const QString&)>& to, const QString& message) {
        if (to && !message.isEmpty()) to(message);
    };
    if (binding_.storage == Storage::Never) {
        // Shown through its form only; an empty box stays empty.
        if (text.trimmed().isEmpty()) return;
        const WriteBack read = readBack(binding_, text);
        // There is no stored value to go back to, so a text that does not parse empties the box.
        if (read.kind == WriteBack::Refused) {
            tell(messages_.notice, read.message);
            edit_->clear();
            return;
        }
        edit_->setText(textOf(binding_, read.value).trimmed());
        edit_->setModified(false);
        return;
    }
    data::Table* table = currentTable();
    // The typed text stays visible but no longer counts as modified, so a later write() does
    // nothing until the user types again.
    if (!table) {
        tell(messages_.error, messages_.noRecord);
        return;
    }
    const WriteBack outcome = writeBack(binding_, *table, text);
    // Refused and Failed go on to the read() after the switch, which replaces the rejected text
    // with the stored value once the message has been given.
    switch (outcome.kind) {
    case WriteBack::Unchanged: return;
    case WriteBack::Refused: tell(messages_.notice, outcome.message); break;
    case WriteBack::Failed: tell(messages_.error, outcome.message); break;
    case WriteBack::Written:
        tell(messages_.notice, outcome.message);
        // A text stays as typed; a date or a figure shows what the field now holds, in the
        // system's form or through its mask.
        if (binding_.kind == FieldKind::Text) return;
        break;
    }
    // The box shows what the field holds.
    read();
}

// ---------------------------------------------------------------- a window's boxes

BoxGroup::BoxGroup(QWidget* window, std::function<data::Table*()> table, BoundBox::Messages messages)
    : window_(window), table_(std::move(table)), messages_(std::move(messages)) {}

// The edits are dereferenced here, so they must outlive the group. A group that is a member of its
// window meets this, as members are destroyed before QWidget deletes its children. The call cuts
// every connection from an edit to the window, not only the one made in add().
BoxGroup::~BoxGroup() {
    // The boxes go after the group (with their window): what they signal while they go (a
    // box losing the focus) must not reach it.
    for (const auto& b : boxes_) QObject::disconnect(b->edit(), nullptr, window_, nullptr);
}

QLineEdit* BoxGroup::add(const FieldBinding& binding, const QString& objectName) {
    auto* edit = new QLineEdit(window_);
    edit->setObjectName(objectName.isEmpty() ? QLatin1String(binding.field) : objectName);
    // The length limit is settled now: if there is no table yet, the binding's own length is used
    // and is not revised later.
    prepareEditor(binding, edit, table_ ? table_() : nullptr, EditorPlace::Box);
    installEditMenu(edit);
    boxes_.push_back(std::make_unique<BoundBox>(binding, edit, table_, messages_));
    // The unique_ptr keeps the BoundBox at one address while the vector grows, so the pointer
    // captured below stays good for the life of the group.
    BoundBox* bound = boxes_.back().get();
    if (binding.editable) QObject::connect(edit, &QLineEdit::editingFinished, window_, [bound] { bound->write(); });
    return edit;
}

// Names are compared by content and the first match wins, so among several bindings with the field
// "" only the first can be found.
QLineEdit* BoxGroup::box(const char* field) const {
    for (const auto& b : boxes_) {
        if (qstrcmp(b->binding().field, field) == 0) return b->edit();
    }
    return nullptr;
}

// Typing not yet written is overwritten; call writeAll() first where it has to be kept.
void BoxGroup::readAll() {
    for (const auto& b : boxes_) b->read();
}

void BoxGroup::readUntouched() {
    for (const auto& b : boxes_) {
        if (!b->edit()->isModified()) b->read();
    }
}

// Untouched boxes return at once from write(). A refused box reports through its messages and the
// loop goes on; the caller gets no sign of the failure.
void BoxGroup::writeAll() {
    for (const auto& b : boxes_) {
        if (b->binding().storage != Storage::Never) b->write();
    }
}

}  // namespace ui
