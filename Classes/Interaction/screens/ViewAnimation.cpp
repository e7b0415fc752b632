/*
 * Puts borrowed widgets over the key window as pop-ups, each with a dimming mask and an entry on
 * one stack shared by the whole program. showView pushes the entry and enter() animates it; the
 * hide calls pass through maskViewTouch to leave(), which ends in removeMaskViewAndDisplay. An
 * animation is a list of steps that move the scale and mask alpha kept in the entry, and
 * applyState carries those values to the widgets. Entrance and exit work on the top entry, so an
 * entry has to be pushed before its entrance starts.
 */
#include "ViewAnimation.h"

#include "AppWindow.h"
#include "ClockAnimation.h"

#include <QGraphicsEffect>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <vector>

namespace {

// Serves as the "closed" scale in place of 0, at which the painter's matrix could not be inverted.
// A side of 160 shrinks to 160 * 0.007 = 1.12 pixels.
constexpr qreal kFlat = 0.007;

// Paints the view scaled about its centre.
class ScaleEffect : public QGraphicsEffect
{
public:
    explicit ScaleEffect(QObject *parent = nullptr)
        : QGraphicsEffect(parent)
    {
    }
    void setScale(const QSizeF &scale)
    {
        m_scale = scale;
        update();
    }

protected:
    QRectF boundingRectFor(const QRectF &rect) const override
    {
        // The margin of 5% a side leaves room for a scale up to 1.1. At a side of 160 that is 8
        // pixels, while the largest step, 1.05, needs 4; a step beyond 1.1 would be clipped.
        const qreal dx = rect.width() * 0.05, dy = rect.height() * 0.05;
        return rect.adjusted(-dx, -dy, dx, dy);
    }
    void draw(QPainter *painter) override
    {
        QPoint offset;
        const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
        const QPointF centre = sourceBoundingRect(Qt::LogicalCoordinates).center();
        painter->save();
        // The transforms act on a point in reverse order: centre to origin, scale, back. With the
        // centre at (80, 80) and scale 0.5, the corner (0, 0) lands on (40, 40) and the centre
        // stays put.
        painter->translate(centre);
        painter->scale(m_scale.width(), m_scale.height());
        painter->translate(-centre);
        painter->drawPixmap(offset, pixmap);
        painter->restore();
    }

private:
    QSizeF m_scale = QSizeF(1, 1);
};

// The dimming control behind a pop-up; a tap on it is reported.
class MaskControl : public QWidget
{
public:
    MaskControl(QWidget *parent, std::function<void()> tapped)
        : QWidget(parent)
        , m_tapped(std::move(tapped))
    {
        setProperty("toolkitOverlay", true);
    }
    void setAlpha(qreal alpha)
    {
        m_alpha = alpha;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QColor black(Qt::black);
        black.setAlphaF(float(qBound<qreal>(0, m_alpha, 1)));
        painter.fillRect(rect(), black);
    }
    // Accepting the press keeps it from reaching the window below and makes this widget the
    // receiver of the matching release.
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // A press that is dragged off the mask before release does not count as a tap.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_tapped)
            m_tapped();
    }

private:
    std::function<void()> m_tapped;
    qreal m_alpha = 0;
};

// One leg of an animation: its duration, and the scale and mask alpha reached at its end.
struct Step
{
    int ms;
    QSizeF scale;
    qreal alpha;
};

// Entries are held by pointer, so the raw ViewInfo pointers kept in callbacks stay valid when the
// vector grows or shifts.
std::vector<std::unique_ptr<ViewInfo>> &stack()
{
    static std::vector<std::unique_ptr<ViewInfo>> infos;
    return infos;
}

ViewInfo *top()
{
    return stack().empty() ? nullptr : stack().back().get();
}

// Compares addresses and never reads through `info`, so it may be asked about an entry that has
// already been removed.
bool onStack(const ViewInfo *info)
{
    for (const auto &i : stack()) {
        if (i.get() == info)
            return true;
    }
    return false;
}

