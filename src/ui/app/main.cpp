// invoice-journal: the journal of issued VAT invoices, on the database `journal` of the
// current working folder, or of the user's working folder with --user-folder (the desktop
// menu's call).

#include "state/app_state.h"
#include "app/command_line.h"
#include "app/startup.h"
#include "data/name_fault.h"
#include "settings/user_folder.h"
#include "widgets/error_handler.h"

#include <QApplication>
#include <QDir>
#include <QMetaObject>
#include <QScreen>
#include <QSocketNotifier>

#include <memory>
#include <optional>
#include <set>

#include <csignal>
#include <unistd.h>

namespace {

// The operating system's shutdown (and a plain `kill`) sends SIGTERM or SIGHUP: the
// handler only writes a byte to a pipe, and the event loop then runs the exit without
// confirmation, so every table is closed and its index file written.
int shutdownPipe[2] = {-1, -1};

void onShutdownSignal(int) {
    const char byte = 1;
    (void)!::write(shutdownPipe[1], &byte, 1);
}

}  // namespace

int main(int argc, char** argv) {
    if (const std::optional<int> answered = app::answerInformationOptions(argc, argv)) return *answered;
    QApplication application(argc, argv);
    app::installRussianTranslation(application);
    // A field or order name that a table lacks goes to the error handler, once a name and
    // after the event that met it (often a redraw) is done.
    data::setNameFaultHandler([](const QString& message) {
        static std::set<QString> reported;
        if (!reported.insert(message).second) return;
        QMetaObject::invokeMethod(qApp, [message] { ui::err(nullptr, message); }, Qt::QueuedConnection);
    });

    if (::pipe(shutdownPipe) == 0) {
        struct sigaction action {};
        action.sa_handler = onShutdownSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGTERM, &action, nullptr);
        sigaction(SIGHUP, &action, nullptr);
    }

    // The shutdown is heard from the first moment: during start-up (a message box or a
    // question may be open) it ends every event loop, and start-up's outcome is then
    // dropped; once the main window runs, it runs the exit without confirmation.
    AppState state;
    bool shutdownRequested = false;
    app::MainWindow* running = nullptr;
    std::unique_ptr<QSocketNotifier> shutdownNotifier;
    if (shutdownPipe[0] >= 0) {
        shutdownNotifier = std::make_unique<QSocketNotifier>(shutdownPipe[0], QSocketNotifier::Read);
        QObject::connect(shutdownNotifier.get(), &QSocketNotifier::activated, &application, [&] {
            char byte = 0;
            (void)!::read(shutdownPipe[0], &byte, 1);
            shutdownRequested = true;
            if (running) running->exitWithoutConfirmation();
            else QCoreApplication::exit(0);
        });
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int screenWidth = screen ? screen->geometry().width() : 0;
    QString folder = QDir::currentPath();
    if (app::wantsUserFolder(argc, argv)) {
        folder = settings::userWorkingFolder();
        if (!QDir().mkpath(folder)) {
            ui::err(nullptr, QStringLiteral("Не удалось создать рабочую папку %1.\nДругую папку задает строка "
                                            "workingFolder=ПАПКА в файле %2.")
                                 .arg(QDir::toNativeSeparators(folder),
                                      QDir::toNativeSeparators(settings::userConfigFile())));
            return 1;
        }
    }
    app::StartUpOutcome outcome = app::startUp(state, folder, screenWidth);
    if (!outcome.window) return outcome.failure.isEmpty() || shutdownRequested ? 0 : 1;
    if (shutdownRequested) {
        outcome.window->exitWithoutConfirmation();
        outcome.window.reset();
        return 0;
    }
    running = outcome.window.get();

    // The event loop runs until one of the exits ends it.
    const int code = QApplication::exec();
    outcome.window->exitWithoutConfirmation();  // finishes an exit asked for inside a dialog
    outcome.window.reset();
    return code;
}
