/*
 * Answers vCard lookups by user name from memory and turns to the chat session's module on a miss.
 * A non-null answer goes in through the same update call that is public, so dropping and ordering
 * happen in one place. The table holds the vCards, the list beside it the order in which they are
 * dropped.
 */
#include "XMPPvCardMemoryCache.h"

#include "InteractionController.h"
#include "NavigationController.h"
#include "XmppvCardTempModule.h"

#include <cmath>

XMPPvCardMemoryCache &XMPPvCardMemoryCache::sharedXMPPvCardMemoryCache()
{
    static XMPPvCardMemoryCache cache;
    return cache;
}

XMPPvCardMemoryCache::XMPPvCardMemoryCache()
{
    m_cacheDict.reserve(kCapacity);
    m_userOperateHis.reserve(kCapacity);
}

void XMPPvCardMemoryCache::updateCacheWithJID(const gloox::JID &jid, const XMPPvCardTemp &vCard)
{
    if (m_cacheDict.size() >= kCapacity) {
        // 512 * 0.4 is 204.8, floored to 204; the list's size caps it so that takeFirst never
        // meets an empty list.
        const int drop = int(std::floor(std::min(kCapacity * 0.4, double(m_userOperateHis.size()))));
        for (int i = 0; i < drop; ++i)
            m_cacheDict.remove(m_userOperateHis.takeFirst());
    }
    const QString user = QString::fromStdString(jid.username());
    if (vCard.isNull())
        m_cacheDict.remove(user);
    else
        m_cacheDict.insert(user, vCard);
    // Taken out first, so that a user stands in the list once.
    m_userOperateHis.removeAll(user);
    m_userOperateHis << user;
}

XMPPvCardTemp XMPPvCardMemoryCache::vCardTempForJID(const gloox::JID &jid)
{
    const QString user = QString::fromStdString(jid.username());
    if (const auto found = m_cacheDict.constFind(user); found != m_cacheDict.cend())
        return *found;
    XmppvCardTempModule *module = InteractionController::sharedInteractionController().xmppvCardTempModule();
    const XMPPvCardTemp vCard = module ? module->vCardTempForJID(jid, true) : XMPPvCardTemp();
    if (!vCard.isNull())
        updateCacheWithJID(jid, vCard);
    return vCard;
}
