// velmor-sandbox-api: answers the app's requests on 127.0.0.1 from sample files.
//
//   API      POST /saasapi/saasapi   {cmd, params, auth}  ->  the sample reply (DemoSamples:
//            data/<cmd>@<param>=<value>.json, data/<cmd>.json, the reply fixture of
//            tests/fixtures/replies whose `cmd` matches), or {"result":0} for the commands of
//            data/write-only.json; "signin" checks params.userName/password against
//            data/accounts.json
//            GET /img/<name>  ->  data/img/<name> (/a/b/<name>.png|jpg -> data/img/a_b_<name>);
//            GET /pages/<name>, /saasapi/html/<name>.html,
//            /saasapi/login.do  ->  the demo pages of data/pages.json (DemoPages)
//            GET /geo/reverse, /geo/search  ->  the place service of data/places.json (DemoPlaces)
//            "{{sandbox}}" in data/ replies is the sandbox's address (as is the fixtures' default
//            address, http://127.0.0.1:19080)
//   violation POST /peccancy/city                          ->  data/peccancy_city.json
//             POST /peccancy/version                       ->  data/peccancy_version.json
//             POST /peccancy                               ->  data/peccancy_records.json
//   chat web service (DemoChat): nearby users, user search, uploads
//   chat server (with --run-dir): a Prosody on 127.0.0.1 with the accounts of data/chat.json
//
// With --write-config FILE it writes the settings of data/settings.ini, pointing the app at
// itself and naming the demo account for `velmor --demo-login`.

#include "AppSettings.h"
#include "CommandLine.h"
#include "DemoChat.h"
#include "DemoPages.h"
#include "DemoPlaces.h"
#include "DemoSamples.h"
#include "FakeApiServer.h"
#include "SampleFile.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSocketNotifier>
#include <QTextStream>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// One sign-in of accounts.json. List order matters: writeConfig() takes the first entry as the
// demo account and the first entry with guest set as the guest account.
struct Account
{
    QString userName;
    QString password;
    bool guest = false;
};

// Gives an empty list when accounts.json is missing or has no "accounts" array, because
// readSampleObject() then yields an empty object. main() stops on an empty list, and the later
// calls of accounts.first() rely on that.
QList<Account> readAccounts(const QString &dataDir)
{
    QList<Account> accounts;
    const QJsonArray list = readSampleObject(QDir(dataDir).filePath(QStringLiteral("accounts.json"))).value(QStringLiteral("accounts")).toArray();
    for (const QJsonValue &v : list) {
        const QJsonObject o = v.toObject();
        accounts.append({o.value(QStringLiteral("userName")).toString(), o.value(QStringLiteral("password")).toString(),
                         o.value(QStringLiteral("guest")).toBool()});
    }
    return accounts;
}

// The user name is compared without regard to case, the password exactly. An unknown user and a
// wrong password end in the same result 1 reply, so the app cannot tell them apart.
FakeReply signinReply(const RecordedRequest &request, const QList<Account> &accounts, const QString &dataDir)
{
    const QJsonObject params = request.params();
    const QString user = params.value(QStringLiteral("userName")).toString();
    const QString password = params.value(QStringLiteral("password")).toString();
    for (const Account &account : accounts) {
        if (account.userName.compare(user, Qt::CaseInsensitive) == 0 && account.password == password) {
            QJsonObject reply = readSampleObject(QDir(dataDir).filePath(QStringLiteral("signin.json")));
            QJsonObject detail = reply.value(QStringLiteral("detail")).toObject();
            // The reply carries the name as accounts.json spells it, not as it was typed: "DEMO"
            // signing in to the account "demo" gets "demo" back. detail is a copy, so it has to be
            // inserted into the reply again afterwards.
            detail.insert(QStringLiteral("userName"), account.userName);
            reply.insert(QStringLiteral("detail"), detail);
            return FakeReply::json(reply);
        }
    }
    return FakeReply::json(QJsonObject{{QStringLiteral("cmd"), QStringLiteral("signin")},
                                       {QStringLiteral("result"), 1},
                                       {QStringLiteral("resultNote"), QStringLiteral("用户名或密码错误")}});
}

