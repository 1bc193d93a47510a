// The electronic invoice from the windows: with the current-law setting the invoice
// window's "Документ" offers the XML file beside the printed form, and the journal window
// writes the files of a chosen period into a folder; with the setting off neither control
// appears. Every file written is validated against the schema and read back.

#include "journal_fixture.h"

#include "invoice/einvoice_save.h"
#include "invoice/invoice_window.h"
#include "support/einvoice_file.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QPushButton>

using invoice::InvoiceWindow;
using journal::JournalWindow;
using journal_testing::Fixture;

namespace {

// A 2026 invoice with a 22 % line and a 10 % line, and what the file needs of it.
std::uint32_t addInvoice(Fixture& f, int nomer, const QDate& dats, const QString& innpokup = QStringLiteral("5009876546")) {
    // The table has no position argument in setValues, so the values below go into the record that
    // f.addInvoice has just made and left current. A refused value ends the run at once through
    // qFatal, since the file checks further down would make no sense without these fields.
    const std::uint32_t p = f.addInvoice({nomer, dats, QStringLiteral("ООО «Продавец»"), QStringLiteral("АО «Покупатель»")});
    if (!f.regist->setValues({{QStringLiteral("adpost"), QStringLiteral("г. Москва, ул. Примерная, д. 1")},
                              {QStringLiteral("innpost"), QStringLiteral("7701234560")},
                              {QStringLiteral("kpppost"), QStringLiteral("770101001")},
                              {QStringLiteral("dir"), QStringLiteral("Иванов Иван Иванович")},
                              {QStringLiteral("adpokup"), QStringLiteral("г. Химки, ул. Тестовая, д. 2")},
                              {QStringLiteral("innpokup"), innpokup},
                              {QStringLiteral("kpppokup"), QStringLiteral("500101001")}})
             .ok())
        qFatal("invoice");
    // The two lines differ in rate so that a mixed invoice is tested: 1000 at 22 % gives a tax of
    // 220 and a total of 1220, 300 at 10 % gives 30 and 330. The invoiceWindow test relies on this
    // order for "22%|10%" and on the sum 1220 + 330 = 1550.00.
    for (const auto& [tovar, stnds, stoim, nds, total] :
         {std::tuple{"Товар", "22.00", "1000", "220", "1220"}, std::tuple{"Книга", "10.00", "300", "30", "330"}})
        testing_support::appendRecord(*f.scheta, {{QStringLiteral("schfakt"), nomer}, {QStringLiteral("tovar"), tovar},
                                                  {QStringLiteral("edizm"), "шт"}, {QStringLiteral("kod1"), "796"},
                                                  {QStringLiteral("kolvo"), "1"}, {QStringLiteral("cena"), stoim},
                                                  {QStringLiteral("stoim"), stoim}, {QStringLiteral("stnds"), stnds},
                                                  {QStringLiteral("sumnalog"), nds}, {QStringLiteral("stoimnds"), total}});
    return p;
}

// The window takes its invoice from the shared journal state, so the position and the number are
// set before it is built. The table is moved to the record as well, because the tests go on to
// write to the current record.
std::unique_ptr<InvoiceWindow> openInvoice(Fixture& f, std::uint32_t position) {
    f.state.journal.poz1 = position;
    f.regist->go(position);
    f.state.journal.regnomer = f.regist->record(position).number(u"nomer");
    auto w = std::make_unique<InvoiceWindow>(f.state, invoice::invoiceLayout(false), invoice::InvoiceHooks{});
    w->show();
    return w;
}

// A failed QVERIFY2 returns from this helper alone: the calling test is marked as failed but runs
// on to its next statement.
void checkValid(const QString& path) {
    const QString faults = testing_support::schemaFaults(path);
    QVERIFY2(faults.isEmpty(), qPrintable(faults));
}

// Puts the global choosers back to empty when a test ends, also when a failed check returns early.
// The tests install lambdas that hold references to their local variables, so no later test may
// call them. Copying is ruled out because a copy's end would clear the choosers while the test
// still needs them.
struct Choosers {
    Choosers() = default;
    ~Choosers() { invoice::einvoiceChoosers() = {}; }
    Choosers(const Choosers&) = delete;
    Choosers& operator=(const Choosers&) = delete;
};

}  // namespace

