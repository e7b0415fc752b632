#pragma once

#include <QDir>
#include <QHash>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

// A Prosody chat server for tests: listens on 127.0.0.1 only (free ports picked at start), keeps
// its configuration, certificates, data and log in a temporary folder, runs as the current user
// (root included), starts and stops within bounded times, and goes with the process that started
// it. The accounts "alice" and "bob" (passwords "alice" and "bob") are ready. applySettings()
// points the [chat] settings at it.
class ProsodyFixture
{
public:
    // `contact` (a bare JID) in `user`'s roster, subscribed both ways.
    struct RosterItem
    {
        QString user;
        QString contact;
        QString name;
        QString group;
    };

    struct Options
    {
        bool tls = true;           // STARTTLS offered and required (certificate of the test CA)
        bool registration = true;  // in-band registration allowed
        QStringList extraModules;  // more modules_enabled entries
        bool muc = false;          // multi-user chat at conference.<domain>
        bool search = false;       // user search (all users) at search.<domain>
        QString extraConfig;       // more global config lines (Lua)
        QStringList users{QStringLiteral("alice"), QStringLiteral("bob")}; // password = name
        QHash<QString, QString> passwords; // a user's password other than the name
        // Contacts written into users' rosters before the start.
        QList<RosterItem> roster;
        // The chat domain (empty: domain()).
        QString host;
        // The server's folder (made when missing; config, certificates, data, log); empty: a
        // temporary folder removed with the fixture.
        QString folder;
        // Names the server certificate is issued for (addresses become IP entries).
        QStringList certificateNames{domain(), QStringLiteral("localhost"), QStringLiteral("127.0.0.1")};
    };

    static QString domain() { return QStringLiteral("velmor.test"); }
    static QString mucDomain() { return QStringLiteral("conference.") + domain(); }
    static QString searchDomain() { return QStringLiteral("search.") + domain(); }

    ProsodyFixture();
    explicit ProsodyFixture(const Options &options);
    ~ProsodyFixture();
    ProsodyFixture(const ProsodyFixture &) = delete;
    ProsodyFixture &operator=(const ProsodyFixture &) = delete;

    // Writes the certificates and config (first time), registers the users and starts Prosody;
    // true once the chat port accepts connections. `why` tells what failed.
    bool start(QString *why = nullptr);
    // Stops Prosody (SIGTERM, then kill); true when it has gone. A later start() reuses the ports
    // and data.
    bool stop();
    bool isRunning() const;

    bool registerUser(const QString &user, const QString &password, QString *why = nullptr);

    // Something accepts connections on 127.0.0.1:port.
    static bool portOpen(quint16 port);

    quint16 port() const { return m_port; }
    quint16 proxyPort() const { return m_proxyPort; }
    QString folder() const { return m_options.folder.isEmpty() ? m_dir.path() : m_options.folder; }
    QString host() const { return m_options.host.isEmpty() ? domain() : m_options.host; }
    // The test CA's certificate (PEM).
    QString caFile() const;
    // A CA that signed nothing of this server (PEM), for refusal tests.
    QString otherCaFile(QString *why = nullptr);
    QString logText() const;

    // [chat] overrides: host 127.0.0.1, this port and domain (host()), caFile the test CA.
    void applySettings() const;

private:
    bool prepare(QString *why);
    bool run(const QString &program, const QStringList &args, QString *why, int msec = 15000);
    bool writeCertificates(QString *why);
    bool writeConfig(QString *why);
    bool writeRosters(QString *why);
    QString path(const QString &name) const { return QDir(folder()).filePath(name); }

    Options m_options;
    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_process;
    quint16 m_port = 0;
    quint16 m_proxyPort = 0;
    bool m_prepared = false;
};
