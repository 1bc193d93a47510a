// A value typed into the cell of the field a grid is ordered by moves the record to another
// row; the grid's current cell goes with the record, so the next cell the keys reach, and
// what is typed into it, belong to the same record. Tried through the real windows for the
// journal's list (both layouts) and every directory window, in each order their headers
// set, with the table itself telling which record got which value.

#include "data/database.h"
#include "directories/directory_window.h"
#include "journal/journal_model.h"
#include "journal/journal_window.h"
#include "state/app_state.h"
#include "support/heard_messages.h"
#include "support/typing.h"
#include "support/journal_database.h"
#include "support/temp_folder.h"
#include "widgets/grid.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

#include <map>
#include <memory>
#include <set>
#include <string>

using testing_support::typeText;

namespace {

using ui::FieldKind;

void clickHeader(ui::GridView& grid, int column, bool right) { testing_support::clickHeaderSection(grid.horizontalHeader(), column, right); }

// A value of the field that sorts after every value the fixtures hold (the journal's
// records all lie in March 2012, before its 31st).
QString sortsLast(const data::Field& field, FieldKind kind) {
    switch (kind) {
    case FieldKind::Text: return QStringLiteral("яяя");
    case FieldKind::Date: return QStringLiteral("31.03.2012");
    case FieldKind::Number:
    case FieldKind::Money: return QString(field.length - field.decimals - (field.decimals > 0 ? 1 : 0), QLatin1Char('9'));
    }
    return {};
}

// What is typed into the next cell, by its kind.
QString typedNext(FieldKind kind) {
    switch (kind) {
    case FieldKind::Text: return QStringLiteral("ТЕСТ");
    case FieldKind::Date: return QStringLiteral("15.03.2012");
    case FieldKind::Number:
    case FieldKind::Money: return QStringLiteral("7");
    }
    return {};
}

// Whether the record's field holds what was typed into a cell of that kind.
bool holds(const data::Record& record, const char* field, FieldKind kind, const QString& typed) {
    const QLatin1String name(field);
    switch (kind) {
    case FieldKind::Text: return record.text(name).trimmed() == typed;
    case FieldKind::Date: return record.date(name) == QDate::fromString(typed, QStringLiteral("dd.MM.yyyy"));
    case FieldKind::Number:
    case FieldKind::Money: return record.number(name) == *data::Decimal::parse(typed);
    }
    return false;
}

// Every record's bytes but those of `except`.
std::map<std::uint32_t, std::string> otherRecords(const data::Table& table, std::uint32_t except) {
    std::map<std::uint32_t, std::string> bytes;
    for (std::uint32_t p = 1; p <= table.recordCount(); ++p) {
        if (p == except) continue;
        std::string all;
        for (int i = 0; i < int(table.fields().size()); ++i) all += table.record(p).raw(i);
        bytes[p] = all;
    }
    return bytes;
}

QLineEdit* openEditor() { return qobject_cast<QLineEdit*>(QApplication::focusWidget()); }

// A grid and each order its headers set: the first header gesture that sets it.
struct OrderCase {
    QByteArray window;  // "journal", "journalq" or a directory window's name
    int column;
    bool right;
    QByteArray tag;
};

std::vector<OrderCase> orderCases(const QByteArray& window, const std::vector<ui::GridColumn>& columns, bool wide) {
    std::vector<OrderCase> cases;
    std::set<QByteArray> seen;
    for (int c = 0; c < int(columns.size()); ++c) {
        const ui::ColumnHeader& h = columns[std::size_t(c)].header;
        const std::pair<const char*, bool> gestures[] = {{h.clickOrder, false}, {h.rightClickOrder[wide ? 1 : 0], true}};
        for (const auto& [tag, right] : gestures) {
            if (tag && seen.insert(QByteArray(tag)).second) cases.push_back({window, c, right, QByteArray(tag)});
        }
    }
    return cases;
}

struct Fixture {
    Fixture() {
        state.session.database = testing_support::openDatabase(folder.path());
        state.session.workingFolder = folder.path();
    }
    data::TableLease table(const char* name) { return state.session.database->table(QString::fromLatin1(name)); }
    static void check(const data::Status& s) {
        if (!s.ok()) qFatal("%s", qPrintable(s.message()));
    }

    testing_support::TempFolder folder;
    AppState state;
    QStringList messages;
    // Last: it stops listening before what it fills goes.
    testing_support::HeardMessages heard{[this](const QString& text, int) { messages << text; },
                                         [this](const QString& text, const QString&, ui::Answer) {
                                             messages << text;
                                             return ui::Answer::No;
                                         },
                                         [this](const QString& message) { messages << message; }};
};

}  // namespace

class GridFollowsRecordTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void editMovesTheRecordAndTheKeysFollowIt_data() {
        QTest::addColumn<int>("index");
        cases_.clear();
        for (bool wide : {false, true}) {
            const auto journal = orderCases(wide ? "journalq" : "journal", journal::journalColumns(), wide);
            cases_.insert(cases_.end(), journal.begin(), journal.end());
        }
        for (const directories::DirectoryDescription& d : directories::directoryDescriptions()) {
            const auto directory = orderCases(QByteArray(d.layout.name), d.columns, d.layout.kind == ui::LayoutKind::Wide);
            cases_.insert(cases_.end(), directory.begin(), directory.end());
        }
        for (int i = 0; i < int(cases_.size()); ++i) {
            const OrderCase& c = cases_[std::size_t(i)];
            QTest::newRow(QByteArray(c.window + ' ' + c.tag).constData()) << i;
        }
    }
    void editMovesTheRecordAndTheKeysFollowIt() {
        QFETCH(int, index);
        const OrderCase& c = cases_[std::size_t(index)];
        Fixture f;
        std::unique_ptr<QWidget> window;
        ui::GridView* grid = nullptr;
        data::TableLease table;
        const bool isJournal = c.window.startsWith("journal");
        if (isJournal) {
            table = f.table("regist");
            const struct {
                int nomer;
                int day;
                const char* postav;
                const char* pokup;
            } invoices[] = {{101, 1, "Альфа", "Вега"}, {102, 5, "Бета", "Гамма"}, {103, 10, "Гамма", "Альфа"},
                            {104, 20, "Дельта", "Бета"}};
            for (const auto& i : invoices) {
                testing_support::appendRecord(*table, {{QStringLiteral("nomer"), i.nomer},
                                                       {QStringLiteral("dats"), QDate(2012, 3, i.day)},
                                                       {QStringLiteral("postav"), QString::fromUtf8(i.postav)},
                                                       {QStringLiteral("pokup"), QString::fromUtf8(i.pokup)}});
            }
            auto w = std::make_unique<journal::JournalWindow>(f.state, journal::journalLayout(c.window == "journalq"));
            w->yearSpinner()->setValue(2012);
            w->monthList()->setCurrentIndex(2);  // March
            grid = w->list();
            window = std::move(w);
        } else {
            const directories::DirectoryDescription& d = directories::directoryDescription(c.window.constData());
            table = f.table(d.table);
            for (const char* label : {"Альфа", "Бета", "Гамма"}) {
                Fixture::check(table->append());
                for (const data::Field& field : table->fields()) {
                    if (field.type == 'C') Fixture::check(table->setValue(field.name, QString::fromUtf8(label).left(field.length)));
                }
            }
            auto w = std::make_unique<directories::DirectoryWindow>(f.state, d);
            grid = w->grid();
            window = std::move(w);
        }
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));

        clickHeader(*grid, c.column, c.right);
        QCOMPARE(table->orderTag(), QString::fromLatin1(c.tag));
        const data::Field& orderField = table->fields()[std::size_t(table->fieldIndex(QLatin1String(table->orderDefinition(table->order()).field)))];
        const ui::GridModel& model = *grid->gridModel();
        const int column = model.columnOf(table->orderDefinition(table->order()).field);
        if (column < 0 || !model.column(column).editable) QSKIP("the order's field is not edited in this grid");

        if (isJournal) {
            grid->setCurrentIndex(model.index(0, column));  // the first invoice of the order
        } else {
            // A new record, empty, as the user adds one before typing its name.
            QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("addButton")), Qt::LeftButton);
            QCOMPARE(table->position(), table->recordCount());
            grid->setCurrentIndex(model.index(table->rowOf(table->position()), column));
        }
        const std::uint32_t record = table->position();
        const int last = model.rowCount() - 1;
        QVERIFY(table->rowOf(record) < last);
        const auto others = otherRecords(*table, record);

        // The next cell the keys reach: Tab goes right, Shift+Tab left from the last one.
        int next = -1;
        for (int n = column + 1; n < model.columnCount() && next < 0; ++n)
            if (model.column(n).editable) next = n;
        const bool backwards = next < 0;
        for (int n = column - 1; n >= 0 && next < 0; --n)
            if (model.column(n).editable) next = n;
        QVERIFY(next >= 0);
        const Qt::Key leave = backwards ? Qt::Key_Backtab : Qt::Key_Tab;

        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_F2);
        QLineEdit* editor = openEditor();
        QVERIFY(editor);
        editor->selectAll();
        const QString moving = sortsLast(orderField, model.column(column).kind);
        typeText(editor, moving);
        QTest::keyClick(editor, leave);
        QCOMPARE(table->rowOf(record), last);  // the record moved to the bottom
        QCOMPARE(table->position(), record);
        QCOMPARE(grid->currentIndex().row(), last);
        QCOMPARE(grid->currentIndex().column(), next);

        editor = openEditor();
        QVERIFY(editor);
        editor->selectAll();
        const QString typed = typedNext(model.column(next).kind);
        typeText(editor, typed);
        QTest::keyClick(editor, leave);

        QVERIFY(holds(table->record(record), model.column(column).field, model.column(column).kind, moving));
        QVERIFY2(holds(table->record(record), model.column(next).field, model.column(next).kind, typed),
                 qPrintable(table->record(record).text(QLatin1String(model.column(next).field))));
        QVERIFY(otherRecords(*table, record) == others);
        QVERIFY2(f.messages.isEmpty(), qPrintable(f.messages.join(QLatin1Char('\n'))));
    }

private:
    std::vector<OrderCase> cases_;
};

QTEST_MAIN(GridFollowsRecordTest)
#include "test_grid_follows_record.moc"
