// modeldump: reads a reply file with a named model class and prints the filled model as JSON.
//
//   modeldump --list                 every registered reply and element class, one a line
//   modeldump CLASS FILE [--issues]  the model filled from FILE, written back as JSON; with
//                                    --issues, what could not be mapped goes to stderr
#include "ModelRegistry.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const bool showIssues = args.removeAll(QStringLiteral("--issues")) > 0;
    const char *usage = "usage: modeldump --list | modeldump CLASS FILE [--issues]\n";
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        out << usage;
        return 0;
    }

    if (args == QStringList{QStringLiteral("--list")}) {
        for (const QString &name : ModelRegistry::instance().classNames())
            out << name << '\n';
        return 0;
    }
    if (args.size() != 2) {
        err << usage;
        return 2;
    }
    QFile file(args.at(1));
    if (!file.open(QIODevice::ReadOnly)) {
        err << "modeldump: cannot read " << args.at(1) << ": " << file.errorString() << '\n';
        return 1;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (!doc.isObject()) {
        err << "modeldump: " << args.at(1) << " is not a JSON object"
            << (parseError.error ? QStringLiteral(" (%1)").arg(parseError.errorString()) : QString()) << '\n';
        return 1;
    }
    MapIssues issues;
    bool known = false;
    const QJsonObject model = ModelRegistry::instance().map(args.at(0), doc.object(), &issues, &known);
    if (!known) {
        err << "modeldump: unknown class " << args.at(0) << " (see --list)\n";
        return 1;
    }
    out << QJsonDocument(model).toJson(QJsonDocument::Indented);
    if (showIssues) {
        for (const MapIssue &issue : issues)
            err << issue.path << ": " << issue.problem << '\n';
    }
    return 0;
}
