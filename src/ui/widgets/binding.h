#pragma once
// One path from a field to a widget. A FieldBinding says how one value of a record reaches
// a box or a grid cell and goes back: the field's kind (its width and decimals come from
// the table), the caption every message names it by, whether it can be edited, and how a
// typed value is stored. Every screen declares its boxes and columns as bindings; the
// functions here give them their editor (validator, alignment, length, in the locale's
// separators), the text shown, and the one write-back.
//
// The write-back is all or nothing: the typed text is read, checked against the field (a
// figure too wide for it is refused here, told in the form the user typed it) and only
// then written; on any refusal nothing is written and the widget shows the stored value
// again.

#include "data/result.h"
#include "data/table.h"
#include "data/value.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QLineEdit;
class QObject;
class QValidator;
class QWidget;

namespace ui {

enum class FieldKind { Number, Date, Text, Money };

// How a typed value is kept.
enum class Storage {
    Field,    // written to the binding's field
    Never,    // shown, checked and shown again through its form, never written (a value bound to no field)
    Through,  // handed to `store`, which writes what it makes of it (a hash for a password)
};

struct FieldBinding {
    const char* field = "";  // the field of the record; "" for a value bound to none
    QString caption{};       // what the user calls the value: every message names it so
    FieldKind kind = FieldKind::Text;
    QString mask{};          // money mask; empty: "### ### ### ###.##"
    bool editable = true;    // false: read-only, the value is only shown
    bool editMenu = true;    // the editor offers the edit shortcut menu
    Storage storage = Storage::Field;
    // A value bound to no field: at most this many characters (0: no limit). A field
    // gives its own width.
    int length = 0;
    bool digitsOnly = false;  // a number typed as digits alone: no sign, no separators
    // Computed or hidden values: the text shown for a record (a password column shows
    // nothing). Unset: the field's value in the binding's kind.
    std::function<QString(const data::Record&)> show{};
    // Storage::Through: writes the typed text into the current record.
    std::function<data::Status(data::Table& table, const QString& text)> store{};
};

// The money mask of a binding.
QString maskOf(const FieldBinding& binding);

// The table's description of the binding's field, or nullptr (no table, no such field).
const data::Field* fieldOf(const FieldBinding& binding, const data::Table* table);

// Where an editor stands: a box of a window or a cell editor of a grid.
enum class EditorPlace { Box, Cell };

// Fits `edit` to the binding: its validator (digits, blanks of every kind and the locale's
// separators; the parser decides the rest), right alignment for figures, the field's
// length for texts, the date form as placeholder in a box, read-only when not editable.
void prepareEditor(const FieldBinding& binding, QLineEdit* edit, const data::Table* table, EditorPlace place);

// The text of `value` in the binding's kind: numbers with the locale's decimal separator,
// dates in the system's form, money through the mask (untrimmed, right-aligned to it; an
// amount wider than the mask goes through the full mask, never as stars).
QString textOf(const FieldBinding& binding, const data::Value& value);
// What a box (or a cell editor) shows for `record`: textOf trimmed, or the binding's show.
QString editText(const FieldBinding& binding, const data::Record& record);

// The typed text read in the binding's kind; a text that does not read is a failure with
// the message naming the binding's caption. Empty text is zero (the empty date).
data::Result<data::Value> readTyped(const FieldBinding& binding, const QString& text);

// A message of the store that names a field ("поле cena") with the caption instead.
QString namedByCaption(const FieldBinding& binding, const QString& storeMessage);

// The outcome of a write-back.
struct WriteBack {
    enum Kind {
        Written,   // stored (or, for Storage::Never, read); `message` is a note, if any
        Unchanged, // nothing to do: the binding is read-only
        Refused,   // the text does not read: `message` is a notice, nothing written
        Failed,    // the value does not fit or the store failed: `message` is an error, nothing written
    };
    Kind kind = Unchanged;
    QString message;
    data::Value value;  // what was read (Written)
    bool ok() const { return kind == Written || kind == Unchanged; }
};

// The one write-back of a typed text into the current record of `table`.
WriteBack writeBack(const FieldBinding& binding, data::Table& table, const QString& text);
// The same for a value bound to no field (Storage::Never): read and checked only.
WriteBack readBack(const FieldBinding& binding, const QString& text);

// A box of a window bound to a field of the current record of a table: it shows what the
// field holds, and writes what the user typed when the user leaves it (or when the window
// asks, before another window opens or when it closes). A notice is for a text that does
// not read or a note of the store, an error for a value that could not be stored.
class BoundBox {
public:
    struct Messages {
        std::function<void(const QString&)> notice;
        std::function<void(const QString&)> error;
        QString noRecord;  // the error when there is no current record
    };

    // `table` gives the table for the length of a call (nullptr when there is none).
    BoundBox(FieldBinding binding, QLineEdit* edit, std::function<data::Table*()> table, Messages messages);

    const FieldBinding& binding() const { return binding_; }
    QLineEdit* edit() const { return edit_; }
    // Shows the current record's value (empty when there is none); the box is unmodified.
    void read();
    // Writes the box when the user changed it; then shows the stored value.
    void write();

private:
    data::Table* currentTable() const;

    FieldBinding binding_;
    QLineEdit* edit_;
    std::function<data::Table*()> table_;
    Messages messages_;
};

// The boxes of one window, bound to the current record of one table: each is made for its
// binding (named by its field, fitted by prepareEditor, with the edit shortcut menu) and
// written when the user leaves it.
class BoxGroup {
public:
    // The boxes are children of `window`; their write-back runs while the window is there.
    BoxGroup(QWidget* window, std::function<data::Table*()> table, BoundBox::Messages messages);
    ~BoxGroup();
    BoxGroup(const BoxGroup&) = delete;
    BoxGroup& operator=(const BoxGroup&) = delete;

    // A new box for `binding`; its object name is the field's, or `objectName` when given.
    QLineEdit* add(const FieldBinding& binding, const QString& objectName = {});
    // The box of `field` (nullptr for another name).
    QLineEdit* box(const char* field) const;
    const std::vector<std::unique_ptr<BoundBox>>& boxes() const { return boxes_; }
    // Every box shows its field again.
    void readAll();
    // Every box the user is not typing into shows its field again; what is being typed stays
    // until the box is left.
    void readUntouched();
    // Every box the user changed and has not left yet is written (values bound to no field
    // are left as they are).
    void writeAll();

private:
    QWidget* window_;
    std::function<data::Table*()> table_;
    BoundBox::Messages messages_;
    std::vector<std::unique_ptr<BoundBox>> boxes_;
};

}  // namespace ui
