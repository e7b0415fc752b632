/*
 * Shows a short text in a bubble over another widget and removes it after a while. The static show
 * functions all lead to showTipViewWithTextInSuperViewCenter, which measures the text, creates the
 * tip as a child of its host and starts a timer. The timer calls dissTipView, which fades the tip
 * and deletes it; callers may do so earlier.
 */
#include "KZTipView.h"

#include "AppWindow.h"
#include "ClockAnimation.h"
#include "FenwoldAnimation.h"
#include "Clock.h"
#include "FenwoldImage.h"
#include "FenwoldScreen.h"
#include "Geometry.h"
#include "Label.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPointer>
#include <cmath>

namespace {

// Used both to measure the text and to draw it; if the two fonts differed, the bubble would not
// fit its text.
QFont tipFont()
{
    QFont font;
    font.setPixelSize(14);
    return font;
}

} // namespace

KZTipView::KZTipView(const QRect &frame, const QString &text, QWidget *parent)
    : QWidget(parent)
    , m_bg(Fenwold::Image::stretchable(Fenwold::Image::kzImageNamed(QStringLiteral("tipbg")), 10, 10))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    setGeometry(frame);
    m_label = new Label(text, this);
    // Needs the geometry set above. The 10 on each side matches the 20 added to the text size when
    // the tip is created.
    m_label->setGeometry(rect().adjusted(10, 10, -10, -10));
    m_label->setFont(tipFont());
    m_label->setTextColor(Qt::white);
    m_label->setTextAlignment(Qt::AlignCenter);
    m_label->setNumberOfLines(1);
}

QString KZTipView::text() const
{
    return m_label->text();
}

void KZTipView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    m_bg.draw(p, QRectF(rect()));
}

double KZTipView::alpha() const
{
    return Fenwold::Animation::widgetOpacity(this);
}

void KZTipView::setAlpha(double alpha)
{
    Fenwold::Animation::setWidgetOpacity(this, alpha);
}

QPointF KZTipView::defaultCenter()
{
    const QSize points = Geometry::deviceSize();
    const double scale = Fenwold::Screen::screenScale();
    // A screen of 320 x 568 points at scale 2 gives 640 x 1136 and so the centre (160, 284).
    const bool tall = std::lround(points.width() * scale) == 640 && std::lround(points.height() * scale) == 1136;
    return tall ? QPointF(160, 284) : QPointF(160, 240);
}

KZTipView *KZTipView::showTipViewWithTextInSuperViewCenter(const QString &text, QWidget *superView,
                                                          const QPointF &center)
{
    QWidget *host = superView ? superView : AppWindow::keyWindow();
    if (!host)
        return nullptr;
    const QFontMetricsF metrics(tipFont());
    const qreal width = qMin<qreal>(std::ceil(metrics.horizontalAdvance(text)), maxTextWidth);
    const qreal height = std::ceil(metrics.height());
    // A text 120.3 wide becomes 121 and the bubble 141; one of 500 is held at 300 and gives 320.
    const QSize size(int(width) + 20, int(height) + 20);
    const QPoint origin(int(std::lround(center.x() - size.width() / 2.0)),
                        int(std::lround(center.y() - size.height() / 2.0)));
    auto *tip = new KZTipView(QRect(origin, size), text, host);
    tip->show();
    tip->raise();
    QPointer<KZTipView> guard(tip);
    // The tip can be gone before the time is up, for instance along with its host; the guard is
    // then null and dissTipView returns.
    ClockTimer::singleShot(lifetime, tip, [guard]() { dissTipView(guard); });
    return tip;
}

KZTipView *KZTipView::showTipViewWithTextInSuperView(const QString &text, QWidget *superView)
{
    return showTipViewWithTextInSuperViewCenter(text, superView, defaultCenter());
}

KZTipView *KZTipView::showTipViewWithText(const QString &text)
{
    return showTipViewWithTextInSuperView(text, nullptr);
}

KZTipView *KZTipView::showTipViewWithTextCenter(const QString &text, const QPointF &center)
{
    return showTipViewWithTextInSuperViewCenter(text, nullptr, center);
}

void KZTipView::dissTipView(KZTipView *tip)
{
    // A second call, such as the timer after an early dismissal, must not start another fade.
    if (!tip || tip->m_dismissing)
        return;
    tip->m_dismissing = true;
    QPointer<KZTipView> guard(tip);
    ClockAnimation::start(
        tip, fadeDuration, [guard](double t) {
            if (guard)
                guard->setAlpha(1.0 - t);
        },
        [guard]() {
            if (!guard)
                return;
            guard->hide();
            // Deleted from the event loop, since this runs inside the callback of an animation
            // started on the tip itself.
            guard->deleteLater();
        });
}
