/*
 * Runs a private Prosody chat server on the loopback address for tests. start() first calls
 * prepare(), which picks ports, makes a test CA and server certificate, writes the config,
 * registers the users and stores their rosters; it then launches the server and waits until both
 * ports accept connections. The steps build on each other through files in one folder and through
 * m_port and m_proxyPort, so their order matters. applySettings() points the app at the result,
 * and stop() or the destructor ends the server.
 */
#include "ProsodyFixture.h"

#include "AppSettings.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <csignal>
#include <sys/prctl.h>

namespace {

// Each limit covers a single wait, and both are used twice: start() allows 15 s for the process to
// launch and another 15 s for its ports, and stop() allows 5 s after terminate and 5 s after kill.
constexpr int kStartMsec = 15000;
constexpr int kStopMsec = 5000;

// Listening on port 0 lets the system choose a free port. The socket closes on return, which
// leaves the number for Prosody to bind; 0 means that none could be had.
quint16 freePort()
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 0;
    return server.serverPort();
}

// Makes a quoted Lua string. Backslashes are doubled before quotes are escaped; the other way
// round, the backslash put before a quote would itself be doubled and the quote would end the
// string.
QString lua(const QString &text)
{
    QString out = text;
    out.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

} // namespace

bool ProsodyFixture::portOpen(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    // A short wait, since start() calls this over and over while the server comes up.
    const bool open = socket.waitForConnected(200);
    socket.abort();
    return open;
}

ProsodyFixture::ProsodyFixture()
    : ProsodyFixture(Options())
{
}

