/*
 * Stands in for turn-by-turn guidance with a straight route and a small summary window.
 * planRoute() stores the route that showNavigationScreen() later displays, so planning has to
 * finish first. Service answers, planning results and the exit signal are sent from the event
 * loop, after the requesting call has returned. Closing the window, by button, title bar or
 * exitNavigation(), runs through closeEvent() to one exit report.
 */
#include "DesktopNavigationKit.h"

#include "AppSettings.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QString headingText(double bearing)
{
    static const char *const names[] = {"北", "东北", "东", "东南", "南", "西南", "西", "西北"};
    // Rounds to the nearest of eight 45-degree sectors; the modulo closes the circle: 350 / 45
    // rounds to 8, which becomes 0, north. The bearing must not be negative beyond rounding to 0.
    const int index = static_cast<int>(std::lround(bearing / 45.0)) % 8;
    return QString::fromUtf8(names[index]);
}
} // namespace

GuidanceWindow::GuidanceWindow(const PlannedRoute &route, QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setWindowTitle(QStringLiteral("导航"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    const double km = route.distanceMeters / 1000.0;
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("guidanceSummary"));
    m_summary->setWordWrap(true);
    m_summary->setText(QStringLiteral("目的地 %1, %2\n全程 %3 公里，向%4方向行驶")
                           .arg(route.destination.latitude, 0, 'f', 6)
                           .arg(route.destination.longitude, 0, 'f', 6)
                           .arg(km, 0, 'f', 1)
                           .arg(headingText(GeoMath::bearingDegrees(route.start, route.destination))));
    layout->addWidget(m_summary);
    auto *exit = new QPushButton(QStringLiteral("退出导航"), this);
    exit->setObjectName(QStringLiteral("guidanceExit"));
    layout->addWidget(exit);
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
    const AppSettings &s = AppSettings::instance();
    // Half the device height is used, so the defaults give 320 by 284.
    resize(s.integer(QStringLiteral("device/width"), 320), s.integer(QStringLiteral("device/height"), 568) / 2);
}

QString GuidanceWindow::summaryText() const
{
    return m_summary->text();
}

void GuidanceWindow::closeEvent(QCloseEvent *event)
{
    // A window can receive more than one close event; the exit is announced for the first.
    if (!m_exitSent) {
        m_exitSent = true;
        emit exitRequested();
    }
    QWidget::closeEvent(event);
}

DesktopNavigationKit::DesktopNavigationKit(QObject *parent)
    : NavigationKit(parent)
{
}

DesktopNavigationKit::~DesktopNavigationKit()
{
    if (m_window) {
        // Disconnected first, so that closing does not run the exit handler on a kit being
        // destroyed.
        m_window->disconnect(this);
        m_window->close();
    }
}

void DesktopNavigationKit::startServices(std::function<void()> success, std::function<void(const KZError &)> failure)
{
    // The setting is read at the call, not when the answer is delivered.
    const bool available = AppSettings::instance().flag(QStringLiteral("navigation/servicesAvailable"), true);
    QMetaObject::invokeMethod(
        this,
        [available, success, failure]() {
            if (available) {
                if (success)
                    success();
            } else if (failure) {
                failure(PlatformError::make(PlatformError::Unavailable, QStringLiteral("导航服务启动失败")));
            }
        },
        Qt::QueuedConnection);
}

void DesktopNavigationKit::planRoute(const GeoCoordinate &startWgs84, const GeoCoordinate &destinationWgs84)
{
    QMetaObject::invokeMethod(
        this,
        [this, startWgs84, destinationWgs84]() {
            if (!startWgs84.isValid() || !destinationWgs84.isValid()) {
                // A failed plan also clears the previous route, so plannedRoute() does not return
                // an outdated one.
                m_route = PlannedRoute();
                emit planningFailed(PlatformError::make(PlatformError::InvalidArgument, QStringLiteral("路径规划失败")));
                return;
            }
            m_route = straightRoute(startWgs84, destinationWgs84);
            emit planningFinished();
        },
        Qt::QueuedConnection);
}

void DesktopNavigationKit::showNavigationScreen(bool landscapeAllowed)
{
    Q_UNUSED(landscapeAllowed)
    if (m_window)
        closeWindow(ExitKind::NavigationScreen);
    m_window = new GuidanceWindow(m_route);
    GuidanceWindow *window = m_window;
    connect(window, &GuidanceWindow::exitRequested, this, [this, window]() {
        // Cleared at once, so isNavigating() is already false when navigationExited arrives. The
        // comparison keeps a late close of an older window from clearing its successor.
        if (m_window == window)
            m_window = nullptr;
        // Reported from the event loop, after the window has gone.
        QMetaObject::invokeMethod(this, [this]() { emit navigationExited(ExitKind::NavigationScreen); },
                                  Qt::QueuedConnection);
    });
    m_window->show();
}

void DesktopNavigationKit::exitNavigation()
{
    closeWindow(ExitKind::NavigationScreen);
}

void DesktopNavigationKit::closeWindow(ExitKind kind)
{
    Q_UNUSED(kind)
    if (m_window)
        m_window->close();
    // The window is deleted only later, so the pointer would not yet be null by itself.
    m_window = nullptr;
}