// GET /img/<name>: a picture of data/img/; a picture in a folder of its own (/a/b/<name>, as the
// reply fixtures name them) is data/img/a_b_<name>, a leading img/ left out.
FakeReply picture(const QString &dataDir, const QString &path)
{
    // Up to three folders and a file name, where the only dot allowed is the one before png or
    // jpg. A path with ".." therefore does not match, and the name cannot lead out of data/img.
    // Static, so the pattern is built once and not per request.
    static const QRegularExpression plainPath(QStringLiteral("^/((?:[A-Za-z0-9_-]+/){0,3}[A-Za-z0-9_-]+\\.(png|jpg))$"));
    const QRegularExpressionMatch match = plainPath.match(path);
    if (!match.hasMatch())
        return FakeReply::html(404);
    // The capture starts after the leading slash. "/img/car.png" gives "img/car.png" and then
    // "car.png"; "/a/b/x.jpg" stays "a/b/x.jpg" and is looked up as "a_b_x.jpg".
    QString name = match.captured(1);
    if (name.startsWith(QLatin1String("img/")))
        name.remove(0, 4);
    // replace() changes name alone, so the slash of the "img/" prefix put before it stays a folder
    // separator.
    QFile file(QDir(dataDir).filePath(QStringLiteral("img/") + name.replace(QLatin1Char('/'), QLatin1Char('_'))));
    if (!file.open(QIODevice::ReadOnly))
        return FakeReply::html(404);
    return FakeReply::raw(file.readAll(), match.captured(2) == QLatin1String("png") ? "image/png" : "image/jpeg");
}

// The ports the three servers really listen on. They are asked of the servers after these have
// started, because port 0 leaves the choice to the system. main() fills the struct by position, so
// the order of the fields matters.
struct Ports
{
    quint16 api = 0;
    quint16 violation = 0;
    quint16 web = 0;
};

// A signing key of the demo's own for the wallet orders, made once in the run folder; empty when
// openssl cannot make it.
QString demoPaymentKey(const QString &runDir)
{
    // Absolute, because the path goes into the settings file and must still hold when the app runs
    // from another working directory.
    const QString path = QDir(runDir).absoluteFilePath(QStringLiteral("payment-demo-key.pem"));
    if (QFile::exists(path))
        return path;
    // openssl does not create the folder of its -out file, so it has to exist first.
    QDir().mkpath(runDir);
    QProcess openssl;
    openssl.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    openssl.start(QStringLiteral("openssl"), {QStringLiteral("genpkey"), QStringLiteral("-algorithm"), QStringLiteral("RSA"),
                                              QStringLiteral("-pkeyopt"), QStringLiteral("rsa_keygen_bits:2048"),
                                              QStringLiteral("-out"), path});
    // Waits 30 seconds at most. A program that could not be started, a timeout, a crash and a
    // non-zero exit code all count as failure and give an empty path.
    if (!openssl.waitForFinished(30000) || openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0) {
        openssl.kill();
        // A half-written file must not stay behind: the exists() test above would take it for a
        // finished key on the next run.
        QFile::remove(path);
        return {};
    }
    return path;
}