void applyState(ViewInfo *info)
{
    if (auto *mask = dynamic_cast<MaskControl *>(info->maskView.data()))
        mask->setAlpha(info->maskAlpha);
    QWidget *view = info->displayView;
    if (!view)
        return;
    // QSizeF compares with a tolerance, so rounding in the last animation frame still counts as
    // full size. The effect is then dropped and the view paints directly.
    if (info->scale == QSizeF(1, 1)) {
        if (dynamic_cast<ScaleEffect *>(view->graphicsEffect()))
            view->setGraphicsEffect(nullptr);
        return;
    }
    auto *effect = dynamic_cast<ScaleEffect *>(view->graphicsEffect());
    if (!effect) {
        effect = new ScaleEffect;
        // The view owns the effect from here and deletes it when another one, or null, is set.
        view->setGraphicsEffect(effect);
    }
    effect->setScale(info->scale);
}

// Runs the steps one after the other from the pop-up's present state, then `done`.
void runSteps(ViewInfo *info, QList<Step> steps, std::function<void()> done)
{
    if (steps.isEmpty()) {
        if (done)
            done();
        return;
    }
    const Step step = steps.takeFirst();
    const QSizeF fromScale = info->scale;
    const qreal fromAlpha = info->maskAlpha;
    const qreal toAlpha = step.alpha < 0 ? fromAlpha : step.alpha; // below 0: the mask stays
    // Both ends are fixed before the start, so halfway (p = 0.5) from 0.007 to 1 the scale is
    // 0.5035. The finish callback passes the remaining steps to a new call, one fewer each time,
    // until the list is empty and `done` runs.
    info->animation->start(
        step.ms, QEasingCurve::InOutQuad,
        [info, step, fromScale, fromAlpha, toAlpha](qreal p) {
            info->scale = QSizeF(fromScale.width() + (step.scale.width() - fromScale.width()) * p,
                                 fromScale.height() + (step.scale.height() - fromScale.height()) * p);
            info->maskAlpha = fromAlpha + (toAlpha - fromAlpha) * p;
            applyState(info);
        },
        [info, steps, done]() { runSteps(info, steps, done); });
}

// Puts the most recent pop-up's view into the window in front of its mask, flat, and runs the
// entrance; the show block follows the last step.
void enter(const QList<Step> &steps)
{
    ViewInfo *info = top();
    QWidget *window = Animation::View::getTopView();
    if (!info || !info->displayView || !window)
        return;
    QWidget *view = info->displayView;
    // setParent hides the widget and makes its geometry relative to the new parent, so the frame
    // and show() have to come after it.
    view->setParent(window);
    view->setProperty("toolkitOverlay", true);
    view->setGeometry(info->displayRect.toAlignedRect());
    view->show();
    view->raise();
    info->scale = QSizeF(kFlat, kFlat);
    applyState(info);
    runSteps(info, steps, [info]() {
        if (info->showBlock)
            info->showBlock(true);
    });
}

void leave(const QList<Step> &steps)
{
    ViewInfo *info = top();
    if (!info)
        return;
    info->hiding = true;
    runSteps(info, steps, [info]() {
        // The block runs before the view leaves; it may not take the pop-up down itself.
        if (std::function<void(bool)> block = info->hideBlock)
            block(true);
        // The block can run any code, including a removal of this entry, so the entry is looked up
        // again before it is used.
        if (onStack(info))
            Animation::View::removeMaskViewAndDisplay(info);
    });
}

bool validType(int type)
{
    return type == 0 || type == 1;
}

} // namespace

ViewInfo::ViewInfo()
    : animation(std::make_unique<ClockAnimation>())
{
}

// Defined here because unique_ptr needs the complete ClockAnimation to delete it, and the header
// only declares that class.
ViewInfo::~ViewInfo() = default;

