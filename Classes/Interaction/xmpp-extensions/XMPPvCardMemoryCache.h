#pragma once

#include "XMPPvCardTemp.h"

#include <gloox/jid.h>

#include <QHash>
#include <QStringList>

// Other users' vCards in memory, keyed by the JID's user part (every JID of the program is on the
// chat domain). At 512 entries the 204 users stored longest ago are dropped before the next store.
// One shared instance for the whole run, never cleared; main thread only.
class XMPPvCardMemoryCache
{
public:
    static constexpr int kCapacity = 512;

    static XMPPvCardMemoryCache &sharedXMPPvCardMemoryCache();

    // A null vCard removes the entry; the user moves to the newest place.
    void updateCacheWithJID(const gloox::JID &jid, const XMPPvCardTemp &vCard);
    // The cached vCard; on a miss, the chat session's vCard module is asked (its stored copy is
    // cached at once, a server answer arrives later and is cached then).
    XMPPvCardTemp vCardTempForJID(const gloox::JID &jid);

    const QHash<QString, XMPPvCardTemp> &cacheDict() const { return m_cacheDict; }
    // Users in the order their vCard was last stored, oldest first.
    const QStringList &userOperateHis() const { return m_userOperateHis; }

private:
    XMPPvCardMemoryCache();
    XMPPvCardMemoryCache(const XMPPvCardMemoryCache &) = delete;
    XMPPvCardMemoryCache &operator=(const XMPPvCardMemoryCache &) = delete;

    QHash<QString, XMPPvCardTemp> m_cacheDict;
    QStringList m_userOperateHis;
};
