/*
 * Holds notifications until their time comes, each with its own single-shot timer in m_entries.
 * schedule() arms the timer, fire() either re-arms it or delivers, and delivery moves the
 * notification to m_delivered, shows it in the tray and emits the signal. Changes to the waiting
 * set go through store(), which writes the whole list to the preferences, but only after
 * keepAcrossRuns() has set m_kept. The badge number is separate state and is not stored.
 */
#include "LocalNotificationScheduler.h"

#include "AppSettings.h"
#include "Clock.h"
#include "ServiceSlot.h"

#include <QApplication>
#include <QSettings>
#include <QStyle>
#include <QSystemTrayIcon>

VELMOR_SERVICE_INSTANCE(LocalNotificationScheduler, LocalNotificationScheduler)

LocalNotificationScheduler::LocalNotificationScheduler(QObject *parent)
    : QObject(parent)
{
}

namespace {
const QString kStoredKey = QStringLiteral("localNotifications");
} // namespace

LocalNotificationScheduler::~LocalNotificationScheduler()
{
    // Must come before cancelAll(): each cancel() calls store(), which would otherwise remove the
    // stored list step by step.
    m_kept = false; // what waits stays stored for the next run
    cancelAll();
}

void LocalNotificationScheduler::keepAcrossRuns()
{
    if (m_kept)
        return;
    // The list is read in full before anything is scheduled. Identifiers are not part of it, so a
    // restored notification gets a new one from schedule() and an identifier from an earlier run
    // no longer finds it.
    const QVariantList stored = AppSettings::instance().preferences().value(kStoredKey).toList();
    const QDateTime now = Clock::instance().now();
    for (const QVariant &item : stored) {
        const QVariantMap m = item.toMap();
        LocalNotification n;
        n.fireDate = QDateTime::fromString(m.value(QStringLiteral("fireDate")).toString(), Qt::ISODateWithMs);
        n.alertBody = m.value(QStringLiteral("alertBody")).toString();
        n.alertAction = m.value(QStringLiteral("alertAction")).toString();
        n.soundName = m.value(QStringLiteral("soundName")).toString();
        n.userInfo = m.value(QStringLiteral("userInfo")).toMap();
        // A date that cannot be read is treated like a passed one, so the notification is
        // delivered rather than lost.
        if (!n.fireDate.isValid() || n.fireDate <= now)
            n.fireDate = QDateTime(); // its time passed while the program was closed: now
        schedule(n);
    }
    // Written once for all of them, from now on after every change.
    m_kept = true;
    // Also covers notifications scheduled in this run before keepAcrossRuns() was called.
    store();
}

void LocalNotificationScheduler::store() const
{
    if (!m_kept)
        return;
    QVariantList list;
    for (const LocalNotification &n : scheduled()) {
        // Written in UTC, so the instant stays the same if the time zone changes between runs. An
        // invalid date becomes an empty string, which reads back as invalid and so as due at once.
        list << QVariantMap{{QStringLiteral("fireDate"), n.fireDate.isValid() ? n.fireDate.toUTC().toString(Qt::ISODateWithMs) : QString()},
                            {QStringLiteral("alertBody"), n.alertBody},
                            {QStringLiteral("alertAction"), n.alertAction},
                            {QStringLiteral("soundName"), n.soundName},
                            {QStringLiteral("userInfo"), n.userInfo}};
    }
    QSettings &preferences = AppSettings::instance().preferences();
    if (list.isEmpty())
        preferences.remove(kStoredKey);
    else
        preferences.setValue(kStoredKey, list);
}

