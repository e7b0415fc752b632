#pragma once

#include <gloox/jid.h>

#include <QString>

// JIDs built from user names. A user name may hold characters a JID's node cannot (space, "@",
// "/", ...): every JID made from a user name goes through escapeJidNode (XEP-0106), and every
// name shown from a JID through unescapeJidNode.
namespace XmppJid {

QString escapeJidNode(const QString &node);
QString unescapeJidNode(const QString &node);

// user@<chat domain>/<resource> with `user` escaped; an empty resource gives the bare JID.
gloox::JID jidWithUnescapedUser(const QString &user, const QString &resource = QString());
// The user name of a JID (its node unescaped).
QString unescapedUser(const gloox::JID &jid);

inline QString bare(const gloox::JID &jid)
{
    return QString::fromStdString(jid.bare());
}
inline QString full(const gloox::JID &jid)
{
    return QString::fromStdString(jid.full());
}

} // namespace XmppJid
