#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <vector>

struct Notification
{
    QString name;
    QVariant object;      // the payload, or the sender as a QObject*
    QVariantMap userInfo;

    QObject *sender() const { return object.value<QObject *>(); }
};

// The program's broadcast notifications: synchronous delivery on the posting thread (always the
// main thread in this program), observers removed automatically when their receiver is destroyed,
// an optional sender filter.
class NotificationCenter
{
public:
    using Handler = std::function<void(const Notification &)>;

    static NotificationCenter &defaultCenter();

    // `receiver` owns the observation; it ends when the receiver is destroyed. With `sender` set,
    // only notifications whose object is that QObject are delivered.
    void addObserver(QObject *receiver, const QString &name, Handler handler, const QObject *sender = nullptr);
    // Removes the receiver's observations of `name`, or all of them when `name` is empty.
    void removeObserver(QObject *receiver, const QString &name = QString());

    void post(const QString &name, const QVariant &object = QVariant(), const QVariantMap &userInfo = {});
    void post(const QString &name, QObject *object, const QVariantMap &userInfo = {});

    int observerCount(const QString &name = QString()) const;

private:
    struct Entry
    {
        quint64 id;
        QPointer<QObject> receiver;
        const QObject *receiverKey;
        QString name;
        Handler handler;
        QPointer<const QObject> sender;
        bool hasSender;
    };
    void purge();

    std::vector<Entry> m_entries;
    quint64 m_nextId = 1;
};
