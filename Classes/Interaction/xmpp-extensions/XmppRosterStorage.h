#pragma once

#include "SqliteStoreFile.h"

#include <QObject>
#include <QList>
#include <QString>
#include <optional>

// The roster kept between runs: per own bare JID, each contact's JID, nickname (the remark set on
// the server), display name (the nickname, else the contact's bare JID) and subscription. SQLite
// (Documents/XMPPRoster.sqlite by default), main thread only.
class XmppRosterStorage : public QObject
{
    Q_OBJECT
public:
    struct User
    {
        QString jid;          // bare JID
        QString nickname;
        QString displayName;
        QString subscription; // "none", "to", "from", "both", "remove"
        bool operator==(const User &) const = default;
    };

    static QString defaultPath();
    explicit XmppRosterStorage(const QString &path = defaultPath(), QObject *parent = nullptr);
    ~XmppRosterStorage() override;

    bool isOpen() const { return m_store.isOpen(); }

    // The whole roster of `stream` (the own bare JID), replacing what was kept.
    void replaceRoster(const QString &stream, const QList<User> &users);
    void putUser(const QString &stream, const User &user);
    void removeUser(const QString &stream, const QString &jid);
    // The roster of `stream`, sorted by display name.
    QList<User> users(const QString &stream) const;
    std::optional<User> userForJID(const QString &stream, const QString &jid) const;

signals:
    // The roster of `stream` changed.
    void rosterChanged(const QString &stream);

private:
    void insert(const QString &stream, const User &user);

    mutable SqliteStoreFile::Deferred m_store; // opened on first use
};
