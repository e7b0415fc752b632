#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QSize>
#include <QWidget>

#include <initializer_list>

// View helpers on widgets: frame arithmetic (the frame is QWidget::geometry(), in points, relative
// to the parent), tags, layer effects and snapshots. No state beyond widget properties.
namespace Fenwold::View {

QPoint origin(const QWidget *view);
void setOrigin(QWidget *view, const QPoint &origin);
QSize size(const QWidget *view);
void setSize(QWidget *view, const QSize &size);
int left(const QWidget *view);
void setLeft(QWidget *view, int x);
int top(const QWidget *view);
void setTop(QWidget *view, int y);
int width(const QWidget *view);
void setWidth(QWidget *view, int width);
int height(const QWidget *view);
void setHeight(QWidget *view, int height);
// x + width (not QRect::right(), which is one less).
int right(const QWidget *view);
// Moves the view so that x + width equals the value; the width stays.
void setRight(QWidget *view, int right);
int bottom(const QWidget *view);
void setBottom(QWidget *view, int bottom);
QPoint bottomRight(const QWidget *view);
QPoint bottomLeft(const QWidget *view);
QPoint topRight(const QWidget *view);
// Fills the view's background with the colour (an opaque fill unless the colour is translucent).
void setBackgroundColor(QWidget *view, const QColor &color);
// Fills the view's background with the picture repeated from its top-left corner; a null picture
// leaves the background as it is.
void setBackgroundPattern(QWidget *view, const QPixmap &pattern);
// Moves the view (its centre) by the offset.
void moveBy(QWidget *view, int dx, int dy);
// Multiplies width and height by the factor; the origin stays.
void scaleBy(QWidget *view, double factor);
// Shrinks the view to fit the box keeping its aspect ratio; never enlarges; the origin stays.
void fitInSize(QWidget *view, const QSize &box);
// Makes each view a child of `parent`, in order, on top of its siblings and shown unless it was
// hidden on purpose. Null entries are skipped.
void addSubviews(QWidget *parent, std::initializer_list<QWidget *> views);
void addSubviews(QWidget *parent, const QList<QWidget *> &views);

// A view's tag: the int dynamic property "tag", 0 when unset.
int tag(const QWidget *view);
void setTag(QWidget *view, int tag);
// The first direct child widget (in child order) whose tag equals `tag`; never the view itself
// and never a grandchild. Null when none does.
QWidget *subViewWithTag(const QWidget *view, int tag);

// Layer effects. The corner radius rounds the view's own background (a style sheet rule that
// applies to the view only); the border is drawn inside the view's edge above its children, as
// a layer border is, so a full-size child never covers it. With masksToBounds the children are
// clipped to the rounded bounds too. The shadow is a drop-shadow graphics effect. The values are
// kept as the properties "cornerRadius", "borderColor", "borderWidth", "masksToBounds".
void setCornerRadius(QWidget *view, double radius);
void setBorder(QWidget *view, const QColor &color, double width);
void setMasksToBounds(QWidget *view, bool masks);
bool masksToBounds(const QWidget *view);
void setShadow(QWidget *view, const QColor &color, double opacity, const QSizeF &offset, double blurRadius);
double cornerRadius(const QWidget *view);
double borderWidth(const QWidget *view);
QColor borderColor(const QWidget *view);

// An image of the view at the frame's size: at the screen's scale when it is above 1.5, else 1.
QImage viewshot(QWidget *view);
QImage screenshot(QWidget *view);

} // namespace Fenwold::View
