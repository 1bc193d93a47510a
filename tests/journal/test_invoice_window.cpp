// The invoice window and the correction window driven as the user does: the opening
// steps, the header boxes written on leaving, the line grid's triggers typed cell by cell,
// adding and deleting lines, "Рассчитать", the mouse rules of the counterparty boxes, the
// re-reading on reactivation, and the correction details.

#include "journal_fixture.h"

#include "app/modal_helper.h"
#include "app/invoice_sequence.h"
#include "app/startup.h"
#include "invoice/correction_window.h"
#include "invoice/invoice_window.h"
#include "journal/invoice_operations.h"
#include "state/copied_header.h"
#include "widgets/edit_menu.h"
#include "support/decimals.h"
#include "support/line_grid_typing.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>

using data::Decimal;
using invoice::CorrectionWindow;
using invoice::InvoiceHooks;
using invoice::InvoiceWindow;
using journal_testing::Fixture;

namespace {

using testing_support::dec;

// The invoice window on the invoice at `position`, shown and active.
std::unique_ptr<InvoiceWindow> openInvoice(Fixture& f, std::uint32_t position, InvoiceHooks hooks = {}) {
    // The window finds its invoice through this shared state, so both values are set before it is
    // built. The wait matters because focus changes and typed keys need an active window. A failed
    // wait gives a warning only: QVERIFY cannot be used in a function that returns a value.
    f.state.journal.poz1 = position;
    f.state.journal.regnomer = f.regist->record(position).number(u"nomer");
    auto w = std::make_unique<InvoiceWindow>(f.state, invoice::invoiceLayout(false), std::move(hooks));
    w->show();
    w->activateWindow();
    if (!QTest::qWaitForWindowActive(w.get())) qWarning("the invoice window did not become active");
    return w;
}

using testing_support::cell;
using testing_support::typeCell;

// Types into a line edit at its caret (the test's keyboard has Latin keys only, so other
// letters are put in as an input method does).
void typeText(QLineEdit* edit, const QString& text) {
    // One letter outside ASCII sends the whole text through insert(), which replaces a selection
    // just as typed keys do. Empty text counts as Latin and presses no key.
    bool latin = true;
    for (QChar c : text) latin = latin && c.unicode() < 128;
    if (latin) {
        QTest::keyClicks(edit, text);
    } else {
        edit->insert(text);
    }
}

// Types into a header box over what it holds and leaves it with Tab.
void typeBox(QLineEdit* box, const QString& text) {
    // Selecting everything first makes the new text replace the old one. Tab at the end is
    // essential: a header box is written to the record when it loses the focus, so without it the
    // tests would read the old value.
    box->setFocus();
    box->selectAll();
    typeText(box, text);
    QTest::keyClick(box, Qt::Key_Tab);
}

// Gives cost, tax and total with tax as one string, such as "300.00 54.00 354.00". The figures
// come from the stored record and not from the grid, so a comparison shows what was saved; the two
// decimals are part of what is compared.
QString lineSums(const data::Table& scheta, std::uint32_t position) {
    const data::Record r = scheta.record(position);
    return r.number(u"stoim").toQString() + u' ' + r.number(u"sumnalog").toQString() + u' ' +
           r.number(u"stoimnds").toQString();
}

// The values go into the line that f.addLine has just made current. The result is the line's
// position in the table, which stays usable after the grid has moved to another line.
std::uint32_t addLine(Fixture& f, int schfakt, const QString& tovar, const std::vector<std::pair<QString, data::Value>>& values = {}) {
    const std::uint32_t p = f.addLine(schfakt, tovar);
    if (!values.empty() && !f.scheta->setValues(values).ok()) qFatal("line values");
    return p;
}

}  // namespace

// Every run has its own Fixture with fresh tables, messages and answers, so the slots do not
// depend on their order. What is global to the process, namely the default locale, the application
// font and the edit menu hook, is put back by the test that changes it.
class InvoiceWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aNewInvoiceFromTheJournalGetsItsCurrency() {
        // The path runs from the journal's button through the numbering dialog to the modal
        // invoice window. Both dialogs block, so what answers them has to be in place before the
        // click that starts it all.
        Fixture f;
        f.addSupplier(QStringLiteral("П1"), QStringLiteral("ООО Первый"));
        journal::JournalWindow journal(f.state, journal::journalLayout(false));
        journal.show();
        // The flags start with the opposite of what is expected. If the window never came up, the
        // checks on them would fail and not pass by accident.
        struct Seen {
            QString name, title, nomer, valnam, valkod, seller;
            bool preview = true, lines = true, maximisable = false;
        } seen;
        // Takes the place of the journal's own way to open the window. The watcher is set up
        // first, because runInvoiceSequence does not return until the modal window has closed.
        journal.openInvoiceWindow = [&] {
            testing_support::whenShown(testing_support::Await::ModalDialog, [&](QWidget* shown) {
                auto* w = qobject_cast<InvoiceWindow*>(shown);
                if (!w) return;
                // The values are copied while the window is alive, since the checks run after it
                // has gone. The click on "okButton" then closes it and lets the sequence return.
                seen = {w->objectName(), w->windowTitle(), w->box("nomer")->text(), w->box("valnam")->text(),
                        w->box("valkod")->text(), w->box("postav")->text(), w->previewChecked(),
                        w->lineModel()->rowCount() > 0, bool(w->windowFlags() & Qt::WindowMaximizeButtonHint)};
                QTest::mouseClick(w->button("okButton"), Qt::LeftButton);
            });
            app::runInvoiceSequence(f.state, invoice::invoiceLayout(journal.isWide()), {}, &journal);
        };
        // Types 41 over the number the dialog proposes; the same number is expected in the
        // window's box and in the stored record.
        f.whenNumberingDialog([](journal::NumberingDialog& d) {
            d.numberBox()->selectAll();
            QTest::keyClicks(d.numberBox(), QStringLiteral("41"));
            QTest::mouseClick(d.enterButton(), Qt::LeftButton);
        });
        QTest::mouseClick(journal.findChild<QPushButton*>(QStringLiteral("newInvoiceButton")), Qt::LeftButton);