QString LocalNotificationScheduler::schedule(const LocalNotification &notification)
{
    LocalNotification n = notification;
    // An identifier set by the caller is overwritten; the counter keeps them distinct within a
    // run.
    n.identifier = QStringLiteral("local-%1").arg(m_nextId++);
    const qint64 delay = n.fireDate.isValid() ? Clock::instance().now().msecsTo(n.fireDate) : 0;
    Entry entry;
    entry.notification = n;
    entry.timer = new ClockTimer(this);
    entry.timer->setSingleShot(true);
    const QString id = n.identifier;
    // The identifier is captured instead of the entry, because the hash may move or drop entries
    // before the timer expires.
    connect(entry.timer, &ClockTimer::timeout, this, [this, id]() { fire(id); });
    // Timers take int milliseconds; a far date is re-armed on each expiry until it is due.
    entry.timer->start(static_cast<int>(std::clamp<qint64>(delay, 0, 24LL * 3600 * 1000)));
    m_entries.insert(id, entry);
    store();
    return id;
}

void LocalNotificationScheduler::presentNow(const LocalNotification &notification)
{
    LocalNotification n = notification;
    n.fireDate = QDateTime();
    schedule(n);
}

void LocalNotificationScheduler::fire(const QString &identifier)
{
    auto it = m_entries.find(identifier);
    if (it == m_entries.end())
        return;
    // Measured afresh against the clock on every expiry, so a timer that ends early waits out the
    // rest.
    const qint64 left = it->notification.fireDate.isValid()
                            ? Clock::instance().now().msecsTo(it->notification.fireDate)
                            : 0;
    if (left > 0) {
        it->timer->start(static_cast<int>(std::min<qint64>(left, 24LL * 3600 * 1000)));
        return;
    }
    // Copied because the entry is erased before the notification is used. The entry goes first so
    // that a slot on the signal sees it as no longer waiting and can schedule or cancel freely.
    const LocalNotification n = it->notification;
    // This runs inside the timer's own timeout signal, so deletion has to wait for the event loop.
    it->timer->deleteLater();
    m_entries.erase(it);
    store();
    m_delivered << n;
    show(n);
    emit localNotificationReceived(n);
}

void LocalNotificationScheduler::show(const LocalNotification &notification)
{
    // Without a tray only the message is dropped; fire() still emits the signal.
    if (!QSystemTrayIcon::isSystemTrayAvailable() || !QSystemTrayIcon::supportsMessages())
        return;
    if (!m_tray) {
        // Made for the first message and reused after that.
        m_tray = new QSystemTrayIcon(this);
        m_tray->setIcon(QApplication::windowIcon().isNull()
                            ? QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation)
                            : QApplication::windowIcon());
        m_tray->show();
    }
    m_tray->showMessage(notification.alertAction.isEmpty() ? QApplication::applicationDisplayName()
                                                          : notification.alertAction,
                        notification.alertBody);
}

void LocalNotificationScheduler::cancel(const QString &identifier)
{
    auto it = m_entries.find(identifier);
    if (it == m_entries.end())
        return;
    // Stopped at once, since deleteLater() alone leaves the timer alive until the event loop runs.
    // An unknown or already delivered identifier is ignored above.
    it->timer->stop();
    it->timer->deleteLater();
    m_entries.erase(it);
    store();
}

void LocalNotificationScheduler::cancelAll()
{
    // A copy of the keys, because cancel() erases from the hash being walked.
    const QStringList ids = m_entries.keys();
    for (const QString &id : ids)
        cancel(id);
}

QList<LocalNotification> LocalNotificationScheduler::scheduled() const
{
    QList<LocalNotification> list;
    for (const Entry &e : m_entries)
        list << e.notification;
    // The hash has no order, so the number after the six characters of "local-" restores the order
    // of scheduling. Comparing as text would put local-10 before local-9.
    std::sort(list.begin(), list.end(), [](const LocalNotification &a, const LocalNotification &b) {
        return a.identifier.mid(6).toULongLong() < b.identifier.mid(6).toULongLong();
    });
    return list;
}

void LocalNotificationScheduler::setApplicationIconBadgeNumber(int number)
{
    // Negative numbers count as 0, and the signal is sent only on a real change.
    number = std::max(0, number);
    if (number == m_badge)
        return;
    m_badge = number;
    emit badgeNumberChanged(number);
}