// data/settings.ini with its {{placeholders}} filled in.
bool writeConfig(const QString &file, const QString &dataDir, const Ports &ports, const QList<Account> &accounts,
                 const DemoChat &chat, const QString &paymentKey)
{
    // The template is read before the output is opened, so a missing settings.ini returns false
    // and leaves an earlier output file as it was.
    QFile templateFile(QDir(dataDir).filePath(QStringLiteral("settings.ini")));
    if (!templateFile.open(QIODevice::ReadOnly))
        return false;
    QString text = QString::fromUtf8(templateFile.readAll());
    // Stays empty when no account is marked as guest; the guest placeholders are then replaced by
    // empty text.
    Account guest;
    for (const Account &account : accounts) {
        if (account.guest) {
            guest = account;
            break;
        }
    }
    const ProsodyFixture *server = chat.server();
    // The value is whole INI lines, not a single setting: port, a comment and caFile with a
    // running server, or just a comment line without one. The path is inserted by the last arg(),
    // so a percent sign in it is not taken for a place marker.
    const QString chatServer = server
        ? QStringLiteral("port=%1\n; the demo chat server's own CA (made at its start)\ncaFile=%2")
              .arg(server->port())
              .arg(QFileInfo(server->caFile()).absoluteFilePath())
        : QStringLiteral("; no chat server runs: the chat stays offline");
    // accounts.first() needs a non-empty list, which main() has checked before it gets here.
    const QList<QPair<QString, QString>> values{
        {QStringLiteral("sandbox"), QStringLiteral("http://127.0.0.1:%1").arg(ports.api)},
        {QStringLiteral("apiPort"), QString::number(ports.api)},
        {QStringLiteral("violationPort"), QString::number(ports.violation)},
        {QStringLiteral("webPort"), QString::number(ports.web)},
        {QStringLiteral("chatDomain"), chat.domain()},
        {QStringLiteral("chatServer"), chatServer},
        {QStringLiteral("paymentKey"), paymentKey},
        {QStringLiteral("demoUser"), accounts.first().userName},
        {QStringLiteral("demoPassword"), accounts.first().password},
        {QStringLiteral("guestUser"), guest.userName},
        {QStringLiteral("guestPassword"), guest.password},
    };
    // Each pass replaces all occurrences of one placeholder. A placeholder of the template that is
    // not in the list above stays in the output as it is, so a new one needs an entry here.
    for (const auto &[name, value] : values)
        text.replace(QStringLiteral("{{") + name + QStringLiteral("}}"), value);
    // QSaveFile writes to a temporary file and puts it in place on commit(), so a failure leaves
    // the old settings intact. commit() also reports an earlier failed write, which is why the
    // result of write() is not looked at.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write(text.toUtf8());
    return out.commit();
}

// SIGTERM and SIGINT end the event loop, so the chat server is stopped on the way out.
int g_signalPipe[2] = {-1, -1};

// A signal handler may call only async-signal-safe functions. write() is one of them and
// QCoreApplication::quit() is not, so the handler just sends a byte and the event loop does the
// rest.
void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
}

// Needs an existing application object for the notifier. The handlers are installed last, when the
// socket pair is ready for onSignal(). A signal that comes before app.exec() leaves its byte in
// the socket, and the loop quits as soon as it runs. If socketpair() fails, both signals keep
// their default action.
void quitOnSignals(QCoreApplication &app)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // System calls interrupted by one of these signals are resumed instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

} // namespace

