/*
 * Counts overlapping activities and turns the count into one visibility flag. The flag changes
 * when the count leaves zero, returns to zero or is reset, so two starts and one stop leave the
 * indicator on.
 */
#include "KZWaitIndicator.h"

#include <QCoreApplication>
#include <QMutexLocker>

#include <limits>

KZWaitIndicator *KZWaitIndicator::sharedKZWaitIndicator()
{
    // Made once on first use (the static's initialisation is thread-safe); lives with the app.
    static KZWaitIndicator *const instance = [] {
        auto *indicator = new KZWaitIndicator;
        if (QCoreApplication *app = QCoreApplication::instance())
            indicator->moveToThread(app->thread());
        return indicator;
    }();
    return instance;
}

void KZWaitIndicator::startActivity()
{
    QMutexLocker lock(&m_lock);
    if (m_counter == 0)
        setVisible(true);
    if (m_counter < std::numeric_limits<quint32>::max())
        ++m_counter;
}

void KZWaitIndicator::stopActivity()
{
    QMutexLocker lock(&m_lock);
    // A surplus stop, such as one that arrives after stopAllActivity(), is ignored; otherwise the
    // unsigned counter would wrap to its maximum.
    if (m_counter == 0)
        return;
    if (--m_counter == 0)
        setVisible(false);
}

void KZWaitIndicator::stopAllActivity()
{
    QMutexLocker lock(&m_lock);
    m_counter = 0;
    setVisible(false);
}

quint32 KZWaitIndicator::counter() const
{
    QMutexLocker lock(&m_lock);
    return m_counter;
}

bool KZWaitIndicator::isNetworkActivityIndicatorVisible() const
{
    QMutexLocker lock(&m_lock);
    return m_visible;
}

void KZWaitIndicator::setVisible(bool visible)
{
    if (m_visible == visible)
        return;
    // Set before the signal so that a directly connected slot reads the new state; the recursive
    // lock lets it do so.
    m_visible = visible;
    emit networkActivityIndicatorVisibleChanged(visible);
}