namespace Animation::View {

QWidget *getTopView()
{
    return AppWindow::keyWindow();
}

void showView(QWidget *view, int aType, const QRectF &finalRect, std::function<void(bool)> completion)
{
    // With no view, no window or a type other than 0 and 1 nothing is shown and the completion is
    // not called.
    QWidget *window = getTopView();
    if (!view || !window || !validType(aType))
        return;
    auto info = std::make_unique<ViewInfo>();
    info->displayView = view;
    info->aType = aType;
    info->displayRect = finalRect;
    info->showBlock = std::move(completion);
    ViewInfo *raw = info.get();
    auto *mask = new MaskControl(window, [raw] {
        if (onStack(raw) && raw->maskCanTouch)
            maskViewTouch();
    });
    mask->setGeometry(window->rect());
    mask->show();
    // The mask is raised before enter() raises the view; the other order would leave the view
    // dimmed behind it.
    mask->raise();
    info->maskView = mask;
    stack().push_back(std::move(info));
    if (aType == 0)
        showTV();
    else
        showPopping();
}

void hideViewByCompletion(std::function<void(bool)> completion)
{
    // An empty completion leaves a block stored earlier in place. With no pop-up up, the
    // completion is dropped without being called.
    if (ViewInfo *info = top(); info && completion)
        info->hideBlock = std::move(completion);
    // The maskCanTouch flag is tested only in the mask's tap callback, so hiding from code works
    // on a pop-up that ignores taps.
    maskViewTouch();
}

void hideViewByType(int aType, std::function<void(bool)> completion)
{
    if (!validType(aType))
        return;
    if (ViewInfo *info = top()) {
        if (completion)
            info->hideBlock = std::move(completion);
        // The exit follows this type, so a pop-up shown in TV style can leave in popping style.
        info->aType = aType;
    }
    maskViewTouch();
}

void hideView()
{
    hideViewByCompletion({});
}

void setTopMaskViewCanTouch(bool canTouch)
{
    if (ViewInfo *info = top())
        info->maskCanTouch = canTouch;
}

namespace {
void hideTop()
{
    ViewInfo *info = top();
    if (!info)
        return;
    if (info->aType == 0)
        hideTV();
    else
        hidePopping();
}
} // namespace

void maskViewTouch()
{
    hideTop();
}

void removeMaskViewAndDisplay(ViewInfo *info)
{
    auto &infos = stack();
    auto it = std::find_if(infos.begin(), infos.end(), [info](const auto &i) { return i.get() == info; });
    if (it == infos.end())
        return;
    // The entry leaves the stack first and is freed on return, so anything triggered below no
    // longer finds it there.
    std::unique_ptr<ViewInfo> owned = std::move(*it);
    infos.erase(it);
    owned->animation->stop();
    // Removal is reached from the animation's own finish callback, so the object must outlive this
    // call; deleteLater postpones its end to the event loop.
    owned->animation.release()->deleteLater();
    // Back at full size, applyState removes the scale effect, and the owner gets its view
    // undistorted.
    owned->scale = QSizeF(1, 1);
    applyState(owned.get());
    if (QWidget *view = owned->displayView) {
        view->hide();
        view->setProperty("toolkitOverlay", QVariant());
        view->setParent(nullptr);
    }
    if (QWidget *mask = owned->maskView) {
        mask->hide();
        mask->deleteLater();
    }
}

void showTV()
{
    // The view opens as a thin horizontal line over 200 ms, then grows to full height over 300 ms.
    enter({{200, QSizeF(1, kFlat), 0.1}, {300, QSizeF(1, 1), 0.2}});
}

void hideTV()
{
    // The entrance backwards: the height collapses with the mask unchanged, then the line shrinks
    // to a point as the mask fades out.
    leave({{200, QSizeF(1, kFlat), -1}, {300, QSizeF(kFlat, kFlat), 0}});
}

void showPopping()
{
    // Overshoots to 1.05, dips to 0.95 and settles at 1, in 700 ms altogether; the mask is at full
    // strength after the first step.
    enter({{300, QSizeF(1.05, 1.05), 0.2}, {200, QSizeF(0.95, 0.95), 0.2}, {200, QSizeF(1, 1), 0.2}});
}

void hidePopping()
{
    leave({{300, QSizeF(kFlat, kFlat), 0}});
}

QList<ViewInfo *> viewInfoStack()
{
    // The pointers are borrowed and valid only until the pop-up concerned is removed.
    QList<ViewInfo *> list;
    for (const auto &i : stack())
        list.append(i.get());
    return list;
}

} // namespace Animation::View
