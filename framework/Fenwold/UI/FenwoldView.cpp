/*
 * Gives plain widgets helpers for frames, stacking, tags, layer looks and snapshots. Corner
 * radius, border and masking live as dynamic properties on the widget: a setter writes them first,
 * then applyLayerStyle or applyMask reads them back. applyLayerStyle turns them into a style sheet
 * rule, while a LayerBorder child paints the visible border. A LayerKeeper event filter, installed
 * once per widget, keeps that border on top and fits border and mask to the widget's size.
 */
#include "FenwoldView.h"

#include "FenwoldImage.h"
#include "FenwoldScreen.h"

#include <QGraphicsDropShadowEffect>
#include <QChildEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>

#include <cmath>

namespace Fenwold::View {

QPoint origin(const QWidget *view) { return view->geometry().topLeft(); }
void setOrigin(QWidget *view, const QPoint &origin) { view->move(origin); }
QSize size(const QWidget *view) { return view->geometry().size(); }
void setSize(QWidget *view, const QSize &size) { view->resize(size); }
int left(const QWidget *view) { return view->geometry().x(); }
void setLeft(QWidget *view, int x) { view->move(x, top(view)); }
int top(const QWidget *view) { return view->geometry().y(); }
void setTop(QWidget *view, int y) { view->move(left(view), y); }
int width(const QWidget *view) { return view->geometry().width(); }
void setWidth(QWidget *view, int width) { view->resize(width, height(view)); }
int height(const QWidget *view) { return view->geometry().height(); }
void setHeight(QWidget *view, int height) { view->resize(width(view), height); }
// The edge lies just past the last pixel: x 10 and width 100 give 110, where QRect::right() would
// give 109. setRight and setBottom count the same way.
int right(const QWidget *view) { return left(view) + width(view); }
void setRight(QWidget *view, int right) { setLeft(view, right - width(view)); }
int bottom(const QWidget *view) { return top(view) + height(view); }
void setBottom(QWidget *view, int bottom) { setTop(view, bottom - height(view)); }
QPoint bottomRight(const QWidget *view) { return {right(view), bottom(view)}; }
QPoint bottomLeft(const QWidget *view) { return {left(view), bottom(view)}; }
QPoint topRight(const QWidget *view) { return {right(view), top(view)}; }

void setBackgroundColor(QWidget *view, const QColor &color)
{
    // A plain child widget does not fill its background by default, so the palette colour alone
    // would not show.
    view->setAutoFillBackground(true);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, color);
    view->setPalette(palette);
}

void setBackgroundPattern(QWidget *view, const QPixmap &pattern)
{
    if (!view || pattern.isNull())
        return;
    QPalette palette = view->palette();
    // Uses the same palette role as setBackgroundColor, so whichever is called last wins.
    palette.setBrush(QPalette::Window, QBrush(pattern));
    view->setPalette(palette);
    view->setAutoFillBackground(true);
}

void moveBy(QWidget *view, int dx, int dy)
{
    view->move(left(view) + dx, top(view) + dy);
}

void scaleBy(QWidget *view, double factor)
{
    // The top-left corner stays in place; the view does not grow around its centre.
    view->resize(int(std::lround(width(view) * factor)), int(std::lround(height(view) * factor)));
}

void fitInSize(QWidget *view, const QSize &box)
{
    double w = width(view);
    double h = height(view);
    // Height is fitted first, then width, keeping the proportions. A 200 x 100 view in a 50 x 40
    // box becomes 80 x 40, then 50 x 25. The second step can only lower the height, so the first
    // limit still holds. A view that already fits keeps its size.
    if (h != 0 && h > box.height()) {
        w = w * box.height() / h;
        h = box.height();
    }
    if (w != 0 && w >= box.width()) {
        h = h * box.width() / w;
        w = box.width();
    }
    view->resize(int(std::lround(w)), int(std::lround(h)));
}

void addSubviews(QWidget *parent, const QList<QWidget *> &views)
{
    for (QWidget *child : views) {
        if (!child || child == parent)
            continue;
        // Must be read before setParent, which itself hides the widget. A widget that was never
        // shown is hidden too, but without the explicit flag, so only a deliberate hide() is
        // respected.
        const bool hiddenOnPurpose = child->testAttribute(Qt::WA_WState_ExplicitShowHide)
            && child->testAttribute(Qt::WA_WState_Hidden);
        if (child->parentWidget() != parent)
            child->setParent(parent);
        // Raising each in turn leaves the last of the list on top, including views that were
        // already children.
        child->raise();
        if (!hiddenOnPurpose)
            child->show();
    }
}

void addSubviews(QWidget *parent, std::initializer_list<QWidget *> views)
{
    addSubviews(parent, QList<QWidget *>(views));
}

int tag(const QWidget *view)
{
    // An unset tag reads as 0, so looking for tag 0 also finds children that were never tagged.
    return view ? view->property("tag").toInt() : 0;
}

void setTag(QWidget *view, int tag)
{
    view->setProperty("tag", tag);
}

