#pragma once

#include <QObject>
#include <QString>

// The analytics kit: page views (begin/end by page name) and events (id and label).
//
// Desktop: each call becomes one JSON line ({"time", "kind", ...}) appended to the file named by
// analytics/file under the data root (default "Library/Analytics/analytics.jsonl").
class Analytics : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    static Analytics &instance();
    static void setInstance(Analytics *analytics);

    virtual void setAppVersion(const QString &version) = 0;
    virtual void startWithAppKey(const QString &appKey) = 0;
    virtual void beginLogPageView(const QString &page) = 0;
    virtual void endLogPageView(const QString &page) = 0;
    virtual void event(const QString &eventId, const QString &label = QString()) = 0;
    // The kit's identifier of this device; empty when the kit has none.
    virtual QString deviceIdentifier() const = 0;
};

class JsonLinesAnalytics : public Analytics
{
    Q_OBJECT
public:
    using Analytics::Analytics;

    void setAppVersion(const QString &version) override;
    void startWithAppKey(const QString &appKey) override;
    void beginLogPageView(const QString &page) override;
    void endLogPageView(const QString &page) override;
    void event(const QString &eventId, const QString &label = QString()) override;
    QString deviceIdentifier() const override;

    // The log file for the current data root.
    static QString logFilePath();

private:
    void write(const QString &kind, const QVariantMap &fields);
    QString m_version;
};
