#pragma once

#include <QObject>
#include <QRecursiveMutex>

// Decides when the network activity indicator shows: visible while at least one activity runs.
// Thread-safe: every change of the counter and of the visibility happens under one lock, and the
// change signal is emitted under it too so that observers see the changes in order.
class KZWaitIndicator : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool networkActivityIndicatorVisible READ isNetworkActivityIndicatorVisible
                   NOTIFY networkActivityIndicatorVisibleChanged)
public:
    static KZWaitIndicator *sharedKZWaitIndicator();

    KZWaitIndicator(const KZWaitIndicator &) = delete;
    KZWaitIndicator &operator=(const KZWaitIndicator &) = delete;

    void startActivity();
    void stopActivity();
    void stopAllActivity();

    quint32 counter() const;
    bool isNetworkActivityIndicatorVisible() const;

signals:
    void networkActivityIndicatorVisibleChanged(bool visible);

private:
    KZWaitIndicator() = default;
    void setVisible(bool visible); // lock held

    mutable QRecursiveMutex m_lock;
    quint32 m_counter = 0;
    bool m_visible = false;
};
