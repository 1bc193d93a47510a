// The journal window's "XML-файлы" (JournalWindow::einvoiceFiles): with the current-law
// setting on, the electronic invoices of a chosen period written into a folder, with a
// notice of the progress.
#include "journal/journal_window.h"

#include "einvoice/invoice_files.h"
#include "invoice/einvoice_save.h"
#include "journal/period_dialog.h"
#include "widgets/error_handler.h"
#include "widgets/notice.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QProgressDialog>

namespace journal {
namespace {

constexpr int kRepaintMs = 100;
constexpr int kSummaryMs = 6000;

}  // namespace

// An empty folder stands for a cancel in either dialog: nothing is opened or written then, and
// control falls through to becomeActive().
void JournalWindow::einvoiceFiles() {
    if (!regist_ || !state_.session.database) {
        report(QStringLiteral("Таблица счетов-фактур regist не открыта."));
        return;
    }
    {
        // The enclosing braces end the hold before becomeActive() runs, because that method skips
        // the month view while the period is held.
        PeriodHold hold(state_.period);
        // While the count is above zero, event() does not take a late activation for a return to
        // the window, and the handler that follows list edits stays idle.
        ++modalDepth_;
        const bool chosen = PeriodDialog::run({state_.period, state_.dialogs}, regist_, this);
        QString folder;
        if (chosen) {
            // A chooser that has been set replaces the system folder dialog; both start from the
            // session's working folder.
            const auto& chooser = invoice::einvoiceChoosers().folder;
            folder = chooser ? chooser(this, state_.session.workingFolder)
                             : QFileDialog::getExistingDirectory(this, QStringLiteral("Папка для XML-файлов счетов-фактур"),
                                                                 state_.session.workingFolder);
        }
        --modalDepth_;
        if (!folder.isEmpty()) {
            data::Database& db = *state_.session.database;
            data::TableLease scheta = db.table(u"scheta");
            if (!scheta) {
                report(QStringLiteral("Таблица строк счетов-фактур scheta не открыта."));
            } else {
                const invoice::EinvoiceDirectories directories = invoice::openEinvoiceDirectories(db);
                // The empty button text leaves the dialog without a cancel button, and the range 0
                // to 0 shows a busy bar until the first callback sets the total.
                QProgressDialog progress(QStringLiteral("Запись XML-файлов счетов-фактур..."), QString(), 0, 0, this);
                progress.setObjectName(QStringLiteral("einvoiceProgress"));
                progress.setWindowTitle(QStringLiteral("Электронные счета-фактуры"));
                progress.setMinimumDuration(0);
                progress.show();
                QElapsedTimer sinceRepaint;
                sinceRepaint.start();
                auto files = einvoice::writePeriodFiles(
                    *regist_, *scheta, directories.post ? &*directories.post : nullptr,
                    directories.pol ? &*directories.pol : nullptr, state_.period.ddd1, state_.period.ddd2, folder,
                    QDateTime::currentDateTime(), [&](int done, int total) {
                        // Redrawing for every invoice would slow the writing, so updates come at
                        // least 100 ms apart. At 2 ms per invoice, for example, about every
                        // fiftieth is shown; the last one is shown regardless of the time.
                        if (done == total || sinceRepaint.elapsed() >= kRepaintMs) {
                            sinceRepaint.restart();
                            progress.setMaximum(total);
                            progress.setValue(done);
                            progress.setLabelText(QStringLiteral("Записано счетов-фактур: %1 из %2").arg(done).arg(total));
                            // Clicks and keys wait in the queue, so the user cannot start another
                            // action in the program while the tables are being read.
                            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                        }
                        return true;
                    });
                progress.close();
                if (!files) {
                    report(files.message());
                } else {
                    // The folder is filled in last, so a percent sign in its path cannot be taken
                    // for one of the placeholders.
                    QString summary = QStringLiteral("Счетов-фактур за период: %1, записано XML-файлов: %2 в папку %3.")
                                          .arg(files->invoices)
                                          .arg(files->written.size())
                                          .arg(QDir::toNativeSeparators(folder));
                    // Faults come with a successful result, so the counts are still given,
                    // followed by one fault per line; a run without faults needs only the timed
                    // notice.
                    if (files->faults.isEmpty())
                        ui::Notice::show(this, summary, kSummaryMs);
                    else
                        report(summary + QStringLiteral("\nНе записаны:\n") + files->faults.join(QLatin1Char('\n')));
                }
            }
        }
    }
    becomeActive();
}

}  // namespace journal
