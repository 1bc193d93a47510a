// "Книга продаж" in the journal window: the marks cleared before the period dialog, the book
// of the chosen period written under a fresh name and opened while the period holds on the
// list, the notice counting the invoices, the month view back afterwards; the dialog closed
// without a period; a spreadsheet program that cannot be started. The window's workbook is
// the one `journal-tool salesbook` writes for the same period.

#include "journal_fixture.h"

#include "app/modal_helper.h"
#include "app/startup.h"
#include "journal/period_dialog.h"
#include "journal/sales_book_output.h"
#include "support/heard_messages.h"
#include "support/journal_database.h"

#include <QComboBox>
#include <QJsonDocument>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>

using journal::JournalWindow;
using journal::PeriodDialog;
using journal_testing::Fixture;
using journal_testing::Invoice;
using testing_support::Await;

using journal_testing::answerPeriod;

namespace {

void addInvoices(Fixture& f) {
    f.addSupplier(QStringLiteral("1"), QStringLiteral("ООО «Альфа»"));
    const struct {
        Invoice invoice;
        const char* summas;
        const char* nds;
        const char* summands;
    } rows[] = {
        {{1, QDate(2012, 1, 10), "", "Первый"}, "100.00", "18.00", "118.00"},
        {{2, QDate(2012, 1, 20), "", "Второй"}, "50.00", "0.00", "50.00"},
        {{3, QDate(2012, 2, 1), "", "Февральский"}, "10.00", "1.80", "11.80"},
        {{4, QDate(2012, 3, 5), "", "Мартовский"}, "10.00", "1.80", "11.80"},
    };
    const auto money = [](const char* text) { return *data::Decimal::parse(std::string_view(text)); };
    for (const auto& r : rows) {
        f.addInvoice(r.invoice);
        if (!f.regist->setValues({{QStringLiteral("summas"), money(r.summas)}, {QStringLiteral("nds"), money(r.nds)},
                                  {QStringLiteral("summands"), money(r.summands)},
                                  {QStringLiteral("kkll"), data::Value(true)}})
                 .ok())
            qFatal("totals");
    }
}

using testing_support::visibleNumbers;

std::vector<int> marked(const data::Table& t) {
    std::vector<int> numbers;
    for (std::uint32_t p = 1; p <= t.recordCount(); ++p)
        if (t.record(p).logical(u"kkll")) numbers.push_back(int(t.record(p).number(u"nomer").wholePart()));
    return numbers;
}

QByteArray readBack(const QString& path) {
    int code = -1;
    const QString json = testing_support::runPython(QStringLiteral("xlsx_readback.py"), {path}, &code);
    return code == 0 ? json.toUtf8() : QByteArray();
}

struct Opened {
    QStringList paths;
    std::vector<int> listed;  // the journal's list while the book was opened
    QString notice;           // the notice's count line then
};

}  // namespace

class SalesBookWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { app::installRussianTranslation(*QCoreApplication::instance()); }

    void theButtonWritesAndOpensTheBook() {
        Fixture f;
        addInvoices(f);
        QString toolFile, windowFile;
        {
            QStringList errors;
            testing_support::HeardMessages heard({}, {}, [&](const QString& m) { errors << m; });
            JournalWindow w(f.state, journal::journalLayout(true));
            w.show();
            w.yearSpinner()->setValue(2012);
            w.monthList()->setCurrentIndex(2);  // March
            QCOMPARE(visibleNumbers(*f.regist), std::vector<int>{4});
            const QString books = f.folder.file(QStringLiteral("книги"));
            QVERIFY(QDir().mkdir(books));
            Opened opened;
            w.salesBookOutput.folder = books;
            w.salesBookOutput.open = [&](const QString& path) {
                opened.paths << path;
                opened.listed = visibleNumbers(*f.regist);
                if (auto* notice = w.findChild<journal::SalesBookNotice*>()) opened.notice = notice->countText();
                return true;
            };
            auto* button = w.findChild<QPushButton*>(QStringLiteral("salesBookButton"));
            QVERIFY(button);
            QCOMPARE(button->text(), QStringLiteral("Книга продаж"));
            for (int run = 1; run <= 2; ++run) {
                answerPeriod(QDate(2012, 1, 1), QDate(2012, 1, 31), true);
                QTest::mouseClick(button, Qt::LeftButton);
            }
            QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
            // Twice the same period: the second book does not replace the first.
            QCOMPARE(opened.paths, (QStringList{books + QStringLiteral("/Книга продаж за 01.01.2012-31.01.2012.xlsx"),
                                                books + QStringLiteral("/Книга продаж за 01.01.2012-31.01.2012 (2).xlsx")}));
            QCOMPARE(opened.listed, (std::vector<int>{1, 2}));
            QVERIFY(opened.notice.startsWith(QStringLiteral("Книга продаж записана в файл")));
            auto* notice = w.findChild<journal::SalesBookNotice*>();
            QVERIFY(notice && notice->isVisible());
            QVERIFY(notice->findChild<QLabel*>()->text().contains(QStringLiteral("ПОДОЖДИТЕ! Идет формирование данных для таблицы EXCEL")));
            QCOMPARE(marked(*f.regist), (std::vector<int>{1, 2}));
            QCOMPARE(f.state.period.jjj, *data::Decimal::parse(std::string_view("168.00")));
            QCOMPARE(f.state.period.zzz, *data::Decimal::parse(std::string_view("50.00")));
            // The month view is back.
            QCOMPARE(visibleNumbers(*f.regist), std::vector<int>{4});
            // A key pressed anywhere in the program closes the notice and still does its job.
            QTest::keyClick(w.yearSpinner(), Qt::Key_Up);
            QCOMPARE(w.yearSpinner()->value(), 2013);
            QTRY_VERIFY(!w.findChild<journal::SalesBookNotice*>());
            w.yearSpinner()->setValue(2012);  // the year view; March again
            w.monthList()->setCurrentIndex(0);
            w.monthList()->setCurrentIndex(2);
            QCOMPARE(visibleNumbers(*f.regist), std::vector<int>{4});
            windowFile = opened.paths.first();
            toolFile = f.folder.file(QStringLiteral("tool.xlsx"));

            // The dialog closed by its close box: the marks stay cleared, nothing is written.
            answerPeriod({}, {}, false);
            QTest::mouseClick(button, Qt::LeftButton);
            QCOMPARE(opened.paths.size(), 2);
            QVERIFY(marked(*f.regist).empty());
            QCOMPARE(visibleNumbers(*f.regist), std::vector<int>{4});

            // No spreadsheet program: no error, the notice says where the book is written.
            w.salesBookOutput.open = [](const QString&) { return false; };
            answerPeriod(QDate(2012, 2, 1), QDate(2012, 2, 29), true);
            QTest::mouseClick(button, Qt::LeftButton);
            QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
            const QString february = books + QStringLiteral("/Книга продаж за 01.02.2012-29.02.2012.xlsx");
            QVERIFY(QFile::exists(february));
            notice = w.findChild<journal::SalesBookNotice*>();
            QVERIFY(notice && notice->isVisible());
            QCOMPARE(notice->countText(), QStringLiteral("Книга продаж записана в файл %1\nНе удалось открыть ее в "
                                                         "программе электронных таблиц; откройте файл сами.")
                                              .arg(february));
            notice->close();

            // A folder that cannot be written: a message, no file.
            w.salesBookOutput.folder = f.folder.file(QStringLiteral("нет такой папки"));
            errors.clear();
            answerPeriod(QDate(2012, 1, 1), QDate(2012, 1, 31), true);
            QTest::mouseClick(button, Qt::LeftButton);
            QCOMPARE(errors.size(), 1);
            QVERIFY(errors.first().contains(QStringLiteral("книга продаж не записана")));
        }
        // The command on the same database, once the program has let go of it.
        f.regist = {};
        f.scheta = {};
        f.post = {};
        f.state.session.database.reset();
        QProcess tool;
        tool.start(QStringLiteral(JOURNAL_TOOL_PATH), {QStringLiteral("-C"), QFileInfo(toolFile).absolutePath(),
                                                       QStringLiteral("salesbook"), QStringLiteral("01.01.2012"),
                                                       QStringLiteral("31.01.2012"), toolFile});
        QVERIFY(tool.waitForFinished(60000));
        QCOMPARE(tool.exitCode(), 0);
        const QByteArray fromWindow = readBack(windowFile);
        QVERIFY(!fromWindow.isEmpty());
        QCOMPARE(readBack(toolFile), fromWindow);
    }

    // On a screen 800 pixels wide, in the normal layout, the closing notice of a book in a
    // deep folder stays on the screen and shows its whole text, the path broken at its
    // separators; written or not opened.
    void theNoticeFitsTheScreen_data() {
        QTest::addColumn<bool>("opens");
        QTest::newRow("opened") << true;
        QTest::newRow("no spreadsheet program") << false;
    }
    void theNoticeFitsTheScreen() {
        QFETCH(bool, opens);
        Fixture f;
        addInvoices(f);
        QStringList errors;
        testing_support::HeardMessages heard({}, {}, [&](const QString& m) { errors << m; });
        JournalWindow w(f.state, journal::journalLayout(false));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QRect screen = w.screen()->availableGeometry();
        const QString books = f.folder.file(QStringLiteral("книги продаж нашей организации за текущий отчетный год/"
                                                           "копии для бухгалтерии и для налоговой инспекции"));
        QVERIFY(QDir().mkpath(books));
        w.salesBookOutput.folder = books;
        w.salesBookOutput.open = [&](const QString&) { return opens; };
        answerPeriod(QDate(2012, 1, 1), QDate(2012, 1, 31), true);
        QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("salesBookButton")), Qt::LeftButton);
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
        auto* notice = w.findChild<journal::SalesBookNotice*>();
        QVERIFY(notice && notice->isVisible());
        const QString path = books + QStringLiteral("/Книга продаж за 01.01.2012-31.01.2012.xlsx");
        QVERIFY(notice->countText().contains(path));
        auto* count = notice->findChild<QLabel*>(QStringLiteral("salesBookCount"));
        QVERIFY(count);
        // The case is what it claims: on one line the text is wider than the screen.
        QVERIFY(count->fontMetrics().horizontalAdvance(notice->countText()) > screen.width());
        QVERIFY2(screen.contains(notice->frameGeometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4").arg(notice->x()).arg(notice->y()).arg(notice->width()).arg(notice->height())));
        // The text, as the label breaks it, fits the label; the bar is inside the notice.
        const QRect room = count->contentsRect();
        const QRect needs = count->fontMetrics().boundingRect(QRect(0, 0, room.width(), 10000), Qt::TextWordWrap, count->text());
        QVERIFY2(needs.width() <= room.width() && needs.height() <= room.height(),
                 qPrintable(QStringLiteral("%1x%2 in %3x%4").arg(needs.width()).arg(needs.height()).arg(room.width()).arg(room.height())));
        auto* bar = notice->findChild<QProgressBar*>();
        QVERIFY(bar && notice->rect().contains(bar->geometry()));
        notice->close();
    }
};

QTEST_MAIN(SalesBookWindowTest)
#include "test_sales_book_window.moc"
