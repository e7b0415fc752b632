#pragma once

#include <QList>
#include <QWidget>

class ImageView;

// A row of square stars showing a rating in points, filled to the exact fraction.
class WQLStarView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int starBaseTag = 6666;

    WQLStarView(const QRect &frame, int totalStar, qreal totalPoint, int starSpace, QWidget *parent = nullptr);

    qreal starHeight() const { return m_starHeight; }
    qreal spaceWidth() const { return m_spaceWidth; }
    int totalNumber() const { return m_totalNumber; }
    qreal singlePoint() const { return m_singlePoint; }
    int maxPoints() const { return m_maxPoints; }
    qreal starOffset() const { return m_starOffset; }

    qreal commentPoint() const { return m_commentPoint; }
    void setCommentPoint(qreal point);
    int starAliment() const { return m_starAliment; }
    void setStarAliment(int alignment);

    // The empty stars, in order, and the filled part (null before the first rating) with the
    // width it shows, in points.
    QList<ImageView *> emptyStars() const { return m_emptyStars; }
    QWidget *starView() const { return m_starView; }
    qreal filledWidth() const { return m_filledWidth; }
    qreal starX(int index) const { return m_starOffset + index * (m_starHeight + m_spaceWidth); }

private:
    void loadCustomViewWithTotal(int total);
    void placeStar(QWidget *star, qreal x) const;

    qreal m_starHeight = 0;
    qreal m_spaceWidth = 0;
    int m_totalNumber = 0;
    qreal m_singlePoint = 0;
    int m_maxPoints = 0;
    qreal m_starOffset = 0;
    qreal m_commentPoint = 0;
    int m_starAliment = 0;
    qreal m_filledWidth = 0;
    QList<ImageView *> m_emptyStars;
    QWidget *m_starView = nullptr;
};
