#include "AppSettings.h"
#include "PushService.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace {
bool wantsTextOnly(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a == "--help" || a == "-h" || a == "-?" || a == "--help-all" || a == "--version" || a == "-v"
            || a == "--push" || a.startsWith("--push="))
            return true;
    }
    return false;
}
} // namespace

int main(int argc, char *argv[])
{
    // --help and --version need no display.
    std::unique_ptr<QCoreApplication> appHolder(wantsTextOnly(argc, argv) ? new QCoreApplication(argc, argv)
                                                                           : new QApplication(argc, argv));
    QCoreApplication &app = *appHolder;
    QCoreApplication::setApplicationName(QStringLiteral("velmor"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VELMOR_VERSION));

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
    parser.addOptions({configOption, rootOption, quitOption, pushOption});
    parser.process(app);

    AppSettings &settings = AppSettings::instance();
    settings.configure(parser.value(configOption), parser.value(rootOption));

    if (parser.isSet(pushOption)) {
        QString error;
        if (!PushService::sendPayloadFileToRunningApp(parser.value(pushOption), &error)) {
            qCritical("velmor: %s", qPrintable(error));
            return 1;
        }
        return 0;
    }

    QWidget window;
    window.setWindowTitle(QStringLiteral("Velmor"));
    window.resize(settings.integer(QStringLiteral("device/width"), 320),
                  settings.integer(QStringLiteral("device/height"), 568));
    window.show();

    if (parser.isSet(quitOption))
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return app.exec();
}
