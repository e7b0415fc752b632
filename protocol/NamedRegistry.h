#pragma once

#include <QHash>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <algorithm>

// A registration made by a file while the program starts: a name and a plain function, linked
// into its registry's list of pending ones without allocating anything. The registry takes them
// over when it is first used, so a program that never asks pays next to nothing for them.
template <typename Pointer>
struct PendingRegistration
{
    PendingRegistration(const char *name, Pointer function, PendingRegistration *&head)
        : name(name), function(function), next(head)
    {
        head = this;
    }
    PendingRegistration(const PendingRegistration &) = delete;
    PendingRegistration &operator=(const PendingRegistration &) = delete;

    const char *name;
    Pointer function;
    PendingRegistration *next;
};

// Functions kept by a unique name, filled by static registration in the files that define them
// (models, request builders) and listed in name order.
template <typename Function>
class NamedRegistry
{
public:
    bool add(const QString &name, Function function)
    {
        Q_ASSERT_X(!m_functions.contains(name), "NamedRegistry", "name registered twice");
        m_functions.insert(name, std::move(function));
        return true;
    }
    // Moves the pending registrations of `head` in (they were made before the first use); safe to
    // call from any thread.
    template <typename Pointer>
    void take(PendingRegistration<Pointer> *&head)
    {
        static QBasicMutex taking;
        const QMutexLocker lock(&taking);
        for (; head; head = head->next)
            add(QString::fromLatin1(head->name), Function(head->function));
    }
    bool contains(const QString &name) const { return m_functions.contains(name); }
    QStringList names() const
    {
        QStringList names = m_functions.keys();
        std::sort(names.begin(), names.end());
        return names;
    }
    // nullptr for an unknown name.
    const Function *find(const QString &name) const
    {
        auto it = m_functions.constFind(name);
        return it == m_functions.constEnd() ? nullptr : &it.value();
    }

private:
    QHash<QString, Function> m_functions;
};
