// The numbering dialog reached through "Новый документ" and "Копировать": refused numbers
// with their notices, the new record's fields, the supplier at storage position 1, the
// copied header, and the close box.

#include "journal_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QMenu>

#include "widgets/edit_menu.h"

using journal::JournalWindow;
using journal::NumberingDialog;
using journal_testing::Fixture;
using journal_testing::Invoice;

namespace {

// Types `number` into the dialog's box (replacing what is there) and presses "Ввод".
void enterNumber(NumberingDialog& d, const QString& number) {
    // The box opens with 0 in it, so clearing it first keeps the typed digits from joining what is
    // already there and forming another number.
    d.numberBox()->selectAll();
    d.numberBox()->del();
    QTest::keyClicks(d.numberBox(), number);
    QTest::mouseClick(d.enterButton(), Qt::LeftButton);
}

// Searches the window's children by object name, so renaming a button in the window also means
// changing the names passed here; findChild gives null for an unknown name.
QPushButton* button(JournalWindow& w, const char* name) { return w.findChild<QPushButton*>(QLatin1String(name)); }

// Counts over the rows the table currently shows, not over its storage: visibleAt turns a row
// counted from 0 into a record number. Lines that are hidden, for instance because they were
// deleted with their invoice, therefore do not count.
int visibleLinesOf(const data::Table& scheta, int nomer) {
    int n = 0;
    for (int row = 0; row < scheta.visibleCount(); ++row) {
        if (scheta.record(scheta.visibleAt(row)).number(u"schfakt") == data::Decimal::fromInt(nomer)) ++n;
    }
    return n;
}

}  // namespace

