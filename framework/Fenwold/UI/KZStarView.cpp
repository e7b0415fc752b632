#include "KZStarView.h"

#include "Clock.h"
#include "ClockAnimation.h"
#include "FenwoldImage.h"
#include "FenwoldView.h"
#include "ImageView.h"

#include <algorithm>

namespace {
const char *const litProperty = "kzStarLit";
}

KZStarView::KZStarView(double starHeight, int starCount, QWidget *parent)
    : QWidget(parent)
    , m_starCount(starCount)
    , m_starHeight(int(starHeight))
    , m_star(Fenwold::Image::pixmapNamed(QStringLiteral("ic_star")))
    , m_starLit(Fenwold::Image::pixmapNamed(QStringLiteral("ic_star_hl")))
{
    setUP();
}

KZStarView::~KZStarView()
{
    stopTimer();
}

QRect KZStarView::starFrame(int index) const
{
    const int margin = int(m_starMargin);
    return QRect(index * m_starHeight + index * margin, 0, m_starHeight, m_starHeight);
}

void KZStarView::setUP()
{
    m_starCount = std::max(1, m_starCount);
    m_starMargin = 4;
    const int n = m_starCount;
    Fenwold::View::setSize(this, QSize(m_starHeight * n + int(m_starMargin) * (n - 1), m_starHeight));
    qDeleteAll(m_stars);
    m_stars.clear();
    for (int i = 0; i < n; ++i) {
        auto *star = new ImageView(m_star, this);
        star->setGeometry(starFrame(i));
        star->setProperty(litProperty, false);
        star->show();
        m_stars.append(star);
    }
}

bool KZStarView::isStarLit(int index) const
{
    return index >= 0 && index < m_stars.size() && m_stars.at(index)->property(litProperty).toBool();
}

void KZStarView::setStarLit(int index, bool lit)
{
    ImageView *star = m_stars.at(index);
    star->setImage(lit ? m_starLit : m_star);
    star->setProperty(litProperty, lit);
}

void KZStarView::clearStar()
{
    for (int i = 0; i < m_stars.size(); ++i) {
        for (ClockAnimation *grow : m_stars.at(i)->findChildren<ClockAnimation *>())
            grow->stop();
        setStarLit(i, false);
        m_stars.at(i)->setGeometry(starFrame(i));
    }
}

void KZStarView::stopTimer()
{
    if (!m_lightTimer)
        return;
    m_lightTimer->stop();
    m_lightTimer->deleteLater();
    m_lightTimer = nullptr;
}

void KZStarView::handleStarAnimated(int count, bool animated)
{
    stopTimer();
    clearStar();
    m_lightStarCount = std::clamp(count, 0, m_starCount);
    if (animated) {
        m_currentLightStarIndex = 0;
        if (m_lightStarCount > 0) {
            m_lightTimer = new ClockTimer(this);
            m_lightTimer->setInterval(lightInterval);
            connect(m_lightTimer, &ClockTimer::timeout, this, &KZStarView::handleStarWithAnimation);
            m_lightTimer->start();
        }
        return;
    }
    for (int i = 0; i < m_lightStarCount; ++i)
        setStarLit(i, true);
    m_currentLightStarIndex = m_lightStarCount;
}

void KZStarView::handleStarWithAnimation()
{
    if (m_currentLightStarIndex >= m_lightStarCount) {
        stopTimer();
        return;
    }
    const int index = m_currentLightStarIndex++;
    setStarLit(index, true);
    // Grows about its centre to 1.5 times its size, then snaps back.
    ImageView *star = m_stars.at(index);
    const QRect rest = starFrame(index);
    QPointer<ImageView> guard(star);
    ClockAnimation::start(
        star, growDuration, [guard, rest](double t) {
            if (!guard)
                return;
            const double factor = 1.0 + 0.5 * t;
            const QSize size(int(rest.width() * factor), int(rest.height() * factor));
            QRect grown(QPoint(), size);
            grown.moveCenter(rest.center());
            guard->setGeometry(grown);
        },
        [guard, rest]() {
            if (guard)
                guard->setGeometry(rest);
        });
}
