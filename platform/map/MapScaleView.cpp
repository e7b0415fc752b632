/*
 * Draws a scale bar over a map. Two points one full bar width apart at the map's middle are turned
 * into coordinates, their distance is rounded down to a round length, and the bar is shortened in
 * the same ratio. The length is worked out afresh on each paint, while an event filter on the map
 * keeps the widget in its corner.
 */
#include "MapScaleView.h"

#include "MapView.h"
#include "PlatformTypes.h"

#include <QEvent>
#include <QPainter>
#include <cmath>

namespace {
constexpr int kHeight = 24;
constexpr int kMargin = 8;
} // namespace

MapScaleView::MapScaleView(MapView *map) : QWidget(map), m_map(map)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(kMaxBarWidth + 40, kHeight);
    place();
    map->installEventFilter(this);
}

void MapScaleView::place()
{
    if (m_map)
        move(kMargin, m_map->height() - kHeight - kMargin);
}

double MapScaleView::roundLength(double meters)
{
    // Written as a negation so that NaN ends here too.
    if (!(meters >= 1))
        return 1;
    // For 750 the power is 100 and 5 * 100 fits, giving 500; for 1500 it is 1000, where 5000 and
    // 2000 are too long, giving 1000.
    const double power = std::pow(10.0, std::floor(std::log10(meters)));
    for (double step : {5.0, 2.0, 1.0}) {
        if (step * power <= meters)
            return step * power;
    }
    return power;
}

QString MapScaleView::lengthText(double meters)
{
    if (meters < 1000)
        return QStringLiteral("%1米").arg(qRound64(meters));
    return QStringLiteral("%1公里").arg(meters / 1000.0);
}

double MapScaleView::barMeters(double *widthPoints) const
{
    if (!m_map || m_map->width() <= 0 || m_map->height() <= 0)
        return 0;
    const QPointF middle(m_map->width() / 2.0, m_map->height() / 2.0);
    const double across = GeoMath::distanceMeters(m_map->convertPointToCoordinate(middle),
                                         m_map->convertPointToCoordinate(middle + QPointF(kMaxBarWidth, 0)));
    if (!(across > 0))
        return 0;
    const double meters = roundLength(across);
    // If 80 points span 750 m, the bar stands for 500 m and is 80 * 500 / 750 = 53.3 points wide.
    if (widthPoints)
        *widthPoints = kMaxBarWidth * meters / across;
    return meters;
}

bool MapScaleView::eventFilter(QObject *watched, QEvent *event)
{
    // The type first: reading the QPointer casts to its class, which the watched object no longer is
    // while it is being destroyed.
    if (event->type() == QEvent::Resize && watched == m_map)
        place();
    return QWidget::eventFilter(watched, event);
}

void MapScaleView::paintEvent(QPaintEvent *)
{
    double width = 0;
    const double meters = barMeters(&width);
    if (meters <= 0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int bottom = height() - 3;
    p.setPen(QPen(QColor(60, 60, 60), 2));
    p.drawLine(QPointF(1, bottom - 5), QPointF(1, bottom));
    p.drawLine(QPointF(1, bottom), QPointF(1 + width, bottom));
    p.drawLine(QPointF(1 + width, bottom - 5), QPointF(1 + width, bottom));
    QFont font = p.font();
    font.setPixelSize(10);
    p.setFont(font);
    p.drawText(QRectF(4, 0, width + 36, bottom - 4), Qt::AlignLeft | Qt::AlignBottom, lengthText(meters));
}
