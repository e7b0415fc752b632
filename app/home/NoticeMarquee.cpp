/*
 * Moves a label across the strip in endless passes. run() measures the text and fixes the two end
 * positions and the duration, startPass() animates between them, and the end of one pass starts
 * the next. A changed text or font needs another run(), since a pass reuses the stored figures.
 */
#include "NoticeMarquee.h"

#include "ClockAnimation.h"
#include "HomeFigures.h"

#include <QFontMetrics>
#include <algorithm>
#include <QLabel>

namespace {
// A zero-second pass (fewer characters than the frequency) would restart without end.
constexpr int kShortestPassSeconds = 1;
}

NoticeMarquee::NoticeMarquee(QLabel *label, QWidget *strip, QWidget *leftPart, QWidget *screen, QObject *parent)
    : QObject(parent), m_label(label), m_strip(strip), m_leftPart(leftPart), m_screen(screen), m_animation(new ClockAnimation(this))
{
    // The text runs through the strip from its right edge: named for those who look at layouts.
    if (label && label->objectName().isEmpty())
        label->setObjectName(QStringLiteral("noticeMarqueeText"));
}

void NoticeMarquee::run(const QString &frequencyText)
{
    if (!m_label || !m_strip || !m_leftPart || !m_screen)
        return;
    const QString text = m_label->text();
    if (text.isEmpty()) {
        stop();
        emit textNeeded();
        return;
    }
    const int width = QFontMetrics(m_label->font()).horizontalAdvance(text);
    // QRect::right() is the last pixel inside, so a part covering pixels 0 to 39 gives an edge of
    // 40.
    const int leftEdge = m_leftPart->geometry().right() + 1;
    m_fromX = m_screen->width();
    // With that edge and a text 200 wide the label ends at -160, its right end just at the edge.
    // From a screen 320 wide it travels 480, and halfway it stands at 80.
    m_toX = leftEdge - width;
    m_label->setGeometry(m_fromX, 0, width, m_label->height());
    m_duration = std::max(kShortestPassSeconds,
                          HomeFigures::marqueeDurationSeconds(text.size(), frequencyText, double(m_strip->width() - leftEdge)));
    startPass();
}

void NoticeMarquee::startPass()
{
    if (m_label)
        m_label->move(m_fromX, m_label->y());
    QPointer<NoticeMarquee> self(this);
    m_animation->start(
        m_duration * 1000, QEasingCurve::Linear,
        [self](qreal progress) {
            if (self && self->m_label)
                self->m_label->move(self->m_fromX + qRound((self->m_toX - self->m_fromX) * progress), self->m_label->y());
        },
        [self] {
            // The callbacks hold a guarded pointer, so one that runs after the marquee is gone
            // does nothing.
            if (self)
                self->startPass();
        });
}

void NoticeMarquee::stop()
{
    m_animation->stop();
}

bool NoticeMarquee::isRunning() const
{
    return m_animation->isRunning();
}
