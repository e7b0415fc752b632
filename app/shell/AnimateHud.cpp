/*
 * Draws a loading display over a parent view and runs its whole life. The constructor builds
 * picture and label and starts the frame timer, but loads and measures nothing; the first paint or
 * a call for a child does that through ensureLaidOut(). From then on layoutContent() places the
 * children again when the parent resizes or an offset changes, and advanceFrame() swaps the
 * picture. hide() ends the display for good: it drops out of the lookups at once, fades if asked,
 * then deletes itself.
 */
#include "AnimateHud.h"

#include "Clock.h"
#include "ClockAnimation.h"
#include "FenwoldImage.h"
#include "ImageView.h"
#include "Label.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {
constexpr int kFrameCount = 3;
constexpr int kLabelGap = 4;
const QSize kCustomViewSize(60, 40);
} // namespace

AnimateHud::AnimateHud(QWidget *view)
    : QWidget(view)
{
    // Mouse events the display leaves unhandled stop here instead of going on to the view
    // underneath.
    setAttribute(Qt::WA_NoMousePropagation, true);
    // An explicit hide keeps the display hidden when its parent is shown later. The QWidget::
    // prefix matters: this class's own hide(bool) would release the display.
    QWidget::hide();

    m_customView = new ImageView(this);
    m_customView->resize(kCustomViewSize);
    m_customView->setContentMode(ImageView::ContentMode::Center);
    m_frames.resize(kFrameCount);

    m_label = new Label(QStringLiteral("加载中"), this);
    QFont font = m_label->font();
    font.setPixelSize(12);
    font.setBold(true);
    m_label->setFont(font);
    m_label->setTextColor(Qt::white);
    m_label->setTextAlignment(Qt::AlignHCenter);
    // Sized when laid out: a size given now keeps showing it from measuring the text.
    m_label->resize(0, 0);

    m_frameTimer = new ClockTimer(this);
    // Single shot because the delays differ: advanceFrame() works out the next one at each
    // wake-up.
    m_frameTimer->setSingleShot(true);
    connect(m_frameTimer, &ClockTimer::timeout, this, &AnimateHud::advanceFrame);
    // Must be set before advanceFrame(), which measures from it and arms the timer.
    m_animationStart = Clock::instance().nowMSecs();
    advanceFrame();

    if (view) {
        setGeometry(view->rect());
        view->installEventFilter(this);
    }
}

AnimateHud::~AnimateHud() = default;

AnimateHud *AnimateHud::showHUDAddedTo(QWidget *view)
{
    auto *hud = new AnimateHud(view);
    hud->setOpacity(0.6);
    hud->show(true);
    return hud;
}

AnimateHud *AnimateHud::showHUDAddedTo(QWidget *view, qreal xOffset, qreal yOffset)
{
    auto *hud = new AnimateHud(view);
    // Nothing is laid out yet, so the offsets are just stored here and the first paint uses them.
    hud->setXOffset(xOffset);
    hud->setYOffset(yOffset);
    hud->show(true);
    return hud;
}

QList<AnimateHud *> AnimateHud::allHUDsForView(QWidget *view)
{
    QList<AnimateHud *> out;
    if (!view)
        return out;
    for (AnimateHud *hud : view->findChildren<AnimateHud *>(QString(), Qt::FindDirectChildrenOnly)) {
        // A display that is fading out is still a child of the view. Skipping it lets a second
        // hide call reach the next display down.
        if (!hud->m_hidden)
            out.append(hud);
    }
    return out;
}

AnimateHud *AnimateHud::HUDForView(QWidget *view)
{
    const QList<AnimateHud *> all = allHUDsForView(view);
    // Qt keeps sibling widgets in stacking order and show() raises the display, so the last one is
    // on top.
    return all.isEmpty() ? nullptr : all.last();
}

bool AnimateHud::hideHUDForView(QWidget *view, bool animated)
{
    AnimateHud *hud = HUDForView(view);
    if (!hud)
        return false;
    hud->hide(animated);
    return true;
}

int AnimateHud::hideAllHUDsForView(QWidget *view, bool animated)
{
    const QList<AnimateHud *> all = allHUDsForView(view);
    // Hiding deletes through deleteLater() at the earliest, so the pointers in the list stay valid
    // throughout the loop.
    for (AnimateHud *hud : all)
        hud->hide(animated);
    return int(all.size());
}

void AnimateHud::show(bool animated)
{
    // A hidden display is already on its way to deletion and cannot be shown again.
    if (m_hidden)
        return;
    QWidget::show();
    raise();
    if (animated)
        fade(0, 1, {});
}

void AnimateHud::hide(bool animated)
{
    if (m_hidden)
        return;
    m_hidden = true;
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    // Deletion is deferred because this may run inside the callback of m_fade, which belongs to
    // this object. The timer is stopped first so that no frame change comes in between.
    const auto gone = [this] {
        m_frameTimer->stop();
        QWidget::hide();
        deleteLater();
    };
    // Starts from the opacity now drawn, so hiding during the fade-in does not jump. From 0.5 the
    // span is 0.5 and the fade takes 150 ms instead of 300.
    if (animated && isVisible())
        fade(shownOpacity(), 0, gone);
    else
        gone();
}

qreal AnimateHud::shownOpacity() const
{
    const auto *effect = qobject_cast<QGraphicsOpacityEffect *>(graphicsEffect());
    return effect ? effect->opacity() : 1;
}

