// The generic widgets: the Yes/No question, the error handler, the transient notice and
// the edit shortcut menu, driven as the user meets them.

#include "modal_helper.h"
#include "support/temp_folder.h"
#include "widgets/edit_menu.h"
#include "widgets/error_handler.h"
#include "widgets/notice.h"
#include "widgets/question.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

using testing_support::Await;
using testing_support::whenShown;

namespace {

// Drives the generic widgets with real Qt events and checks what the user would meet. The calls
// under test return only when their box or notice has gone, so a test first arms whenShown() with
// a callback and then makes the call; the callback copies what it sees into locals and presses a
// key or clicks, and the comparisons follow the return. Listeners, the menu hook and the log
// folder are program-wide settings that cleanup() resets. The edit menu is reached through a
// synthetic right-click, and a hook can take the menu in place of the popup.
void rightClick(QWidget* widget, QPoint pos = QPoint(5, 5)) {
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, widget->mapToGlobal(pos));
    // sendEvent() runs the handlers before it returns, so a caller can check the outcome on its
    // next line.
    QApplication::sendEvent(widget, &event);
}

// The four bars of a menu as "text|key|enabled".
QStringList bars(QMenu* menu) {
    QStringList out;
    // text() returns a copy, so swapping its tab for a bar leaves the menu itself unchanged. An
    // enabled cut bar comes out as "Вырезать|CTRL+X|on".
    for (QAction* action : menu->actions())
        out << action->text().replace(QLatin1Char('\t'), QLatin1Char('|')) + (action->isEnabled() ? "|on" : "|off");
    return out;
}

// Looks the bar up by object name, so callers do not depend on the Russian caption. A name the
// menu lacks gives null, and callers use the result at once, so the name must exist.
QAction* bar(QMenu* menu, const char* name) { return menu->findChild<QAction*>(QLatin1String(name)); }

}  // namespace

// Qt Test runs each private slot as a test; a slot ending in _data supplies the rows for the slot
// it is named after, which then runs once per row.
class WidgetsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void questionBox_data();
    void questionBox();
    void errorHandlerLogsShowsAndReturns();
    void noticeCloses_data();
    void noticeCloses();
    void noticeStaysOnTheScreen();
    void noticeListener();
    void boxOpenedOverANoticeTakesTheKeys();
    void editMenuEnabling_data();
    void editMenuEnabling();
    void editMenuActsOnTheBox();
    void editMenuInGridCells();
    void editMenuShownAtMouse();
};

// Qt Test calls this after each test and each data row, also after a failed one. The tests install
// lambdas that capture their locals by reference; a lambda left in place could be called by a
// later test, when those locals are gone.
void WidgetsTest::cleanup() {
    ui::setResponder({});
    ui::setErrorListener({});
    ui::Notice::setListener({});
    ui::setEditMenuHook({});
    ui::setErrorLogFolder({});
}

void WidgetsTest::questionBox_data() {
    QTest::addColumn<int>("defaultAnswer");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("answer");
    QTest::newRow("Yes default, Enter") << int(ui::Answer::Yes) << int(Qt::Key_Return) << int(ui::Answer::Yes);
    QTest::newRow("No default, Enter") << int(ui::Answer::No) << int(Qt::Key_Return) << int(ui::Answer::No);
    // Escape must give No even though Yes is the default; the other two rows show that Enter
    // follows the default.
    QTest::newRow("Yes default, Escape") << int(ui::Answer::Yes) << int(Qt::Key_Escape) << int(ui::Answer::No);
}

// The real box: question icon, Yes and No, the default button, no title of its own.
void WidgetsTest::questionBox() {
    QFETCH(int, defaultAnswer);
    QFETCH(int, key);
    QFETCH(int, answer);
    QString text, title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    // Armed before ui::ask(), because the callback has to run while that call is still waiting.
    // The key press comes last: it closes the box, so the properties must be copied first.
    whenShown(Await::ModalDialog, [&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box) return;
        text = box->text();
        title = box->windowTitle();
        icon = box->icon();
        buttons = int(box->buttons().size());
        // Kept as an enum value, since a pointer to the button would not be usable once the box is
        // gone.
        defaultButton = box->standardButton(box->defaultButton());
        QTest::keyClick(box, Qt::Key(key));
    });
    const ui::Answer got = ui::ask(nullptr, QStringLiteral("Удалить эту запись?"), QString(), ui::Answer(defaultAnswer));
    QCOMPARE(int(got), answer);
    QCOMPARE(text, QStringLiteral("Удалить эту запись?"));
    QCOMPARE(title, QString());
    QCOMPARE(icon, QMessageBox::Question);
    QCOMPARE(buttons, 2);
    QCOMPARE(defaultButton, ui::Answer(defaultAnswer) == ui::Answer::Yes ? QMessageBox::Yes : QMessageBox::No);
}

