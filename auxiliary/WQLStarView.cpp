/*
 * Draws a rating as two layers: a fixed row of empty stars, and above it a clipping widget holding
 * filled stars. The constructor derives star size and points per star, which setCommentPoint turns
 * into a clip width. Both layers share m_starOffset, so setStarAliment moves them together and
 * works before or after a rating is set.
 */
#include "WQLStarView.h"

#include "FenwoldImage.h"
#include "FenwoldView.h"
#include "ImageView.h"

#include <cmath>

WQLStarView::WQLStarView(const QRect &frame, int totalStar, qreal totalPoint, int starSpace, QWidget *parent)
    : QWidget(parent)
{
    setGeometry(frame);
    const int n = qMax(0, totalStar);
    // The smaller of the height and the width left per star: a 200x32 frame with 5 stars and
    // spacing 5 gives min(32, (200 - 20) / 5 = 36) = 32.
    m_starHeight = n > 0 ? qMin<qreal>(frame.height(), (frame.width() - (n - 1) * qreal(starSpace)) / n) : 0;
    m_singlePoint = n > 0 ? totalPoint / n : 0;
    m_maxPoints = int(std::trunc(totalPoint));
    m_spaceWidth = starSpace;
    m_totalNumber = n;
    loadCustomViewWithTotal(n);
}

void WQLStarView::placeStar(QWidget *star, qreal x) const
{
    star->setGeometry(qRound(x), qRound(height() - m_starHeight), qRound(m_starHeight), qRound(m_starHeight));
}

void WQLStarView::loadCustomViewWithTotal(int total)
{
    for (int i = 0; i < total; ++i) {
        auto *star = new ImageView(Fenwold::Image::pixmapNamed("starBackImage"), this);
        placeStar(star, i * (m_starHeight + m_spaceWidth));
        Fenwold::View::setTag(star, starBaseTag + i);
        m_emptyStars << star;
    }
}

void WQLStarView::setCommentPoint(qreal point)
{
    m_commentPoint = point;
    if (m_singlePoint <= 0)
        return;
    const qreal shown = qMin(point, qreal(m_maxPoints));
    // With 2 points per star, 7 points give s = 3.5 and whole = 3, so the width is 3.5 * 32 + 3 *
    // 5 = 127, which cuts the fourth star in half.
    const qreal s = qMax<qreal>(0, shown / m_singlePoint);
    const int whole = int(std::trunc(s));
    m_filledWidth = s * m_starHeight + whole * m_spaceWidth;
    if (!m_starView) {
        m_starView = new QWidget(this); // clips its stars
        m_starView->setObjectName(QStringLiteral("starView"));
    }
    qDeleteAll(m_starView->findChildren<ImageView *>(Qt::FindDirectChildrenOnly));
    const int count = whole + (s > whole ? 1 : 0);
    for (int i = 0; i < count; ++i) {
        auto *star = new ImageView(Fenwold::Image::pixmapNamed("starImage"), m_starView);
        star->setGeometry(qRound(i * (m_starHeight + m_spaceWidth)), 0, qRound(m_starHeight), qRound(m_starHeight));
        // Qt keeps a child hidden when it is added to an already visible parent, so later ratings
        // need this.
        star->show();
    }
    m_starView->setGeometry(qRound(m_starOffset), qRound(height() - m_starHeight), qRound(m_filledWidth),
                            qRound(m_starHeight));
    m_starView->raise();
    m_starView->show();
}

void WQLStarView::setStarAliment(int alignment)
{
    m_starAliment = alignment;
    // Five stars of 32 with spacing 5 take 180; in a width of 200 the offset is 10 centred and 20
    // at the right.
    const qreal row = m_totalNumber * m_starHeight + (m_totalNumber - 1) * m_spaceWidth;
    qreal offset = 0;
    if (alignment == 0)
        offset = 0;
    else if (alignment == 1)
        offset = (width() - row) / 2;
    else if (alignment == 2)
        offset = width() - row;
    else
        return;
    m_starOffset = offset;
    for (int i = 0; i < m_emptyStars.size(); ++i)
        placeStar(m_emptyStars.at(i), offset + i * (m_starHeight + m_spaceWidth));
    if (m_starView)
        m_starView->move(qRound(offset), m_starView->y());
}
