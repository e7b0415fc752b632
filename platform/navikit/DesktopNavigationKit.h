/*
 * Declares the guidance window and the kit that opens it, holding one route and at most one
 * current window. The window signals its exit once, and the kit turns that into navigationExited.
 */
#pragma once

#include "NavigationKit.h"

#include <QPointer>
#include <QWidget>

class QLabel;

// The desktop guidance screen: destination, distance and heading of the planned route and a
// button that leaves it. Closing the window leaves it as well.
class GuidanceWindow : public QWidget
{
    Q_OBJECT
public:
    explicit GuidanceWindow(const PlannedRoute &route, QWidget *parent = nullptr);
    QString summaryText() const;

signals:
    void exitRequested();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QLabel *m_summary = nullptr;
    bool m_exitSent = false;
};

class DesktopNavigationKit : public NavigationKit
{
    Q_OBJECT
public:
    explicit DesktopNavigationKit(QObject *parent = nullptr);
    ~DesktopNavigationKit() override;

    void initWithAppKey(const QString &key) override { m_appKey = key; }
    void startServices(std::function<void()> success, std::function<void(const KZError &)> failure) override;
    void planRoute(const GeoCoordinate &startWgs84, const GeoCoordinate &destinationWgs84) override;
    void showNavigationScreen(bool landscapeAllowed = true) override;
    void exitNavigation() override;
    bool isNavigating() const override { return !m_window.isNull(); }
    // Empty before the first successful plan and after a failed one.
    PlannedRoute plannedRoute() const override { return m_route; }

    GuidanceWindow *guidanceWindow() const { return m_window; }

private:
    // Does nothing without a window; otherwise the exit is reported as if the user had closed it.
    void closeWindow(ExitKind kind);

    QString m_appKey;
    PlannedRoute m_route;
    // The window has no parent and deletes itself on closing, hence the guarded pointer.
    QPointer<GuidanceWindow> m_window;
};
