/*
 * Runs the program from the command line to the exit status. Options and settings are settled
 * first, so wrong input ends the run before a window exists, and a push hand-over returns without
 * the graphical part. Otherwise the delegate launches the app, and the demo login and the
 * screenshot follow its root controller changes with timers. Both depend on the event loop, which
 * starts only after they are connected.
 */
#include "AppDelegate.h"
#include "AppSettings.h"
#include "AppWindow.h"
#include "Clock.h"
#include "CommandLine.h"
#include "HeapTuning.h"
#include "LoginForm.h"
#include "NavigationController.h"
#include "ObjectStore.h"
#include "PushService.h"
#include "WebEngineView.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>
#include <QPointer>

#include <optional>

int main(int argc, char *argv[])
{
    keepFreedHeapForReuse();

    // Set before parsing because Qt's version output prints both values; the splash screen also
    // shows the name when it has no picture.
    QCoreApplication::setApplicationName(QStringLiteral("velmor"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VELMOR_VERSION));

    // Options and settings are checked before any application object: their errors, --help and
    // --version need no display.
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Velmor: the connected-car owner's app."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption configOption(QStringLiteral("config"),
                                          QStringLiteral("Settings file (INI); also VELMOR_CONFIG."),
                                          QStringLiteral("file"));
    const QCommandLineOption rootOption(QStringLiteral("data-root"),
                                        QStringLiteral("Folder for documents, caches and preferences; also VELMOR_DATA_ROOT."),
                                        QStringLiteral("dir"));
    const QCommandLineOption quitOption(QStringLiteral("quit-after-start"),
                                        QStringLiteral("Start, show the window, then exit (start-up check)."));
    const QCommandLineOption pushOption(QStringLiteral("push"),
                                        QStringLiteral("Hand a push payload (JSON file) to the running app and exit."),
                                        QStringLiteral("file"));
    const QCommandLineOption screenshotOption(
        QStringLiteral("screenshot"),
        QStringLiteral("Wait until the home screen shows (at most 60 s), save a picture of the window to the file and exit."),
        QStringLiteral("file"));
    const QCommandLineOption demoLoginOption(
        QStringLiteral("demo-login"),
        QStringLiteral("Fill and submit the login screen with the account of the settings demo/userName and demo/password."));
    parser.addOptions({configOption, rootOption, quitOption, pushOption, screenshotOption, demoLoginOption});
    // A returned status means the run ends here; no value means that start-up goes on.
    if (const std::optional<int> status = CommandLine::parse(parser, CommandLine::arguments(argc, argv)))
        return *status;

    AppSettings &settings = AppSettings::instance();
    // Must precede the reads of the demo account below, which come from the file chosen here.
    settings.configure(parser.value(configOption), parser.value(rootOption));
    if (const QString problem = settings.configurationProblem(); !problem.isEmpty())
        return CommandLine::fail(problem);

    if (parser.isSet(pushOption)) {
        // A core application is enough to hand the payload over, so this path returns before the
        // display check.
        QCoreApplication app(argc, argv);
        QString error;
        if (!PushService::sendPayloadFileToRunningApp(parser.value(pushOption), &error)) {
            qCritical("velmor: %s", qPrintable(error));
            return 1;
        }
        return 0;
    }

    const QString user = settings.string(QStringLiteral("demo/userName"));
    const QString password = settings.string(QStringLiteral("demo/password"));
    if (parser.isSet(demoLoginOption) && (user.isEmpty() || password.isEmpty()))
        return CommandLine::fail(QStringLiteral("--demo-login needs demo/userName and demo/password in the settings "
                                                "file (the one scripts/run writes has them)"));
    if (const QString problem = CommandLine::displayProblem(argc, argv); !problem.isEmpty())
        return CommandLine::fail(problem);

    // Qt WebEngine needs its process-wide set-up before the application object is constructed, so
    // these two lines keep their order.
    WebEngineView::prepareProcess();
    QApplication app(argc, argv);

    AppDelegate delegate;
    delegate.applicationDidFinishLaunchingWithOptions();

    if (parser.isSet(demoLoginOption)) {
        // The handler stays connected: whenever the login controller is announced as root again,
        // for example after a logout, the account is filled in and submitted again.
        QObject::connect(&delegate, &AppDelegate::rootViewControllerChanged, &delegate, [&delegate, user, password](ViewController *root) {
            if (!root || root != delegate.loginNavController())
                return;
            ViewController *top = delegate.loginNavController()->topViewController();
            auto *login = dynamic_cast<LoginForm *>(top);
            if (!login)
                return;
            login->setCredentials(user, password);
            // `login` is the same object as `top`, so guarding `top` covers both pointers during
            // the 800 ms wait.
            QPointer<ViewController> guard(top);
            ClockTimer::singleShot(800, top, [guard, login]() {
                if (guard)
                    login->attemptLogin();
            });
        });
    }

    if (parser.isSet(screenshotOption)) {
        const QString file = parser.value(screenshotOption);
        // The picture is saved even when the home screen was not reached, but the exit status is 0
        // only if it was both reached and saved.
        auto shoot = [&delegate, file](bool reached) {
            const bool saved = delegate.window()->grab().save(file);
            if (!saved)
                qCritical("velmor: cannot write %s", qPrintable(file));
            else if (!reached)
                qCritical("velmor: the home screen did not show in time; %s shows the window as it was", qPrintable(file));
            QCoreApplication::exit(saved && reached ? 0 : 1);
        };
        QObject::connect(&delegate, &AppDelegate::rootViewControllerChanged, &delegate, [&delegate, shoot](ViewController *root) {
            // This second counts towards the 60 s limit: a home screen shown at 58 s is taken at
            // 59 s, while one shown at 59.5 s loses to the timer below and ends with status 1.
            if (root && root == delegate.homeNavController())
                ClockTimer::singleShot(1000, &delegate, [shoot]() { shoot(true); });
        });
        ClockTimer::singleShot(60000, &delegate, [shoot]() { shoot(false); });
    }

    // Queued rather than called, because a quit before exec() would have no effect; it fires once
    // the loop runs.
    if (parser.isSet(quitOption))
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
    const int status = app.exec();
    // The object store's connection closes while QtSql is still there, not at exit.
    ObjectStore::resetShared();
    return status;
}
