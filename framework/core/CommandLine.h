#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class QCommandLineParser;

// Option handling of the programs, done before any application object exists, so that option
// errors, --help and --version work without a display.
namespace CommandLine {

// The program's arguments as text, less the options QApplication takes for itself
// (-platform NAME, -display NAME, -style NAME, -reverse and the like).
QStringList arguments(int argc, char *argv[]);

// Parses `arguments` with `parser` (which has its help and version options if it wants them).
// Answers the program's exit status when it must end now: 0 after --help or --version (printed
// on stdout); 2 after an unknown option or a missing value, with "<program>: unknown option …"
// and the usage on stderr. Nothing when the program goes on.
std::optional<int> parse(QCommandLineParser &parser, const QStringList &arguments);

// Prints "<program>: <message>" on stderr and answers 2, the status of a usage or configuration
// error.
int fail(const QString &message);

// Empty when a window can be shown (a display, or a platform that needs none, as offscreen);
// else the message that says how to run without a display. `argc`/`argv` may name -platform.
QString displayProblem(int argc, char *argv[]);

} // namespace CommandLine
