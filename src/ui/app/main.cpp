// invoice-journal [FOLDER | --user-folder]: the journal of issued VAT invoices, on the
// database `journal` of the working folder (the folder given, the user's working folder with
// --user-folder, which the desktop menu calls, else the current folder).

#include "state/app_state.h"
#include "app/startup.h"
#include "data/name_fault.h"
#include "startup/command_line.h"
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
#include <cstdio>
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

// The command line is read before the application starts, so that --help, --version and
// a wrong argument need no desktop and nothing is created. Then the working folder becomes
// the current folder, which the program's files (the error log, printed files) go to.
int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    const startup::CommandLine command = startup::parseCommandLine(arguments, QDir::currentPath());
    switch (command.action) {
    case startup::CommandLine::Help:
        std::fputs(qUtf8Printable(startup::helpText()), stdout);
        return 0;
    case startup::CommandLine::Version:
        std::fputs(qUtf8Printable(startup::versionText() + QLatin1Char('\n')), stdout);
        return 0;
    case startup::CommandLine::Refused:
        std::fputs(qUtf8Printable(command.message + QLatin1Char('\n') + startup::usageLine() + QLatin1Char('\n')), stderr);
        return 2;
    case startup::CommandLine::Run:
        break;
    }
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
    QString folder = command.folder;
    if (command.userFolder) {
        folder = settings::userWorkingFolder();
        if (!QDir().mkpath(folder)) {
            ui::err(nullptr, QStringLiteral("Не удалось создать рабочую папку %1.\nДругую папку задает строка "
                                            "workingFolder=ПАПКА в файле %2.")
                                 .arg(QDir::toNativeSeparators(folder),
                                      QDir::toNativeSeparators(settings::userConfigFile())));
            return 1;
        }
    }
    if (!QDir::setCurrent(folder)) {
        std::fputs(qUtf8Printable(QStringLiteral("Нельзя перейти в рабочую папку «%1».\n").arg(QDir::toNativeSeparators(folder))), stderr);
        return 2;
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
