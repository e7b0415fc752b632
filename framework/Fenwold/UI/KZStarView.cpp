/*
 * Draws a rating row from image views and lights the first few, either at once or one per timer
 * tick. handleStarAnimated is the entry: it stops a running sequence, darkens the row and then
 * lights directly or starts the timer that drives handleStarWithAnimation. In each animated step
 * the real star is hidden while an enlarged copy plays over the window, so ending a grow early has
 * to bring the hidden star back.
 */
#include "KZStarView.h"

#include "Clock.h"
#include "ClockAnimation.h"
#include "FenwoldImage.h"
#include "FenwoldView.h"
#include "ImageView.h"

#include <algorithm>

namespace {
// Dynamic property on each star view that records its state, as isStarLit() reads it.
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
    // The growing copy is a child of the window, not of this row, so it would otherwise outlive
    // the row.
    delete m_grower;
}

QRect KZStarView::starFrame(int index) const
{
    const int margin = int(m_starMargin);
    // With height 20 and margin 4, star 2 starts at 2 * 20 + 2 * 4 = 48.
    return QRect(index * m_starHeight + index * margin, 0, m_starHeight, m_starHeight);
}

void KZStarView::setUP()
{
    m_starCount = std::max(1, m_starCount);
    m_starMargin = 4;
    const int n = m_starCount;
    // Margins lie just between stars: five stars of 20 take 100 + 16 = 116.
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
    // Does not check the index; callers keep it within the row.
    ImageView *star = m_stars.at(index);
    star->setImage(lit ? m_starLit : m_star);
    star->setProperty(litProperty, lit);
}

void KZStarView::clearStar()
{
    // Deleted before the loop, which shows every star again, including one hidden for its grow.
    delete m_grower;
    for (int i = 0; i < m_stars.size(); ++i) {
        setStarLit(i, false);
        m_stars.at(i)->setGeometry(starFrame(i));
        m_stars.at(i)->show();
    }
}

void KZStarView::stopTimer()
{
    if (!m_lightTimer)
        return;
    m_lightTimer->stop();
    // This can run inside the timer's own timeout, so the deletion is deferred.
    m_lightTimer->deleteLater();
    m_lightTimer = nullptr;
}

void KZStarView::handleStarAnimated(int count, bool animated)
{
    stopTimer();
    clearStar();
    // In a row of five, 9 becomes 5 and -1 becomes 0.
    m_lightStarCount = std::clamp(count, 0, m_starCount);
    if (animated) {
        // The first star lights one interval after the start. For three stars the ticks at 500,
        // 1000 and 1500 ms light them, and the one at 2000 ms stops the timer.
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
    // Grows about its centre to 1.5 times its size, then snaps back. The row would clip a grown
    // child, so a copy of the star grows over the window while the star itself waits hidden.
    // A grow still running ends here: its star shows again.
    if (m_grower) {
        delete m_grower;
        for (ImageView *s : std::as_const(m_stars))
            s->show();
    }
    ImageView *star = m_stars.at(index);
    // When the row is itself the window there is nothing to draw over, so the star just lights
    // without growing.
    QWidget *over = window() != this ? window() : nullptr;
    if (!over)
        return;
    auto *grower = new ImageView(over);
    grower->setImage(m_starLit);
    grower->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_grower = grower;
    const QRect rest(mapTo(over, starFrame(index).topLeft()), starFrame(index).size());
    grower->setGeometry(rest);
    grower->show();
    grower->raise();
    star->hide();
    // setUP() may delete the star during the grow, so the finishing step checks it first.
    QPointer<ImageView> shown(star);
    ClockAnimation::start(
        grower, growDuration, [grower, rest](double t) {
            // A star of 20 is 25 wide at half time and 30 at the end; recentring makes it grow
            // evenly to all sides.
            const double factor = 1.0 + 0.5 * t;
            const QSize size(int(rest.width() * factor), int(rest.height() * factor));
            QRect grown(QPoint(), size);
            grown.moveCenter(rest.center());
            grower->setGeometry(grown);
        },
        [grower, shown]() {
            if (shown)
                shown->show();
            grower->deleteLater();
        });
}