// Takes both routes through ui::err(): without a listener it shows a modal box, with one it calls
// the listener. Both messages are then looked for in the same log, which shows that logging does
// not depend on the route.
void WidgetsTest::errorHandlerLogsShowsAndReturns() {
    testing_support::TempFolder folder;
    ui::setErrorLogFolder(folder.path());
    QCOMPARE(ui::errorLogPath(), folder.file("journal.log"));

    // The box: title "Ошибка", the critical icon, OK; err() returns once it is closed.
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    whenShown(Await::ModalDialog, [&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box) return;
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        // The click closes the box and lets ui::err() return, so the title, text and icon are
        // copied before it.
        box->button(QMessageBox::Ok)->click();
    });
    // The message holds a line break. The box must show it unchanged, while the log must have a
    // space there, or one failure would take two log lines.
    ui::err(nullptr, QStringLiteral("Файл regist.dbf не открыт:\nнет доступа"));
    QCOMPARE(title, QStringLiteral("Ошибка"));
    QCOMPARE(icon, QMessageBox::Critical);
    QCOMPARE(text, QStringLiteral("Файл regist.dbf не открыт:\nнет доступа"));

    // With a listener the message goes there; the log gets every failure, one line each.
    QStringList heard;
    // No whenShown() is armed for the next ui::err(): the listener takes the place of the box, so
    // there is nothing to close.
    ui::setErrorListener([&](const QString& message) { heard << message; });
    ui::err(nullptr, QStringLiteral("Второй сбой"));
    QCOMPARE(heard, QStringList{QStringLiteral("Второй сбой")});

    QFile log(folder.file("journal.log"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    // Skipping empty parts drops the piece after a closing line break, which would otherwise count
    // as a third line.
    const QStringList lines = QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    // Date and time to the second, one space, and the message as group 1, so the text can be
    // compared without knowing the time.
    const QRegularExpression stamp(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d (.*)$"));
    const auto first = stamp.match(lines[0]);
    QVERIFY2(first.hasMatch(), qPrintable(lines[0]));
    QCOMPARE(first.captured(1), QStringLiteral("Файл regist.dbf не открыт: нет доступа"));
    QCOMPARE(stamp.match(lines[1]).captured(1), QStringLiteral("Второй сбой"));
}

// A notice wider than its window, or than the screen, is never placed off the screen.
void WidgetsTest::noticeStaysOnTheScreen() {
    QWidget owner;
    // The window is narrow and sits at the origin, so a wider notice lined up with its right side
    // would begin left of the screen.
    owner.setGeometry(0, 0, 200, 150);
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    const QRect screen = owner.screen()->availableGeometry();
    // The second text is 18 characters repeated 40 times, 720 in all, for the case where a single
    // line would not fit the screen either.
    for (const QString& text : {QStringLiteral("Загрузка из архива, прерванная в прошлый раз, завершена (заменено файлов: 16)."),
                                QStringLiteral("Длинное сообщение ").repeated(40)}) {
        QRect placed;
        whenShown(
            Await::WindowNamed,
            [&](QWidget* notice) {
                placed = notice->geometry();
                // The key goes to the window, not to the notice, and still closes it; otherwise
                // each pass would last the full 20000 ms.
                QTest::keyClick(&owner, Qt::Key_Space);
            },
            QStringLiteral("notice"));
        ui::Notice::show(&owner, text, 20000);
        // If the callback never ran, placed is still a null rectangle, which contains() rejects,
        // so the check cannot pass by accident.
        QVERIFY2(screen.contains(placed), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(placed.x()).arg(placed.y()).arg(placed.width()).arg(placed.height())));
    }
}

// Only the "time" row is meant to run out, after 200 ms. The other two get 20000 ms, far beyond
// the 5000 ms limit in the test, so they pass only if the key or the click itself closed the
// notice.
void WidgetsTest::noticeCloses_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("milliseconds");
    QTest::newRow("time") << "time" << 200;
    QTest::newRow("key") << "key" << 20000;
    QTest::newRow("click") << "click" << 20000;
}

