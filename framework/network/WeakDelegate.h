#pragma once

#include <QObject>
#include <QPointer>

// A non-owning delegate reference. A delegate that is a QObject is tracked and reads as null once
// destroyed; any other delegate must outlive the holder or be cleared by its owner.
template <typename T>
class WeakDelegate
{
public:
    void set(T *delegate)
    {
        m_delegate = delegate;
        m_object = dynamic_cast<QObject *>(delegate);
        m_isObject = !m_object.isNull();
    }
    void clear() { set(nullptr); }
    T *get() const { return m_isObject && m_object.isNull() ? nullptr : m_delegate; }

private:
    T *m_delegate = nullptr;
    QPointer<QObject> m_object;
    bool m_isObject = false;
};
