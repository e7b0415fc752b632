#pragma once

#include <QObject>

// Whether the network can be reached; reachabilityChanged on every change.
//
// Desktop: QNetworkInformation. Without a backend the network counts as reachable and never changes.
class Reachability : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    static Reachability &instance();
    static void setInstance(Reachability *reachability);

    virtual bool isReachable() const = 0;

signals:
    void reachabilityChanged(bool reachable);
};

// Qt lists its network backends by loading every one of them (over 10 ms), so the backend is
// loaded after the start has settled (kBackendDelayMsec) or when reachability is first asked,
// whichever comes first. Until then the network counts as reachable; a different state found at
// the load is reported as a change.
class NetworkInformationReachability : public Reachability
{
    Q_OBJECT
public:
    static constexpr int kBackendDelayMsec = 1000;

    explicit NetworkInformationReachability(QObject *parent = nullptr);
    bool isReachable() const override;
    bool hasBackend() const;

private:
    void loadBackend() const;

    mutable bool m_loaded = false;
    mutable bool m_backend = false;
    mutable bool m_reachable = true;
};