        QCOMPARE(seen.name, QStringLiteral("schfak"));
        QCOMPARE(seen.title, QStringLiteral("Счет-фактура выданная"));
        QCOMPARE(seen.nomer, QStringLiteral("41"));
        QCOMPARE(seen.valnam, QStringLiteral("российский рубль"));
        QCOMPARE(seen.valkod, QStringLiteral("643"));
        QCOMPARE(seen.seller, QStringLiteral("ООО Первый"));
        QVERIFY(!seen.preview);
        QVERIFY(!seen.lines);
        QVERIFY(seen.maximisable);
        // Stored in the record, not only shown.
        QVERIFY(f.regist->find([](const data::Record& r) { return r.number(u"nomer") == Decimal::fromInt(41); }));
        // The search above has moved the table to invoice 41, and these two reads take the current
        // record.
        QCOMPARE(f.regist->text(u"valnam"), QStringLiteral("российский рубль"));
        QCOMPARE(f.regist->text(u"valkod"), QStringLiteral("643"));
    }

    void headerBoxesAreWrittenOnLeavingAndBadValuesAreRefused() {
        Fixture f;
        const std::uint32_t p = f.addInvoice({5, QDate(2012, 3, 1), "Старый", ""});
        // The currency is given as the euro so that filling in the rouble, as happens for a new
        // invoice, would show up as a change. The sum 7 appears in its box with two decimals.
        QVERIFY(f.regist->setValues({{QStringLiteral("valnam"), QStringLiteral("евро")}, {QStringLiteral("valkod"), QStringLiteral("978")},
                                     {QStringLiteral("summas"), dec("7")}}).ok());
        auto w = openInvoice(f, p);
        QCOMPARE(w->box("valnam")->text(), QStringLiteral("евро"));  // given values stay
        QVERIFY(w->box("nomer")->isReadOnly());
        QCOMPARE(w->box("summas")->text(), QStringLiteral("7.00"));

        // Three kinds of box are left one after another: text, date and money. The amount typed as
        // 1234567.5 is stored as 1234567.50 and shown again with its thousands set apart.
        typeBox(w->box("postav"), QStringLiteral("ООО Новый"));
        typeBox(w->box("datkdok"), QStringLiteral("05.03.2012"));
        typeBox(w->box("summands"), QStringLiteral("1234567.5"));
        // The reads below use the current record, so the table is put on this invoice first.
        f.regist->go(p);
        QCOMPARE(f.regist->text(u"postav"), QStringLiteral("ООО Новый"));
        QCOMPARE(f.regist->date(u"datkdok"), QDate(2012, 3, 5));
        QCOMPARE(f.regist->number(u"summands"), dec("1234567.50"));
        QCOMPARE(w->box("summands")->text(), QStringLiteral("1 234 567.50"));
        // Past the ten digits of the total's mask the amount is still shown whole.
        typeBox(w->box("summands"), QStringLiteral("-123456789012.5"));
        // Twelve digits before the decimals are still accepted, here with a minus sign; the
        // thirteen typed into "nds" further down are refused.
        QCOMPARE(f.regist->number(u"summands"), dec("-123456789012.50"));
        QCOMPARE(w->box("summands")->text(), QStringLiteral("-123 456 789 012.50"));
        QVERIFY(f.notices.empty());

        // February has no 31st day, and the sum has thirteen digits. A refused value leaves the
        // record as it was, and the date box goes back to the stored 01.03.2012, so the user never
        // sees a date that was not saved.
        typeBox(w->box("dats"), QStringLiteral("31.02.2012"));
        typeBox(w->box("nds"), QStringLiteral("1234567890123"));
        QCOMPARE(f.notices.size(), std::size_t(2));
        QVERIFY(f.notices[0].text.startsWith(QStringLiteral("Неверная дата")));
        QVERIFY(f.notices[1].text.startsWith(QStringLiteral("Неверная сумма")));
        QCOMPARE(f.regist->date(u"dats"), QDate(2012, 3, 1));
        QVERIFY(f.regist->number(u"nds").isZero());
        QCOMPARE(w->box("dats")->text(), QStringLiteral("01.03.2012"));

        // "Аванс" writes at once; a box left unfinished is written when the window closes.
        QTest::mouseClick(w->advanceBox(), Qt::LeftButton);
        QVERIFY(f.regist->logical(u"avans"));
        // The box keeps the focus here on purpose. No Tab is pressed, so the text can reach the
        // record only through closing the window.
        w->box("kdok")->setFocus();
        typeText(w->box("kdok"), QStringLiteral("п/п 17"));
        w->close();
        QCOMPARE(f.regist->text(u"kdok"), QStringLiteral("п/п 17"));
    }

    // The line grid shows quantity, price and money with the locale's decimal separator, and
    // takes a typed quantity or price with either separator.
    void lineFiguresFollowTheLocale_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QChar>("decimal");
        QTest::newRow("ru_RU") << QLocale(QLocale::Russian, QLocale::Russia) << QChar(u',');
        QTest::newRow("C") << QLocale::c() << QChar(u'.');
        QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates) << QChar(u'.');
    }
    void lineFiguresFollowTheLocale() {
        QFETCH(QLocale, locale);
        QFETCH(QChar, decimal);
        // The locale is set before the window is built and is global to the process. The guard
        // below puts the system's locale back even when a failed check leaves the test early.
        QLocale::setDefault(locale);
        const auto restore = qScopeGuard([] { QLocale::setDefault(QLocale::system()); });
        Fixture f;
        const std::uint32_t p = f.addInvoice({5, QDate(2012, 3, 1), "", ""});
        const std::uint32_t line = addLine(f, 5, QStringLiteral("болт"),
                                           {{QStringLiteral("kolvo"), dec("1.5")}, {QStringLiteral("cena"), dec("100.25")},
                                            {QStringLiteral("stoim"), dec("150.38")}});
        auto w = openInvoice(f, p);
        // Expected texts are written with a point and turned into the row's separator, so "1.500"
        // stands for "1,500" in the ru_RU row and stays as it is in the other two.
        const auto shown = [decimal](const char* text) { return QString::fromUtf8(text).replace(u'.', decimal); };
        // Quantity is shown with three decimals, price and cost with two. The cost is compared
        // without surrounding spaces, so padding in that cell does not count.
        QCOMPARE(cell(*w, 0, "kolvo").data().toString(), shown("1.500"));
        QCOMPARE(cell(*w, 0, "cena").data().toString(), shown("100.25"));
        QCOMPARE(cell(*w, 0, "stoim").data().toString().trimmed(), shown("150.38"));
        // The text offered for editing has the same form as the text shown; otherwise opening a
        // cell would change its separator.
        QCOMPARE(cell(*w, 0, "kolvo").data(Qt::EditRole).toString(), shown("1.500"));

        // One figure is typed with a comma and the next with a point, whatever the locale, so
        // every row meets the separator that is not its own. The new cost is 2.5 x 3.5 = 8.75 in
        // place of the stored 150.38.
        typeCell(*w, 0, "kolvo", QStringLiteral("2,5"));
        QCOMPARE(f.scheta->record(line).number(u"kolvo"), dec("2.5"));
        typeCell(*w, 0, "cena", QStringLiteral("3.5"));
        QCOMPARE(f.scheta->record(line).number(u"cena"), dec("3.5"));
        QCOMPARE(cell(*w, 0, "cena").data().toString(), shown("3.50"));
        // The cost followed from the quantity and the price.
        QCOMPARE(cell(*w, 0, "stoim").data().toString().trimmed(), shown("8.75"));
        QVERIFY(f.errors.empty());
    }

    // At the program's font the normal layout still fits a screen of 800 by 600 pixels.
    void theNormalLayoutFitsASmallScreenAtTheProgramFont() {
        // The font is set for the whole application, so the old one is kept and put back by the
        // guard. It must be in force before the window is built, as the minimum size is worked out
        // from it.
        const QFont desktop = QApplication::font();
        QApplication::setFont(app::programFont());
        const auto restore = qScopeGuard([desktop] { QApplication::setFont(desktop); });
        Fixture f;
        const std::uint32_t p = f.addInvoice({5, QDate(2012, 3, 1), "", ""});
        auto w = openInvoice(f, p);
        QCOMPARE(w->font().pointSize(), 12);
        const QSize needed = w->minimumSizeHint();
        // The hint covers the window's contents without its frame and title bar. Against 800 by
        // 600 these limits leave 10 pixels of width and 55 of height for what lies around them. On
        // failure the message gives the measured size.
        QVERIFY2(needed.width() <= 790 && needed.height() <= 545, qPrintable(QStringLiteral("%1x%2").arg(needed.width()).arg(needed.height())));
        QVERIFY(w->width() <= 800);
    }

    // At the program's font, in both layouts, the payment document and the currency boxes
    // show a usual value whole.
    void paymentAndCurrencyShowTheirValueWhole_data() {
        QTest::addColumn<bool>("wide");
        QTest::newRow("normal") << false;
        QTest::newRow("wide") << true;
    }
    void paymentAndCurrencyShowTheirValueWhole() {
        QFETCH(bool, wide);
        const QFont desktop = QApplication::font();
        QApplication::setFont(app::programFont());
        const auto restore = qScopeGuard([desktop] { QApplication::setFont(desktop); });
        Fixture f;
        const std::uint32_t p = f.addInvoice({5, QDate(2012, 3, 1), "", ""});
        const QString document = QStringLiteral("Платежное поручение № 1234");
        f.regist->go(p);
        QVERIFY(f.regist->setValues({{QStringLiteral("kdok"), document},
                                     {QStringLiteral("valnam"), QStringLiteral("российский рубль")}})
                    .ok());
        f.state.journal.poz1 = p;
        f.state.journal.regnomer = f.regist->record(p).number(u"nomer");
        // Built here and not through openInvoice, which knows the normal layout alone. The test
        // presses no keys, so it is enough that the window is exposed; it need not be active.
        InvoiceWindow w(f.state, invoice::invoiceLayout(wide), {});
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        for (const char* name : {"kdok", "valnam"}) {
            auto* box = w.findChild<QLineEdit*>(QLatin1String(name));
            QVERIFY(box);
            const QString text = box->text();
            // Makes sure that the text measured is one of the two stored values. An empty box
            // would fit any width and prove nothing.
            QVERIFY2(text == document || text == QStringLiteral("российский рубль"), qPrintable(text));
            // The room QLineEdit gives its text: the contents of its frame, less its margin of
            // two pixels on each side.
            QStyleOptionFrame frame;
            // initFrom does not fill in the frame's line width, yet the style uses it to work out
            // the contents rectangle, so it is set by hand.
            frame.initFrom(box);
            frame.rect = box->rect();
            frame.lineWidth = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, box);
            const int room = box->style()->subElementRect(QStyle::SE_LineEditContents, &frame, box).width() - 4;
            const int needs = box->fontMetrics().horizontalAdvance(text);
            QVERIFY2(needs <= room, qPrintable(QStringLiteral("%1: %2 px in %3 px").arg(QLatin1String(name)).arg(needs).arg(room)));
        }
        // The wide layout may ask for up to 1000 pixels, the normal one for no more than the 790
        // allowed on a small screen.
        QVERIFY(w.minimumSizeHint().width() <= (wide ? 1000 : 790));
    }

    // A value that does not fit names the box or the column by its caption.
    void messagesNameTheCaption() {
        Fixture f;
        const std::uint32_t p = f.addInvoice({5, QDate(2012, 3, 1), "", ""});
        addLine(f, 5, QStringLiteral("болт"));
        auto w = openInvoice(f, p);
        typeCell(*w, 0, "cena", QStringLiteral("12345678901234"));
        // A refusal in the grid is told after the cell's editor has closed, so the test waits for
        // it. The message must carry the caption and must not carry the field name "cena".
        QTRY_COMPARE(f.errors.size(), std::size_t(1));
        QVERIFY2(f.errors[0].contains(QStringLiteral("«Цена»")) && !f.errors[0].contains(QStringLiteral("cena")),
                 qPrintable(f.errors[0]));
        // Thirteen digits are past the limit for a quantity as well. This second refusal is
        // expected at index 1, since the list of errors keeps the first.
        typeCell(*w, 0, "kolvo", QStringLiteral("1234567890123"));
        QTRY_COMPARE(f.errors.size(), std::size_t(2));
        QVERIFY2(f.errors[1].contains(QStringLiteral("«К-во»")), qPrintable(f.errors[1]));
        // A character the code page lacks is reported for the header box by its label.
        w->box("postav")->setFocus();
        w->box("postav")->selectAll();
        w->box("postav")->insert(QStringLiteral("ООО ☺"));
        QTest::keyClick(w->box("postav"), Qt::Key_Tab);
        // Refusals of header boxes arrive among the notices, those of grid cells among the errors,
        // so the two lists are counted apart.
        QTRY_COMPARE(f.notices.size(), std::size_t(1));
        QVERIFY2(f.notices[0].text.contains(QStringLiteral("«Поставщик»")) && !f.notices[0].text.contains(QStringLiteral("postav")),
                 qPrintable(f.notices[0].text));
        typeBox(w->box("nds"), QStringLiteral("1234567890123"));
        QCOMPARE(f.notices.size(), std::size_t(2));
        QVERIFY2(f.notices[1].text.contains(QStringLiteral("«Итого НДС»")), qPrintable(f.notices[1].text));
    }

    // A line figure takes as many digits before the decimals as its message says, and not
    // one more: a price of thirteen digits is refused under its caption, whose cost could
    // never be stored.
    void lineFiguresStopAtTheDigitsTheMessageNames_data() {
        // An empty refusal means that the figure is accepted. The limits are 12 digits before the
        // decimals for a price and 11 for a quantity. Neither a sign nor decimals count:
        // "99999999999,5" has 11 digits and passes, "-1234567890123" has 13 and is refused.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("price, 12 digits") << "cena" << "999999999999" << "";
        QTest::newRow("price, 13 digits") << "cena" << "1234567890123" << "«Цена» (не более 12 цифр";
        QTest::newRow("price, 13 digits and a sign") << "cena" << "-1234567890123" << "«Цена» (не более 12 цифр";
        QTest::newRow("quantity, 11 digits") << "kolvo" << "99999999999,5" << "";
        QTest::newRow("quantity, 12 digits") << "kolvo" << "123456789012" << "«К-во» (не более 11 цифр";
    }
    void lineFiguresStopAtTheDigitsTheMessageNames() {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, refusal);
        Fixture f;
        const std::uint32_t p = f.addInvoice({5, QDate(2012, 3, 1), "", ""});
        // The field under test starts at 7, so a refused entry can be told from one that cleared
        // the cell. The other factor is left unset, which keeps the cost calculation out of the
        // test.
        const std::uint32_t line = addLine(f, 5, QStringLiteral("болт"), {{field, dec("7")}});
        auto w = openInvoice(f, p);
        typeCell(*w, 0, qPrintable(field), typed);
        if (refusal.isEmpty()) {
            // An absent message cannot be waited for with QTRY_COMPARE, which would succeed at
            // once, hence a fixed pause.
            QTest::qWait(50);  // a refusal is told once the editor has closed
            QVERIFY2(f.errors.empty(), qPrintable(f.errors.empty() ? QString() : f.errors[0]));
            // The typed comma becomes a point, the form dec() is given throughout these tests, so
            // "99999999999,5" is compared as 99999999999.5.
            QCOMPARE(f.scheta->record(line).number(field), dec(QString(typed).replace(u',', u'.')));
        } else {
            QTRY_COMPARE(f.errors.size(), std::size_t(1));
            QVERIFY2(f.errors[0].contains(refusal), qPrintable(f.errors[0]));
            // After a refusal the old value is still in the record.
            QCOMPARE(f.scheta->record(line).number(field), dec("7"));
        }
    }

    void linesAreAddedWithTheRateOfTheInvoice() {
        Fixture f;
        const std::uint32_t p = f.addInvoice({5, QDate(2012, 3, 1), "", ""});
        QVERIFY(f.regist->setValue(u"summas", dec("9")).ok());
        // A line of invoice 6 lies in the same table. The count of 0 below shows that the grid
        // leaves it out.
        addLine(f, 6, QStringLiteral("чужая"));
        auto w = openInvoice(f, p);
        // Watches the model for the rest of the test and reports a broken signal or index as a
        // test failure. It is made before the first line is added, so that it sees the insertions.
        QAbstractItemModelTester tester(w->lineModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(w->lineModel()->rowCount(), 0);

        // The order matters: one line is added before "Аванс" is ticked and one after it. The rate
        // is picked when a line is made, 18.00 without the tick and 18/118 with it, and the tick
        // leaves the first line alone.
        QTest::mouseClick(w->button("addLineButton"), Qt::LeftButton);
        QTest::mouseClick(w->advanceBox(), Qt::LeftButton);
        QTest::mouseClick(w->button("addLineButton"), Qt::LeftButton);
        QCOMPARE(w->lineModel()->rowCount(), 2);
        QCOMPARE(cell(*w, 0, "stnds").data().toString(), QStringLiteral("18.00"));  // ticking "Аванс" changed no line
        QCOMPARE(cell(*w, 1, "stnds").data().toString(), QStringLiteral("18/118"));
        for (int row : {0, 1}) {
            QCOMPARE(cell(*w, row, "edizm").data().toString(), QStringLiteral("шт"));
            QCOMPARE(cell(*w, row, "kod1").data().toString(), QStringLiteral("796"));
        }
        QCOMPARE(w->lines()->currentIndex().row(), 1);  // the new line is current, as the last row
        QVERIFY(w->lines()->hasFocus());
        f.regist->go(p);
        // The 9 was stored by hand and matches no lines. If adding a line summed the totals, it
        // would be gone.
        QCOMPARE(f.regist->number(u"summas"), dec("9"));  // no totals recalculation
        // Both line buttons show a picture and no text.
        QVERIFY(w->button("addLineButton")->text().isEmpty() && !w->button("addLineButton")->icon().isNull());
        QVERIFY(w->button("deleteLineButton")->text().isEmpty() && !w->button("deleteLineButton")->icon().isNull());
    }

    void workedExamplesTypedCellByCell_data() {
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("expected");
        // Expected holds cost, tax and total as lineSums gives them. With a plain rate the tax
        // comes on top: 3 x 100 = 300, 18 % of it is 54, together 354.
        QTest::newRow("3 x 100 at 18.00") << "18.00" << "3" << "100" << "300.00 54.00 354.00";
        // With a rate written as a fraction the tax is already inside the price: 118 x 18 / 118 =
        // 18, and the total stays 118.
        QTest::newRow("1 x 118 at 18/118") << "18/118" << "1" << "118" << "118.00 18.00 118.00";
        // Shows the rounding to two decimals: 10 x 18 / 118 = 1.525..., stored as 1.53.
        QTest::newRow("1 x 10 at 18/118") << "18/118" << "1" << "10" << "10.00 1.53 10.00";
        // A half is rounded up: 0.25 x 0.18 = 0.045 becomes 0.05, and the total is 0.25 + 0.05 =
        // 0.30.
        QTest::newRow("cost 0.25 at 18.00") << "18.00" << "1" << "0.25" << "0.25 0.05 0.30";
        QTest::newRow("2 x 50 at 0") << "0" << "2" << "50" << "100.00 0.00 100.00";
        // The tax is taken from the rounded cost: 1.5 x 2.35 = 3.525 becomes 3.53, then 3.53 x
        // 0.18 = 0.6354 becomes 0.64, and 3.53 + 0.64 = 4.17. The rate typed as "18" counts the
        // same as "18.00".
        QTest::newRow("comma as the decimal point") << "18" << "1,5" << "2,35" << "3.53 0.64 4.17";
    }
    void workedExamplesTypedCellByCell() {
        QFETCH(QString, rate);
        QFETCH(QString, quantity);
        QFETCH(QString, price);
        QFETCH(QString, expected);
        Fixture f;
        const std::uint32_t p = f.addInvoice({5, QDate(2012, 3, 1), "", ""});
        addLine(f, 5, QStringLiteral("первая"));
        auto w = openInvoice(f, p);
        QTest::mouseClick(w->button("addLineButton"), Qt::LeftButton);
        // Adding leaves the new line current in the table, which is how its position is learned.
        // The mark in "aa" is not on it yet, so the later check can show that typing moves it.
        const std::uint32_t line = f.scheta->position();
        QVERIFY(f.state.journal.aa != line);

        // Rate and quantity go in first while the price is still 0. The sums must stay at zero
        // until the price gives the second factor.
        typeCell(*w, 1, "stnds", rate);
        typeCell(*w, 1, "kolvo", quantity);
        QCOMPARE(lineSums(*f.scheta, line), QStringLiteral("0.00 0.00 0.00"));  // price still 0
        QCOMPARE(f.state.journal.aa, line);  // the mark moves even when nothing is computed
        typeCell(*w, 1, "cena", price);
        QCOMPARE(lineSums(*f.scheta, line), expected);
        // The cost cell of the line that "aa" marks is green. Row 0, which was not typed into,
        // keeps a white one.
        QCOMPARE(cell(*w, 1, "stoim").data(Qt::BackgroundRole).value<QBrush>().color(), QColor(0, 255, 0));
        QCOMPARE(cell(*w, 0, "stoim").data(Qt::BackgroundRole).value<QBrush>().color(), QColor(Qt::white));
        QVERIFY(f.notices.empty() && f.errors.empty());
    }

    void aTypedCostIsReplacedOnLeavingUnlessAFactorIsZero() {
        Fixture f;
        const std::uint32_t p = f.addInvoice({5, QDate(2012, 3, 1), "", ""});
        // This line has both factors: 2 x 5 = 10.00, tax 1.80, total 11.80. The 999 typed over its
        // cost must give way to these figures once the cell is left.
        const std::uint32_t priced = addLine(f, 5, QStringLiteral("a"), {{QStringLiteral("kolvo"), 2}, {QStringLiteral("cena"), 5},
                                                                         {QStringLiteral("stnds"), QStringLiteral("18.00")}});
        // No price is set here, so there is nothing to calculate from. The typed 999 stays as the
        // cost, and tax and total remain 0.00.
        const std::uint32_t unpriced = addLine(f, 5, QStringLiteral("b"), {{QStringLiteral("kolvo"), 3}, {QStringLiteral("stnds"), QStringLiteral("18.00")}});
        auto w = openInvoice(f, p);
        typeCell(*w, 0, "stoim", QStringLiteral("999"));
        QCOMPARE(lineSums(*f.scheta, priced), QStringLiteral("10.00 1.80 11.80"));
        typeCell(*w, 1, "stoim", QStringLiteral("999"));
        QCOMPARE(lineSums(*f.scheta, unpriced), QStringLiteral("999.00 0.00 0.00"));
    }

    void aClickOrTypingInTheCostSkipsTheZeroRateStep() {
        Fixture f;
        const std::uint32_t p = f.addInvoice({5, QDate(2012, 3, 1), "", ""});
        const std::uint32_t line = addLine(f, 5, QStringLiteral("a"), {{QStringLiteral("stnds"), QStringLiteral("18.00")}});
        auto w = openInvoice(f, p);
        // Quantity and price give the starting figures: 2 x 50 = 100.00, tax 18.00, total 118.00.
        // The steps below change one of the three at a time, which shows which trigger has run.
        typeCell(*w, 0, "kolvo", QStringLiteral("2"));
        typeCell(*w, 0, "cena", QStringLiteral("50"));
        QCOMPARE(lineSums(*f.scheta, line), QStringLiteral("100.00 18.00 118.00"));
        typeCell(*w, 0, "stnds", QStringLiteral("0"));
        QCOMPARE(lineSums(*f.scheta, line), QStringLiteral("100.00 18.00 118.00"));  // editing the rate computes nothing

        // Price changed by hand to 60: a click into the cost cell computes the cost, not the zero rate.
        QVERIFY(f.scheta->setValue(u"cena", 60).ok());
        const QModelIndex cost = cell(*w, 0, "stoim");
        w->lines()->setFocus();
        QTest::mouseClick(w->lines()->viewport(), Qt::LeftButton, {}, w->lines()->visualRect(cost).center());
        // The click has worked out the cost, 2 x 60 = 120.00, and nothing more. Tax and total
        // still belong to the old cost, although the rate is now 0.
        QCOMPARE(lineSums(*f.scheta, line), QStringLiteral("120.00 18.00 118.00"));
        QVERIFY(f.scheta->setValue(u"cena", 70).ok());
        // The last argument keeps the editor open. A key typed into the cost already stores 2 x 70
        // = 140.00, whatever was typed, while the step for a zero rate waits until the cell is
        // left.
        typeCell(*w, 0, "stoim", QStringLiteral("5"), false);  // typing, not yet leaving
        QCOMPARE(lineSums(*f.scheta, line), QStringLiteral("140.00 18.00 118.00"));
        // Tab goes to the widget with the focus, which is the cell's open editor and not the grid.
        // Leaving runs the zero rate step: the tax becomes 0.00 and the total equals the cost of
        // 140.00.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(lineSums(*f.scheta, line), QStringLiteral("140.00 0.00 140.00"));
    }

    void calculateSumsTheStoredLinesWithoutExcise() {
        Fixture f;
        const std::uint32_t empty = f.addInvoice({4, QDate(2012, 3, 1), "", ""});
        // Old totals are stored so that the zeros expected at the end of the block below must have
        // been written by the calculation.
        QVERIFY(f.regist->setValues({{QStringLiteral("summas"), 5}, {QStringLiteral("nds"), 1}, {QStringLiteral("summands"), 6}}).ok());
        const std::uint32_t p = f.addInvoice({5, QDate(2012, 3, 1), "", ""});
        // Excise is filled in on both lines to show that it is left out. With its 50 and 5 added,
        // the cost would come to 1000155 and not 1000100.
        addLine(f, 5, QStringLiteral("a"), {{QStringLiteral("stoim"), 100}, {QStringLiteral("sumnalog"), 18},
                                            {QStringLiteral("stoimnds"), 118}, {QStringLiteral("akciz"), 50}});
        addLine(f, 5, QStringLiteral("b"), {{QStringLiteral("stoim"), dec("1000000")}, {QStringLiteral("sumnalog"), dec("1.53")},
                                            {QStringLiteral("stoimnds"), dec("1000000")}, {QStringLiteral("akciz"), 5}});
        addLine(f, 4, QStringLiteral("чужая"), {{QStringLiteral("stoim"), 1}, {QStringLiteral("stoimnds"), 1}});

        {
            // The block ends this window's life before the next one opens on another invoice, as
            // both use the same journal state and tables.
            auto w = openInvoice(f, empty);
            QTest::mouseClick(w->button("calculateButton"), Qt::LeftButton);
            QCOMPARE(w->box("summas")->text(), QStringLiteral("1.00"));  // the other invoice's line
            // The restriction to one invoice's lines is lifted so that the table can go to the
            // third line added, the one of invoice 4. With that line marked as deleted the invoice
            // has none left, and the second click must write zeros over the old totals. The lines
            // of invoice 5 are not counted either.
            f.scheta->clearRestriction();
            f.scheta->go(3);
            QVERIFY(f.scheta->markDeleted().ok());
            QTest::mouseClick(w->button("calculateButton"), Qt::LeftButton);
            QCOMPARE(w->box("summas")->text(), QStringLiteral("0.00"));
            QCOMPARE(w->box("nds")->text(), QStringLiteral("0.00"));
            QCOMPARE(w->box("summands")->text(), QStringLiteral("0.00"));
        }
        auto w = openInvoice(f, p);
        QTest::mouseClick(w->button("calculateButton"), Qt::LeftButton);
        f.regist->go(p);
        // The sums run over the two lines of invoice 5: 100 + 1000000 = 1000100, 18 + 1.53 = 19.53
        // and 118 + 1000000 = 1000118.
        QCOMPARE(f.regist->number(u"summas"), dec("1000100"));
        QCOMPARE(f.regist->number(u"nds"), dec("19.53"));
        QCOMPARE(f.regist->number(u"summands"), dec("1000118"));
        QCOMPARE(w->box("summas")->text(), QStringLiteral("1 000 100.00"));
        QCOMPARE(w->box("summands")->text(), QStringLiteral("1 000 118.00"));
    }

    void deleteAsksAndMovesOneLineDown_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<int>("currentRow");
        const QStringList all{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
        // The current row moves down by one even when the answer is No, so from row 1 it goes to
        // row 2. After Yes the line "c" has moved up from row 2 to row 1 and is the current one.
        // From the last row there is nowhere to go down: No stays on 2, and Yes ends on the new
        // last row, 1.
        QTest::newRow("middle, No") << 1 << false << all << 2;
        QTest::newRow("middle, Yes") << 1 << true << QStringList{QStringLiteral("a"), QStringLiteral("c")} << 1;
        QTest::newRow("last, No") << 2 << false << all << 2;
        QTest::newRow("last, Yes") << 2 << true << QStringList{QStringLiteral("a"), QStringLiteral("b")} << 1;
    }
    void deleteAsksAndMovesOneLineDown() {
        QFETCH(int, row);
        QFETCH(bool, yes);
        QFETCH(QStringList, left);
        QFETCH(int, currentRow);
        Fixture f;
        const std::uint32_t p = f.addInvoice({5, QDate(2012, 3, 1), "", ""});
        // The total matches three lines of 100 each. After a deletion the lines come to 200, but
        // 300 is expected to stay, because deleting does not recalculate.
        QVERIFY(f.regist->setValue(u"summas", 300).ok());
        for (const char* name : {"a", "b", "c"}) addLine(f, 5, QString::fromLatin1(name), {{QStringLiteral("stoim"), 100}});
        auto w = openInvoice(f, p);
        // The question is asked and answered during the click, so the answer has to be ready
        // before it.
        f.answer = yes ? ui::Answer::Yes : ui::Answer::No;
        w->lines()->setCurrentIndex(cell(*w, row, "tovar"));
        QTest::mouseClick(w->button("deleteLineButton"), Qt::LeftButton);
        QCOMPARE(f.questions, (std::vector<QString>{QStringLiteral("Удалить эту запись?")}));
        // The proposed answer is No, so a careless Enter deletes nothing.
        QCOMPARE(f.questionDefaults, (std::vector<ui::Answer>{ui::Answer::No}));
        QStringList shown;
        for (int r = 0; r < w->lineModel()->rowCount(); ++r) shown << cell(*w, r, "tovar").data().toString();
        QCOMPARE(shown, left);
        // The current row may settle after the click has returned, hence the waiting form. The
        // table must then stand on the same line as the grid, or the next edit would reach a
        // different record.
        QTRY_COMPARE(w->lines()->currentIndex().row(), currentRow);
        QCOMPARE(f.scheta->position(), w->lineModel()->positionAt(currentRow));
        f.regist->go(p);
        QCOMPARE(f.regist->number(u"summas"), dec("300"));
    }

    void counterpartyBoxesOpenTheirChoiceOnTheirClick_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("doubleClick");
        QTest::addColumn<QString>("opened");  // the hooks that ran, in order
        // Seller, buyer and supplements open on a double click and ignore a single one, while
        // consignor and consignee open on a single click. The date box has no choice at all.
        QTest::newRow("seller, click") << "postav" << false << "";
        QTest::newRow("seller, double click") << "postav" << true << "seller";
        QTest::newRow("consignor, click") << "grusoot" << false << "consignor";
        QTest::newRow("buyer, click") << "pokup" << false << "";
        QTest::newRow("buyer, double click") << "pokup" << true << "buyer";
        QTest::newRow("consignee, click") << "grusopol" << false << "consignee";
        QTest::newRow("supplements, click") << "dopoln" << false << "";
        QTest::newRow("supplements, double click") << "dopoln" << true << "supplements";
        QTest::newRow("date, double click") << "dats" << true << "";
    }
    void counterpartyBoxesOpenTheirChoiceOnTheirClick() {
        QFETCH(QString, field);
        QFETCH(bool, doubleClick);
        QFETCH(QString, opened);
        Fixture f;
        const std::uint32_t p = f.addInvoice({5, QDate(2012, 3, 1), "", ""});
        QStringList ran;
        bool layoutSeen = true;
        // The hooks are handed over before the window exists. They hold this pointer by reference,
        // so they see the value it is given after openInvoice returns.
        InvoiceWindow* window = nullptr;
        const auto hook = [&](const char* name, const char* written) {
            // The name and the field are parameters of the outer lambda and are gone when it
            // returns, so they are captured by value. The other captures are the test's own
            // variables, which outlive the window.
            return [&, name, written](QWidget* parent, const ui::ScreenLayout& layout) {
                ran << QString::fromLatin1(name);
                layoutSeen = layoutSeen && parent == window && QLatin1String(layout.name) == QLatin1String("schfak");
                // As a choice does: it writes into the current invoice record.
                QVERIFY(f.regist->setValue(QLatin1String(written), QStringLiteral("из справочника")).ok());
            };
        };
        InvoiceHooks hooks;
        hooks.openSeller = hook("seller", "postav");
        hooks.openConsignor = hook("consignor", "grusoot");
        hooks.openBuyer = hook("buyer", "pokup");
        hooks.openConsignee = hook("consignee", "grusopol");
        hooks.openSupplements = hook("supplements", "dopoln");
        auto w = openInvoice(f, p, hooks);
        window = w.get();
        QLineEdit* box = w->box(qPrintable(field));
        if (doubleClick) {
            QTest::mouseDClick(box, Qt::LeftButton);
        } else {
            QTest::mouseClick(box, Qt::LeftButton);
        }
        QCOMPARE(ran.join(u','), opened);
        QVERIFY(layoutSeen);
        // What the choice wrote shows at once.
        if (!opened.isEmpty()) QCOMPARE(box->text(), QStringLiteral("из справочника"));
        // F4 on the box opens the box's own choice for the keyboard alone; elsewhere nothing.
        const QMap<QString, QString> byKey{{"postav", "seller"}, {"grusoot", "consignor"}, {"pokup", "buyer"},
                                           {"grusopol", "consignee"}, {"dopoln", "supplements"}};
        // The record of what ran is emptied, so that the second half of the test sees the
        // keyboard's effect alone.
        ran.clear();
        if (byKey.contains(field)) {
            // The first half may have left "из справочника" in the box. A different text is stored
            // and read back by reactivate(), so finding the choice's text again proves that F4
            // wrote it.
            QVERIFY(f.regist->setValue(QLatin1String(qPrintable(field)), QStringLiteral("прежнее")).ok());
            w->reactivate();
            QCOMPARE(box->text(), QStringLiteral("прежнее"));
        }
        box->setFocus();
        QTest::keyClick(box, Qt::Key_F4);
        // A field missing from the map gives an empty string, so for the date box the check
        // demands that no hook has run.
        QCOMPARE(ran.join(u','), byKey.value(field));
        if (byKey.contains(field)) QCOMPARE(box->text(), QStringLiteral("из справочника"));
    }

    void theGoodsCellOpensTheGoodsChoice() {
        Fixture f;
        const std::uint32_t p = f.addInvoice({5, QDate(2012, 3, 1), "", ""});
        addLine(f, 5, QStringLiteral("a"));
        // The second line has a quantity but no price. Once the choice sets the price to 4, a
        // recalculation would give 8.00, so the zeros checked below show that none took place.
        const std::uint32_t second = addLine(f, 5, QStringLiteral("b"), {{QStringLiteral("kolvo"), 2}});
        InvoiceHooks hooks;
        int opened = 0;
        hooks.openGoods = [&](QWidget*, const ui::ScreenLayout&) {
            ++opened;
            // The hook gets no line as an argument. It writes to the table's current record, so
            // the clicked line has to be current before the hook runs.
            QCOMPARE(f.scheta->position(), second);  // the double-clicked line is current
            QVERIFY(f.scheta->setValues({{QStringLiteral("tovar"), QStringLiteral("гвозди")}, {QStringLiteral("cena"), 4}}).ok());
        };
        auto w = openInvoice(f, p, hooks);
        const QPoint goods = w->lines()->visualRect(cell(*w, 1, "tovar")).center();
        QTest::mouseClick(w->lines()->viewport(), Qt::LeftButton, {}, goods);
        QTest::mouseDClick(w->lines()->viewport(), Qt::LeftButton, {}, goods);
        QCOMPARE(opened, 1);
        QCOMPARE(cell(*w, 1, "tovar").data().toString(), QStringLiteral("гвозди"));
        QCOMPARE(lineSums(*f.scheta, second), QStringLiteral("0.00 0.00 0.00"));  // a choice runs no recalculation
        const QPoint price = w->lines()->visualRect(cell(*w, 1, "cena")).center();
        // Waits longer than the double click time, so that the next click starts afresh and is not
        // counted together with the clicks before it.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QTest::mouseClick(w->lines()->viewport(), Qt::LeftButton, {}, price);
        QTest::mouseDClick(w->lines()->viewport(), Qt::LeftButton, {}, price);
        QCOMPARE(opened, 1);
        // F4 on the price cell opens nothing, on the goods cell the goods choice.
        w->lines()->setFocus();
        // The clicks above have made the price cell current, and F4 acts on the current cell.
        // Nothing may open here; the same key is then tried on the goods cell.
        QTest::keyClick(w->lines(), Qt::Key_F4);
        QCOMPARE(opened, 1);
        w->lines()->setCurrentIndex(cell(*w, 1, "tovar"));
        QTest::keyClick(w->lines(), Qt::Key_F4);
        QCOMPARE(opened, 2);
    }

    void becomingActiveAgainReadsEveryControl() {
        Fixture f;
        const std::uint32_t p = f.addInvoice({5, QDate(2012, 3, 1), "", ""});
        // One line belongs to this invoice and one to another. If the restriction were not set
        // again on return, the grid would list two lines and not one.
        addLine(f, 5, QStringLiteral("a"));
        addLine(f, 6, QStringLiteral("чужая"));
        auto w = openInvoice(f, p);
        // Another screen lifts the line restriction and writes into the invoice.
        f.scheta->clearRestriction();
        QVERIFY(f.regist->setValues({{QStringLiteral("pokup"), QStringLiteral("ООО Другой")}, {QStringLiteral("avans"), true}}).ok());
        // A second window has to take over the activation first: a window that is already active
        // gets no activation event when it is asked to become active.
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        // The controls are read again in response to the activation, which may come a little after
        // the wait ends, so the first check retries. By the time it passes, the tick and the lines
        // are expected to be up to date as well.
        QTRY_COMPARE(w->box("pokup")->text(), QStringLiteral("ООО Другой"));
        QVERIFY(w->advanceBox()->isChecked());
        QCOMPARE(w->lineModel()->rowCount(), 1);
    }

    void theKeyboardReachesEveryControl() {
        Fixture f;
        const std::uint32_t p = f.addInvoice({5, QDate(2012, 3, 1), "", ""});
        addLine(f, 5, QStringLiteral("a"));
        auto w = openInvoice(f, p);
        w->box("nomer")->setFocus();
        QSet<QString> reached;
        // Eighty steps are more than three times the 24 names looked for. The bound also ends the
        // loop if the focus is caught somewhere, and the missing names are then reported one at a
        // time below.
        for (int step = 0; step < 80; ++step) {
            QWidget* focus = QApplication::focusWidget();
            QVERIFY(focus);
            reached << focus->objectName();
            // In the grid Tab goes from cell to cell; Ctrl+Tab leaves it.
            const bool inGrid = focus == w->lines();
            // The key goes to the widget that has the focus at this step, so the path is the one a
            // user would take with the keyboard.
            QTest::keyClick(focus, Qt::Key_Tab, inGrid ? Qt::ControlModifier : Qt::NoModifier);
        }
        for (const char* name : {"nomer", "dats", "avans", "preview", "postav", "grusoot", "pokup", "grusopol", "kdok",
                                 "datkdok", "valnam", "valkod", "dopoln", "lineGrid", "addLineButton", "deleteLineButton",
                                 "summas", "nds", "summands", "exciseBox", "okButton", "documentButton", "calculateButton",
                                 "correctionButton"}) {
            QVERIFY2(reached.contains(QLatin1String(name)), name);
        }
    }

    void theEditMenuIsOfferedExceptOnTheTwoCodeColumns() {
        Fixture f;
        const std::uint32_t p = f.addInvoice({5, QDate(2012, 3, 1), "", ""});
        addLine(f, 5, QStringLiteral("a"));
        auto w = openInvoice(f, p);
        int menus = 0;
        // The hook is told of a menu instead of the test having to find one on the screen. It
        // holds a reference to the local counter, so it is taken out again before the test ends.
        ui::setEditMenuHook([&](QMenu*) { ++menus; });
        const auto rightClick = [&](const char* field) {
            const QPoint at = w->lines()->visualRect(cell(*w, 0, field)).center();
            // The event is sent straight to the viewport, which receives an item view's mouse
            // events. It is handled before sendEvent returns, so the counter can be compared at
            // once.
            QContextMenuEvent event(QContextMenuEvent::Mouse, at, w->lines()->viewport()->mapToGlobal(at));
            QApplication::sendEvent(w->lines()->viewport(), &event);
        };
        QStringList offered;
        // Going through the window's own list of columns brings a newly added column into the
        // test; the expected list below must then be brought up to date.
        for (const ui::GridColumn& c : invoice::lineColumns()) {
            const int before = menus;
            rightClick(c.field);
            if (menus > before) offered << QLatin1String(c.field);
            w->lines()->setFocus();  // closes the editor the right-click opened
        }
        // Three header boxes stand for the rest, among them the number, which offers the menu
        // although it is read-only.
        for (const char* field : {"postav", "nomer", "summands"}) {
            const int before = menus;
            QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), w->box(field)->mapToGlobal(QPoint(2, 2)));
            QApplication::sendEvent(w->box(field), &event);
            if (menus > before) offered << QLatin1String(field);
        }
        ui::setEditMenuHook({});
        // The order is that of the columns, then of the three boxes. The column "kod1" is one of
        // the two that must be absent.
        QCOMPARE(offered, (QStringList{"tovar", "edizm", "kolvo", "cena", "stoim", "akciz", "stnds", "sumnalog", "stoimnds",
                                       "strana", "nomtam", "postav", "nomer", "summands"}));
    }

    void correctionDetailsAreWrittenAndShownAgain() {
        Fixture f;
        const std::uint32_t p = f.addInvoice({5, QDate(2012, 3, 1), "", ""});
        auto w = openInvoice(f, p);
        // The flag starts as true while false is expected, so a window that never opened would
        // fail the check.
        struct Seen {
            QString name, title;
            bool maximisable = true;
            QString number, date;
        } first, second;
        // Arms the answer for the next modal window and returns before it opens. Number and date
        // are therefore captured by value, while "seen" refers to a variable of the test that
        // lives on. A null string leaves its box untouched.
        const auto fill = [&](Seen& seen, const QString& number, const QString& date) {
            testing_support::whenShown(testing_support::Await::ModalDialog, [&seen, number, date](QWidget* shown) {
                auto* c = qobject_cast<CorrectionWindow*>(shown);
                if (!c) return;
                seen = {c->objectName(), c->windowTitle(), bool(c->windowFlags() & Qt::WindowMaximizeButtonHint),
                        c->numberBox()->text(), c->dateBox()->text()};
                if (!number.isNull()) typeBox(c->numberBox(), number);
                if (!date.isNull()) {
                    // The date is typed without the Tab that typeBox would press, so the box still
                    // has the focus when the exit button is clicked.
                    c->dateBox()->setFocus();
                    c->dateBox()->selectAll();
                    QTest::keyClicks(c->dateBox(), date);
                }
                // "Выход" while the date box still has the focus: the date goes in first.
                QTest::mouseClick(c->findChild<QPushButton*>(QStringLiteral("exitButton")), Qt::LeftButton);
            });
        };
        fill(first, QStringLiteral("2"), QStringLiteral("10.04.2012"));
        QTest::mouseClick(w->button("correctionButton"), Qt::LeftButton);
        QCOMPARE(first.name, QStringLiteral("schfakis"));
        QCOMPARE(first.title, QStringLiteral("Исправление счета-фактуры"));
        QVERIFY(!first.maximisable);
        QCOMPARE(first.number, QString());
        // The correction is stored in two fields of the invoice's own record, which is made
        // current before it is read.
        f.regist->go(p);
        QCOMPARE(f.regist->text(u"nomer1"), QStringLiteral("2"));
        QCOMPARE(f.regist->date(u"dats1"), QDate(2012, 4, 10));

        // The second opening serves two checks: the stored number and date are shown again, and a
        // date with day 99 and month 99 is refused. The null number keeps the "2" from being typed
        // over.
        fill(second, QString(), QStringLiteral("99.99.2012"));
        QTest::mouseClick(w->button("correctionButton"), Qt::LeftButton);
        QCOMPARE(second.number, QStringLiteral("2"));
        QCOMPARE(second.date, QStringLiteral("10.04.2012"));
        QCOMPARE(f.regist->date(u"dats1"), QDate(2012, 4, 10));  // the bad date stored nothing
        QCOMPARE(f.notices.size(), std::size_t(1));
        QVERIFY(f.notices[0].text.startsWith(QStringLiteral("Неверная дата")));
    }

    void aCopyHasNoCorrectionDetails() {
        Fixture f;
        const std::uint32_t source = f.addInvoice({5, QDate(2012, 3, 1), "Продавец", "Покупатель"});
        // The source is given correction details, so that empty boxes in the copy mean they were
        // left out and not that there was nothing to take.
        QVERIFY(f.regist->setValues({{QStringLiteral("nomer1"), QStringLiteral("3")}, {QStringLiteral("dats1"), QDate(2012, 4, 1)}}).ok());
        // The header is taken from the table's current record, so the table has to stand on the
        // source first.
        f.regist->go(source);
        state::takeCopiedHeader(*f.regist, f.state.copied);
        QCOMPARE(journal::makeInvoice(f.state.session, f.state.journal, f.state.copied, journal::NumberingVariant::Copy, Decimal::fromInt(6)).kind,
                 journal::NumberingOutcome::Made);
        // makeInvoice leaves the new invoice current, and the correction window looks for its
        // record through "poz1". The source's position here would show the details of the wrong
        // invoice.
        f.state.journal.poz1 = f.regist->position();
        CorrectionWindow c(f.state.session, f.state.journal);
        // The window is not shown; its boxes are filled when it is built.
        QCOMPARE(c.numberBox()->text(), QString());
        QCOMPARE(c.dateBox()->text(), QString());
        // The buyer did come over from the source, which proves that the header was copied and
        // that the two boxes above are empty by rule.
        QCOMPARE(f.regist->text(u"pokup"), QStringLiteral("Покупатель"));
    }
};

// The test class is declared in a .cpp file, so its moc output has to be included after the class;
// without it the build would not link.
QTEST_MAIN(InvoiceWindowTest)
#include "test_invoice_window.moc"
