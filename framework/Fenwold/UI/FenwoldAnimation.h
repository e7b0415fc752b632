#pragma once

class QWidget;

namespace Fenwold::Animation {

// The bounce-out timing function of time t from start value b by change c over duration d.
double bounceEaseOut(double t, double b, double c, double d);

// Opacity of a whole widget and its children through an opacity effect, which is dropped again
// at full opacity; a widget without one reads 1.
void setWidgetOpacity(QWidget *widget, double opacity);
double widgetOpacity(const QWidget *widget);

} // namespace Fenwold::Animation