ProsodyFixture::ProsodyFixture(const Options &options)
    : m_options(options)
{
    // Prosody takes relative paths from its config's folder.
    if (!m_options.folder.isEmpty())
        m_options.folder = QDir(m_options.folder).absolutePath();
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
    // Empty while the server has not written a log, so error messages built from it may end after
    // their prefix.
    QFile file(path(QStringLiteral("prosody.log")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool ProsodyFixture::isRunning() const
{
    return m_process && m_process->state() != QProcess::NotRunning;
}

// Runs a helper program to its end and succeeds only on a normal exit with code 0. The time limit
// applies separately to starting and to finishing, and why, when given, receives the reason for a
// failure.
bool ProsodyFixture::run(const QString &program, const QStringList &args, QString *why, int msec)
{
    QProcess process;
    // Error output is joined to the normal output so that the failure text below contains both.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    if (!process.waitForStarted(msec)) {
        if (why)
            *why = program + QStringLiteral(" did not start: ") + process.errorString();
        return false;
    }
    if (!process.waitForFinished(msec)) {
        process.kill();
        // Collects the killed process before the QProcess object is destroyed.
        process.waitForFinished(1000);
        if (why)
            *why = program + QStringLiteral(" did not finish");
        return false;
    }
    // The exit code means something only after a normal exit, so a crash is tested for first.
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
    // Shared by the CA and the server request: a new P-256 key, stored without a passphrase
    // because nobody is there to type one.
    const QStringList ec{QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                         QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
    QFile ext(path(QStringLiteral("server.ext")));
    if (!ext.open(QIODevice::WriteOnly))
        return false;
    QStringList names;
    for (const QString &name : m_options.certificateNames)
        names << (QHostAddress(name).isNull() ? QStringLiteral("DNS:") : QStringLiteral("IP:")) + name;
    ext.write("subjectAltName=" + names.join(QLatin1Char(',')).toUtf8() + "\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n");
    // Closing writes the buffered text out, which openssl needs to read in the last step.
    ext.close();
    // Three steps, each needing the files of those before it: a self-signed CA, a server key with
    // its signing request, and the certificate that the CA signs from that request. The first
    // failure skips the rest.
    return run(openssl, QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ec
                   + QStringList{QStringLiteral("-keyout"), path(QStringLiteral("ca.key")), QStringLiteral("-out"), caFile(),
                                 QStringLiteral("-days"), QStringLiteral("30"), QStringLiteral("-subj"), QStringLiteral("/CN=Velmor Test CA")},
               why)
        && run(openssl, QStringList{QStringLiteral("req")} + ec
                   + QStringList{QStringLiteral("-keyout"), path(QStringLiteral("server.key")), QStringLiteral("-out"),
                                 path(QStringLiteral("server.csr")), QStringLiteral("-subj"), QStringLiteral("/CN=") + host()},
               why)
        && run(openssl, {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), path(QStringLiteral("server.csr")),
                         QStringLiteral("-CA"), caFile(), QStringLiteral("-CAkey"), path(QStringLiteral("ca.key")),
                         QStringLiteral("-CAcreateserial"), QStringLiteral("-out"), path(QStringLiteral("server.crt")),
                         QStringLiteral("-days"), QStringLiteral("30"), QStringLiteral("-extfile"), ext.fileName()},
               why);
}

// Makes a second CA that has signed nothing the server uses. The file is made on the first call
// and reused afterwards; an empty result means it could not be made.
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

    // Used twice below, once among the global settings and once inside the VirtualHost.
    const QString ssl = QStringLiteral("ssl = { certificate = %1; key = %2 }\n")
                            .arg(lua(path(QStringLiteral("server.crt"))), lua(path(QStringLiteral("server.key"))));
    QString text;
    // The server must stay in the foreground, since one that detached itself would slip away from
    // the QProcess that watches and stops it. Prosody also refuses to run as root unless told
    // otherwise.
    text += QStringLiteral("daemonize = false\nrun_as_root = true\n");
    text += QStringLiteral("pidfile = %1\ndata_path = %2\n").arg(lua(path(QStringLiteral("prosody.pid"))), lua(path(QStringLiteral("data"))));
    text += QStringLiteral("certificates = %1\n").arg(lua(path(QStringLiteral("certs"))));
    text += QStringLiteral("interfaces = { \"127.0.0.1\" }\nlocal_interfaces = { \"127.0.0.1\" }\n");
    text += QStringLiteral("c2s_ports = { %1 }\nc2s_interfaces = { \"127.0.0.1\" }\n").arg(m_port);
    // Empty lists switch off listeners that would otherwise take fixed default ports and could
    // collide with another server on the same machine.
    text += QStringLiteral("s2s_ports = { }\nhttp_ports = { }\nhttps_ports = { }\nc2s_direct_tls_ports = { }\nlegacy_ssl_ports = { }\n");
    text += QStringLiteral("proxy65_ports = { %1 }\nproxy65_interfaces = { \"127.0.0.1\" }\n").arg(m_proxyPort);
    text += QStringLiteral("modules_enabled = { %1 }\n").arg(quotedModules.join(QStringLiteral("; ")));
    text += QStringLiteral("modules_disabled = { \"s2s\"; \"vcard_legacy\"; \"vcard4\" }\n");
    text += QStringLiteral("authentication = \"internal_hashed\"\n");
    text += QStringLiteral("allow_registration = %1\n").arg(m_options.registration ? u"true" : u"false");
    // Without TLS there is no certificate in the config, so clients have to be let in unencrypted.
    text += QStringLiteral("c2s_require_encryption = %1\n").arg(m_options.tls ? u"true" : u"false");
    text += QStringLiteral("log = { info = %1 }\n").arg(lua(path(QStringLiteral("prosody.log"))));
    if (m_options.tls)
        text += ssl;
    // Has to come before the first VirtualHost line: Prosody applies whatever follows a
    // VirtualHost or Component line to that host alone, so these extra settings would no longer be
    // global.
    text += m_options.extraConfig + QLatin1Char('\n');
    text += QStringLiteral("VirtualHost %1\n").arg(lua(host()));
    if (m_options.tls)
        text += QStringLiteral("  ") + ssl;
    // Starts a new section, so the lines after it no longer belong to the VirtualHost. The same
    // goes for the optional components below.
    text += QStringLiteral("Component %1 \"proxy65\"\n  proxy65_address = \"127.0.0.1\"\n").arg(lua(QStringLiteral("proxy.") + host()));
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
    // Ports, certificates and accounts are made once, so a server that is stopped and started
    // again keeps its address and its data.
    if (m_prepared)
        return true;
    // Without a folder in the options the fixture's own m_dir must be usable; otherwise the given
    // folder is created if needed.
    if (m_options.folder.isEmpty() ? !m_dir.isValid() : !QDir().mkpath(m_options.folder)) {
        if (why)
            *why = QStringLiteral("no folder for the server");
        return false;
    }
    m_port = freePort();
    m_proxyPort = freePort();
    // The first port is already released when the second is chosen, so the system may offer the
    // same number again. A 0 from either call ends the loop and is caught below.
    while (m_proxyPort == m_port && m_port)
        m_proxyPort = freePort();
    if (!m_port || !m_proxyPort) {
        if (why)
            *why = QStringLiteral("no free port");
        return false;
    }
    // The config contains the ports chosen above and must exist before users are registered,
    // because prosodyctl reads it to find the data folder.
    if (!writeCertificates(why) || !writeConfig(why))
        return false;
    // A user without an entry in passwords gets the user name as password.
    for (const QString &user : m_options.users)
        if (!registerUser(user, m_options.passwords.value(user, user), why))
            return false;
    if (!writeRosters(why))
        return false;
    // Set only after every step has succeeded, so after a failure the next call goes through all
    // of them again with new ports.
    m_prepared = true;
    return true;
}

// Prosody's file storage: <data>/<host>/roster/<user>.dat, names with every character but
// letters and digits as %xx.
bool ProsodyFixture::writeRosters(QString *why)
{
    // Works on UTF-8 bytes, not characters: a.b becomes a%2eb, and é becomes %c3%a9. The check
    // against 0x80 keeps bytes of longer characters from passing as Latin-1 letters.
    const auto encode = [](const QString &name) {
        QString out;
        for (const char c : name.toUtf8()) {
            if (QChar::isLetterOrNumber(uchar(c)) && uchar(c) < 0x80)
                out += QLatin1Char(c);
            else
                out += QLatin1Char('%') + QStringLiteral("%1").arg(uint(uchar(c)), 2, 16, QLatin1Char('0'));
        }
        return out;
    };
    // Collects the entries by user first, since all contacts of one user go into a single file.
    QHash<QString, QString> entries;
    for (const RosterItem &item : m_options.roster) {
        // Only item.user's roster gets the entry, although it says both; the contact needs a
        // RosterItem of its own to list this user. Passing the three values in one arg() call
        // keeps a percent sign in a name from being taken for a placeholder.
        QString entry = QStringLiteral("  [%1] = { subscription = \"both\"; name = %2; groups = { %3 } };\n")
                            .arg(lua(item.contact), lua(item.name),
                                 item.group.isEmpty() ? QString() : QStringLiteral("[%1] = true").arg(lua(item.group)));
        entries[item.user] += entry;
    }
    const QDir store(path(QStringLiteral("data/") + encode(host()) + QStringLiteral("/roster")));
    if (!entries.isEmpty() && !QDir().mkpath(store.path())) {
        if (why)
            *why = QStringLiteral("cannot make ") + store.path();
        return false;
    }
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        QFile file(store.filePath(encode(it.key()) + QStringLiteral(".dat")));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            if (why)
                *why = QStringLiteral("cannot write ") + file.fileName();
            return false;
        }
        // The false key holds data about the roster itself, next to the contacts, which are keyed
        // by address.
        file.write(QStringLiteral("return {\n  [false] = { version = 1 };\n%1};\n").arg(it.value()).toUtf8());
    }
    return true;
}

