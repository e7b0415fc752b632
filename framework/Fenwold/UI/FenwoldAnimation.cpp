/*
 * Computes the bounce-out easing curve, and reads and sets a widget's opacity through a
 * QGraphicsOpacityEffect.
 */
#include "FenwoldAnimation.h"

#include <QGraphicsOpacityEffect>
#include <QWidget>

namespace Fenwold::Animation {

double bounceEaseOut(double t, double b, double c, double d)
{
    // A zero duration counts as finished, which avoids the division and gives b + c.
    double p = d != 0 ? t / d : 1.0;
    double v;
    if (p < 1 / 2.75) {
        v = 7.5625 * p * p;
    } else if (p < 2 / 2.75) {
        // Each later arc is centred on its own low point: at p = 0.5 this leaves about -0.045, so
        // v = 0.0156 + 0.75 = 0.766.
        p -= 1.5 / 2.75;
        v = 7.5625 * p * p + 0.75;
    } else if (p < 2.5 / 2.75) {
        p -= 2.25 / 2.75;
        v = 7.5625 * p * p + 0.9375;
    } else {
        p -= 2.625 / 2.75;
        v = 7.5625 * p * p + 0.984375;
    }
    return c * v + b;
}

void setWidgetOpacity(QWidget *widget, double opacity)
{
    if (!widget)
        return;
    if (opacity >= 1.0) {
        // Qt deletes the installed effect here, so a pointer to it must not be kept.
        widget->setGraphicsEffect(nullptr);
        return;
    }
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(widget->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(widget);
        widget->setGraphicsEffect(effect);
    }
    effect->setOpacity(opacity);
}

double widgetOpacity(const QWidget *widget)
{
    auto *effect = widget ? qobject_cast<QGraphicsOpacityEffect *>(widget->graphicsEffect()) : nullptr;
    return effect ? effect->opacity() : 1.0;
}

} // namespace Fenwold::Animation
