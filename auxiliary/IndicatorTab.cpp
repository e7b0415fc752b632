/*
 * Builds a row of equal tabs, each made of a title label with a button over it, and slides a
 * marker to the chosen one. The constructor creates everything in one pass and ends by selecting
 * the first tab. A click and setSelctedIndex both go through onTabBtnClick, which recolours the
 * titles, starts the slide and tells the delegate. Buttons and labels sit in parallel lists, so a
 * single index serves both.
 */
#include "IndicatorTab.h"

#include "Button.h"
#include "ClockAnimation.h"
#include "FenwoldColor.h"
#include "FenwoldImage.h"
#include "FenwoldLabel.h"
#include "FenwoldView.h"
#include "ImageView.h"
#include "Label.h"

namespace {
void setPattern(QWidget *view, const QString &image)
{
    Fenwold::View::setBackgroundPattern(view, Fenwold::Image::pixmapNamed(image));
}
} // namespace

IndicatorTab::IndicatorTab(const QRect &frame, const QStringList &titles, bool defaultGap, QWidget *parent)
    : QWidget(parent)
    , m_titleArray(titles)
{
    setGeometry(frame);
    initTabsWithDefaultGap(defaultGap);
}

void IndicatorTab::initTabsWithDefaultGap(bool gap)
{
    const int n = int(m_titleArray.size());
    // Without titles there is nothing to divide the width by and no first tab to select, so the
    // strip stays empty and m_indicator stays null.
    if (n == 0)
        return;
    const qreal w = qreal(width()) / n;
    const int h = height();
    m_curSelectedIndex = 0;
    setPattern(this, QStringLiteral("tabbar"));
    for (int i = 0; i < n; ++i) {
        // Each edge is rounded from the exact fraction, so rounding errors don't add up: 320 wide
        // with 3 tabs gives x = 0, 107 and 213, each 107 wide.
        const QRect frame(qRound(w * i), 0, qRound(w), h);
        if (gap && i >= 1) {
            auto *line = new ImageView(Fenwold::Image::pixmapNamed(QStringLiteral("gapline")), this);
            line->setObjectName(QStringLiteral("gapline"));
            line->setGeometry(qRound(w * i), 0, 2, h);
        }
        ::Label *label = Fenwold::Label::labelDefaultWithFrame(frame);
        label->setParent(this);
        label->setText(m_titleArray.at(i));
        label->setTextAlignment(Qt::AlignCenter);
        auto *button = new Button(this);
        button->setGeometry(frame);
        button->setTag(kTagBase + i);
        connect(button, &QAbstractButton::clicked, this, [this, button]() { onTabBtnClick(button); });
        m_tabs << button;
        m_titleLabels << label;
    }
    m_indicator = new QWidget(this);
    m_indicator->setGeometry(0, 0, qRound(w), h);
    setPattern(m_indicator, QStringLiteral("tab_indicator"));
    m_indicator->raise();
    onTabBtnClick(m_tabs.first());
}

void IndicatorTab::setSelctedIndex(int index)
{
    if (index < 0 || index >= m_titleArray.size() || index >= m_tabs.size())
        return;
    onTabBtnClick(m_tabs.at(index));
}

void IndicatorTab::onTabBtnClick(Button *button)
{
    // The old title turns black before the new one is coloured, so choosing the current tab again
    // leaves it highlighted.
    if (m_curSelectedIndex >= 0 && m_curSelectedIndex < m_titleLabels.size())
        m_titleLabels.at(m_curSelectedIndex)->setTextColor(Qt::black);
    const int index = button->tag() - kTagBase;
    if (index < 0 || index >= m_titleLabels.size())
        return;
    m_titleLabels.at(index)->setTextColor(Fenwold::Color::colorWithHexString(QStringLiteral("#005E15")));
    m_curSelectedIndex = index;
    // A slide still running is stopped so that two animations don't move the marker at once; the
    // new one starts from wherever the marker is now.
    if (m_slide)
        m_slide->stop();
    const int fromX = m_indicator->x();
    const int toX = index * m_indicator->width();
    QPointer<QWidget> indicator = m_indicator;
    m_slide = ClockAnimation::start(
        this, kSlideMsec,
        [indicator, fromX, toX](qreal p) {
            if (indicator)
                indicator->move(qRound(fromX + (toX - fromX) * p), 0);
        },
        {}, QEasingCurve::InOutQuad);
    if (IndicatorTabDelegate *d = m_delegate.get())
        d->indicatorTabSelectedIndex(this, index);
}