void WidgetsTest::noticeCloses() {
    QFETCH(QString, how);
    QFETCH(int, milliseconds);
    QWidget owner;
    owner.resize(400, 300);
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));

    QString shownText;
    bool nearTopRight = false;
    whenShown(
        Await::WindowNamed,
        [&](QWidget* notice) {
            if (auto* label = notice->findChild<QLabel*>()) shownText = label->text();
            // The notice's geometry is in screen coordinates, so the window's area is mapped to
            // them too. For a 400 by 300 window at (100, 100) the notice must end at x 499 or
            // less, have its centre beyond x 299 and its top above y 249.
            const QRect area(owner.mapToGlobal(QPoint(0, 0)), owner.size());
            nearTopRight = notice->geometry().right() <= area.right() && notice->geometry().center().x() > area.center().x() &&
                           notice->geometry().top() < area.center().y();
            // In the "time" row neither condition holds, so the callback only records and the
            // notice is left to expire.
            if (how == QLatin1String("key")) QTest::keyClick(&owner, Qt::Key_Space);
            if (how == QLatin1String("click")) QTest::mouseClick(notice, Qt::LeftButton);
        },
        QStringLiteral("notice"));
    QElapsedTimer clock;
    clock.start();
    ui::Notice::show(&owner, QStringLiteral("Запись добавлена"), milliseconds);
    const qint64 elapsed = clock.elapsed();
    QCOMPARE(shownText, QStringLiteral("Запись добавлена"));
    QVERIFY(nearTopRight);
    // The lower bound is 5 % under the 200 ms asked for, because Qt's coarse timers may fire that
    // much early.
    if (how == QLatin1String("time")) QVERIFY2(elapsed >= 190, qPrintable(QString::number(elapsed)));
    QVERIFY2(elapsed < 5000, qPrintable(QString::number(elapsed)));
    // A hidden notice still waiting to be deleted is accepted; a visible one is not.
    for (QWidget* w : QApplication::topLevelWidgets())
        QVERIFY(!(w->isVisible() && w->objectName() == QLatin1String("notice")));
}

// With a listener the notice is handed over and not shown, so the call returns at once although it
// asks for 3000 ms, and it needs no owner window.
void WidgetsTest::noticeListener() {
    QString text;
    int time = 0;
    ui::Notice::setListener([&](const QString& t, int ms) { text = t; time = ms; });
    QElapsedTimer clock;
    clock.start();
    ui::Notice::show(nullptr, QStringLiteral("Готово"), 3000);
    QVERIFY(clock.elapsed() < 1000);
    QCOMPARE(text, QStringLiteral("Готово"));
    QCOMPARE(time, 3000);
}

// A step already under way when a notice came up (a value refused as its cell was left)
// opens an error box while the notice waits: the box takes Enter and closes, the notice
// goes when its time is over, and nothing hangs.
void WidgetsTest::boxOpenedOverANoticeTakesTheKeys() {
    QWidget owner;
    owner.resize(400, 300);
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    bool boxReturned = false;
    bool stuck = false;
    // A zero timer fires only when an event loop runs, and the next one is inside Notice::show().
    // That is how ui::err() comes to start while the notice is already waiting.
    QTimer::singleShot(0, &owner, [&] {
        whenShown(Await::ModalDialog, [&](QWidget* box) {
            QTest::keyClick(box, Qt::Key_Return);
            // Had the notice eaten the key, the box would still be up: close it so the test ends.
            QTimer::singleShot(2000, box, [&stuck, box] {
                stuck = true;
                box->close();
            });
        });
        ui::err(&owner, QStringLiteral("Число не помещается в поле «Цена»"));
        boxReturned = true;
    });
    QElapsedTimer clock;
    clock.start();
    ui::Notice::show(&owner, QStringLiteral("Строка не пересчитана"), 300);
    // boxReturned is set only after ui::err() returns, so this also shows that the box was closed
    // before Notice::show() came back.
    QVERIFY(boxReturned);
    QVERIFY(!stuck);
    // The limit lies under the 2000 ms of the rescue timer and well over the notice's own 300 ms,
    // so a run that needed the rescue fails here as well.
    QVERIFY2(clock.elapsed() < 1900, qPrintable(QString::number(clock.elapsed())));
    for (QWidget* w : QApplication::topLevelWidgets())
        QVERIFY(!(w->isVisible() && w->objectName() == QLatin1String("notice")));
}

