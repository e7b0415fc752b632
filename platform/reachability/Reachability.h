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

class NetworkInformationReachability : public Reachability
{
    Q_OBJECT
public:
    explicit NetworkInformationReachability(QObject *parent = nullptr);
    bool isReachable() const override { return m_reachable; }
    bool hasBackend() const { return m_backend; }

private:
    bool m_backend = false;
    bool m_reachable = true;
};
