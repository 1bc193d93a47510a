// The journal window driven as the user drives it: the month and year views, the orders
// of the header clicks, the highlight and the cursor, editing in place, "Все С-Ф." and
// "Удалить" with its question.

#include "journal_fixture.h"
#include "support/typing.h"

#include "journal/month_view.h"
#include "widgets/edit_menu.h"
#include "format/formats.h"
#include "format/today.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QFileInfo>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>

using journal::JournalWindow;
using journal_testing::Fixture;
using journal_testing::Invoice;

using testing_support::typeText;

namespace {

// The numbers come in row order, so comparing them with an expected vector checks both which
// invoices are listed and how they are sorted.
std::vector<int> numbers(const JournalWindow& w) { return Fixture::listedNumbers(*w.model()); }

// The year goes first because a year change lists the whole year, and the month choice after it
// narrows the list to that month. Months count from 1 here and list rows from 0, so May is passed
// as 5 and selects row 4.
void chooseYearAndMonth(JournalWindow& w, int year, int month) {
    w.yearSpinner()->setValue(year);
    w.monthList()->setCurrentIndex(month - 1);
}

// Finds a button by its object name and gives null when no child has it. The callers press the
// result unchecked; exitAsksToClose is the test that verifies the names.
QPushButton* button(JournalWindow& w, const char* name) { return w.findChild<QPushButton*>(QLatin1String(name)); }

// The cursor can stand past the last record, for instance when the month lists nothing. No invoice
// is current then, and -1 stands for that instead of a number read from no record.
int currentNumber(const Fixture& f) { return f.regist->atEnd() ? -1 : int(f.regist->number(u"nomer").wholePart()); }

// The real file system, except that one file cannot be opened for writing (as when it is
// read-only or belongs to another user), or not at all.
class NoWritesTo final : public data::FileSystem {
public:
    explicit NoWritesTo(QString name, bool noReads = false) : name_(std::move(name)), noReads_(noReads) {}
    data::Result<std::unique_ptr<data::File>> open(const QString& path, Access access) override {
        if ((noReads_ || access != Access::ReadOnly) && QFileInfo(path).fileName() == name_)
            return data::Status::failure(QStringLiteral("%1: не удалось открыть файл (нет прав на запись или чтение)").arg(name_));
        return real().open(path, access);
    }
    bool exists(const QString& path) override { return real().exists(path); }
    data::Status rename(const QString& from, const QString& to) override { return real().rename(from, to); }
    data::Status remove(const QString& path) override { return real().remove(path); }

private:
    QString name_;
    bool noReads_;
};

// Opens the fixture's database again through `fs`.
bool reopenThrough(Fixture& f, data::FileSystem& fs) {
    f.state.session.database.reset();
    data::Database::Options options;
    options.fs = &fs;
    auto reopened = data::Database::open(f.folder.path(), options);
    if (!reopened.ok()) {
        qWarning("%s", qPrintable(reopened.message()));
        return false;
    }
    f.state.session.database = std::move(reopened.value());
    return true;
}

}  // namespace

class JournalWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // regist.dbf that cannot be written: the invoices are listed all the same, the user is
    // told once why, and every change is refused with a message.
    void aReadOnlyInvoiceTableIsListedAndEveryChangeRefused() {
        NoWritesTo fs(QStringLiteral("regist.dbf"));  // outlives the database that uses it
        Fixture f;
        const QDate today = format::today();
        f.addInvoice({7, today, "ООО Первый", "ООО Второй"});
        f.addInvoice({8, today, "ООО Третий", "ООО Четвёртый"});
        QVERIFY(reopenThrough(f, fs));

        JournalWindow w(f.state, journal::journalLayout(false));
        w.show();
        QTRY_COMPARE(f.errors.size(), std::size_t(1));
        QCOMPARE(f.errors[0], QStringLiteral("Файл regist.dbf доступен только для чтения: счета-фактуры можно смотреть и "
                                             "печатать, но не изменять."));
        QCOMPARE(numbers(w), (std::vector<int>{7, 8}));

        w.newInvoice();
        w.copyInvoice();
        w.deleteInvoice();
        QCOMPARE(f.errors.size(), std::size_t(4));
        for (std::size_t i = 1; i < 4; ++i) QVERIFY2(f.errors[i].contains(QStringLiteral("только для чтения")), qPrintable(f.errors[i]));
        QVERIFY(f.questions.empty());
        QCOMPARE(numbers(w), (std::vector<int>{7, 8}));

        // A cell typed in the list is refused, and the record keeps its value.
        const QModelIndex buyer = w.model()->index(0, w.model()->columnOf("pokup"));
        QVERIFY(!w.model()->setData(buyer, QStringLiteral("ООО Пятый")));
        QTRY_COMPARE(f.errors.size(), std::size_t(5));
        QCOMPARE(f.errors[4], QStringLiteral("Файл regist.dbf доступен только для чтения: изменение не записано."));
        QCOMPARE(buyer.data().toString(), QStringLiteral("ООО Второй"));
        QVERIFY(w.model()->table()->readOnly());
        QVERIFY(w.list()->unavailable().isEmpty());
    }

    // regist.dbf that cannot be opened at all: the error names the file, and the list says
    // so in place of its rows instead of posing as an empty journal.
    void anUnreadableInvoiceTableIsNoEmptyJournal() {
        NoWritesTo fs(QStringLiteral("regist.dbf"), true);
        Fixture f;
        f.addInvoice({7, format::today(), "ООО Первый", "ООО Второй"});
        QVERIFY(reopenThrough(f, fs));

        JournalWindow w(f.state, journal::journalLayout(false));
        w.show();
        QCOMPARE(f.errors.size(), std::size_t(1));
        QVERIFY2(f.errors[0].contains(QStringLiteral("regist.dbf")), qPrintable(f.errors[0]));
        QCOMPARE(w.model()->rowCount(), 0);
        QVERIFY(w.list()->unavailable().startsWith(QStringLiteral("Счета-фактуры не показаны: ")));
        QVERIFY(w.list()->unavailable().contains(QStringLiteral("regist.dbf")));
    }

    void opensOnTheCurrentMonthInDateOrder() {
        Fixture f;
        const QDate today = format::today();
        const QDate otherMonth = today.addMonths(-1);
        f.addInvoice({3, today, "b", "x"});
        f.addInvoice({1, otherMonth, "a", "y"});
        f.addInvoice({2, QDate(today.year(), today.month(), 1), "c", "z"});
        f.addInvoice({4, QDate(), "d", "w"});
        JournalWindow w(f.state, journal::journalLayout(false));
        w.show();
        QCOMPARE(w.objectName(), QStringLiteral("jour"));
        QCOMPARE(w.windowTitle(),
                 QStringLiteral("Журнал счетов-фактур - нажатие на шапку упорядочивает записи по соответствующему полю"));
        QCOMPARE(f.state.journal.g, QString::number(today.year()));
        QCOMPARE(f.state.journal.m, QString::number(today.month()));
        QCOMPARE(f.state.dialogs.vvv, 0);
        QCOMPARE(w.yearSpinner()->value(), today.year());
        QCOMPARE(w.monthList()->currentText(), journal::monthNames().at(today.month() - 1));
        QCOMPARE(f.regist->orderTag(), QStringLiteral("DATS"));
        const std::vector<int> expected = today.day() == 1 ? std::vector<int>{3, 2} : std::vector<int>{2, 3};
        QCOMPARE(numbers(w), expected);
        // The first record by date (the undated one) is not in the month: the first listed
        // invoice is current on opening, for regnomer and aa, and the list's current row.
        const std::uint32_t first = f.regist->visibleAt(0);
        QCOMPARE(f.state.journal.regnomer, f.regist->record(first).number(u"nomer"));
        QCOMPARE(f.state.journal.aa, first);
        QCOMPARE(f.regist->position(), first);
        QCOMPARE(w.list()->currentIndex().row(), 0);
        QVERIFY(w.list()->currentIndex().flags() & Qt::ItemIsEnabled);

        JournalWindow wide(f.state, journal::journalLayout(true));
        QCOMPARE(wide.objectName(), QStringLiteral("jourq"));
    }

    void monthAndYearViews() {
        Fixture f;
        f.addInvoice({1, QDate(2012, 1, 15), "", ""});
        f.addInvoice({2, QDate(2012, 10, 1), "", ""});
        f.addInvoice({3, QDate(2012, 11, 30), "", ""});
        f.addInvoice({4, QDate(2012, 12, 31), "", ""});
        f.addInvoice({5, QDate(2011, 12, 31), "", ""});
        f.addInvoice({6, QDate(), "", ""});
        f.addInvoice({7, QDate(1999, 1, 5), "", ""});
        f.addInvoice({8, QDate(2021, 3, 3), "", ""});
        JournalWindow w(f.state, journal::journalLayout(false));
        QAbstractItemModelTester tester(w.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        w.show();

        chooseYearAndMonth(w, 2012, 1);
        QCOMPARE(numbers(w), (std::vector<int>{1}));  // not October to December, not 31.12.2011
        w.monthList()->setCurrentIndex(9);
        QCOMPARE(f.state.journal.m, QStringLiteral("10"));
        QCOMPARE(numbers(w), (std::vector<int>{2}));

        // A year change shows the whole year whatever the month, until the window is active again.
        w.yearSpinner()->setValue(2011);
        QCOMPARE(f.state.journal.g, QStringLiteral("2011"));
        QCOMPARE(numbers(w), (std::vector<int>{5}));
        w.yearSpinner()->setValue(2012);
        QCOMPARE(numbers(w), (std::vector<int>{1, 2, 3, 4}));
        QCOMPARE(w.monthList()->currentIndex(), 9);
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(&w, &activate);
        QCOMPARE(numbers(w), (std::vector<int>{2}));

        // December of the year before, with the spinner set back one year.
        w.yearSpinner()->setValue(2011);
        w.monthList()->setCurrentIndex(11);
        QCOMPARE(numbers(w), (std::vector<int>{5}));

        // Text that is no month name gives January.
        w.monthList()->setEditText(QStringLiteral("что-то"));
        QCOMPARE(f.state.journal.m, QStringLiteral("1"));
        w.yearSpinner()->setValue(2012);
        QApplication::sendEvent(&w, &activate);
        QCOMPARE(numbers(w), (std::vector<int>{1}));
        // Typed month names count from their beginning.
        QLineEdit* monthEdit = w.monthList()->lineEdit();
        monthEdit->selectAll();
        typeText(monthEdit, QStringLiteral("ноябрь"));
        QCOMPARE(f.state.journal.m, QStringLiteral("11"));
        QCOMPARE(numbers(w), (std::vector<int>{3}));

        // A year typed digit by digit applies each value on the way.
        auto* yearEdit = w.yearSpinner()->findChild<QLineEdit*>();
        QVERIFY(yearEdit);
        yearEdit->selectAll();
        QTest::keyClick(yearEdit, Qt::Key_2);
        QCOMPARE(f.state.journal.g, QStringLiteral("2"));
        QCOMPARE(numbers(w), (std::vector<int>{5, 1, 2, 3, 4, 8}));
        QTest::keyClick(yearEdit, Qt::Key_0);
        QCOMPARE(f.state.journal.g, QStringLiteral("20"));
        QCOMPARE(numbers(w), (std::vector<int>{5, 1, 2, 3, 4, 8}));  // not 1999
        QTest::keyClick(yearEdit, Qt::Key_1);
        QTest::keyClick(yearEdit, Qt::Key_2);
        QCOMPARE(f.state.journal.g, QStringLiteral("2012"));
        QCOMPARE(numbers(w), (std::vector<int>{1, 2, 3, 4}));
        QCOMPARE(f.regist->position(), f.regist->visibleAt(0));  // on the first record of the view

        // "Все С-Ф." lists every invoice, the undated one too, until the window is active again.
        QTest::mouseClick(button(w, "allInvoicesButton"), Qt::LeftButton);
        QCOMPARE(numbers(w), (std::vector<int>{6, 7, 5, 1, 2, 3, 4, 8}));
        QCOMPARE(currentNumber(f), 6);
        QCOMPARE(w.yearSpinner()->value(), 2012);
        QCOMPARE(w.monthList()->currentText(), QStringLiteral("ноябрь"));
        QApplication::sendEvent(&w, &activate);
        QCOMPARE(numbers(w), (std::vector<int>{3}));
        // The current invoice (6) left the list: the first listed one becomes current.
        QCOMPARE(currentNumber(f), 3);
        QCOMPARE(w.list()->currentIndex().row(), 0);
        // While the current invoice stays listed, becoming active does not move it.
        w.monthList()->setCurrentIndex(2);  // March 2012: none
        QTest::mouseClick(button(w, "allInvoicesButton"), Qt::LeftButton);
        QVERIFY(Fixture::selectNumber(w, 4));
        w.monthList()->setCurrentIndex(11);
        w.yearSpinner()->setValue(2012);  // the year view, the cursor on its first invoice
        QVERIFY(Fixture::selectNumber(w, 4));
        QApplication::sendEvent(&w, &activate);
        QCOMPARE(numbers(w), (std::vector<int>{4}));
        QCOMPARE(currentNumber(f), 4);
    }

    // The keys typed into the month box stay there while each value on the way applies,
    // even when the first value is an empty month: "май" letter by letter, and Down
    // twice from "январь", in both layouts.
    void theMonthBoxKeepsTheKeysTypedIntoIt_data() {
        QTest::addColumn<bool>("wide");
        QTest::addColumn<bool>("byName");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("m");
        QTest::addColumn<std::vector<int>>("listed");
        for (const bool wide : {false, true}) {
            const char* layout = wide ? "wide" : "normal";
            QTest::addRow("%s, май typed", layout) << wide << true << "май" << "5" << std::vector<int>{1};
            QTest::addRow("%s, Down twice", layout) << wide << false << "март" << "3" << std::vector<int>{2};
        }
    }
    void theMonthBoxKeepsTheKeysTypedIntoIt() {
        QFETCH(bool, wide);
        QFETCH(bool, byName);
        QFETCH(QString, shown);
        QFETCH(QString, m);
        QFETCH(std::vector<int>, listed);
        Fixture f;
        format::setToday(QDate(2012, 1, 10));  // the window opens on January 2012, which is empty
        f.addInvoice({1, QDate(2012, 5, 3), "", ""});
        f.addInvoice({2, QDate(2012, 3, 5), "", ""});
        JournalWindow w(f.state, journal::journalLayout(wide));
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QVERIFY(numbers(w).empty());
        w.monthList()->setFocus(Qt::TabFocusReason);
        QVERIFY(w.monthList()->lineEdit()->hasSelectedText());
        // Each key goes where the focus is when it is pressed, after the events the one
        // before it started.
        const auto press = [](Qt::Key key, const QString& text) {
            QWidget* target = QApplication::focusWidget();
            QVERIFY(target);
            QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
            QApplication::sendEvent(target, &down);
            QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
            QApplication::sendEvent(target, &up);
            QTest::qWait(20);
        };
        if (byName) {
            for (QChar c : QStringLiteral("май")) press(Qt::Key_unknown, QString(c));
        } else {
            press(Qt::Key_Down, {});
            press(Qt::Key_Down, {});
        }
        QCOMPARE(w.monthList()->currentText(), shown);
        QCOMPARE(f.state.journal.m, m);
        QCOMPARE(numbers(w), listed);
        QVERIFY(w.monthList()->hasFocus() || w.monthList()->lineEdit()->hasFocus());
    }

    // After a change of year, which shows the whole year, the month picked from the list
    // is shown even when the list already showed it: January, picked again in January.
    void aMonthPickedAgainAfterAYearChangeIsShown() {
        Fixture f;
        format::setToday(QDate(2027, 1, 4));
        f.addInvoice({1, QDate(2012, 1, 15), "", ""});
        f.addInvoice({2, QDate(2012, 10, 1), "", ""});
        JournalWindow w(f.state, journal::journalLayout(false));
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.yearSpinner()->setValue(2012);
        QCOMPARE(numbers(w), (std::vector<int>{1, 2}));
        QCOMPARE(w.monthList()->currentIndex(), 0);
        // The list opened by the keyboard, and its item taken with Enter.
        w.monthList()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::AltModifier);
        QAbstractItemView* popup = w.monthList()->view();
        QTRY_VERIFY(popup->isVisible());
        QTest::keyClick(popup, Qt::Key_Return);
        QTRY_VERIFY(!popup->isVisible());
        QCOMPARE(f.state.journal.m, QStringLiteral("1"));
        QCOMPARE(numbers(w), (std::vector<int>{1}));
    }

    // Back from another program, or from a modal box the journal did not open (the exit
    // question), the list stays as it was; back from another window of the program the
    // month view applies again.
    void returningKeepsOrRestoresTheList() {
        Fixture f;
        f.addInvoice({1, QDate(2012, 1, 15), "", ""});
        f.addInvoice({2, QDate(2012, 5, 1), "", ""});
        JournalWindow w(f.state, journal::journalLayout(false));
        w.show();
        // The activation has to be complete before the views are set up, otherwise a late
        // activation event would apply the month view and spoil the starting list.
        QApplication::setActiveWindow(&w);
        QTRY_COMPARE(QApplication::activeWindow(), &w);
        chooseYearAndMonth(w, 2012, 5);
        // Setting a spin box to the value it already has emits no signal, so the year steps away
        // and back to get the whole-year view. That list, 1 and 2, shows what happens later: if
        // the month view were applied again, only invoice 2 would remain.
        w.yearSpinner()->setValue(2011);
        w.yearSpinner()->setValue(2012);
        QCOMPARE(numbers(w), (std::vector<int>{1, 2}));

        QApplication::setActiveWindow(nullptr);  // the user went to another program
        QApplication::setActiveWindow(&w);
        QCOMPARE(numbers(w), (std::vector<int>{1, 2}));

        QWidget question;
        question.setWindowModality(Qt::ApplicationModal);
        question.show();
        QApplication::setActiveWindow(&question);
        // The box is hidden before the journal becomes active again, as when the user has answered
        // the question. The journal therefore has to remember that a modal box had taken the
        // activation, since none is visible any more.
        question.hide();
        QApplication::setActiveWindow(&w);
        QCOMPARE(numbers(w), (std::vector<int>{1, 2}));

        QWidget help;  // a modeless window of the program
        help.show();
        QApplication::setActiveWindow(&help);
        QApplication::setActiveWindow(&w);
        // The month control still says May, so returning from the modeless window drops invoice 1
        // of January.
        QCOMPARE(numbers(w), (std::vector<int>{2}));
    }

    void activationAfterAnInvoiceWindowRestoresTheMonth() {
        Fixture f;
        f.addInvoice({1, QDate(2012, 1, 15), "", ""});
        f.addInvoice({2, QDate(2012, 5, 1), "", ""});
        JournalWindow w(f.state, journal::journalLayout(false));
        w.show();
        chooseYearAndMonth(w, 2012, 5);
        w.yearSpinner()->setValue(2011);
        w.yearSpinner()->setValue(2012);
        QCOMPARE(numbers(w), (std::vector<int>{1, 2}));
        QVERIFY(Fixture::selectNumber(w, 1));
        int opened = 0;
        std::uint32_t positionSeen = 0;
        w.openInvoiceWindow = [&] {
            ++opened;
            positionSeen = f.state.journal.poz1;
        };
        QTest::mouseClick(button(w, "openInvoiceButton"), Qt::LeftButton);
        QCOMPARE(opened, 1);
        QCOMPARE(f.state.journal.regnomer, data::Decimal::fromInt(1));
        QCOMPARE(positionSeen, std::uint32_t(1));
        QCOMPARE(numbers(w), (std::vector<int>{2}));

        // A double-click on a cell of columns 2 to 5 opens it too; on the number column nothing.
        QVERIFY(Fixture::selectNumber(w, 2));
        const QRect numberCell = w.list()->visualRect(w.model()->index(0, w.model()->columnOf("nomer")));
        QTest::mouseClick(w.list()->viewport(), Qt::LeftButton, {}, numberCell.center());
        QTest::mouseDClick(w.list()->viewport(), Qt::LeftButton, {}, numberCell.center());
        QCOMPARE(opened, 1);
        const QRect buyerCell = w.list()->visualRect(w.model()->index(0, w.model()->columnOf("pokup")));
        QTest::mouseClick(w.list()->viewport(), Qt::LeftButton, {}, buyerCell.center());
        QTest::mouseDClick(w.list()->viewport(), Qt::LeftButton, {}, buyerCell.center());
        QCOMPARE(opened, 2);
        QCOMPARE(f.state.journal.poz1, std::uint32_t(2));
        // The double-click opened the invoice and started no editing of the cell.
        QTest::qWait(QApplication::doubleClickInterval() + 100);
        QVERIFY(!w.list()->viewport()->findChild<QLineEdit*>());
    }

    void headerOrders_data() {
        QTest::addColumn<bool>("wide");
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("rightClick");
        QTest::addColumn<QString>("order");  // the tag; empty: nothing happens
        struct Row { const char* field; const char *click, *rightNormal, *rightWide; };
        const Row rows[] = {{"nomer", "NOMER", "DATS", "NOMER"}, {"dats", "DATS", "NOMER", "DATS"},
                            {"postav", "POSTAV", "", "POSTAV"}, {"pokup", "POKUP", "", "POKUP"},
                            {"summands", "", "", ""}};
        for (const Row& r : rows) {
            for (bool wide : {false, true}) {
                const char* layout = wide ? "wide" : "normal";
                QTest::addRow("%s %s click", layout, r.field) << wide << QString(r.field) << false << QString(r.click);
                QTest::addRow("%s %s right-click", layout, r.field)
                    << wide << QString(r.field) << true << QString(wide ? r.rightWide : r.rightNormal);
            }
        }
    }
    void headerOrders() {
        QFETCH(bool, wide);
        QFETCH(QString, field);
        QFETCH(bool, rightClick);
        QFETCH(QString, order);
        Fixture f;
        f.addInvoice({30, QDate(2012, 3, 2), "Бета", "Яков"});
        f.addInvoice({10, QDate(2012, 3, 3), "Гамма", "Азот"});
        f.addInvoice({20, QDate(2012, 3, 1), "Альфа", "Марс"});
        JournalWindow w(f.state, journal::journalLayout(wide));
        w.resize(wide ? 1015 : 790, 545);
        w.show();
        chooseYearAndMonth(w, 2012, 3);
        QVERIFY(Fixture::selectNumber(w, 10));
        // An order the action must change, or keep.
        const QString before = order == QStringLiteral("POSTAV") ? QStringLiteral("POKUP") : QStringLiteral("POSTAV");
        f.regist->setOrder(before);

        QHeaderView* header = w.list()->horizontalHeader();
        const int column = w.model()->columnOf(field.toLatin1().constData());
        testing_support::clickHeaderSection(header, column, rightClick);
        QCOMPARE(f.regist->orderTag(), order.isEmpty() ? before : order);
        const std::map<QString, std::vector<int>> expected = {{QStringLiteral("NOMER"), {10, 20, 30}},
                                                              {QStringLiteral("DATS"), {20, 30, 10}},
                                                              {QStringLiteral("POSTAV"), {20, 30, 10}},
                                                              {QStringLiteral("POKUP"), {10, 20, 30}}};
        QCOMPARE(numbers(w), expected.at(f.regist->orderTag()));
        // The current record and the restriction are unchanged; the current row follows it.
        QCOMPARE(currentNumber(f), 10);
        QVERIFY(f.regist->hasRestriction());
        QCOMPARE(w.model()->positionAt(w.list()->currentIndex().row()), f.regist->position());
    }

    void highlightFollowsTheCurrentRow() {
        Fixture f;
        f.state.session.svt1 = state::Rgb{255, 255, 0};
        f.addInvoice({1, QDate(2012, 3, 1), "", ""});
        f.addInvoice({2, QDate(2012, 3, 2), "", ""});
        f.addInvoice({3, QDate(2012, 3, 3), "", ""});
        JournalWindow w(f.state, journal::journalLayout(false));
        w.resize(790, 545);
        w.show();
        chooseYearAndMonth(w, 2012, 3);
        QCOMPARE(currentNumber(f), 1);
        QCOMPARE(f.state.journal.aa, std::uint32_t(1));

        const QRect cell = w.list()->visualRect(w.model()->index(1, w.model()->columnOf("postav")));
        QTest::mouseClick(w.list()->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(currentNumber(f), 2);
        QCOMPARE(f.state.journal.aa, std::uint32_t(2));
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < w.model()->columnCount(); ++column) {
                const QModelIndex index = w.model()->index(row, column);
                const QColor background = index.data(Qt::BackgroundRole).value<QBrush>().color();
                QCOMPARE(background, row == 1 ? QColor(255, 255, 0) : QColor(Qt::white));
                QCOMPARE(index.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::black));
            }
        }
        // The number column is inactive: a click on it moves nothing and it cannot be edited.
        const QRect numberCell = w.list()->visualRect(w.model()->index(2, w.model()->columnOf("nomer")));
        QTest::mouseClick(w.list()->viewport(), Qt::LeftButton, {}, numberCell.center());
        QCOMPARE(currentNumber(f), 2);
        QVERIFY(!(w.model()->flags(w.model()->index(2, 0)) & Qt::ItemIsEditable));
        QVERIFY(!w.model()->setData(w.model()->index(2, 0), QStringLiteral("99")));
        QCOMPARE(f.regist->record(3).number(u"nomer"), data::Decimal::fromInt(3));
        // The cursor moved by the program moves the current row and the highlight.
        f.regist->go(3);
        QCOMPARE(w.list()->currentIndex().row(), 2);
        QCOMPARE(f.state.journal.aa, std::uint32_t(3));
    }

    void editingInPlace() {
        Fixture f;
        f.addInvoice({1, QDate(2012, 3, 1), "Альфа", "Покупатель"});
        f.addInvoice({2, QDate(2012, 3, 2), "Бета", ""});
        JournalWindow w(f.state, journal::journalLayout(false));
        QAbstractItemModelTester tester(w.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        w.resize(790, 545);
        w.show();
        chooseYearAndMonth(w, 2012, 3);
        journal::JournalModel& model = *w.model();
        const int dateColumn = model.columnOf("dats"), sellerColumn = model.columnOf("postav"),
                  buyerColumn = model.columnOf("pokup"), moneyColumn = model.columnOf("summands");
        QCOMPARE(model.index(0, moneyColumn).data().toString(), format::formatMoney(data::Decimal(0, 2)));

        QVERIFY(model.setData(model.index(1, sellerColumn), QStringLiteral("Новый поставщик")));
        QCOMPARE(f.regist->record(2).text(u"postav"), QStringLiteral("Новый поставщик"));
        QVERIFY(model.setData(model.index(0, buyerColumn), QStringLiteral("Другой")));
        QCOMPARE(f.regist->record(1).text(u"pokup"), QStringLiteral("Другой"));
        QVERIFY(model.setData(model.index(0, moneyColumn), QStringLiteral("1 234 567,5")));
        QCOMPARE(f.regist->record(1).number(u"summands"), data::Decimal(123456750, 2));
        QCOMPARE(model.index(0, moneyColumn).data().toString(), format::formatMoney(data::Decimal(123456750, 2)));
        QVERIFY(f.errors.empty());

        // Bad values write nothing and are answered with a notice.
        QVERIFY(!model.setData(model.index(0, moneyColumn), QStringLiteral("12.345")));
        QVERIFY(!model.setData(model.index(0, dateColumn), QStringLiteral("45.13.2012")));
        QCOMPARE(f.regist->record(1).number(u"summands"), data::Decimal(123456750, 2));
        QCOMPARE(f.regist->record(1).date(u"dats"), QDate(2012, 3, 1));
        QTRY_COMPARE(f.notices.size(), std::size_t(2));
        QVERIFY(f.notices[0].text.startsWith(QStringLiteral("Неверная сумма")));
        QVERIFY(f.notices[1].text.startsWith(QStringLiteral("Неверная дата")));
        QVERIFY(f.notices[1].text.endsWith(QStringLiteral("Введите дату в виде ДД.ММ.ГГГГ.")));

        // A date typed into the cell editor is written at once; the record leaves the month.
        QVERIFY(Fixture::selectNumber(w, 2));
        const QModelIndex dateIndex = model.index(1, dateColumn);
        w.list()->setCurrentIndex(dateIndex);
        w.list()->edit(dateIndex);
        auto* editor = qobject_cast<QLineEdit*>(w.list()->indexWidget(dateIndex));
        QVERIFY(editor);
        editor->setText(format::formatDate(QDate(2012, 4, 9)));
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(f.regist->record(2).date(u"dats"), QDate(2012, 4, 9));
        QTRY_COMPARE(numbers(w), (std::vector<int>{1}));
        // The invoice left the month: the one still listed becomes current.
        QTRY_VERIFY(w.list()->currentIndex().isValid());
        QCOMPARE(f.regist->position(), std::uint32_t(1));
        // An emptied date is the empty date.
        QVERIFY(model.setData(model.index(0, dateColumn), QString()));
        QVERIFY(!f.regist->record(1).date(u"dats").isValid());
        QTRY_COMPARE(model.rowCount(), 0);
    }

    void shortcutMenuOnEditableCellsOnly() {
        Fixture f;
        f.addInvoice({1, QDate(2012, 3, 1), "Альфа", "Бета"});
        f.addInvoice({2, QDate(2012, 3, 2), "Гамма", "Дельта"});
        JournalWindow w(f.state, journal::journalLayout(false));
        w.resize(790, 545);
        w.show();
        w.yearSpinner()->setValue(2012);
        w.monthList()->setCurrentIndex(2);
        QStringList shown;
        // The hook receives the menu that would be shown. The texts are cut at the tab character,
        // which separates a name from its key shortcut, so only the names are compared.
        ui::setEditMenuHook([&](QMenu* menu) {
            for (QAction* action : menu->actions()) shown << action->text().section(QLatin1Char('\t'), 0, 0);
        });
        const auto rightClick = [&](int row, const char* field) {
            const QRect cell = w.list()->visualRect(w.model()->index(row, w.model()->columnOf(field)));
            QContextMenuEvent event(QContextMenuEvent::Mouse, cell.center(), w.list()->viewport()->mapToGlobal(cell.center()));
            QApplication::sendEvent(w.list()->viewport(), &event);
        };
        rightClick(1, "nomer");
        QVERIFY(shown.isEmpty());
        // The click on the number of row 1 neither opened a menu nor moved the cursor from invoice
        // 1.
        QCOMPARE(currentNumber(f), 1);
        rightClick(1, "pokup");
        // The hook refers to a local variable of this test, so it is removed before that variable
        // goes away.
        ui::setEditMenuHook({});
        QCOMPARE(shown, (QStringList{QStringLiteral("Вырезать"), QStringLiteral("Копировать"), QStringLiteral("Вставить"),
                                     QStringLiteral("Удалить")}));
        QCOMPARE(currentNumber(f), 2);  // the cell's row became current
    }

    void deleteAsks_data() {
        QTest::addColumn<int>("selected");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<std::vector<int>>("listed");
        QTest::addColumn<int>("current");
        QTest::newRow("middle, yes") << 2 << true << std::vector<int>{1, 3} << 3;
        QTest::newRow("middle, no") << 2 << false << std::vector<int>{1, 2, 3} << 3;
        QTest::newRow("last, yes") << 3 << true << std::vector<int>{1, 2} << 2;
        QTest::newRow("last, no") << 3 << false << std::vector<int>{1, 2, 3} << 3;
    }
    void deleteAsks() {
        QFETCH(int, selected);
        QFETCH(bool, yes);
        QFETCH(std::vector<int>, listed);
        QFETCH(int, current);
        Fixture f;
        f.addInvoice({1, QDate(2012, 3, 1), "", ""});
        f.addInvoice({2, QDate(2012, 3, 2), "", ""});
        f.addInvoice({3, QDate(2012, 3, 3), "", ""});
        f.addInvoice({9, QDate(2012, 4, 3), "", ""});
        std::map<int, std::vector<std::uint32_t>> lines;
        for (int nomer : {1, 2, 3, 2, 3}) lines[nomer].push_back(f.addLine(nomer, QStringLiteral("товар")));
        f.answer = yes ? ui::Answer::Yes : ui::Answer::No;
        JournalWindow w(f.state, journal::journalLayout(false));
        w.show();
        chooseYearAndMonth(w, 2012, 3);
        QVERIFY(Fixture::selectNumber(w, selected));

        QTest::mouseClick(button(w, "deleteInvoiceButton"), Qt::LeftButton);
        QCOMPARE(f.questions, (std::vector<QString>{QStringLiteral("Удалить эту запись?")}));
        QCOMPARE(f.questionTitles, (std::vector<QString>{QString()}));
        QCOMPARE(f.questionDefaults, (std::vector<ui::Answer>{ui::Answer::No}));
        QCOMPARE(numbers(w), listed);
        QCOMPARE(currentNumber(f), current);
        QCOMPARE(w.model()->positionAt(w.list()->currentIndex().row()), f.regist->position());
        QCOMPARE(f.state.journal.aa, f.regist->position());
        QCOMPARE(f.regist->record(std::uint32_t(selected)).isDeleted(), yes);
        for (const auto& [nomer, positions] : lines) {
            for (std::uint32_t p : positions) QCOMPARE(f.scheta->record(p).isDeleted(), yes && nomer == selected);
        }
        QVERIFY(!f.regist->record(4).isDeleted());
    }

    void deletingTheOnlyInvoiceOfAMonth() {
        Fixture f;
        f.addInvoice({1, QDate(2012, 3, 1), "", ""});
        f.addInvoice({2, QDate(2012, 4, 1), "", ""});
        f.answer = ui::Answer::Yes;
        JournalWindow w(f.state, journal::journalLayout(false));
        w.show();
        chooseYearAndMonth(w, 2012, 3);
        QVERIFY(Fixture::selectNumber(w, 1));
        QTest::mouseClick(button(w, "deleteInvoiceButton"), Qt::LeftButton);
        QCOMPARE(w.model()->rowCount(), 0);
        // Invoice 2 still exists in April, but the cursor stays at the end instead of moving to a
        // record that is not listed.
        QVERIFY(f.regist->atEnd());

        int opened = 0;
        w.openInvoiceWindow = [&] { ++opened; };
        // Should a numbering dialog open after all, it is rejected at once and counted, so the
        // test fails on the count below instead of waiting in the dialog.
        f.whenNumberingDialog([](journal::NumberingDialog& d) { d.reject(); });
        QTest::mouseClick(button(w, "deleteInvoiceButton"), Qt::LeftButton);
        QTest::mouseClick(button(w, "copyInvoiceButton"), Qt::LeftButton);
        QTest::mouseClick(button(w, "openInvoiceButton"), Qt::LeftButton);
        // The one question is from the first deletion. With no current invoice, delete, copy and
        // open do nothing at all.
        QCOMPARE(f.questions.size(), std::size_t(1));
        QCOMPARE(f.dialogsSeen, 0);
        QCOMPARE(opened, 0);
        QVERIFY(!f.regist->record(2).isDeleted());
    }

    // An index file that cannot be written when the window closes its table reaches the
    // error handler, not only the program's standard error.
    void closingFailureGoesToTheErrorHandler() {
        Fixture f;
        f.regist.reset();
        QVERIFY(f.state.session.database->closeTable(u"regist"));
        const QString cdx = f.folder.file("regist.cdx");
        QVERIFY(QFile::remove(cdx));
        QVERIFY(QDir().mkdir(cdx));  // a folder where the index file belongs: the rename fails
        {
            JournalWindow w(f.state, journal::journalLayout(false));
            data::TableLease regist = f.state.session.database->table(u"regist");
            QVERIFY(regist && regist->append());
            QVERIFY(f.errors.empty());
        }
        QCOMPARE(f.errors.size(), std::size_t(1));
        QVERIFY2(f.errors.front().contains(QStringLiteral("regist.cdx")), qPrintable(f.errors.front()));
        QVERIFY(!f.state.session.database->isOpen(u"regist"));
    }

    // The buttons have no Alt keys: Tab reaches them, and Enter (either key) or Space on
    // a focused button presses it.
    void focusedButtonTakesEnter() {
        Fixture f;
        JournalWindow w(f.state, journal::journalLayout(false));
        QSignalSpy closing(&w, &JournalWindow::closeRequested);
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) QTest::keyClick(button(w, "exitButton"), key);
        // One signal for each key. The button only asks for closing and the window stays, so the
        // three keys can follow one another.
        QCOMPARE(closing.count(), 3);
    }

    // Tab leaves the invoice list at once, whatever the number of rows, and the arrows
    // still move its current cell.
    void tabLeavesTheList() {
        Fixture f;
        const QDate today = format::today();
        f.addInvoice({1, today, "a", "x"});
        f.addInvoice({2, today, "b", "y"});
        JournalWindow w(f.state, journal::journalLayout(false));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* list = w.findChild<QTableView*>(QStringLiteral("invoiceList"));
        QVERIFY(list);
        list->setFocus();
        QTRY_VERIFY(list->hasFocus());
        QCOMPARE(list->model()->rowCount(), 2);
        QTest::keyClick(list, Qt::Key_Tab);
        QTRY_VERIFY(!list->hasFocus());
        list->setFocus();
        const int row = list->currentIndex().row();
        QTest::keyClick(list, row == 0 ? Qt::Key_Down : Qt::Key_Up);
        QCOMPARE(list->currentIndex().row(), row == 0 ? 1 : 0);
    }

    void exitAsksToClose() {
        Fixture f;
        JournalWindow w(f.state, journal::journalLayout(false));
        QSignalSpy closing(&w, &JournalWindow::closeRequested);
        QTest::mouseClick(button(w, "exitButton"), Qt::LeftButton);
        QCOMPARE(closing.count(), 1);
        // The other tests look the buttons up by these names, and a missing one is reported here
        // by its name.
        for (const char* name : {"newInvoiceButton", "copyInvoiceButton", "deleteInvoiceButton", "allInvoicesButton",
                                 "openInvoiceButton", "registrationJournalButton", "salesBookButton", "exitButton"}) {
            QVERIFY2(button(w, name), name);
        }
    }
};

// Widgets need a QApplication, which this macro creates before it runs the tests.
QTEST_MAIN(JournalWindowTest)
#include "test_journal_window.moc"
