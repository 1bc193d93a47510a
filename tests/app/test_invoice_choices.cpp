// The invoice window opened by the program's main window reaches the real directory
// windows: a choice there shows in the invoice window's boxes as soon as the directory
// closes, and the supplements window, which does not make the invoice window wait, writes
// into the invoice current at the moment of the choice.

#include "app/modal_helper.h"
#include "app/splash_window.h"
#include "app/startup.h"
#include "app/main_window.h"
#include "directories/directory_window.h"
#include "invoice/invoice_window.h"
#include "journal/invoice_operations.h"
#include "support/temp_folder.h"

#include <QLineEdit>
#include <QtTest>

using testing_support::Await;
using testing_support::whenShown;

class InvoiceChoicesTest : public QObject {
    Q_OBJECT

    struct Run {
        testing_support::TempFolder folder;
        AppState state;
        app::StartUpOutcome outcome;
        data::TableLease regist;

        bool start() {
            app::setSplashListener([](const QString&) {});  // the splash's 2 s are not waited for
            outcome = app::startUp(state, folder.path(), 800);
            if (!outcome.window || !state.session.database) return false;
            if (!addRecord(u"pol", {{"kod", "П7"}, {"namep", "ООО Покупатель"}, {"kname", "Покупатель"}})) return false;
            if (!addRecord(u"dopol", {{"ndop", "1"}, {"dopoln", "Оплата по договору № 5"}})) return false;
            if (journal::makeInvoice(state.session, state.journal, state.copied, journal::NumberingVariant::NewInvoice, data::Decimal(77, 0)).kind !=
                journal::NumberingOutcome::Made)
                return false;
            regist = state.session.database->table(u"regist");
            if (!regist) return false;
            state.journal.poz1 = regist->position();
            state.journal.regnomer = data::Decimal(77, 0);
            return true;
        }
        bool addRecord(QStringView table, std::initializer_list<std::pair<const char*, const char*>> values) {
            data::TableLease t = state.session.database->table(table);
            if (!t || !t->append()) return false;
            for (const auto& [field, value] : values) {
                if (!t->setValue(QLatin1String(field), data::Value(QString::fromUtf8(value)))) return false;
            }
            return true;
        }
    };

    // Returns null, choosing nothing, when the window shown is not a directory.
    static directories::DirectoryWindow* choose(QWidget* shown) {
        auto* d = qobject_cast<directories::DirectoryWindow*>(shown);
        if (d) {
            d->table()->first();
            d->choose();
        }
        return d;
    }

private Q_SLOTS:
    void buyerChoiceShowsAtOnce() {
        Run run;
        QVERIFY(run.start());
        invoice::InvoiceWindow w(run.state, invoice::invoiceLayout(false), run.outcome.window->invoiceHooks);
        w.show();
        QString opened;
        // Set up before the double-click, which returns only after the directory has closed; hence
        // the plain comparisons below, without waiting.
        whenShown(Await::ModalDialog, [&](QWidget* shown) {
            opened = shown->objectName();
            choose(shown);
        });
        QTest::mouseDClick(w.box("pokup"), Qt::LeftButton);
        QCOMPARE(opened, QStringLiteral("pol"));
        QCOMPARE(w.box("pokup")->text().trimmed(), QStringLiteral("ООО Покупатель"));
        QCOMPARE(run.regist->text(u"kpokup"), QStringLiteral("П7"));
    }

    void supplementChoiceWritesIntoTheInvoice() {
        Run run;
        QVERIFY(run.start());
        invoice::InvoiceWindow w(run.state, invoice::invoiceLayout(false), run.outcome.window->invoiceHooks);
        w.show();
        QTest::mouseDClick(w.box("dopoln"), Qt::LeftButton);
        QWidget* dop = nullptr;
        QTRY_VERIFY((dop = [] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->isVisible() && top->objectName() == QStringLiteral("dop")) return top;
            return static_cast<QWidget*>(nullptr);
        }()) != nullptr);
        const QPointer<QWidget> supplements = dop;
        // A box being typed into meanwhile keeps what was typed.
        w.box("kdok")->setText(QStringLiteral("П-15"));
        w.box("kdok")->setModified(true);
        QVERIFY(choose(dop));
        QTRY_COMPARE(run.regist->text(u"dopoln"), QStringLiteral("Оплата по договору № 5"));
        // The box shows the choice once the supplements window has gone, without the
        // invoice window being activated again (the desktop may activate another).
        QTRY_VERIFY(supplements.isNull());
        QCOMPARE(w.box("dopoln")->text().trimmed(), QStringLiteral("Оплата по договору № 5"));
        QCOMPARE(w.box("kdok")->text(), QStringLiteral("П-15"));
    }
};

QTEST_MAIN(InvoiceChoicesTest)
#include "test_invoice_choices.moc"
