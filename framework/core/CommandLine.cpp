/*
 * Handles the command line in steps that need no running application. arguments() removes the
 * options Qt takes for itself, and parse() works on what remains, answering either an exit status
 * or nothing. displayProblem() reads the raw argv instead, since arguments() drops the -platform
 * option it looks for. Errors from parse() and fail() share the same prefix and status 2.
 */
#include "CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

namespace CommandLine {

namespace {
// QApplication's own options, with whether they take a value.
const QList<QPair<QByteArray, bool>> &guiOptions()
{
    static const QList<QPair<QByteArray, bool>> options{
        {"-platform", true}, {"-platformpluginpath", true}, {"-platformtheme", true}, {"-plugin", true},
        {"-display", true}, {"-style", true}, {"-stylesheet", true}, {"-qwindowgeometry", true},
        {"-qwindowtitle", true}, {"-qwindowicon", true}, {"-session", true}, {"-reverse", false},
        {"-nograb", false}, {"-dograb", false}, {"-sync", false}, {"-widgetcount", false}};
    return options;
}

void print(FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

QString program()
{
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("program") : name;
}
} // namespace

QStringList arguments(int argc, char *argv[])
{
    QStringList out;
    for (int i = 0; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        bool skipped = false;
        for (const auto &option : guiOptions()) {
            // The program name at index 0 is never matched. Names must match in full, with one or
            // two dashes: "app -style fusion --config a.ini" becomes "app --config a.ini".
            if (i > 0 && (arg == option.first || arg == "-" + option.first)) {
                if (option.second)
                    ++i;
                skipped = true;
                break;
            }
        }
        if (!skipped)
            out << QString::fromLocal8Bit(arg);
    }
    return out;
}

std::optional<int> parse(QCommandLineParser &parser, const QStringList &arguments)
{
    // QCommandLineParser::parse() only reports failure, where process() would end the program
    // itself; this leaves the exit to the caller.
    const bool parsed = parser.parse(arguments);
    // Names of the options given (asking isSet() of an option the program lacks would warn).
    const QStringList given = parsed ? parser.optionNames() : QStringList();
    const bool help = given.contains(QStringLiteral("help")) || given.contains(QStringLiteral("h"))
                      || given.contains(QStringLiteral("?")) || given.contains(QStringLiteral("help-all"));
    const bool version = given.contains(QStringLiteral("version")) || given.contains(QStringLiteral("v"));
    if (parsed && !help && !version)
        return std::nullopt;
    // The usage text names the program from a running application object: a console one will do.
    int argc = 1;
    // QCoreApplication keeps referring to argc and argv, so these locals are declared before the
    // application object and outlive it.
    QByteArray name = (arguments.isEmpty() ? program() : arguments.first()).toLocal8Bit();
    char *argv[] = {name.data(), nullptr};
    std::optional<QCoreApplication> app;
    if (!QCoreApplication::instance())
        app.emplace(argc, argv);
    // Version wins when both it and help are given. An unknown option beside either one makes
    // parsing fail, so the result is the error and status 2.
    if (version) {
        print(stdout, QCoreApplication::applicationName() + QLatin1Char(' ') + QCoreApplication::applicationVersion()
                          + QLatin1Char('\n'));
        return 0;
    }
    if (help) {
        print(stdout, parser.helpText());
        return 0;
    }
    QString error = parser.errorText();
    // The message follows the program name and a colon, so its first letter is lowered; the check
    // avoids indexing an empty text.
    if (!error.isEmpty())
        error[0] = error.at(0).toLower();
    print(stderr, program() + QStringLiteral(": ") + error + QLatin1Char('\n') + parser.helpText());
    return 2;
}

int fail(const QString &message)
{
    print(stderr, program() + QStringLiteral(": ") + message + QLatin1Char('\n'));
    return 2;
}

QString displayProblem(int argc, char *argv[])
{
    QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    // The loop stops one short of the end, so a value always follows the option. A later -platform
    // replaces an earlier one and the environment's.
    for (int i = 1; i + 1 < argc; ++i) {
        if (qstrcmp(argv[i], "-platform") == 0 || qstrcmp(argv[i], "--platform") == 0)
            platform = QString::fromLocal8Bit(argv[i + 1]);
    }
    // Keeps the first platform of a list and drops its parameters: "wayland;xcb" gives "wayland",
    // and "offscreen:size" gives "offscreen".
    platform = platform.section(QLatin1Char(':'), 0, 0).section(QLatin1Char(';'), 0, 0).trimmed();
    const bool x11 = !qEnvironmentVariableIsEmpty("DISPLAY");
    const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    bool available = true;
    // With no platform named, either kind of display is enough. A named platform needs its own
    // kind, and one that is neither xcb nor wayland is taken to need none.
    if (platform.isEmpty())
        available = x11 || wayland;
    else if (platform.startsWith(QLatin1String("xcb")))
        available = x11;
    else if (platform.startsWith(QLatin1String("wayland")))
        available = wayland;
    if (available)
        return QString();
    return QStringLiteral("no display to show a window on; to run without one, set QT_QPA_PLATFORM=offscreen "
                          "(or use scripts/run, which starts a virtual display)");
}

} // namespace CommandLine
