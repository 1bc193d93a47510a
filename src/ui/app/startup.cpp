#include "app/startup.h"

#include "law/current_law.h"
#include "app/login_dialog.h"
#include "app/splash_window.h"
#include "settings/new_database.h"
#include "settings/settings.h"
#include "state/highlight_colour.h"
#include "widgets/error_handler.h"
#include "widgets/notice.h"
#include "widgets/question.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

namespace app {

QFont programFont() {
    QFont font = QApplication::font();
    font.setPointSize(12);
    return font;
}

bool installRussianTranslation(QCoreApplication& application) {
    auto* translator = new QTranslator(&application);
    if (!translator->load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

bool showSplashAndLogin(AppState& state, MainWindow& window) {
    Q_UNUSED(window);  // neither window stands over the main window, which is not shown yet
    // The first record of `nast`; a table that cannot be opened was reported with the colour.
    settings::Settings stored;
    if (state.session.database) {
        if (data::TableLease nast = state.session.database->table(u"nast")) stored = settings::read(*nast);
    }
    // The splash window, unless `kl` switches it off.
    if (!stored.splashOff) showSplash(state.session.workingFolder, nullptr);
    // The login dialog, unless `kl1` switches it off: `nal` := 0, and the run ends when it
    // is still 0 after the dialog.
    if (!stored.loginOff && runLogin(state.session, nullptr) == 0) return false;
    return true;
}

StartUpOutcome startUp(AppState& state, const QString& workingFolder, int screenWidth) {
    StartUpOutcome outcome;
    state.session.workingFolder = workingFolder;
    ui::setErrorLogFolder(workingFolder);

    // The screen width first: the main window is built in the layout it selects.
    state.session.h1 = screenWidth;

    // One font for every window of the program: the main window, the windows it opens, the
    // message boxes and the notices.
    QApplication::setFont(programFont());

    // The main window brings the exit handlers, no status bar and no platform menu bar,
    // and its size, background, font and title.
    auto window = std::make_unique<MainWindow>(state, MainWindow::screenLayoutFor(state.session.wide()));

    // Close whatever is open; open the database (a folder without one gets a new one).
    // Records marked deleted are hidden by every table from here on.
    // A database that lacks some of its files gets them, empty, only when the user agrees.
    state.session.database.reset();
    if (!data::Database::existsIn(workingFolder) && !data::unwritableReason(data::FileSystem::real(), workingFolder).isEmpty()) {
        outcome.failure = QStringLiteral("В рабочую папку «%1» нельзя записывать, поэтому в ней нельзя создать базу "
                                         "данных journal. Запустите программу в папке, доступной для записи.")
                              .arg(QDir::toNativeSeparators(workingFolder));
        ui::err(nullptr, outcome.failure);
        return outcome;
    }
    data::Database::Options options;
    options.content = settings::newDatabaseContent();
    options.confirmCreateMissing = [&window](const QString& folder, const QStringList& missing) {
        const QString text = QStringLiteral("В базе данных journal (папка %1) не найдены файлы:\n%2\n\n"
                                            "Создать их пустыми? Данные, которые в них были, это не вернёт.")
                                 .arg(QDir::toNativeSeparators(folder), missing.join(QStringLiteral(", ")));
        return ui::ask(window.get(), text, QString(), ui::Answer::No) == ui::Answer::Yes;
    };
    auto opened = data::Database::open(workingFolder, options);
    if (!opened) {
        outcome.failure = opened.message();
        ui::err(nullptr, outcome.failure);
        return outcome;
    }
    state.session.database = std::move(opened.value());
    for (const QString& notice : state.session.database->notices()) ui::Notice::show(window.get(), notice, 3000);

    // The highlight colour from the settings' first record.
    state.session.svt1 = state::Rgb{0, 255, 0};
    QString error;
    if (data::TableLease nast = state.session.database->table(u"nast", &error)) {
        nast->first();
        state.session.svt1 = state::highlightColour(nast->text(u"svet"));
        state.session.currentLaw = law::currentLawIn(*nast);
    } else {
        ui::err(nullptr, error);
    }

    if (!showSplashAndLogin(state, *window)) {
        window->exitWithoutConfirmation();
        return outcome;
    }

    // Close all tables; the database stays open.
    ui::check(nullptr, state.session.database->closeAllTables());

    // The main menu and the journal window of the layout.
    window->installMenu();
    window->show();
    window->showJournal();
    outcome.window = std::move(window);
    return outcome;
}

}  // namespace app