void WidgetsTest::editMenuEnabling_data() {
    QTest::addColumn<bool>("selection");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<int>("echo");
    QTest::addColumn<bool>("clipboard");
    QTest::addColumn<QString>("enabled");  // cut, copy, paste, delete
    const int normal = QLineEdit::Normal;
    const int password = QLineEdit::Password;
    QTest::newRow("selection") << true << false << normal << true << "1111";
    // Without a selection there is nothing to cut, copy or delete, but text can still be pasted at
    // the caret.
    QTest::newRow("no selection") << false << false << normal << true << "0010";
    QTest::newRow("empty clipboard") << true << false << normal << false << "1101";
    // Copy is the only command that leaves the text as it is, so it alone survives in a read-only
    // box, and only with a selection.
    QTest::newRow("read-only") << true << true << normal << true << "0100";
    QTest::newRow("read-only, no selection") << false << true << normal << true << "0000";
    // Cutting or copying would reveal the hidden text, so both are off; pasting and deleting
    // reveal nothing and stay on.
    QTest::newRow("password") << true << false << password << true << "0011";
}

// Each bar is available exactly when the line edit's own command is: the line edit's own
// context menu is the reference (it leaves out the commands a read-only box lacks).
void WidgetsTest::editMenuEnabling() {
    QFETCH(bool, selection);
    QFETCH(bool, readOnly);
    QFETCH(int, echo);
    QFETCH(bool, clipboard);
    QFETCH(QString, enabled);
    // The clipboard, echo mode, read-only flag and selection are all set before either menu is
    // built, so both menus see the same state.
    QGuiApplication::clipboard()->setText(clipboard ? QStringLiteral("из буфера") : QString());
    QLineEdit edit(QStringLiteral("Счет 15"));
    edit.setEchoMode(QLineEdit::EchoMode(echo));
    edit.setReadOnly(readOnly);
    // Selects "Счет", the first four characters.
    if (selection) edit.setSelection(0, 4);

    // The menu is built without a parent, so the caller has to delete it; the same holds for the
    // line edit's standard menu below.
    std::unique_ptr<QMenu> menu(ui::buildEditMenu(&edit, nullptr));
    const auto flag = [&](int i) { return enabled[i] == QLatin1Char('1') ? "on" : "off"; };
    QCOMPARE(bars(menu.get()), (QStringList{QStringLiteral("Вырезать|CTRL+X|") + flag(0),
                                            QStringLiteral("Копировать|CTRL+C|") + flag(1),
                                            QStringLiteral("Вставить|CTRL+V|") + flag(2),
                                            QStringLiteral("Удалить|DEL|") + flag(3)}));

    std::unique_ptr<QMenu> own(edit.createStandardContextMenu());
    // Matches by prefix because Qt may put the shortcut after the caption. The prefixes are Qt's
    // English captions with their mnemonics, so this works only with no Qt translation loaded. A
    // command that is absent counts as disabled, which is what the bar must then be.
    const auto ownEnabled = [&](const char* prefix) {
        for (QAction* action : own->actions())
            if (action->text().startsWith(QLatin1String(prefix))) return action->isEnabled();
        return false;
    };
    QCOMPARE(bar(menu.get(), "cut")->isEnabled(), ownEnabled("Cu&t"));
    QCOMPARE(bar(menu.get(), "copy")->isEnabled(), ownEnabled("&Copy"));
    QCOMPARE(bar(menu.get(), "paste")->isEnabled(), ownEnabled("&Paste"));
    QCOMPARE(bar(menu.get(), "delete")->isEnabled(), ownEnabled("Delete"));
}

// A right-click in a text box, a spin box and an editable combo box: the bars act on it.
void WidgetsTest::editMenuActsOnTheBox() {
    QWidget window;
    // The three boxes are children of the window on the stack, which deletes them when the test
    // ends.
    auto* edit = new QLineEdit(QStringLiteral("ООО Ромашка"), &window);
    auto* spin = new QSpinBox(&window);
    spin->setRange(2000, 2100);
    spin->setValue(2012);
    auto* combo = new QComboBox(&window);
    combo->setEditable(true);
    combo->addItems({QStringLiteral("январь"), QStringLiteral("февраль")});
    ui::installEditMenu(edit);
    ui::installEditMenu(spin);
    ui::installEditMenu(combo);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const char* pick = nullptr;
    int menus = 0;
    // The lambda reads pick by reference at the moment the menu arrives, so each step below sets
    // pick first and then right-clicks.
    ui::setEditMenuHook([&](QMenu* menu) {
        ++menus;
        bar(menu, pick)->trigger();
    });

    // Four characters take in the space after "ООО", so the cut leaves "Ромашка" with no leading
    // space.
    edit->setSelection(0, 4);
    pick = "cut";
    rightClick(edit);
    QCOMPARE(edit->text(), QStringLiteral("Ромашка"));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("ООО "));

    spin->findChild<QLineEdit*>()->selectAll();
    pick = "copy";
    // The click goes to the spin box itself while the selection is in its inner line edit, so the
    // menu has to find that edit. For the combo box the click goes straight to the inner edit.
    rightClick(spin);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("2012"));

    combo->lineEdit()->selectAll();
    pick = "delete";
    rightClick(combo->lineEdit());
    QCOMPARE(combo->currentText(), QString());
    // Pasting "2012" here also shows that the delete before it left the clipboard alone.
    pick = "paste";
    rightClick(combo->lineEdit());
    QCOMPARE(combo->currentText(), QStringLiteral("2012"));
    // Four right-clicks, four menus: none was offered twice for one click.
    QCOMPARE(menus, 4);
}

