#pragma once

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVariantMap>

class ClockTimer;
class QSystemTrayIcon;

struct LocalNotification
{
    QString identifier;    // given by schedule()
    QDateTime fireDate;    // invalid: at once
    QString alertBody;
    QString alertAction;
    QString soundName;
    QVariantMap userInfo;
};
Q_DECLARE_METATYPE(LocalNotification)

// Local notifications: scheduled on the program's clock (ClockTimer), delivered with
// localNotificationReceived and shown as a system tray message where the desktop has a tray.
// Also keeps the application icon's badge number. With keepAcrossRuns() (the program's own
// scheduler) the notifications not yet delivered are kept in the preferences and scheduled again on
// the next start; one whose time passed while the program was closed is delivered then.
class LocalNotificationScheduler : public QObject
{
    Q_OBJECT
public:
    explicit LocalNotificationScheduler(QObject *parent = nullptr);
    ~LocalNotificationScheduler() override;

    static LocalNotificationScheduler &instance();
    static void setInstance(LocalNotificationScheduler *scheduler);

    // Returns the notification's identifier. A fire date that is invalid or not in the future
    // delivers it on the next turn of the event loop.
    virtual QString schedule(const LocalNotification &notification);
    virtual void presentNow(const LocalNotification &notification);
    virtual void cancel(const QString &identifier);
    virtual void cancelAll();
    virtual QList<LocalNotification> scheduled() const;

    // Schedules what an earlier run left waiting (once) and keeps what waits from now on.
    void keepAcrossRuns();

    virtual void setApplicationIconBadgeNumber(int number);
    virtual int applicationIconBadgeNumber() const { return m_badge; }

    // Notifications delivered so far in this run (oldest first).
    QList<LocalNotification> delivered() const { return m_delivered; }

signals:
    void localNotificationReceived(const LocalNotification &notification);
    void badgeNumberChanged(int number);

private:
    void fire(const QString &identifier);
    void store() const;
    void show(const LocalNotification &notification);

    struct Entry
    {
        LocalNotification notification;
        ClockTimer *timer = nullptr;
    };
    QHash<QString, Entry> m_entries;
    QList<LocalNotification> m_delivered;
    QPointer<QSystemTrayIcon> m_tray;
    int m_badge = 0;
    quint64 m_nextId = 1;
    bool m_kept = false;
};
