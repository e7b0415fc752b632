// protodump: runs every request builder with its fixed arguments under the fixed sessions and
// prints the envelopes, one compact JSON object a line.
//
//   protodump [--all]            every builder under every session: for each session in turn
//                                ("loggedOut", then "loggedIn"), the builders in name order
//   protodump --list             the builders, one name a line
//   protodump --sessions         the session fixtures, one name a line
//   protodump [--session NAME] [--builder NAME]... [--labelled]
//                                only the named session(s) and builder(s); --labelled wraps each
//                                line as {"session": ..., "builder": ..., "envelope": ...}
//
// The fixtures hold made-up credentials only; nothing here talks to a server.
#include "BuilderRegistry.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QTextStream>

#include <algorithm>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const BuilderRegistry &registry = BuilderRegistry::instance();
    const char *usage = "usage: protodump [--all] | --list | --sessions | [--session NAME] [--builder NAME]... "
                        "[--labelled]\n";
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        out << usage;
        return 0;
    }

    if (args == QStringList{QStringLiteral("--list")}) {
        for (const QString &name : registry.builderNames())
            out << name << '\n';
        return 0;
    }
    const QList<BuilderRegistry::Fixture> fixtures = BuilderRegistry::fixtures();
    if (args == QStringList{QStringLiteral("--sessions")}) {
        for (const BuilderRegistry::Fixture &fixture : fixtures)
            out << fixture.name << '\n';
        return 0;
    }

    QStringList sessions;
    QStringList builders;
    bool labelled = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (arg == QLatin1String("--all"))
            continue;
        if (arg == QLatin1String("--labelled")) {
            labelled = true;
        } else if ((arg == QLatin1String("--session") || arg == QLatin1String("--builder")) && i + 1 < args.size()) {
            (arg == QLatin1String("--session") ? sessions : builders).append(args.at(++i));
        } else {
            err << usage;
            return 2;
        }
    }
    for (const QString &name : builders) {
        if (!registry.contains(name)) {
            err << "protodump: unknown builder " << name << " (see --list)\n";
            return 1;
        }
    }
    if (builders.isEmpty())
        builders = registry.builderNames();
    for (const QString &name : sessions) {
        if (std::none_of(fixtures.begin(), fixtures.end(), [&](const auto &f) { return f.name == name; })) {
            err << "protodump: unknown session " << name << " (see --sessions)\n";
            return 1;
        }
    }

    for (const BuilderRegistry::Fixture &fixture : fixtures) {
        if (!sessions.isEmpty() && !sessions.contains(fixture.name))
            continue;
        const ValueRequestContext context(fixture.values);
        const RequestContext::Scope scope(context);
        for (const QString &name : builders) {
            const QJsonObject envelope = registry.run(name);
            const QJsonObject line = labelled ? QJsonObject{{QStringLiteral("session"), fixture.name},
                                                            {QStringLiteral("builder"), name},
                                                            {QStringLiteral("envelope"), envelope}}
                                              : envelope;
            out << QJsonDocument(line).toJson(QJsonDocument::Compact) << '\n';
        }
    }
    return 0;
}
