#pragma once

#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <functional>

// Requests of a recording fake that answer from the event loop, like the real services: each
// request gets an id; the answer runs on the next turn unless the request was cancelled (then
// `onCancel` runs instead) or its context object is gone.
class FakeAnswerQueue
{
public:
    quint64 add(const QObject *context, std::function<void()> answer, std::function<void()> onCancel)
    {
        const quint64 id = m_next++;
        m_pending.insert(id, Entry{QPointer<const QObject>(context), context != nullptr, std::move(answer),
                                   std::move(onCancel)});
        QMetaObject::invokeMethod(QCoreApplication::instance(), [this, id, alive = m_alive]() {
            if (*alive)
                run(id, false);
        }, Qt::QueuedConnection);
        return id;
    }
    void cancel(quint64 id) { run(id, true); }
    ~FakeAnswerQueue() { *m_alive = false; }

private:
    struct Entry
    {
        QPointer<const QObject> context;
        bool hasContext;
        std::function<void()> answer;
        std::function<void()> onCancel;
    };
    void run(quint64 id, bool cancelled)
    {
        auto it = m_pending.find(id);
        if (it == m_pending.end())
            return;
        Entry e = it.value();
        m_pending.erase(it);
        if (e.hasContext && !e.context)
            return;
        if (cancelled ? bool(e.onCancel) : bool(e.answer))
            (cancelled ? e.onCancel : e.answer)();
    }
    QHash<quint64, Entry> m_pending;
    quint64 m_next = 1;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