// The slots share nothing but the global choosers: every run builds its own Fixture. QtTest calls
// a slot once for each row of the slot named the same with _data at the end.
class EinvoiceWindowsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void invoiceWindow_data() {
        QTest::addColumn<bool>("currentLaw");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }
    void invoiceWindow() {
        QFETCH(bool, currentLaw);
        Fixture f;
        Choosers restore;
        // The setting goes in before the window is built, as it decides which controls the window
        // has.
        f.state.session.currentLaw = currentLaw;
        const std::uint32_t p = addInvoice(f, 7, QDate(2026, 2, 3));
        auto w = openInvoice(f, p);
        QPushButton* document = w->button("documentButton");
        QVERIFY(document);
        QAction* electronic = w->findChild<QAction*>(QStringLiteral("einvoiceAction"));
        // Without the setting there is no action to trigger, so the run ends here; the steps below
        // would use a null pointer.
        if (!currentLaw) {
            QVERIFY(!document->menu());
            QVERIFY(!electronic);
            return;
        }
        QVERIFY(document->menu());
        QVERIFY(w->findChild<QAction*>(QStringLiteral("printedFormAction")));
        QVERIFY(electronic);
        QString proposed;
        const QString path = f.folder.file(QStringLiteral("счет 7.xml"));
        // Stands in for the file dialog. It keeps the offered path and answers with a different
        // one, so the checks can tell the name the program proposes from the name the user chose.
        invoice::einvoiceChoosers().file = [&](QWidget*, const QString& offered) {
            proposed = offered;
            return path;
        };
        electronic->trigger();
        QVERIFY2(f.errors.empty(), qPrintable(f.errors.empty() ? QString() : f.errors.front()));
        // The name carries the buyer's INN and KPP run together, then the seller's: 5009876546
        // with 500101001, then 7701234560 with 770101001. What follows the last underscore is not
        // compared.
        QVERIFY2(QFileInfo(proposed).fileName().startsWith(QStringLiteral("ON_NSCHFDOPPR_5009876546500101001_7701234560770101001_")),
                 qPrintable(proposed));
        QCOMPARE(QFileInfo(proposed).path(), f.folder.path());
        checkValid(path);
        const testing_support::EinvoiceFile file = testing_support::readEinvoice(path);
        // The identifier inside the file follows the chosen name without its extension, "счет 7",
        // and not the proposed one.
        QCOMPARE(file.attr(QStringLiteral("Файл@ИдФайл")), QStringLiteral("счет 7"));
        QCOMPARE(file.attr(QStringLiteral("СвСчФакт@НомерДок")), QStringLiteral("7"));
        // Values of a repeated element come back joined by "|", here one for each invoice line in
        // the order the lines were added.
        QCOMPARE(file.attr(QStringLiteral("СведТов@НалСт")), QStringLiteral("22%|10%"));
        QCOMPARE(file.attr(QStringLiteral("ВсегоОпл@СтТовУчНалВсего")), QStringLiteral("1550.00"));
        QVERIFY(!f.notices.empty() && f.notices.back().text.startsWith(QStringLiteral("Записан файл")));

        // An invoice the file cannot be made of: said before any file is asked for.
        QVERIFY(f.regist->setValue(u"innpokup", QString()).ok());
        // Both traces of the first save are wiped, so that an empty proposal and an absent file
        // below can come only from the second attempt.
        proposed.clear();
        QFile::remove(path);
        electronic->trigger();
        QVERIFY(proposed.isEmpty());
        QVERIFY(!QFileInfo::exists(path));
        QVERIFY(!f.errors.empty());
        QVERIFY2(f.errors.back().contains(QStringLiteral("Счет-фактура № 7: у покупателя не указан ИНН")), qPrintable(f.errors.back()));
    }

    void journalWindow_data() {
        QTest::addColumn<bool>("currentLaw");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }
    void journalWindow() {
        QFETCH(bool, currentLaw);
        Fixture f;
        Choosers restore;
        f.state.session.currentLaw = currentLaw;
        // Two invoices fall in the February asked for below and the third, of 4 March, outside it,
        // so two files are expected.
        addInvoice(f, 1, QDate(2026, 2, 3));
        addInvoice(f, 2, QDate(2026, 2, 4));
        addInvoice(f, 3, QDate(2026, 3, 4));
        JournalWindow w(f.state, journal::journalLayout(false));
        w.show();
        auto* button = w.findChild<QPushButton*>(QStringLiteral("einvoiceButton"));
        if (!currentLaw) {
            QVERIFY(!button);
            return;
        }
        QVERIFY(button);
        const QString out = f.folder.file(QStringLiteral("xml"));
        QVERIFY(QDir().mkdir(out));
        bool progressShown = false;
        invoice::einvoiceChoosers().folder = [&](QWidget*, const QString&) { return out; };
        // The progress notice is up while the files are written.
        QTimer watch;
        // The timer can fire only while events are processed, and the click below does not return
        // until the files are written. Seeing the progress widget therefore shows that it exists
        // during the work and that the window handles events meanwhile.
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (w.findChild<QWidget*>(QStringLiteral("einvoiceProgress"))) progressShown = true;
        });
        watch.start(1);
        // The answer is arranged before the click, because the period dialog opens and closes
        // inside it.
        journal_testing::answerPeriod(QDate(2026, 2, 1), QDate(2026, 2, 28), true);
        QTest::mouseClick(button, Qt::LeftButton);
        watch.stop();
        QVERIFY2(f.errors.empty(), qPrintable(f.errors.empty() ? QString() : f.errors.front()));
        const QStringList files = QDir(out).entryList(QDir::Files);
        QCOMPARE(files.size(), 2);
        QStringList numbers;
        for (const QString& name : files) {
            checkValid(QDir(out).filePath(name));
            numbers << testing_support::readEinvoice(QDir(out).filePath(name)).attr(QStringLiteral("СвСчФакт@НомерДок"));
        }
        // The folder lists its files by name, which need not follow the invoice numbers, so the
        // numbers are sorted before they are compared.
        numbers.sort();
        QCOMPARE(numbers, (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
        QVERIFY(progressShown);
        QVERIFY(!f.notices.empty());
        QVERIFY2(f.notices.back().text.startsWith(QStringLiteral("Счетов-фактур за период: 2, записано XML-файлов: 2")),
                 qPrintable(f.notices.back().text));
    }
};

QTEST_MAIN(EinvoiceWindowsTest)
#include "test_einvoice_windows.moc"