QWidget *subViewWithTag(const QWidget *view, int wanted)
{
    if (!view)
        return nullptr;
    // Only direct children are searched, and the first match in child order is returned.
    for (QObject *child : view->children()) {
        auto *widget = qobject_cast<QWidget *>(child);
        // The layer border drawn over the children is no subview.
        if (widget && !widget->isWindow() && tag(widget) == wanted
            && widget->objectName() != QLatin1String("fenwoldLayerBorder"))
            return widget;
    }
    return nullptr;
}

namespace {
// Style sheet comments that mark the generated rule, so applyLayerStyle can find and replace it
// later.
const char *const kLayerBegin = "/*fenwold-layer*/";
const char *const kLayerEnd = "/*fenwold-layer-end*/";

// The rounded outline of the view's bounds.
QPainterPath boundsPath(const QRectF &bounds, double radius)
{
    QPainterPath path;
    if (radius > 0)
        path.addRoundedRect(bounds, radius, radius);
    else
        path.addRect(bounds);
    return path;
}

// Draws the host's border over its children. It covers the host, lets every mouse event through,
// and stays the topmost child: the host's filter raises it whenever a child is added or restacked.
class LayerBorder : public QWidget
{
public:
    explicit LayerBorder(QWidget *host) : QWidget(host)
    {
        setObjectName(QStringLiteral("fenwoldLayerBorder"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // Keeps the area inside the ring unpainted, so the children below stay visible.
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(host->rect());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const QWidget *host = parentWidget();
        // Whole pixels, as the style sheet's box model counts the border.
        const double width = qRound(borderWidth(host));
        if (width <= 0)
            return;
        const double radius = cornerRadius(host);
        const QRectF outer(rect());
        // The ring is the outer shape minus the inner one. With width 2 and radius 8 the inner
        // radius is 6. If the border uses up the whole view, such as width 10 on a view 20 wide,
        // the inner rectangle is not valid and the full shape is filled.
        const QRectF inner = outer.adjusted(width, width, -width, -width);
        QPainterPath ring = boundsPath(outer, radius);
        if (inner.isValid())
            ring = ring.subtracted(boundsPath(inner, std::max(0.0, radius - width)));
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, radius > 0);
        painter.fillPath(ring, borderColor(host));
    }
};

LayerBorder *layerBorder(const QWidget *view)
{
    // LayerBorder has no Q_OBJECT macro, so dynamic_cast is used instead of qobject_cast.
    for (QObject *child : view->children())
        if (auto *border = dynamic_cast<LayerBorder *>(child))
            return border;
    return nullptr;
}

// Clips the view (and so its children) to its rounded bounds while masksToBounds is on.
void applyMask(QWidget *view)
{
    if (!masksToBounds(view)) {
        // This drops whatever mask the view has, including one set elsewhere.
        view->clearMask();
        return;
    }
    const QPainterPath path = boundsPath(QRectF(view->rect()), cornerRadius(view));
    // The region has whole-pixel edges, so rounded corners are cut without smoothing.
    view->setMask(QRegion(path.toFillPolygon().toPolygon()));
}

// Keeps the border on top of the view's children and the border and mask at the view's size.
class LayerKeeper : public QObject
{
public:
    // The host is also the parent, so the filter is destroyed together with it.
    explicit LayerKeeper(QWidget *host) : QObject(host), m_host(host) { host->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (watched == m_host) {
            if (type == QEvent::Resize) {
                if (LayerBorder *border = layerBorder(m_host))
                    border->setGeometry(m_host->rect());
                // A widget mask does not follow the size by itself and has to be rebuilt after
                // each resize.
                applyMask(m_host);
            } else if (type == QEvent::ChildAdded) {
                auto *child = qobject_cast<QWidget *>(static_cast<QChildEvent *>(event)->child());
                LayerBorder *border = layerBorder(m_host);
                if (child && child != border) {
                    // The new child is watched as well, because a later raise() on it is reported
                    // to the child and not to the host.
                    child->installEventFilter(this);
                    if (border)
                        border->raise();
                }
            }
        } else if (type == QEvent::ZOrderChange && watched->parent() == m_host) {
            LayerBorder *border = layerBorder(m_host);
            if (border && watched != border)
                border->raise();
        }
        // The filter only observes; each event goes on to its receiver.
        return false;
    }

private:
    QWidget *m_host;
};

void keepLayer(QWidget *view)
{
    // The property ensures one keeper per view, however often a border or mask is set.
    if (view->property("fenwoldLayerKept").toBool())
        return;
    view->setProperty("fenwoldLayerKept", true);
    auto *keeper = new LayerKeeper(view);
    // Children added before the keeper existed send it no ChildAdded event, so they get the filter
    // here.
    for (QObject *child : view->children())
        if (child->isWidgetType())
            child->installEventFilter(keeper);
}

// Rewrites the view's own style sheet rule for corner radius and border, keeping any other rules,
// and shows the border above the children. The rule's border is transparent: it keeps the box
// model (a label's text stays inside the border) while the border itself is drawn on top.
void applyLayerStyle(QWidget *view)
{
    // Each view gets its own number, kept on later calls. The selector uses it to match this view
    // alone and not its children.
    static int nextKey = 0;
    if (!view->property("fenwoldLayerKey").isValid())
        view->setProperty("fenwoldLayerKey", ++nextKey);
    const int key = view->property("fenwoldLayerKey").toInt();

    QString sheet = view->styleSheet();
    const QRegularExpression old(QRegularExpression::escape(QLatin1String(kLayerBegin)) + QStringLiteral(".*")
                                 + QRegularExpression::escape(QLatin1String(kLayerEnd)),
                                 QRegularExpression::DotMatchesEverythingOption);
    // The previous rule goes first, so repeated calls do not pile up rules, and radius and border
    // both back at 0 leave none behind.
    sheet.remove(old);

    QString rule;
    const double radius = cornerRadius(view);
    const double border = borderWidth(view);
    // Radius 8 and border 2 yield "border-radius: 8px; border: 2px solid transparent; ".
    if (radius > 0)
        rule += QStringLiteral("border-radius: %1px; ").arg(radius);
    if (border > 0)
        rule += QStringLiteral("border: %1px solid transparent; ").arg(border);
    if (!rule.isEmpty()) {
        // Bare declarations (a sheet of the view's own, without selectors) cannot stand beside a
        // rule: they become a rule for the view itself.
        if (const QString own = sheet.trimmed(); !own.isEmpty() && !own.contains(QLatin1Char('{')))
            sheet = QStringLiteral("*[fenwoldLayerKey=\"%1\"] { %2 } ").arg(key).arg(own);
        // Lets a plain QWidget paint the background described by its style sheet.
        view->setAttribute(Qt::WA_StyledBackground, true);
        sheet += QStringLiteral("%1 *[fenwoldLayerKey=\"%2\"] { %3} %4")
                     .arg(QLatin1String(kLayerBegin))
                     .arg(key)
                     .arg(rule, QLatin1String(kLayerEnd));
    }
    view->setStyleSheet(sheet);

    LayerBorder *overlay = layerBorder(view);
    if (border > 0) {
        keepLayer(view);
        if (!overlay)
            overlay = new LayerBorder(view);
        overlay->setGeometry(view->rect());
        overlay->raise();
        overlay->show();
        // A change of colour alone alters neither geometry nor stacking, so the repaint is
        // requested explicitly.
        overlay->update();
    } else if (overlay) {
        // Hidden rather than deleted; the next border reuses it.
        overlay->hide();
    }
    // The corner radius may have changed, and the mask follows it.
    applyMask(view);
}
} // namespace

// Properties that were never set read as 0, an invalid colour and false, so an untouched view has
// no layer look.
double cornerRadius(const QWidget *view) { return view->property("cornerRadius").toDouble(); }
double borderWidth(const QWidget *view) { return view->property("borderWidth").toDouble(); }
QColor borderColor(const QWidget *view) { return view->property("borderColor").value<QColor>(); }
bool masksToBounds(const QWidget *view) { return view->property("masksToBounds").toBool(); }

void setCornerRadius(QWidget *view, double radius)
{
    view->setProperty("cornerRadius", radius);
    applyLayerStyle(view);
}

void setBorder(QWidget *view, const QColor &color, double width)
{
    view->setProperty("borderColor", color);
    view->setProperty("borderWidth", width);
    applyLayerStyle(view);
}

void setMasksToBounds(QWidget *view, bool masks)
{
    view->setProperty("masksToBounds", masks);
    // The keeper stays after masking is turned off again.
    if (masks)
        keepLayer(view);
    applyMask(view);
}

void setShadow(QWidget *view, const QColor &color, double opacity, const QSizeF &offset, double blurRadius)
{
    // A widget holds one graphics effect. An existing shadow is adjusted in place; an effect of
    // another kind is replaced, and Qt deletes it.
    auto *effect = qobject_cast<QGraphicsDropShadowEffect *>(view->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsDropShadowEffect(view);
        view->setGraphicsEffect(effect);
    }
    QColor shadow = color;
    // The opacity multiplies the colour's own alpha: 0.5 on a half-transparent colour gives 0.25.
    shadow.setAlphaF(float(std::clamp(opacity, 0.0, 1.0) * color.alphaF()));
    effect->setColor(shadow);
    effect->setOffset(offset.width(), offset.height());
    effect->setBlurRadius(blurRadius);
}

QImage viewshot(QWidget *view)
{
    const double screen = Fenwold::Screen::screenScale();
    // Scales up to 1.5 are drawn at 1; a scale of 2 is kept, so a 100 x 50 view gives 200 x 100
    // pixels.
    const double scale = screen > 1.5 ? screen : 1.0;
    QImage image = Fenwold::Image::transparentImage(QSizeF(size(view)), scale);
    if (image.isNull())
        return {};
    QPainter painter(&image);
    // Without the window background flag, areas that nothing paints stay transparent.
    view->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    // Ends painting before the image is handed back, while the painter object still exists.
    painter.end();
    return image;
}

QImage screenshot(QWidget *view)
{
    return viewshot(view);
}

} // namespace Fenwold::View