// In a grid the editable cells offer the menu, also before their editor is open; the
// others do not.
void WidgetsTest::editMenuInGridCells() {
    QStandardItemModel model(2, 2);
    for (int r = 0; r < 2; ++r) {
        auto* number = new QStandardItem(QString::number(r + 1));
        // Without the editable flag the first column is read-only; the items of the second column
        // keep QStandardItem's default flags, which allow editing.
        number->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        model.setItem(r, 0, number);
        model.setItem(r, 1, new QStandardItem(QStringLiteral("Покупатель %1").arg(r + 1)));
    }
    QTableView view;
    view.setModel(&model);
    ui::installEditMenu(&view);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    QGuiApplication::clipboard()->setText(QStringLiteral(" и К"));
    int menus = 0;
    ui::setEditMenuHook([&](QMenu* menu) {
        ++menus;
        // QVERIFY returns from the lambda only. The failure is still recorded, but the test goes
        // on.
        QVERIFY(bar(menu, "paste")->isEnabled());
        bar(menu, "paste")->trigger();
    });

    // The inactive column: nothing.
    rightClick(view.viewport(), view.visualRect(model.index(0, 0)).center());
    QCOMPARE(menus, 0);

    // An editable cell: its editor opens and the menu acts on it.
    const QModelIndex cell = model.index(1, 1);
    // visualRect() is in viewport coordinates, so the event goes to the viewport and not to the
    // view. Nothing has opened the editor yet: the right-click alone must make the cell current
    // and start editing.
    rightClick(view.viewport(), view.visualRect(cell).center());
    QCOMPARE(menus, 1);
    QCOMPARE(view.currentIndex(), cell);
    // indexWidget() also returns an editor that the delegate opened, and gives null if there is
    // none.
    auto* editor = qobject_cast<QLineEdit*>(view.indexWidget(cell));
    QVERIFY(editor);
    // Pasted at the caret, which the click put in the cell's text.
    QCOMPARE(editor->text().count(QStringLiteral(" и К")), 1);
    // Where the caret lands depends on fonts and widths, so the test takes the pasted piece out
    // and compares the rest, not a fixed position.
    QCOMPARE(QString(editor->text()).remove(QStringLiteral(" и К")), QStringLiteral("Покупатель 2"));

    // A right-click inside the open editor gets the same menu; the edit is kept.
    rightClick(editor);
    QCOMPARE(menus, 2);
    // Enter is committed to the model through a queued call, so the check below has to let events
    // run until the text arrives. Two pieces are expected, one from each menu.
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(model.item(1, 1)->text().count(QStringLiteral(" и К")), 2);
}

// Without the hook the menu pops up at the mouse position.
void WidgetsTest::editMenuShownAtMouse() {
    QLineEdit edit(QStringLiteral("текст"));
    ui::installEditMenu(&edit);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    QString name;
    QPoint at;
    // The name and position are read while the menu is still up; closing it then ends the popup.
    whenShown(Await::PopupMenu, [&](QWidget* popup) {
        name = popup->objectName();
        at = popup->pos();
        popup->close();
    });
    rightClick(&edit, QPoint(7, 6));
    QCOMPARE(name, QStringLiteral("editMenu"));
    // A popup's pos() is in screen coordinates, so the click point is mapped to them before the
    // comparison.
    QCOMPARE(at, edit.mapToGlobal(QPoint(7, 6)));
}

// Widgets need a QApplication, which this macro creates. The .moc include after it is required
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(WidgetsTest)
#include "test_widgets.moc"
