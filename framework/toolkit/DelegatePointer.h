#pragma once

#include <QObject>
#include <QPointer>

// A delegate reference that is not owned. When the delegate object is also a QObject, the
// reference notices its destruction and answers nullptr from then on, so a delegate that is gone
// gets no call. Plain (non-QObject) delegates must outlive the view or be cleared.
template <typename T>
class DelegatePointer
{
public:
    DelegatePointer() = default;
    DelegatePointer(T *delegate) { *this = delegate; } // NOLINT(google-explicit-constructor)

    DelegatePointer &operator=(T *delegate)
    {
        m_ptr = delegate;
        QObject *object = delegate ? dynamic_cast<QObject *>(delegate) : nullptr;
        m_guard = object;
        m_tracked = object != nullptr;
        return *this;
    }

    T *get() const { return (m_tracked && m_guard.isNull()) ? nullptr : m_ptr; }
    T *operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

private:
    T *m_ptr = nullptr;
    QPointer<QObject> m_guard;
    bool m_tracked = false;
};
