#include "ProsodyFixture.h"

#include "AppSettings.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace {

constexpr int kStartMsec = 15000;
constexpr int kStopMsec = 5000;

quint16 freePort()
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 0;
    return server.serverPort();
}

bool portOpen(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    const bool open = socket.waitForConnected(200);
    socket.abort();
    return open;
}

QString lua(const QString &text)
{
    QString out = text;
    out.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

} // namespace

ProsodyFixture::ProsodyFixture()
    : ProsodyFixture(Options())
{
}

ProsodyFixture::ProsodyFixture(const Options &options)
    : m_options(options)
{
}

ProsodyFixture::~ProsodyFixture()
{
    stop();
}

QString ProsodyFixture::caFile() const
{
    return path(QStringLiteral("ca.crt"));
}

QString ProsodyFixture::logText() const
{
    QFile file(path(QStringLiteral("prosody.log")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool ProsodyFixture::isRunning() const
{
    return m_process && m_process->state() != QProcess::NotRunning;
}

bool ProsodyFixture::run(const QString &program, const QStringList &args, QString *why, int msec)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    if (!process.waitForStarted(msec)) {
        if (why)
            *why = program + QStringLiteral(" did not start: ") + process.errorString();
        return false;
    }
    if (!process.waitForFinished(msec)) {
        process.kill();
        process.waitForFinished(1000);
        if (why)
            *why = program + QStringLiteral(" did not finish");
        return false;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        if (why)
            *why = program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(process.readAll());
        return false;
    }
    return true;
}

bool ProsodyFixture::writeCertificates(QString *why)
{
    const QString openssl = QStringLiteral("openssl");
    const QStringList ec{QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                         QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
    QFile ext(path(QStringLiteral("server.ext")));
    if (!ext.open(QIODevice::WriteOnly))
        return false;
    QStringList names;
    for (const QString &name : m_options.certificateNames)
        names << (QHostAddress(name).isNull() ? QStringLiteral("DNS:") : QStringLiteral("IP:")) + name;
    ext.write("subjectAltName=" + names.join(QLatin1Char(',')).toUtf8() + "\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n");
    ext.close();
    return run(openssl, QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ec
                   + QStringList{QStringLiteral("-keyout"), path(QStringLiteral("ca.key")), QStringLiteral("-out"), caFile(),
                                 QStringLiteral("-days"), QStringLiteral("30"), QStringLiteral("-subj"), QStringLiteral("/CN=Velmor Test CA")},
               why)
        && run(openssl, QStringList{QStringLiteral("req")} + ec
                   + QStringList{QStringLiteral("-keyout"), path(QStringLiteral("server.key")), QStringLiteral("-out"),
                                 path(QStringLiteral("server.csr")), QStringLiteral("-subj"), QStringLiteral("/CN=") + domain()},
               why)
        && run(openssl, {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), path(QStringLiteral("server.csr")),
                         QStringLiteral("-CA"), caFile(), QStringLiteral("-CAkey"), path(QStringLiteral("ca.key")),
                         QStringLiteral("-CAcreateserial"), QStringLiteral("-out"), path(QStringLiteral("server.crt")),
                         QStringLiteral("-days"), QStringLiteral("30"), QStringLiteral("-extfile"), ext.fileName()},
               why);
}

QString ProsodyFixture::otherCaFile(QString *why)
{
    const QString file = path(QStringLiteral("other-ca.crt"));
    if (QFile::exists(file))
        return file;
    if (!m_dir.isValid())
        return {};
    const bool made = run(QStringLiteral("openssl"),
                          {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                           QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                           QStringLiteral("-keyout"), path(QStringLiteral("other-ca.key")), QStringLiteral("-out"), file,
                           QStringLiteral("-days"), QStringLiteral("30"), QStringLiteral("-subj"), QStringLiteral("/CN=Other CA")},
                          why);
    return made ? file : QString();
}

bool ProsodyFixture::writeConfig(QString *why)
{
    QStringList modules{QStringLiteral("roster"), QStringLiteral("saslauth"), QStringLiteral("disco"), QStringLiteral("ping"),
                        QStringLiteral("presence"), QStringLiteral("vcard"), QStringLiteral("posix")};
    if (m_options.tls)
        modules << QStringLiteral("tls");
    if (m_options.registration)
        modules << QStringLiteral("register");
    modules << m_options.extraModules;
    QStringList quotedModules;
    for (const QString &m : modules)
        quotedModules << lua(m);

    const QString ssl = QStringLiteral("ssl = { certificate = %1; key = %2 }\n")
                            .arg(lua(path(QStringLiteral("server.crt"))), lua(path(QStringLiteral("server.key"))));
    QString text;
    text += QStringLiteral("daemonize = false\nrun_as_root = true\n");
    text += QStringLiteral("pidfile = %1\ndata_path = %2\n").arg(lua(path(QStringLiteral("prosody.pid"))), lua(path(QStringLiteral("data"))));
    text += QStringLiteral("certificates = %1\n").arg(lua(path(QStringLiteral("certs"))));
    text += QStringLiteral("interfaces = { \"127.0.0.1\" }\nlocal_interfaces = { \"127.0.0.1\" }\n");
    text += QStringLiteral("c2s_ports = { %1 }\nc2s_interfaces = { \"127.0.0.1\" }\n").arg(m_port);
    text += QStringLiteral("s2s_ports = { }\nhttp_ports = { }\nhttps_ports = { }\nc2s_direct_tls_ports = { }\nlegacy_ssl_ports = { }\n");
    text += QStringLiteral("proxy65_ports = { %1 }\nproxy65_interfaces = { \"127.0.0.1\" }\n").arg(m_proxyPort);
    text += QStringLiteral("modules_enabled = { %1 }\n").arg(quotedModules.join(QStringLiteral("; ")));
    text += QStringLiteral("modules_disabled = { \"s2s\"; \"vcard_legacy\"; \"vcard4\" }\n");
    text += QStringLiteral("authentication = \"internal_hashed\"\n");
    text += QStringLiteral("allow_registration = %1\n").arg(m_options.registration ? u"true" : u"false");
    text += QStringLiteral("c2s_require_encryption = %1\n").arg(m_options.tls ? u"true" : u"false");
    text += QStringLiteral("log = { info = %1 }\n").arg(lua(path(QStringLiteral("prosody.log"))));
    if (m_options.tls)
        text += ssl;
    text += m_options.extraConfig + QLatin1Char('\n');
    text += QStringLiteral("VirtualHost %1\n").arg(lua(domain()));
    if (m_options.tls)
        text += QStringLiteral("  ") + ssl;
    text += QStringLiteral("Component %1 \"proxy65\"\n  proxy65_address = \"127.0.0.1\"\n").arg(lua(QStringLiteral("proxy.") + domain()));
    if (m_options.muc)
        text += QStringLiteral("Component %1 \"muc\"\n").arg(lua(mucDomain()));
    if (m_options.search)
        text += QStringLiteral("Component %1 \"vjud\"\n  vjud_mode = \"all\"\n").arg(lua(searchDomain()));

    QDir().mkpath(path(QStringLiteral("data")));
    QDir().mkpath(path(QStringLiteral("certs")));
    QFile file(path(QStringLiteral("prosody.cfg.lua")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        if (why)
            *why = QStringLiteral("cannot write the config");
        return false;
    }
    file.write(text.toUtf8());
    return true;
}

bool ProsodyFixture::prepare(QString *why)
{
    if (m_prepared)
        return true;
    if (!m_dir.isValid()) {
        if (why)
            *why = QStringLiteral("no temporary folder");
        return false;
    }
    m_port = freePort();
    m_proxyPort = freePort();
    while (m_proxyPort == m_port && m_port)
        m_proxyPort = freePort();
    if (!m_port || !m_proxyPort) {
        if (why)
            *why = QStringLiteral("no free port");
        return false;
    }
    if (!writeCertificates(why) || !writeConfig(why))
        return false;
    for (const QString &user : m_options.users)
        if (!registerUser(user, user, why))
            return false;
    m_prepared = true;
    return true;
}

bool ProsodyFixture::registerUser(const QString &user, const QString &password, QString *why)
{
    return run(QStringLiteral("prosodyctl"),
               {QStringLiteral("--config"), path(QStringLiteral("prosody.cfg.lua")), QStringLiteral("register"), user, domain(), password},
               why);
}

bool ProsodyFixture::start(QString *why)
{
    if (isRunning())
        return true;
    if (!prepare(why))
        return false;
    if (QStandardPaths::findExecutable(QStringLiteral("prosody")).isEmpty()) {
        if (why)
            *why = QStringLiteral("prosody is not installed (scripts/setup)");
        return false;
    }
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    m_process->setStandardOutputFile(path(QStringLiteral("prosody.out")));
    m_process->start(QStringLiteral("prosody"), {QStringLiteral("--config"), path(QStringLiteral("prosody.cfg.lua")), QStringLiteral("-F")});
    if (!m_process->waitForStarted(kStartMsec)) {
        if (why)
            *why = QStringLiteral("prosody did not start: ") + m_process->errorString();
        m_process.reset();
        return false;
    }
    const QDeadlineTimer deadline(kStartMsec);
    while (!deadline.hasExpired()) {
        if (m_process->state() == QProcess::NotRunning) {
            if (why)
                *why = QStringLiteral("prosody exited: ") + logText();
            m_process.reset();
            return false;
        }
        if (portOpen(m_port) && portOpen(m_proxyPort))
            return true;
        QThread::msleep(50);
    }
    if (why)
        *why = QStringLiteral("prosody did not open its ports: ") + logText();
    stop();
    return false;
}

bool ProsodyFixture::stop()
{
    if (!m_process)
        return true;
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        if (!m_process->waitForFinished(kStopMsec)) {
            m_process->kill();
            m_process->waitForFinished(kStopMsec);
        }
    }
    const bool gone = m_process->state() == QProcess::NotRunning;
    m_process.reset();
    return gone;
}

void ProsodyFixture::applySettings() const
{
    AppSettings &settings = AppSettings::instance();
    settings.setOverride(QStringLiteral("chat/host"), QStringLiteral("127.0.0.1"));
    settings.setOverride(QStringLiteral("chat/port"), int(m_port));
    settings.setOverride(QStringLiteral("chat/domain"), domain());
    settings.setOverride(QStringLiteral("chat/caFile"), caFile());
}
