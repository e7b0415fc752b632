/*
 * Keeps observers in one vector and calls the matching ones, in the order they were added, before
 * post() returns. Each entry has its own id, which lets post() walk a fixed list while handlers
 * add or remove entries. Entries whose receiver has been destroyed are skipped during delivery and
 * swept out by purge(), which runs on adding and after posting.
 */
#include "NotificationCenter.h"

#include <algorithm>

NotificationCenter &NotificationCenter::defaultCenter()
{
    static NotificationCenter center;
    return center;
}

void NotificationCenter::addObserver(QObject *receiver, const QString &name, Handler handler, const QObject *sender)
{
    if (!receiver || !handler)
        return;
    purge();
    // The QPointer turns null when the receiver dies, while the raw key is only compared.
    // hasSender remembers that a filter was asked for, because a destroyed sender's QPointer looks
    // the same as none.
    m_entries.push_back(Entry{m_nextId++, receiver, receiver, name, std::move(handler), sender, sender != nullptr});
}

void NotificationCenter::removeObserver(QObject *receiver, const QString &name)
{
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [&](const Entry &e) {
                                       return e.receiverKey == receiver && (name.isEmpty() || e.name == name);
                                   }),
                    m_entries.end());
}

void NotificationCenter::post(const QString &name, QObject *object, const QVariantMap &userInfo)
{
    post(name, QVariant::fromValue(object), userInfo);
}

void NotificationCenter::post(const QString &name, const QVariant &object, const QVariantMap &userInfo)
{
    const Notification note{name, object, userInfo};
    QObject *postedSender = note.sender();
    // Snapshot the ids first: handlers may add or remove observers while we deliver.
    std::vector<quint64> ids;
    for (const Entry &e : m_entries) {
        if (e.name == name)
            ids.push_back(e.id);
    }
    // An id is looked up again before its call: an observer removed by an earlier handler is no
    // longer found, and one added during delivery waits for the next post.
    for (quint64 id : ids) {
        auto it = std::find_if(m_entries.begin(), m_entries.end(), [id](const Entry &e) { return e.id == id; });
        if (it == m_entries.end() || !it->receiver)
            continue;
        if (it->hasSender && (!it->sender || it->sender.data() != postedSender))
            continue;
        Handler handler = it->handler; // the entry may go away inside the call
        handler(note);
    }
    purge();
}

int NotificationCenter::observerCount(const QString &name) const
{
    return int(std::count_if(m_entries.begin(), m_entries.end(), [&](const Entry &e) {
        return e.receiver && (name.isEmpty() || e.name == name);
    }));
}

void NotificationCenter::purge()
{
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(), [](const Entry &e) { return !e.receiver; }),
                    m_entries.end());
}
