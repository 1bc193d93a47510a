#pragma once
// A journal database in a temp folder, an AppState on it, and helpers that fill the tables
// and answer the program's questions, notices and error messages without a human.

#include "app/modal_helper.h"
#include "state/app_state.h"
#include "data/database.h"
#include "format/today.h"
#include "journal/journal_model.h"
#include "journal/journal_window.h"
#include "journal/numbering_dialog.h"
#include "journal/period_dialog.h"
#include "support/heard_messages.h"
#include "support/journal_database.h"
#include "support/temp_folder.h"

#include "widgets/date_box.h"

#include <QApplication>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include <memory>
#include <vector>

namespace journal_testing {

struct NoticeSeen {
    QString text;
    int ms;
};

struct Invoice {
    int nomer;
    QDate dats;
    QString postav;
    QString pokup;
};

// The day the windows take for today unless a test sets another: a day of a month of 30
// days, away from the ends of the month and of the year.
inline const QDate kToday(2027, 4, 15);

class Fixture {
public:
    Fixture() {
        format::setToday(kToday);
        state.session.database = testing_support::openDatabase(folder.path());
        state.session.workingFolder = folder.path();
        regist = state.session.database->table(u"regist");
        scheta = state.session.database->table(u"scheta");
        post = state.session.database->table(u"post");
    }
    ~Fixture() { format::setToday(QDate()); }
    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;

    // Appends an invoice; returns its storage position.
    std::uint32_t addInvoice(const Invoice& i) {
        return testing_support::appendRecord(*regist, {{QStringLiteral("nomer"), i.nomer},
                                                       {QStringLiteral("dats"), i.dats},
                                                       {QStringLiteral("postav"), i.postav},
                                                       {QStringLiteral("pokup"), i.pokup}});
    }
    std::uint32_t addLine(int schfakt, const QString& tovar) {
        return testing_support::appendRecord(*scheta, {{QStringLiteral("schfakt"), schfakt}, {QStringLiteral("tovar"), tovar}});
    }
    std::uint32_t addSupplier(const QString& kod, const QString& name, bool deleted = false) {
        const std::uint32_t position = testing_support::appendRecord(*post, {{QStringLiteral("kod"), kod},
                                                                          {QStringLiteral("namep"), name},
                                                                          {QStringLiteral("adres"), name + QStringLiteral(" адрес")},
                                                                          {QStringLiteral("telef"), QStringLiteral("123-45-67")},
                                                                          {QStringLiteral("inn"), QStringLiteral("7701234567")},
                                                                          {QStringLiteral("kpp"), QStringLiteral("770101001")},
                                                                          {QStringLiteral("knam"), QStringLiteral("кратко")},
                                                                          {QStringLiteral("okpo"), QStringLiteral("12345678")},
                                                                          {QStringLiteral("dir"), QStringLiteral("Иванов")},
                                                                          {QStringLiteral("bux"), QStringLiteral("Петрова")}});
        if (deleted && !post->markDeleted().ok()) qFatal("delete supplier");
        return position;
    }

    // The invoice numbers the list shows, top to bottom.
    static std::vector<int> listedNumbers(const journal::JournalModel& model) {
        std::vector<int> numbers;
        const int column = model.columnOf("nomer");
        for (int row = 0; row < model.rowCount(); ++row) numbers.push_back(model.index(row, column).data().toInt());
        return numbers;
    }

    // Makes the row showing the invoice with `nomer` current, as a click on it does.
    static bool selectNumber(journal::JournalWindow& w, int nomer) {
        const std::vector<int> numbers = listedNumbers(*w.model());
        for (int row = 0; row < int(numbers.size()); ++row) {
            if (numbers[std::size_t(row)] == nomer) {
                w.list()->setCurrentIndex(w.model()->index(row, w.model()->columnOf("postav")));
                return true;
            }
        }
        return false;
    }

    // Runs `action` on the numbering dialog as soon as it is shown modally. A dialog the
    // action leaves open is closed afterwards (and counted), so a test never hangs.
    void whenNumberingDialog(std::function<void(journal::NumberingDialog&)> action) {
        auto* timer = new QTimer(&timerOwner);
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, timer, [this, timer, action] {
            auto* dialog = qobject_cast<journal::NumberingDialog*>(QApplication::activeModalWidget());
            // Acts once the dialog is the active window, as the user meets it (it is modal a
            // moment before the platform activates it and its box gets the focus).
            if (!dialog || !dialog->isActiveWindow()) return;
            timer->stop();
            timer->deleteLater();
            dialogsSeen++;
            action(*dialog);
            if (dialog->isVisible()) {
                dialogsLeftOpen++;
                dialog->reject();
            }
        });
        timer->start();
    }

    QObject timerOwner;
    testing_support::TempFolder folder;
    AppState state;
    data::TableLease regist;
    data::TableLease scheta;
    data::TableLease post;

    ui::Answer answer = ui::Answer::No;
    std::vector<QString> questions;
    std::vector<QString> questionTitles;
    std::vector<ui::Answer> questionDefaults;
    std::vector<NoticeSeen> notices;
    std::vector<QString> errors;
    int dialogsSeen = 0;
    int dialogsLeftOpen = 0;
    // Last: it stops listening before what it fills goes.
    testing_support::HeardMessages heard{[this](const QString& text, int ms) { notices.push_back({text, ms}); },
                                         [this](const QString& text, const QString& title, ui::Answer defaultAnswer) {
                                             questions.push_back(text);
                                             questionTitles.push_back(title);
                                             questionDefaults.push_back(defaultAnswer);
                                             return answer;
                                         },
                                         [this](const QString& message) { errors.push_back(message); }};
};

// Answers the next period dialog: the two dates and "Далее", or its close box when
// `confirm` is false.
inline void answerPeriod(const QDate& from, const QDate& to, bool confirm) {
    testing_support::whenShown(testing_support::Await::ModalDialog, [from, to, confirm](QWidget* widget) {
        auto* dialog = qobject_cast<journal::PeriodDialog*>(widget);
        if (!dialog) {
            QWARN("the modal window is not the period dialog");
            widget->close();
            return;
        }
        if (confirm) {
            dialog->startPicker()->setDate(from);
            dialog->endPicker()->setDate(to);
            QTest::mouseClick(dialog->nextButton(), Qt::LeftButton);
        }
        if (dialog->isVisible()) dialog->close();
    });
}

}  // namespace journal_testing