void AnimateHud::fade(qreal from, qreal to, std::function<void()> done)
{
    if (!m_fade)
        m_fade = new ClockAnimation(this);
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(graphicsEffect());
    if (!effect) {
        // The widget owns the effect once it is set, so the raw pointer captured below is good
        // until the effect is replaced or removed.
        effect = new QGraphicsOpacityEffect(this);
        setGraphicsEffect(effect);
    }
    effect->setOpacity(from);
    const qreal span = qAbs(to - from);
    m_fade->start(
        int(fadeMsec * span), QEasingCurve::InOutQuad,
        [effect, from, to](qreal progress) { effect->setOpacity(from + (to - from) * progress); },
        [this, done = std::move(done)] {
            // Removing the effect also deletes it, and shownOpacity() then answers 1. After a
            // fade-out, `done` hides the widget in the same call, before it could be painted at
            // full strength.
            setGraphicsEffect(nullptr); // drawn plainly once faded in
            if (done)
                done();
        });
}

ImageView *AnimateHud::customView() const
{
    // A caller may ask before the first paint, so the delayed layout is made up here and the child
    // has its real place and picture.
    const_cast<AnimateHud *>(this)->ensureLaidOut();
    return m_customView;
}

Label *AnimateHud::label() const
{
    const_cast<AnimateHud *>(this)->ensureLaidOut();
    return m_label;
}

QString AnimateHud::labelText() const
{
    return m_label->text();
}

QFont AnimateHud::labelFont() const
{
    return m_label->font();
}

void AnimateHud::setXOffset(qreal offset)
{
    m_xOffset = offset;
    layoutContent();
    // The square is painted, not a child widget, so moving the children is not enough.
    update();
}

void AnimateHud::setYOffset(qreal offset)
{
    m_yOffset = offset;
    layoutContent();
    update();
}

QStringList AnimateHud::animationImageNames()
{
    QStringList names;
    for (int i = 1; i <= kFrameCount; ++i)
        names.append(QStringLiteral("bsk_common_waiting_%1").arg(i));
    return names;
}

// Each picture is read when it is first shown: a HUD hidden again within a third of a cycle reads
// one, a HUD never painted none.
QPixmap AnimateHud::frame(int index)
{
    if (index < 0 || index >= m_frames.size())
        return {};
    // A null entry means not loaded yet. Index 0 loads "bsk_common_waiting_1", as the names count
    // from 1.
    if (m_frames[index].isNull())
        m_frames[index] = Fenwold::Image::pixmapNamed(animationImageNames().value(index));
    return m_frames[index];
}

QRect AnimateHud::squareRect() const
{
    // The centring is rounded before the offset is added, and the sum is then cut to a whole
    // number: at width 375, 150.5 becomes 151, and an offset of 10.7 gives 161.
    const int x = int(std::round((width() - squareSide) / 2.0) + m_xOffset);
    const int y = int(std::round((height() - squareSide) / 2.0) + m_yOffset);
    return QRect(x, y, squareSide, squareSide);
}

void AnimateHud::paintEvent(QPaintEvent *)
{
    // The children are drawn after this, at the places given here.
    ensureLaidOut();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(squareRect()), cornerRadius, cornerRadius);
    painter.fillPath(path, QColor::fromRgbF(0, 0, 0, 0.6));
}

bool AnimateHud::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        layoutContent();
    }
    // The base class answers false, so the view still receives its own resize event.
    return QWidget::eventFilter(watched, event);
}

void AnimateHud::ensureLaidOut()
{
    if (m_laidOut)
        return;
    // Set before layoutContent(), which returns at once while this is false.
    m_laidOut = true;
    m_customView->setImage(frame(m_frame));
    layoutContent();
}

void AnimateHud::layoutContent()
{
    // Measuring the label loads its fonts (a Chinese one for the Chinese text): a display that is
    // not drawn yet, such as the one under the splash screen at launch, waits for its first paint,
    // and so does its picture.
    if (!m_laidOut)
        return;
    // The picture above the label, the pair centred on the square.
    const QRect square = squareRect();
    const QSize labelSize = m_label->sizeThatFits(QSize(squareSide, 0));
    const int total = kCustomViewSize.height() + kLabelGap + labelSize.height();
    // center() of an even-sided QRect falls one short of the middle: 36 for a side of 74 starting
    // at 0, hence the + 1. With a label 15 high the total is 59, so the pair starts 37 - 29 = 8
    // below the square's top.
    const int top = square.center().y() + 1 - total / 2;
    const int centreX = square.left() + squareSide / 2;
    m_customView->move(centreX - kCustomViewSize.width() / 2, top);
    m_label->setGeometry(centreX - labelSize.width() / 2, top + kCustomViewSize.height() + kLabelGap,
                         labelSize.width(), labelSize.height());
}

void AnimateHud::advanceFrame()
{
    // The frame follows the time since the start; the timer wakes at the next change.
    const qint64 elapsed = qMax<qint64>(0, Clock::instance().nowMSecs() - m_animationStart);
    // Counts the pictures passed since the start: 400 ms gives 400 * 3 / 500 = 2, the third
    // picture.
    const qint64 step = elapsed * kFrameCount / cycleMsec;
    const int frame = int(step % kFrameCount);
    if (frame != m_frame) {
        m_frame = frame;
        // Before the first layout only the index moves on, so no picture is loaded for a display
        // nobody has seen.
        if (m_laidOut)
            m_customView->setImage(this->frame(frame));
    }
    // Rounded up, since waking early would find the old step: changes fall at 167, 334 and 500 ms,
    // and at 166 ms the step is still 0.
    const qint64 nextChange = ((step + 1) * cycleMsec + kFrameCount - 1) / kFrameCount;
    m_frameTimer->start(int(nextChange - elapsed));
}