// Each test builds its own Fixture, so storage positions can be written as plain numbers counted
// from 1. Where the dialog is reached by a button, its callback is registered before the click,
// because the click returns only when the dialog is done; the checks then look at the tables and
// the shared state.
class NumberingTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Follows one new invoice through the whole path: 0 is refused, 7 is refused as already used,
    // 12 is accepted, the invoice window opens, and the journal returns to its month.
    void newInvoiceRefusesThenMakes() {
        Fixture f;
        f.addSupplier(QStringLiteral("П1"), QStringLiteral("ООО Первый"));
        f.addSupplier(QStringLiteral("П2"), QStringLiteral("ООО Второй"));
        // Invoice 7 lies in May while the journal shows June, so refusing 7 later proves that the
        // search for a used number looks past the month on display.
        f.addInvoice({7, QDate(2012, 5, 3), "", "Покупатель"});
        f.addInvoice({8, QDate(2012, 6, 3), "", ""});
        JournalWindow w(f.state, journal::journalLayout(false));
        w.show();
        w.yearSpinner()->setValue(2012);
        w.monthList()->setCurrentIndex(5);  // June: invoice 8 only
        QCOMPARE(Fixture::listedNumbers(*w.model()), (std::vector<int>{8}));

        int opened = 0;
        std::vector<int> listedWhileOpen;
        std::uint32_t currentWhileOpen = 0;
        // Stands in for the invoice window and records the list and the current record at that
        // moment. Afterwards it would be too late: the month view is applied again and the current
        // record moves from position 3 back to 2.
        w.openInvoiceWindow = [&] {
            ++opened;
            listedWhileOpen = Fixture::listedNumbers(*w.model());
            currentWhileOpen = f.regist->position();
        };
        // The callback only gathers values here and the test compares them after the click. A
        // failing QCOMPARE returns from the function it stands in, so inside the lambda it would
        // leave the callback alone while the test went on.
        struct Seen {
            QString title, label, box, button;
            bool focus = false;
            std::size_t noticesAfterZero = 0, noticesAfterSeven = 0;
            int currentAfterSeven = 0;
            bool openAfterRefusals = false;
            std::uint32_t records = 0;
        } seen;
        f.whenNumberingDialog([&](NumberingDialog& d) {
            seen.title = d.windowTitle();
            seen.label = d.findChild<QLabel*>(QStringLiteral("numberLabel"))->text();
            seen.box = d.numberBox()->text();
            seen.button = d.enterButton()->text();
            // The dialog may get the focus a little after it is shown: wait for it.
            seen.focus = QTest::qWaitFor([&] { return QApplication::focusWidget() == d.numberBox(); });
            // Taken before the first refusal, as the base for checking that neither 0 nor 7 adds a
            // record.
            seen.records = f.regist->recordCount();
            QTest::mouseClick(d.enterButton(), Qt::LeftButton);  // the box still holds 0
            seen.noticesAfterZero = f.notices.size();

            enterNumber(d, QStringLiteral("7"));

            seen.noticesAfterSeven = f.notices.size();
            // Must be read before 12 is entered, since making the new record changes the current
            // one again.
            seen.currentAfterSeven = int(f.regist->number(u"nomer").wholePart());
            seen.openAfterRefusals = d.isVisible() && f.regist->recordCount() == seen.records;
            enterNumber(d, QStringLiteral("12"));
        });
        QTest::mouseClick(button(w, "newInvoiceButton"), Qt::LeftButton);

        QCOMPARE(f.dialogsSeen, 1);
        // The callback does not close the dialog itself, so accepting 12 has to do that.
        QCOMPARE(f.dialogsLeftOpen, 0);
        QCOMPARE(seen.title, QStringLiteral("Введите номер счета-фактуры"));
        QCOMPARE(seen.label, QStringLiteral("Номер Счета-Фактуры"));
        QCOMPARE(seen.box, QStringLiteral("0"));
        QCOMPARE(seen.button, QStringLiteral("Ввод"));
        QVERIFY(seen.focus);
        QCOMPARE(seen.noticesAfterZero, std::size_t(1));
        QCOMPARE(seen.noticesAfterSeven, std::size_t(2));
        QCOMPARE(f.notices[0].text, QStringLiteral("Введите номер счета-фактуры"));
        QCOMPARE(f.notices[0].ms, 3000);
        QCOMPARE(f.notices[1].text, QStringLiteral("Данный номер счета-фактуры уже есть"));
        QCOMPARE(f.notices[1].ms, 3000);
        QCOMPARE(seen.currentAfterSeven, 7);  // the invoice found became current
        QVERIFY(seen.openAfterRefusals);
        // Still two notices, one for 0 and one for 7: the accepted number 12 adds none.
        QCOMPARE(f.notices.size(), std::size_t(2));

        // The record: number, today, seller and consignor from the first supplier.
        QCOMPARE(f.regist->recordCount(), std::uint32_t(3));
        QCOMPARE(currentWhileOpen, std::uint32_t(3));
        // Back in June, the new invoice (dated today) is not listed: the listed one is current.
        QCOMPARE(f.regist->position(), std::uint32_t(2));
        // The shared state keeps pointing at the new record, position 3 and number 12, even though
        // the table itself now stands on position 2.
        QCOMPARE(f.state.journal.poz1, std::uint32_t(3));
        QCOMPARE(f.state.journal.regnomer, data::Decimal::fromInt(12));
        // Reading by storage position works although the June view hides this record, and it does
        // not depend on where the table stands.
        const data::Record r = f.regist->record(3);
        QCOMPARE(r.number(u"nomer"), data::Decimal::fromInt(12));
        QCOMPARE(r.date(u"dats"), format::today());
        QCOMPARE(r.text(u"kpostav"), QStringLiteral("П1"));
        QCOMPARE(r.text(u"postav"), QStringLiteral("ООО Первый"));
        QCOMPARE(r.text(u"adpost"), QStringLiteral("ООО Первый адрес"));
        QCOMPARE(r.text(u"telpost"), QStringLiteral("123-45-67"));
        QCOMPARE(r.text(u"innpost"), QStringLiteral("7701234567"));
        QCOMPARE(r.text(u"kpppost"), QStringLiteral("770101001"));
        QCOMPARE(r.text(u"kgrusoot"), QStringLiteral("П1"));
        QCOMPARE(r.text(u"grusoot"), QStringLiteral("ООО Первый"));
        QCOMPARE(r.text(u"adgrusoot"), QStringLiteral("ООО Первый адрес"));
        QCOMPARE(r.text(u"dir"), QStringLiteral("Иванов"));
        QCOMPARE(r.text(u"bux"), QStringLiteral("Петрова"));
        // Not copied here, and every other field empty.
        for (const char16_t* field : {u"kpost", u"okpo1", u"pokup", u"kdok", u"valnam", u"valkod", u"nomer1"})
            QVERIFY(r.text(field).isEmpty());
        QCOMPARE(r.number(u"summands"), data::Decimal());
        QVERIFY(!r.date(u"datkdok").isValid());
        QVERIFY(!r.logical(u"avans"));
        QVERIFY(!r.logical(u"kkll"));
        // Taking the seller leaves the supplier table on the first storage position.
        QCOMPARE(f.post->position(), std::uint32_t(1));

        // The invoice window opened once, on the list of all invoices; back in the journal
        // the June view is applied again, so today's invoice is no longer listed.
        QCOMPARE(opened, 1);
        QCOMPARE(listedWhileOpen.size(), std::size_t(3));
        QCOMPARE(Fixture::listedNumbers(*w.model()), (std::vector<int>{8}));
        QVERIFY(f.errors.empty());
    }

    // The rows pin down how deletion counts: a deleted first supplier is still used as long as a
    // live one exists, as with Альфа deleted and Бета live, which gives Альфа. When no live
    // supplier is left, the seller stays empty, just as with an empty table.
    void supplierAtPositionOne_data() {
        QTest::addColumn<QStringList>("suppliers");  // "name" or "-name" for a deleted one
        QTest::addColumn<QString>("seller");
        QTest::newRow("empty supplier table") << QStringList{} << QString();
        QTest::newRow("one supplier") << QStringList{"Альфа"} << "Альфа";
        QTest::newRow("first deleted, second live") << QStringList{"-Альфа", "Бета"} << "Альфа";
        QTest::newRow("only the first, deleted") << QStringList{"-Альфа"} << QString();
        QTest::newRow("first live, second deleted") << QStringList{"Альфа", "-Бета"} << "Альфа";
    }
    void supplierAtPositionOne() {
        QFETCH(QStringList, suppliers);
        QFETCH(QString, seller);
        Fixture f;
        for (const QString& s : suppliers) {
            const bool deleted = s.startsWith(QLatin1Char('-'));
            // All suppliers share the code K, so only the name tells which of them was taken; the
            // code merely shows whether the fields were filled at all.
            f.addSupplier(QStringLiteral("K"), deleted ? s.mid(1) : s, deleted);
        }
        // With an order set, the first row of the table need not be the first record in storage,
        // and the seller is expected from storage.
        f.post->setOrder(1);
        f.post->last();  // the directory's cursor elsewhere does not matter
        JournalWindow w(f.state, journal::journalLayout(true));
        f.whenNumberingDialog([](NumberingDialog& d) { enterNumber(d, QStringLiteral("1")); });
        QTest::mouseClick(button(w, "newInvoiceButton"), Qt::LeftButton);
        QCOMPARE(f.regist->recordCount(), std::uint32_t(1));
        const data::Record r = f.regist->record(1);
        QCOMPARE(r.text(u"postav"), seller);
        QCOMPARE(r.text(u"grusoot"), seller);
        QCOMPARE(r.text(u"kpostav"), seller.isEmpty() ? QString() : QStringLiteral("K"));
        QCOMPARE(r.text(u"dir"), seller.isEmpty() ? QString() : QStringLiteral("Иванов"));
        QCOMPARE(r.date(u"dats"), format::today());
    }

    void copyTakesTheHeader() {
        Fixture f;
        // This supplier must not appear in the result: it would if copying filled the seller the
        // way a new invoice does.
        f.addSupplier(QStringLiteral("П1"), QStringLiteral("Не этот"));
        f.addInvoice({3, QDate(2011, 2, 10), "", ""});
        const std::uint32_t source = f.addInvoice({5, QDate(2011, 3, 10), "Продавец", "Покупатель"});
        // Fills the fields that are copied and also those that are not. An empty field in the copy
        // then proves that it was left out, not that the source had nothing to give.
        const std::vector<std::pair<QString, data::Value>> header = {
            {"kpostav", "kp"},        {"adpost", "адрес п"},     {"telpost", "тел п"},     {"innpost", "инн п"},
            {"kgrusoot", "kgo"},      {"grusoot", "Грузоотпр"},  {"adgrusoot", "адрес го"}, {"kpokup", "kpk"},
            {"adpokup", "адрес пк"},  {"telpokup", "тел пк"},    {"innpokup", "инн пк"},   {"kgrusopol", "kgp"},
            {"grusopol", "Грузопол"}, {"adgrusopol", "адрес гп"}, {"kdok", "п/п 15"},       {"datkdok", QDate(2011, 3, 1)},
            {"dopoln", "дополнение"}, {"kpppost", "кпп п"},      {"kpppokup", "кпп пк"},    {"dir", "Директор"},
            {"bux", "Бухгалтер"},     {"kpost", "Прод."},        {"okpo1", "11"},          {"okpo2", "22"},
            {"valnam", "евро"},       {"valkod", "978"},         {"avans", true},           {"summands", data::Decimal(11800, 2)},
            {"summas", data::Decimal(10000, 2)}, {"nds", data::Decimal(1800, 2)}, {"nomer1", "1"},
            {"dats1", QDate(2011, 4, 1)}, {"kkll", true}};
        // setValues writes into the record the table stands on, so the table has to be moved to
        // the source first.
        f.regist->go(source);
        QVERIFY(f.regist->setValues(header).ok());
        f.addLine(5, QStringLiteral("товар"));

        JournalWindow w(f.state, journal::journalLayout(false));
        w.show();
        w.yearSpinner()->setValue(2011);
        w.monthList()->setCurrentIndex(2);
        // Selecting comes after the year and month are set, because invoice 5 is listed only in
        // March 2011. The selected invoice is the one that gets copied.
        QVERIFY(Fixture::selectNumber(w, 5));
        int opened = 0;
        w.openInvoiceWindow = [&] { ++opened; };
        // Refusing 3 makes invoice 3 the current record, and its seller is empty. The copy must
        // still carry the header of invoice 5, so the header may not be read from the current
        // record after the refusal.
        f.whenNumberingDialog([](NumberingDialog& d) {
            enterNumber(d, QStringLiteral("3"));  // in use
            enterNumber(d, QStringLiteral("40"));
        });
        QTest::mouseClick(button(w, "copyInvoiceButton"), Qt::LeftButton);
        QCOMPARE(f.notices.size(), std::size_t(1));
        QCOMPARE(f.notices[0].text, QStringLiteral("Данный номер счета-фактуры уже есть"));
        QCOMPARE(f.notices[0].ms, 3000);
        QCOMPARE(opened, 1);
        // The copied header remains in the shared state after the record is made; these are the
        // values the source holds, among them its datkdok and kpost.
        QCOMPARE(f.state.copied.a2, QStringLiteral("Продавец"));
        QCOMPARE(f.state.copied.a18, QDate(2011, 3, 1));
        QCOMPARE(f.state.copied.aaa20, QStringLiteral("Прод."));

        QCOMPARE(f.regist->recordCount(), std::uint32_t(3));
        QCOMPARE(f.state.journal.poz1, std::uint32_t(3));
        QCOMPARE(f.state.journal.regnomer, data::Decimal::fromInt(40));
        const data::Record copy = f.regist->record(3);
        const data::Record original = f.regist->record(source);
        QCOMPARE(copy.number(u"nomer"), data::Decimal::fromInt(40));
        QCOMPARE(copy.date(u"dats"), format::today());
        QCOMPARE(copy.text(u"postav"), QStringLiteral("Продавец"));
        QCOMPARE(copy.text(u"pokup"), QStringLiteral("Покупатель"));
        for (const char16_t* field : {u"kpostav", u"adpost", u"telpost", u"innpost", u"kgrusoot", u"grusoot",
                                      u"adgrusoot", u"kpokup", u"adpokup", u"telpokup", u"innpokup", u"kgrusopol",
                                      u"grusopol", u"adgrusopol", u"kdok", u"dopoln", u"kpppost", u"kpppokup", u"dir",
                                      u"bux", u"kpost"}) {
            // Two empty texts would compare as equal, so this check comes first and catches a
            // field that was never filled in the source.
            QVERIFY2(!copy.text(field).isEmpty(), QString::fromUtf16(field).toUtf8());
            QCOMPARE(copy.text(field), original.text(field));
        }
        QCOMPARE(copy.date(u"datkdok"), QDate(2011, 3, 1));
        // Not taken: totals, advance flag, currency, OKPO codes, correction, mark; no lines.
        for (const char16_t* field : {u"okpo1", u"okpo2", u"valnam", u"valkod", u"nomer1"})
            QVERIFY(copy.text(field).isEmpty());
        QVERIFY(!copy.logical(u"avans"));
        QVERIFY(!copy.logical(u"kkll"));
        QVERIFY(!copy.date(u"dats1").isValid());
        QCOMPARE(copy.number(u"summands"), data::Decimal());
        QCOMPARE(copy.number(u"nds"), data::Decimal());
        // Lines belong to an invoice through its number: 40 gets none, while the source keeps its
        // single line.
        QCOMPARE(visibleLinesOf(*f.scheta, 40), 0);
        QCOMPARE(visibleLinesOf(*f.scheta, 5), 1);
    }

    void deletedNumberIsFreeAgain() {
        Fixture f;
        f.addInvoice({5, QDate(2012, 3, 1), "", ""});
        f.addLine(5, QStringLiteral("старый товар"));
        f.addLine(5, QStringLiteral("ещё один"));
        // Set before the delete button is pressed, so that the deletion goes through.
        f.answer = ui::Answer::Yes;
        JournalWindow w(f.state, journal::journalLayout(false));
        w.show();
        w.yearSpinner()->setValue(2012);
        w.monthList()->setCurrentIndex(2);
        QVERIFY(Fixture::selectNumber(w, 5));
        QTest::mouseClick(button(w, "deleteInvoiceButton"), Qt::LeftButton);
        // Deleting only marks the record. It keeps position 1, which is why the new invoice 5
        // lands at position 2.
        QVERIFY(f.regist->record(1).isDeleted());

        f.whenNumberingDialog([](NumberingDialog& d) { enterNumber(d, QStringLiteral("5")); });
        QTest::mouseClick(button(w, "newInvoiceButton"), Qt::LeftButton);
        QVERIFY(f.notices.empty());
        QCOMPARE(f.regist->recordCount(), std::uint32_t(2));
        QCOMPARE(f.regist->record(2).number(u"nomer"), data::Decimal::fromInt(5));
        QVERIFY(!f.regist->record(2).isDeleted());
        // The old lines carry number 5 too, so any that were still visible would turn up under the
        // new invoice.
        QCOMPARE(visibleLinesOf(*f.scheta, 5), 0);
    }

    void closeBoxMakesNothing_data() {
        QTest::addColumn<bool>("copy");
        QTest::newRow("new") << false;
        QTest::newRow("copy") << true;
    }
    void closeBoxMakesNothing() {
        QFETCH(bool, copy);
        Fixture f;
        // Two invoices in March and one in April: a list of 1 and 2 at the end shows the month
        // view, whereas a lifted restriction would also list 3.
        f.addInvoice({1, QDate(2012, 3, 1), "", ""});
        f.addInvoice({2, QDate(2012, 3, 2), "", ""});
        f.addInvoice({3, QDate(2012, 4, 2), "", ""});
        JournalWindow w(f.state, journal::journalLayout(false));
        w.show();
        w.yearSpinner()->setValue(2012);
        w.monthList()->setCurrentIndex(2);
        QVERIFY(Fixture::selectNumber(w, 2));
        int opened = 0;
        w.openInvoiceWindow = [&] { ++opened; };
        f.whenNumberingDialog([](NumberingDialog& d) {
            enterNumber(d, QStringLiteral("1"));  // refused: invoice 1 becomes current
            d.close();
        });
        QTest::mouseClick(button(w, copy ? "copyInvoiceButton" : "newInvoiceButton"), Qt::LeftButton);
        QCOMPARE(f.dialogsSeen, 1);
        QCOMPARE(f.regist->recordCount(), std::uint32_t(3));
        QCOMPARE(opened, 0);
        // Closing does not go back to the selected invoice 2: the one found by the refusal stays
        // current, and the list marks it in row 0.
        QCOMPARE(f.regist->number(u"nomer"), data::Decimal::fromInt(1));
        QCOMPARE(Fixture::listedNumbers(*w.model()), (std::vector<int>{1, 2}));  // the month view again
        QCOMPARE(w.list()->currentIndex().row(), 0);
    }

    // Drives the dialog without a journal window and calls enter() directly, so no callback is
    // needed.
    void firstNumberInAnEmptyJournal() {
        Fixture f;
        NumberingDialog d(f.state, journal::NumberingVariant::NewInvoice);
        d.show();
        d.numberBox()->setText(QString());  // a cleared box is 0
        d.enter();
        QCOMPARE(f.notices.size(), std::size_t(1));
        QVERIFY(!d.recordMade());
        d.numberBox()->setText(QStringLiteral("1"));
        d.enter();
        QVERIFY(d.recordMade());
        QCOMPARE(f.regist->recordCount(), std::uint32_t(1));
        QCOMPARE(f.state.journal.regnomer, data::Decimal::fromInt(1));
        // A right-click on the box opens the edit shortcut menu.
        int menus = 0;
        // The sum grows only for a menu with exactly four actions, so a result of 1 confirms both
        // that the menu opened once and how many entries it had.
        ui::setEditMenuHook([&](QMenu* menu) { menus += menu->actions().size() == 4; });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(3, 3), d.numberBox()->mapToGlobal(QPoint(3, 3)));
        QApplication::sendEvent(d.numberBox(), &event);
        // The hook refers to the local counter, so it has to be removed before this test ends;
        // sendEvent has already delivered the event by now.
        ui::setEditMenuHook({});
        QCOMPARE(menus, 1);
        // The box takes whole numbers only.
        d.numberBox()->setText(QString());
        // The minus, the point and the letter are dropped one by one as they are typed, while 1
        // and 5 are kept, which leaves 15.
        QTest::keyClicks(d.numberBox(), QStringLiteral("-1.5x"));
        QCOMPARE(d.numberBox()->text(), QStringLiteral("15"));
    }
};

QTEST_MAIN(NumberingTest)
#include "test_numbering.moc"