// The steps build on each other: options, settings, sample data, servers, their handlers, the chat
// server and, near the end, the settings file, which needs the real ports and the outcome of the
// chat server's start.
int main(int argc, char *argv[])
{
    QCoreApplication::setApplicationName(QStringLiteral("velmor-sandbox-api"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Local sample API for the Velmor app (127.0.0.1 only)."));
    parser.addHelpOption();
    const QCommandLineOption configOption(QStringLiteral("config"), QStringLiteral("Settings file (INI)."), QStringLiteral("file"));
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("API port (default: setting api/port; 0 = any free port)."),
                                        QStringLiteral("port"));
    const QCommandLineOption violationOption(QStringLiteral("violation-port"),
                                             QStringLiteral("Violation service port (default: setting violation/port; 0 = any free port)."),
                                             QStringLiteral("port"));
    const QCommandLineOption webOption(QStringLiteral("web-port"),
                                       QStringLiteral("Chat web service port (default: setting chat/webPort; 0 = any free port)."),
                                       QStringLiteral("port"));
    const QCommandLineOption runOption(QStringLiteral("run-dir"),
                                       QStringLiteral("Folder of the run: uploads, and the demo chat server (Prosody) started in it."),
                                       QStringLiteral("dir"));
    const QCommandLineOption noChatOption(QStringLiteral("no-chat-server"), QStringLiteral("Start no chat server."));
    const QCommandLineOption dataOption(QStringLiteral("data"), QStringLiteral("Folder of the sample replies."), QStringLiteral("dir"),
                                        QStringLiteral(SANDBOX_DATA_DIR));
    const QCommandLineOption writeConfigOption(QStringLiteral("write-config"),
                                               QStringLiteral("Write an app settings file pointing at this sandbox."),
                                               QStringLiteral("file"));
    const QCommandLineOption fixturesOption(QStringLiteral("fixtures"),
                                            QStringLiteral("Folder of reply fixtures answering the commands data/ has no file for."),
                                            QStringLiteral("dir"), QStringLiteral(VELMOR_FIXTURES_DIR "/replies"));
    parser.addOptions({configOption, portOption, violationOption, webOption, runOption, noChatOption, dataOption, fixturesOption,
                       writeConfigOption});
    // A value here means the run is over, and it is the exit status; without a value the program
    // goes on.
    if (const std::optional<int> status = CommandLine::parse(parser, CommandLine::arguments(argc, argv)))
        return *status;
    // Port options are checked before anything starts: 70000 or "abc" ends the run with a message,
    // while 0 passes. An option that was not given has an empty value that fails toInt(), hence
    // the isSet() test.
    for (const QCommandLineOption &option : {portOption, violationOption, webOption}) {
        bool ok = false;
        const int value = parser.value(option).toInt(&ok);
        if (parser.isSet(option) && (!ok || value < 0 || value > 65535))
            return CommandLine::fail(QStringLiteral("--%1: '%2' is not a port number (0 to 65535)")
                                         .arg(option.names().constFirst(), parser.value(option)));
    }

    // Created before the servers and DemoChat. Locals are destroyed in reverse order, so those are
    // gone before the application object is.
    QCoreApplication app(argc, argv);
    quitOnSignals(app);
    AppSettings &settings = AppSettings::instance();
    settings.configure(parser.value(configOption), QDir::temp().filePath(QStringLiteral("velmor-sandbox-api")));
    if (const QString problem = settings.configurationProblem(); !problem.isEmpty())
        return CommandLine::fail(problem);
    // The command line wins over the setting, and the setting over the fallback. Options were
    // checked above, so the range test matters for the settings file: api/port=70000 there quietly
    // becomes 19080.
    const auto port = [&](const QCommandLineOption &option, const QString &key, int fallback) {
        bool ok = true;
        const int value = parser.isSet(option) ? parser.value(option).toInt(&ok) : settings.integer(key, fallback);
        return ok && value >= 0 && value <= 65535 ? quint16(value) : quint16(fallback);
    };
    const QString dataDir = parser.value(dataOption);
    const QList<Account> accounts = readAccounts(dataDir);
    const DemoSamples samples(dataDir, parser.value(fixturesOption));
    if (accounts.isEmpty()) {
        qCritical("velmor-sandbox-api: no account in %s/accounts.json", qPrintable(dataDir));
        return 1;
    }

    // Without --run-dir this temp folder is still handed to DemoChat, but no chat server is
    // started and no payment key is made; both ask for the option itself.
    const QString runDir = parser.isSet(runOption) ? parser.value(runOption)
                                                   : QDir::temp().filePath(QStringLiteral("velmor-sandbox-api"));
    const DemoPages pages(dataDir);
    const DemoPlaces places(dataDir);
    DemoChat chat(dataDir, runDir);

    FakeApiServer api(port(portOption, QStringLiteral("api/port"), 19080));
    FakeApiServer violation(port(violationOption, QStringLiteral("violation/port"), 7999));
    FakeApiServer web(port(webOption, QStringLiteral("chat/webPort"), 38080));
    // All three servers must be up, since the settings file names all three ports; one port in use
    // ends the run.
    if (!api.isListening() || !violation.isListening() || !web.isListening()) {
        qCritical("velmor-sandbox-api: cannot listen on 127.0.0.1 (ports in use?)");
        return 1;
    }
    QTextStream log(stdout);
    // The handlers capture locals of main() by reference. That holds because requests are served
    // from the event loop, and main() does not return before the loop has ended.
    api.setHandler([&](const RecordedRequest &request) {
        if (request.method == "GET") {
            log << "api: GET " << request.path << Qt::endl;
            // Places and pages return no value for a request that is not theirs, so it falls
            // through to picture(), whose 404 is the final answer for an unknown path.
            if (std::optional<FakeReply> place = places.answer(request))
                return *place;
            if (std::optional<FakeReply> page = pages.answer(request))
                return *page;
            return picture(dataDir, request.path);
        }
        const QString cmd = request.cmd();
        log << "api: " << (cmd.isEmpty() ? QStringLiteral("(no cmd)") : cmd) << Qt::endl;
        // Handled ahead of the samples, because the answer depends on the account list.
        if (cmd == QLatin1String("signin"))
            return signinReply(request, accounts, dataDir);
        const QJsonObject params = request.params();
        // Only logs. The command is answered below in either case, and this line shows which
        // commands still lack a sample.
        if (samples.samplePath(cmd, params).isEmpty() && !samples.isWriteOnly(cmd))
            log << "api: no sample for " << (cmd.isEmpty() ? QStringLiteral("(no cmd)") : cmd)
                << " and not on data/write-only.json: answered with the plain success" << Qt::endl;
        // The base URL is asked for with each request, so replies carry the port really in use,
        // even when it was chosen by the system.
        return samples.answer(cmd, params, api.baseUrl().toString());
    });
    // Chosen by the exact path alone; neither the method nor the body is looked at. Another path
    // gets a 404.
    violation.setHandler([&](const RecordedRequest &request) {
        log << "violation: " << request.path << Qt::endl;
        if (request.path == QLatin1String("/peccancy/city"))
            return DemoSamples::dataFile(dataDir, QStringLiteral("peccancy_city"));
        if (request.path == QLatin1String("/peccancy/version"))
            return DemoSamples::dataFile(dataDir, QStringLiteral("peccancy_version"));
        if (request.path == QLatin1String("/peccancy"))
            return DemoSamples::dataFile(dataDir, QStringLiteral("peccancy_records"));
        return FakeReply::html(404);
    });
    web.setHandler([&](const RecordedRequest &request) {
        log << "chat web service: " << request.method << ' ' << request.path << ' ' << request.cmd() << Qt::endl;
        return chat.answer(request, web.baseUrl());
    });
    // Nothing is kept of what was received.
    for (FakeApiServer *server : {&api, &violation, &web})
        QObject::connect(server, &FakeApiServer::requestReceived, server, [server]() { server->clearRequests(); },
                         Qt::QueuedConnection);

    // A chat server that does not start does not end the run. The reason goes into the start
    // message, cut to its first line to keep that message on one line.
    QString chatStatus = QStringLiteral("no chat server");
    if (parser.isSet(runOption) && !parser.isSet(noChatOption)) {
        QString why;
        if (chat.startServer(&why))
            chatStatus = QStringLiteral("chat server on port %1 (%2)").arg(chat.server()->port()).arg(chat.domain());
        else
            chatStatus = QStringLiteral("no chat server (%1): the chat stays offline").arg(why.section(QLatin1Char('\n'), 0, 0));
    }

    const QString paymentKey = parser.isSet(runOption) ? demoPaymentKey(runDir) : QString();
    // Has to come after the servers are listening and after startServer() was tried: writeConfig()
    // reads the ports, the chat server's port and its CA file.
    if (parser.isSet(writeConfigOption)
        && !writeConfig(parser.value(writeConfigOption), dataDir, {api.port(), violation.port(), web.port()}, accounts, chat,
                        paymentKey)) {
        qCritical("velmor-sandbox-api: cannot write %s", qPrintable(parser.value(writeConfigOption)));
        return 1;
    }
    // Printed when everything else is ready, the settings file included. Qt::endl flushes, so a
    // program reading this output through a pipe sees the line at once.
    log << "velmor-sandbox-api: API on " << api.url().toString() << ", violation service on port " << violation.port()
        << ", chat web service on port " << web.port() << ", " << chatStatus << ", demo account " << accounts.first().userName
        << Qt::endl;
    // Returns once quitOnSignals() has ended the loop; leaving main() then destroys the chat
    // object and the servers.
    return app.exec();
}