// prosodyctl writes the account into the data folder itself, so this works before the server runs.
bool ProsodyFixture::registerUser(const QString &user, const QString &password, QString *why)
{
    return run(QStringLiteral("prosodyctl"),
               {QStringLiteral("--config"), path(QStringLiteral("prosody.cfg.lua")), QStringLiteral("register"), user, host(), password},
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
    // Nothing here reads the server's output, so it goes to a file instead of a pipe.
    m_process->setStandardOutputFile(path(QStringLiteral("prosody.out")));
    // The server goes with the process that started it, however that ends.
    m_process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_process->start(QStringLiteral("prosody"), {QStringLiteral("--config"), path(QStringLiteral("prosody.cfg.lua")), QStringLiteral("-F")});
    if (!m_process->waitForStarted(kStartMsec)) {
        if (why)
            *why = QStringLiteral("prosody did not start: ") + m_process->errorString();
        m_process.reset();
        return false;
    }
    // A launched process is not yet a usable server. Success is reported only when the client port
    // and the file proxy port both accept a connection, tried again about every 50 ms.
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
    // Ends the half-started server, so a later start() launches a new one instead of finding this
    // one running.
    stop();
    return false;
}

// Asks the server to end first, which lets it shut down in order, and kills it only when it has
// not gone in time. Also true when there was nothing to stop.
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
    // Has to be read before reset() destroys the process object.
    const bool gone = m_process->state() == QProcess::NotRunning;
    m_process.reset();
    return gone;
}

// Call it after prepare() or start() has chosen the port. The app connects to the loopback address
// but uses host() as its chat domain, and gets the test CA to check the server's certificate
// against. stop() does not take these overrides back.
void ProsodyFixture::applySettings() const
{
    AppSettings &settings = AppSettings::instance();
    settings.setOverride(QStringLiteral("chat/host"), QStringLiteral("127.0.0.1"));
    settings.setOverride(QStringLiteral("chat/port"), int(m_port));
    settings.setOverride(QStringLiteral("chat/domain"), host());
    settings.setOverride(QStringLiteral("chat/caFile"), caFile());
}
