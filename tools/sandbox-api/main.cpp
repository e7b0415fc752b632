// velmor-sandbox-api: answers the app's requests on 127.0.0.1 from sample files.
//
//   API      POST /saasapi/saasapi   {cmd, params, auth}  ->  data/<cmd>.json, else the reply
//            fixture of tests/fixtures/replies whose `cmd` matches, else {"result":0}
//            "signin" checks params.userName/password against data/accounts.json
//            GET /img/<name>  ->  data/img/<name>; "{{sandbox}}" in data/ replies is the sandbox's address
//   violation POST /peccancy/city                          ->  data/peccancy_city.json
//             POST /peccancy/version                       ->  data/peccancy_version.json
//             POST /peccancy                               ->  data/peccancy_records.json
//
// With --write-config FILE it writes a settings file that points the app at itself and names
// the demo account for `velmor --demo-login`.

#include "AppSettings.h"
#include "CommandLine.h"
#include "FakeApiServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QHash>
#include <QSaveFile>
#include <QTextStream>

namespace {

struct Account
{
    QString userName;
    QString password;
    bool guest = false;
};

QJsonObject readObject(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

QList<Account> readAccounts(const QString &dataDir)
{
    QList<Account> accounts;
    const QJsonArray list = readObject(QDir(dataDir).filePath(QStringLiteral("accounts.json"))).value(QStringLiteral("accounts")).toArray();
    for (const QJsonValue &v : list) {
        const QJsonObject o = v.toObject();
        accounts.append({o.value(QStringLiteral("userName")).toString(), o.value(QStringLiteral("password")).toString(),
                         o.value(QStringLiteral("guest")).toBool()});
    }
    return accounts;
}

FakeReply signinReply(const RecordedRequest &request, const QList<Account> &accounts, const QString &dataDir)
{
    const QJsonObject params = request.params();
    const QString user = params.value(QStringLiteral("userName")).toString();
    const QString password = params.value(QStringLiteral("password")).toString();
    for (const Account &account : accounts) {
        if (account.userName.compare(user, Qt::CaseInsensitive) == 0 && account.password == password) {
            QJsonObject reply = readObject(QDir(dataDir).filePath(QStringLiteral("signin.json")));
            QJsonObject detail = reply.value(QStringLiteral("detail")).toObject();
            detail.insert(QStringLiteral("userName"), account.userName);
            reply.insert(QStringLiteral("detail"), detail);
            return FakeReply::json(reply);
        }
    }
    return FakeReply::json(QJsonObject{{QStringLiteral("cmd"), QStringLiteral("signin")},
                                       {QStringLiteral("result"), 1},
                                       {QStringLiteral("resultNote"), QStringLiteral("用户名或密码错误")}});
}

// The reply fixtures by the command they answer (the first file of each command, by name).
QHash<QString, QString> indexFixtures(const QString &dir)
{
    QHash<QString, QString> byCmd;
    const QStringList files = QDir(dir).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    for (const QString &name : files) {
        if (name.endsWith(QLatin1String(".out.json")))
            continue;
        const QString path = QDir(dir).filePath(name);
        const QString cmd = readObject(path).value(QStringLiteral("cmd")).toString();
        if (!cmd.isEmpty() && !byCmd.contains(cmd))
            byCmd.insert(cmd, path);
    }
    return byCmd;
}

// A sample reply of data/: "{{sandbox}}" in it becomes the sandbox's own address, so replies can
// name pictures it serves.
FakeReply sampleFile(const QString &path, const QString &sandboxUrl)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return FakeReply::html(500);
    QByteArray body = file.readAll();
    body.replace("{{sandbox}}", sandboxUrl.toUtf8());
    return FakeReply::raw(body, QByteArrayLiteral("application/json; charset=utf-8"));
}

// GET /img/<name>: a picture of data/img/.
FakeReply picture(const QString &dataDir, const QString &path)
{
    static const QRegularExpression plainName(QStringLiteral("^/img/([A-Za-z0-9_-]+\\.(png|jpg))$"));
    const QRegularExpressionMatch match = plainName.match(path);
    if (!match.hasMatch())
        return FakeReply::html(404);
    QFile file(QDir(dataDir).filePath(QStringLiteral("img/") + match.captured(1)));
    if (!file.open(QIODevice::ReadOnly))
        return FakeReply::html(404);
    return FakeReply::raw(file.readAll(), match.captured(2) == QLatin1String("png") ? "image/png" : "image/jpeg");
}

FakeReply fileOrOk(const QString &dataDir, const QHash<QString, QString> &fixtures, const QString &name, const QString &cmd,
                   const QString &sandboxUrl = QString())
{
    // Only plain command names reach the file system.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_]+$"));
    const QString path = QDir(dataDir).filePath(name + QStringLiteral(".json"));
    if (plain.match(name).hasMatch() && QFile::exists(path))
        return sampleFile(path, sandboxUrl);
    if (fixtures.contains(cmd))
        return FakeReply::fromFile(fixtures.value(cmd));
    QJsonObject ok{{QStringLiteral("result"), 0}, {QStringLiteral("resultNote"), QStringLiteral("成功")}};
    if (!cmd.isEmpty())
        ok.insert(QStringLiteral("cmd"), cmd);
    return FakeReply::json(ok);
}

bool writeConfig(const QString &file, quint16 apiPort, quint16 violationPort, const QList<Account> &accounts)
{
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QTextStream s(&out);
    s << "; Written by velmor-sandbox-api: the app talks to the local sandbox.\n"
      << "[api]\nscheme=http\nhost=127.0.0.1\nport=" << apiPort << "\n\n"
      << "[violation]\nport=" << violationPort << "\n\n"
      << "; Sample account of the sandbox (tools/sandbox-api/data/accounts.json).\n"
      << "[demo]\nuserName=" << accounts.first().userName << "\npassword=" << accounts.first().password << "\n";
    for (const Account &account : accounts) {
        if (account.guest) {
            s << "\n[account]\nguestUserName=" << account.userName << "\nguestLoginPassword=" << account.password << "\n";
            break;
        }
    }
    s.flush();
    return out.commit();
}

} // namespace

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
    const QCommandLineOption dataOption(QStringLiteral("data"), QStringLiteral("Folder of the sample replies."), QStringLiteral("dir"),
                                        QStringLiteral(SANDBOX_DATA_DIR));
    const QCommandLineOption writeConfigOption(QStringLiteral("write-config"),
                                               QStringLiteral("Write an app settings file pointing at this sandbox."),
                                               QStringLiteral("file"));
    const QCommandLineOption fixturesOption(QStringLiteral("fixtures"),
                                            QStringLiteral("Folder of reply fixtures answering the commands data/ has no file for."),
                                            QStringLiteral("dir"), QStringLiteral(VELMOR_FIXTURES_DIR "/replies"));
    parser.addOptions({configOption, portOption, violationOption, dataOption, fixturesOption, writeConfigOption});
    if (const std::optional<int> status = CommandLine::parse(parser, CommandLine::arguments(argc, argv)))
        return *status;
    for (const QCommandLineOption &option : {portOption, violationOption}) {
        bool ok = false;
        const int value = parser.value(option).toInt(&ok);
        if (parser.isSet(option) && (!ok || value < 0 || value > 65535))
            return CommandLine::fail(QStringLiteral("--%1: '%2' is not a port number (0 to 65535)")
                                         .arg(option.names().constFirst(), parser.value(option)));
    }

    QCoreApplication app(argc, argv);
    AppSettings &settings = AppSettings::instance();
    settings.configure(parser.value(configOption), QDir::temp().filePath(QStringLiteral("velmor-sandbox-api")));
    if (const QString problem = settings.configurationProblem(); !problem.isEmpty())
        return CommandLine::fail(problem);
    const auto port = [&](const QCommandLineOption &option, const QString &key, int fallback) {
        bool ok = true;
        const int value = parser.isSet(option) ? parser.value(option).toInt(&ok) : settings.integer(key, fallback);
        return ok && value >= 0 && value <= 65535 ? quint16(value) : quint16(fallback);
    };
    const QString dataDir = parser.value(dataOption);
    const QList<Account> accounts = readAccounts(dataDir);
    const QHash<QString, QString> fixtures = indexFixtures(parser.value(fixturesOption));
    if (accounts.isEmpty()) {
        qCritical("velmor-sandbox-api: no account in %s/accounts.json", qPrintable(dataDir));
        return 1;
    }

    FakeApiServer api(port(portOption, QStringLiteral("api/port"), 19080));
    FakeApiServer violation(port(violationOption, QStringLiteral("violation/port"), 7999));
    if (!api.isListening() || !violation.isListening()) {
        qCritical("velmor-sandbox-api: cannot listen on 127.0.0.1 (ports in use?)");
        return 1;
    }
    QTextStream log(stdout);
    api.setHandler([&](const RecordedRequest &request) {
        if (request.method == "GET") {
            log << "api: GET " << request.path << Qt::endl;
            return picture(dataDir, request.path);
        }
        const QString cmd = request.cmd();
        log << "api: " << (cmd.isEmpty() ? QStringLiteral("(no cmd)") : cmd) << Qt::endl;
        if (cmd == QLatin1String("signin"))
            return signinReply(request, accounts, dataDir);
        return fileOrOk(dataDir, fixtures, cmd, cmd, api.baseUrl().toString());
    });
    violation.setHandler([&](const RecordedRequest &request) {
        log << "violation: " << request.path << Qt::endl;
        if (request.path == QLatin1String("/peccancy/city"))
            return fileOrOk(dataDir, {}, QStringLiteral("peccancy_city"), QString());
        if (request.path == QLatin1String("/peccancy/version"))
            return fileOrOk(dataDir, {}, QStringLiteral("peccancy_version"), QString());
        if (request.path == QLatin1String("/peccancy"))
            return fileOrOk(dataDir, {}, QStringLiteral("peccancy_records"), QString());
        return FakeReply::html(404);
    });
    // Nothing is kept of what was received.
    QObject::connect(&api, &FakeApiServer::requestReceived, &api, [&api]() { api.clearRequests(); }, Qt::QueuedConnection);
    QObject::connect(&violation, &FakeApiServer::requestReceived, &violation, [&violation]() { violation.clearRequests(); },
                     Qt::QueuedConnection);

    if (parser.isSet(writeConfigOption) && !writeConfig(parser.value(writeConfigOption), api.port(), violation.port(), accounts)) {
        qCritical("velmor-sandbox-api: cannot write %s", qPrintable(parser.value(writeConfigOption)));
        return 1;
    }
    log << "velmor-sandbox-api: API on " << api.url().toString() << ", violation service on port " << violation.port()
        << ", demo account " << accounts.first().userName << Qt::endl;
    return app.exec();
}
