// The shared grid over a directory table: the view follows the table's cursor and moves
// it, finds its row again when the records are rearranged, keeps its current cell on a
// record an edit moves, starts from the keyboard with no
// current row, sets orders by tag from its headers, shows figures whole, draws a cell drawn
// before from what it kept (and anew when its record or highlight changed), and leaves out
// the edit shortcut menu where a column says so.

#include "data/database.h"
#include "support/journal_database.h"
#include "support/typing.h"
#include "support/temp_folder.h"
#include "widgets/edit_menu.h"
#include "widgets/grid.h"
#include "state/highlight_colour.h"

#include <QAbstractItemModelTester>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using testing_support::typeText;

namespace {

// The goods directory: name, code and price; the code takes no shortcut menu.
std::vector<ui::GridColumn> goodsColumns() {
    using ui::FieldKind;
    return {
        {{.field = "kod", .caption = QStringLiteral("Код"), .editable = false},
         {.width = {60, 60}, .clickOrder = "KOD", .rightClickOrder = {"NAMTOVAR", "KOD"}}},
        {{.field = "namtovar", .caption = QStringLiteral("Товар")},
         {.clickOrder = "NAMTOVAR", .rightClickOrder = {nullptr, "NAMTOVAR"}}},
        {{.field = "price", .caption = QStringLiteral("Цена"), .kind = FieldKind::Money, .editMenu = false},
         {.width = {40, 40}}},
    };
}

struct Goods {
    Goods() {
        database = testing_support::openDatabase(folder.path());
        table = database->table(u"tovar");
        for (const auto& [kod, name] : {std::pair{"3", "Яблоки"}, {"1", "Груши"}, {"2", "Сливы"}}) {
            if (!table->append().ok() ||
                !table->setValues({{QStringLiteral("kod"), QString::fromUtf8(kod)},
                                   {QStringLiteral("namtovar"), QString::fromUtf8(name)}}).ok())
                qFatal("goods");
        }
        table->setOrder(0);
        table->first();
    }
    std::unique_ptr<ui::GridView> view(bool wide) {
        model = std::make_unique<ui::GridModel>(table, goodsColumns());
        const ui::ScreenLayout layout{wide ? ui::LayoutKind::Wide : ui::LayoutKind::Normal, wide ? "tovq" : "tov",
                                      QSize(600, 400), 4};
        auto v = std::make_unique<ui::GridView>(model.get(), layout);
        v->resize(600, 400);
        v->show();
        return v;
    }
    QString nameAt(int row) const { return model->index(row, 1).data().toString(); }

    testing_support::TempFolder folder;
    std::unique_ptr<data::Database> database;
    data::TableLease table;
    std::unique_ptr<ui::GridModel> model;
};

}  // namespace

class GridTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // While a grid holds the table, closing it or opening it for exclusive use is refused
    // with the table's name, and the table stays open and usable; once the grid has gone the
    // exclusive reopen succeeds with what was written.
    void aTableHeldByAGridIsNotReopenedUnderIt() {
        Goods g;
        auto view = g.view(false);
        g.table.reset();  // the grid alone holds the table now
        QCOMPARE(g.database->holders(u"tovar"), 1);
        const auto exclusive = g.database->openTable(u"tovar", data::OpenMode::Exclusive);
        QVERIFY(!exclusive);
        QVERIFY2(exclusive.message().contains(QStringLiteral("Таблица tovar занята другим окном")), qPrintable(exclusive.message()));
        const data::Status closed = g.database->closeTable(u"tovar");
        QVERIFY(!closed);
        QVERIFY(closed.message().contains(QStringLiteral("tovar")));
        QVERIFY(!g.database->closeAllTables());
        QVERIFY(g.database->isOpen(u"tovar"));

        data::Table* table = g.model->table();
        QCOMPARE(table->mode(), data::OpenMode::Shared);
        QCOMPARE(g.nameAt(0), QStringLiteral("Яблоки"));
        QVERIFY(g.model->setData(g.model->index(0, 1), QStringLiteral("Айва")));
        QCOMPARE(table->record(1).text(u"namtovar"), QStringLiteral("Айва"));
        QVERIFY(table->append({{QStringLiteral("kod"), QStringLiteral("4")}}));
        table->go(2);
        QCOMPARE(view->currentIndex().row(), 1);

        view.reset();
        g.model.reset();
        QCOMPARE(g.database->holders(u"tovar"), 0);
        auto reopened = g.database->openTable(u"tovar", data::OpenMode::Exclusive);
        QVERIFY2(reopened, qPrintable(reopened.message()));
        QCOMPARE((*reopened)->mode(), data::OpenMode::Exclusive);
        QCOMPARE((*reopened)->recordCount(), 4u);
        QCOMPARE((*reopened)->record(1).text(u"namtovar"), QStringLiteral("Айва"));
        QCOMPARE((*reopened)->record(4).text(u"kod"), QStringLiteral("4"));
    }

    void followsAndMovesTheCursor() {
        Goods g;
        auto view = g.view(false);
        QCOMPARE(view->currentIndex().row(), 0);
        QCOMPARE(view->currentIndex().column(), 1);  // the first cell that takes the focus
        QSignalSpy moved(view.get(), &ui::GridView::currentRecordChanged);
        g.table->go(3);
        QCOMPARE(view->currentIndex().row(), 2);
        QCOMPARE(moved.count(), 1);
        view->setCurrentIndex(g.model->index(1, 2));
        QCOMPARE(g.table->position(), std::uint32_t(2));
        QCOMPARE(moved.count(), 2);
        QCOMPARE(moved.last().at(0).value<std::uint32_t>(), std::uint32_t(2));
        // A record that leaves the list: no current row, and the keys start again on one.
        g.table->setRestriction([](const data::Record& r) { return r.position() != 2; });
        QVERIFY(!view->currentIndex().isValid());
        view->setFocus();
        QTest::keyClick(view.get(), Qt::Key_Down);
        QVERIFY(view->currentIndex().isValid());
        QVERIFY(view->currentIndex().flags() & Qt::ItemIsEnabled);
        QCOMPARE(g.table->position(), g.model->positionAt(view->currentIndex().row()));
    }

    // A record that moves in the order keeps the count of rows: the model says the rows
    // are rearranged and the view finds the current record's new row.
    void rowsRearrangedAreFollowed() {
        Goods g;
        g.table->setOrder(2);  // by code
        auto view = g.view(false);
        g.table->go(1);        // code 3, the last row
        QCOMPARE(view->currentIndex().row(), 2);
        QSignalSpy rearranged(g.model.get(), &ui::GridModel::rowsRearranged);
        QVERIFY(g.table->setValue(u"kod", QStringLiteral("0")).ok());
        QCOMPARE(rearranged.count(), 1);
        QTRY_COMPARE(view->currentIndex().row(), 0);
        QCOMPARE(g.nameAt(0), QStringLiteral("Яблоки"));
    }

    // A name typed into the last row sorts first: the record moves up and the rows above
    // it down by one. The current cell goes with the record, Tab reaches its price, and a
    // cell kept on another row stays on that row's record.
    void editedRecordMovesUpWithItsCell() {
        Goods g;
        g.table->setOrder(1);  // by name: Груши (2), Сливы (3), Яблоки (1)
        auto view = g.view(false);
        view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(view.get()));
        view->setFocus();
        g.table->go(1);
        QCOMPARE(view->currentIndex().row(), 2);
        const QPersistentModelIndex plums = g.model->index(1, 1);
        QAbstractItemModelTester tester(g.model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QTest::keyClick(view.get(), Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        editor->selectAll();
        typeText(editor, QStringLiteral("Абрикосы"));
        QTest::keyClick(editor, Qt::Key_Tab);
        QCOMPARE(g.nameAt(0), QStringLiteral("Абрикосы"));
        QCOMPARE(view->currentIndex().row(), 0);
        QCOMPARE(view->currentIndex().column(), 2);
        QCOMPARE(g.table->position(), std::uint32_t(1));
        QCOMPARE(plums.row(), 2);
        QCOMPARE(g.model->positionAt(plums.row()), std::uint32_t(3));
        editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        QTest::keyClicks(editor, QStringLiteral("5"));
        QTest::keyClick(editor, Qt::Key_Tab);
        QCOMPARE(g.table->record(1).number(u"price").toQString(), QStringLiteral("5.00"));
        QCOMPARE(g.table->record(2).number(u"price").toQString(), QStringLiteral("0.00"));
        QCOMPARE(g.table->record(3).number(u"price").toQString(), QStringLiteral("0.00"));
    }

    // Enter commits a name that sends the record far down the list: its row comes into
    // sight, current.
    void movedRecordStaysInSight() {
        Goods g;
        for (int i = 0; i < 40; ++i) QVERIFY(g.table->append({{QStringLiteral("namtovar"), QStringLiteral("Дыня %1").arg(i, 2, 10, QLatin1Char('0'))}}));
        g.table->setOrder(1);
        auto view = g.view(false);
        view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(view.get()));
        view->setFocus();
        g.table->go(2);  // Груши, the first row
        QCOMPARE(view->currentIndex().row(), 0);
        QTest::keyClick(view.get(), Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        editor->selectAll();
        typeText(editor, QStringLiteral("яяя"));
        QTest::keyClick(editor, Qt::Key_Return);
        const int last = g.model->rowCount() - 1;
        QTRY_COMPARE(g.model->positionAt(last), std::uint32_t(2));  // the editor commits once the key is handled
        QCOMPARE(view->currentIndex().row(), last);
        QCOMPARE(g.table->position(), std::uint32_t(2));
        QTRY_VERIFY(view->viewport()->rect().contains(view->visualRect(view->currentIndex())));
    }

    void keyboardFromNoCurrentRow() {
        Goods g;
        g.table->go(0);  // the end: no current record
        auto view = g.view(false);
        QVERIFY(!view->currentIndex().isValid());
        view->setFocus();
        QTest::keyClick(view.get(), Qt::Key_Down);
        QCOMPARE(view->currentIndex().row(), 0);
        QCOMPARE(view->currentIndex().column(), 1);  // not the code column, which takes no focus
        QCOMPARE(g.table->position(), g.model->positionAt(0));
        QTest::keyClick(view.get(), Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(view->currentIndex().row(), 2);
        QTest::keyClick(view.get(), Qt::Key_Left);
        QCOMPARE(view->currentIndex().column(), 1);
        QCOMPARE(g.table->position(), g.model->positionAt(2));
    }

    void headersSetOrdersByTag_data() {
        QTest::addColumn<bool>("wide");
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("right");
        QTest::addColumn<QString>("first");  // the name on top afterwards
        QTest::newRow("code click") << false << 0 << false << "Груши";
        QTest::newRow("code right-click, normal") << false << 0 << true << "Груши";  // NAMTOVAR
        QTest::newRow("code right-click, wide") << true << 0 << true << "Груши";     // KOD
        QTest::newRow("name right-click, normal: nothing") << false << 1 << true << "Яблоки";
        QTest::newRow("price click: nothing") << false << 2 << false << "Яблоки";
    }
    void headersSetOrdersByTag() {
        QFETCH(bool, wide);
        QFETCH(int, column);
        QFETCH(bool, right);
        QFETCH(QString, first);
        Goods g;
        auto view = g.view(wide);
        g.table->go(2);
        QSignalSpy ordered(view.get(), &ui::GridView::orderChanged);
        QHeaderView* header = view->horizontalHeader();
        testing_support::clickHeaderSection(header, column, right);
        QCOMPARE(g.nameAt(0), first);
        QCOMPARE(ordered.count(), first == QStringLiteral("Яблоки") ? 0 : 1);
        const int expectedOrder = first == QStringLiteral("Яблоки") ? 0 : (right && !wide ? 1 : 2);
        QCOMPARE(g.table->order(), expectedOrder);
        QCOMPARE(g.table->position(), std::uint32_t(2));  // the current record stays
        QCOMPARE(g.model->positionAt(view->currentIndex().row()), std::uint32_t(2));
    }

    // The price column asks for 40 pixels: it gets room for its widest amount.
    void figuresAreShownWhole() {
        Goods g;
        auto view = g.view(false);
        const QString widest = g.model->widestText(2);
        QCOMPARE(widest, QStringLiteral("-999 999 999 999.99"));
        QVERIFY(view->columnWidth(2) >= view->fontMetrics().horizontalAdvance(widest));
        QVERIFY(view->columnWidth(0) >= 60);
    }

    // A cell drawn before is drawn again from what the grid kept, with the same pixels as
    // drawn afresh; a record that changes behind the grid, and a highlight that moves,
    // show at once in the cells they touch.
    void keptCellsFollowTheirRecords() {
        Goods g;
        std::uint32_t lit = 0;
        auto view = g.view(false);
        g.model->setHighlight([&] { return lit; }, [] { return state::Rgb{0, 255, 0}; });
        view->setFocus();  // the current cell is drawn afresh; its neighbours are kept
        auto* delegate = dynamic_cast<ui::GridDelegate*>(view->itemDelegate());
        QVERIFY(delegate);
        const auto grabCell = [&](int row, int column) {
            return view->viewport()->grab(view->visualRect(g.model->index(row, column))).toImage();
        };
        const auto afresh = [&](int row, int column) {
            delegate->clearCells();
            return grabCell(row, column);
        };

        const QImage pear = afresh(1, 1);
        QVERIFY(delegate->keptCells() > 0);
        const std::uint64_t reused = delegate->reusedCells();
        QCOMPARE(grabCell(1, 1), pear);
        QVERIFY(delegate->reusedCells() > reused);

        // The name of record 2 changes through the table, not the grid.
        g.table->go(2);
        QVERIFY(g.table->setValue(QStringLiteral("namtovar"), QStringLiteral("Айва")).ok());
        g.table->go(1);
        QCOMPARE(g.nameAt(1), QStringLiteral("Айва"));
        const QImage quince = grabCell(1, 1);
        QVERIFY(quince != pear);
        QCOMPARE(afresh(1, 1), quince);

        // The highlight comes to record 3 (row 2): its cells change colour, and leave it again.
        const QImage plain = grabCell(2, 2);
        lit = 3;
        view->viewport()->update();
        const QImage highlighted = grabCell(2, 2);
        QVERIFY(highlighted != plain);
        QCOMPARE(highlighted.pixelColor(2, 2), QColor(0, 255, 0));
        QCOMPARE(afresh(2, 2), highlighted);
        lit = 0;
        QCOMPARE(grabCell(2, 2), plain);
    }

    void editMenuOnlyWhereTheColumnOffersIt() {
        Goods g;
        auto view = g.view(false);
        int menus = 0;
        ui::setEditMenuHook([&](QMenu*) { ++menus; });
        const auto rightClick = [&](int column) {
            const QPoint at = view->visualRect(g.model->index(0, column)).center();
            QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
            QApplication::sendEvent(view->viewport(), &event);
        };
        rightClick(2);
        QCOMPARE(menus, 0);
        rightClick(1);
        ui::setEditMenuHook({});
        QCOMPARE(menus, 1);
    }
};

QTEST_MAIN(GridTest)
#include "test_grid.moc"
