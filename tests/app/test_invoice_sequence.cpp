// The invoice sequence as the journal of the program's main window runs it: the invoice
// window, then printing, then the invoice window again. Through the printer, the window
// that printed is gone before a new one opens on the same invoice in the same layout,
// normal or wide, with "Просмотр" unchecked; through the preview, the same window goes on
// as it was. The dialogs are answered by the report engine's responder.

#include "app/invoice_sequence.h"
#include "app/main_window.h"
#include "app/splash_window.h"
#include "app/startup.h"
#include "invoice/invoice_window.h"
#include "journal/invoice_operations.h"
#include "journal/journal_window.h"
#include "report/report_engine.h"
#include "support/temp_folder.h"
#include "widgets/error_handler.h"

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// What the test saw, in order: "window N" for each invoice window the user saw (N counts the
// distinct windows), "preview" and "printer" for the dialogs.
struct Seen {
    QStringList steps;
    QStringList layouts;       // the objectName of each window seen
    QList<bool> previewShown;  // "Просмотр" as each window was seen
    QList<bool> windowUpDuringDialog;
    QStringList numbers;       // the invoice number each window shows
};

// Every 10 ms while `driver` runs: `step` for the invoice window shown as the modal one.
void driveShownWindows(QTimer& driver, const std::function<void(invoice::InvoiceWindow*)>& step) {
    driver.setInterval(10);
    QObject::connect(&driver, &QTimer::timeout, &driver, [step] {
        auto* w = qobject_cast<invoice::InvoiceWindow*>(QApplication::activeModalWidget());
        if (w && w->isVisible()) step(w);
    });
}

}  // namespace

class InvoiceSequenceTest : public QObject {
    Q_OBJECT

    struct Run {
        testing_support::TempFolder folder;
        AppState state;
        app::StartUpOutcome outcome;
        journal::JournalWindow* journal = nullptr;
        QStringList errors;

        bool start(int screenWidth) {
            ui::setErrorListener([this](const QString& message) { errors << message; });
            app::setSplashListener([](const QString&) {});  // the splash's 2 s are not waited for
            outcome = app::startUp(state, folder.path(), screenWidth);
            if (!outcome.window || !state.session.database) return false;
            if (journal::makeInvoice(state.session, state.journal, state.copied, journal::NumberingVariant::NewInvoice,
                                     data::Decimal::fromInt(77))
                    .kind != journal::NumberingOutcome::Made)
                return false;
            journal = qobject_cast<journal::JournalWindow*>(outcome.window->journalWindow());
            if (!journal) return false;
            journal->becomeActive();  // the month view lists the invoice made today
            return true;
        }
        ~Run() { ui::setErrorListener({}); }
    };

private Q_SLOTS:
    void initTestCase() { app::installRussianTranslation(*QCoreApplication::instance()); }
    void cleanup() { report::setDialogResponder({}); }

    void windowThenPrintingThenWindow_data() {
        QTest::addColumn<int>("screenWidth");
        QTest::addColumn<bool>("preview");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("layout");
        const QStringList throughPrinter{"window 1", "printer", "window 2"};
        const QStringList throughPreview{"window 1", "preview", "window 1"};
        QTest::newRow("printer, normal layout") << 800 << false << throughPrinter << "schfak";
        QTest::newRow("printer, wide layout") << 1280 << false << throughPrinter << "schfakq";
        QTest::newRow("preview, normal layout") << 800 << true << throughPreview << "schfak";
        QTest::newRow("preview, wide layout") << 1280 << true << throughPreview << "schfakq";
    }
    void windowThenPrintingThenWindow() {
        QFETCH(int, screenWidth);
        QFETCH(bool, preview);
        QFETCH(QStringList, steps);
        QFETCH(QString, layout);
        Run run;
        QVERIFY(run.start(screenWidth));
        Seen seen;
        QPointer<invoice::InvoiceWindow> first;
        const auto see = [&](invoice::InvoiceWindow* w) {
            seen.steps << (w == first ? QStringLiteral("window 1") : QStringLiteral("window 2"));
            seen.layouts << w->objectName();
            seen.previewShown << w->previewChecked();
            seen.numbers << w->box("nomer")->text().trimmed();
        };
        QPointer<QDialog> dialogShown;
        report::setDialogResponder([&](report::DialogKind kind, QDialog& dialog, QPrinter& printer) {
            dialogShown = &dialog;
            seen.steps << (kind == report::DialogKind::Preview ? QStringLiteral("preview") : QStringLiteral("printer"));
            seen.windowUpDuringDialog << (first && first->isVisible());
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(run.folder.file(QStringLiteral("printed.pdf")));
            return false;
        });

        // One driver for the whole run: the first window asks for printing; every window shown
        // once printing is over is seen and closed.
        QTimer driver;
        driveShownWindows(driver, [&](invoice::InvoiceWindow* w) {
            if (seen.steps.isEmpty()) {
                first = w;
                see(w);
                w->previewBox()->setChecked(preview);
                QTest::mouseClick(w->button("documentButton"), Qt::LeftButton);
            } else if (seen.steps.size() >= 2 && !dialogShown) {  // once printing is over
                see(w);
                QTest::mouseClick(w->button("okButton"), Qt::LeftButton);
            }
        });
        driver.start();
        run.journal->openCurrentInvoice();
        driver.stop();

        QCOMPARE(seen.steps, steps);
        QCOMPARE(seen.layouts, (QStringList{layout, layout}));
        QCOMPARE(seen.numbers, (QStringList{"77", "77"}));
        // The printer's window is a new one with "Просмотр" unchecked; the preview's goes on
        // with it checked.
        QCOMPARE(seen.previewShown, (QList<bool>{false, preview}));
        // The dialog runs over the window that printed: it closes only afterwards.
        QCOMPARE(seen.windowUpDuringDialog, QList<bool>{true});
        QVERIFY(!first);  // every window of the sequence is gone when it returns
        QVERIFY2(run.errors.isEmpty(), qPrintable(run.errors.join(u'\n')));
        QCOMPARE(run.state.journal.regnomer, data::Decimal::fromInt(77));
    }

    // A window closed from outside during its printing (the main menu closes every window)
    // ends the sequence: it is not shown again.
    void aWindowClosedDuringPrintingIsNotShownAgain() {
        Run run;
        QVERIFY(run.start(800));
        QPointer<invoice::InvoiceWindow> first;
        int shownAgain = 0;
        report::setDialogResponder([&](report::DialogKind, QDialog&, QPrinter&) {
            if (first) first->close();
            return false;
        });
        QTimer driver;
        driveShownWindows(driver, [&](invoice::InvoiceWindow* w) {
            if (!first) {
                first = w;
                w->previewBox()->setChecked(true);
                QTest::mouseClick(w->button("documentButton"), Qt::LeftButton);
            } else {
                ++shownAgain;
                w->close();
            }
        });
        driver.start();
        run.journal->openCurrentInvoice();
        driver.stop();
        QCOMPARE(shownAgain, 0);
        QVERIFY(!first);
        QVERIFY2(run.errors.isEmpty(), qPrintable(run.errors.join(u'\n')));
    }
};

QTEST_MAIN(InvoiceSequenceTest)
#include "test_invoice_sequence.moc"
