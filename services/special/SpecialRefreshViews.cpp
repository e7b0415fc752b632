/*
 * Draws the header and footer of a pull-to-refresh list and turns scroll events into refresh and
 * load-more signals. The header passes the list's offset, drag flag and inset to
 * EGORefreshHeaderLogic, and apply() carries out the step it gets back. The footer has its own
 * state, and a load can start only from Idle. Neither view fetches data: the owner reacts to the
 * signals and reports the end through endRefreshing() or endLoading(), since the Loading state
 * blocks beginRefreshing() and beginLoading() until then.
 */
#include "SpecialRefreshViews.h"

#include "Label.h"
#include "ScrollView.h"

#include <QMouseEvent>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace {
const QColor kTextColor(87, 108, 137);

Label *makeLabel(QWidget *parent, int pointSize, bool bold)
{
    auto *label = new Label(parent);
    QFont font = label->font();
    font.setPixelSize(pointSize);
    font.setBold(bold);
    label->setFont(font);
    label->setTextColor(kTextColor);
    label->setBackgroundColor(Qt::transparent);
    label->setTextAlignment(Qt::AlignCenter);
    return label;
}
} // namespace

SpecialRefreshHeaderView::SpecialRefreshHeaderView(const QRectF &frame, QWidget *parent)
    : QWidget(parent)
{
    setGeometry(frame.toRect());
    const int w = int(frame.width());
    const int h = int(frame.height());
    m_lastUpdatedLabel = makeLabel(this, 12, false);
    // Both lines hang from the bottom edge: in a frame 60 high the status line starts at y 12 and
    // this one at y 30.
    m_lastUpdatedLabel->setGeometry(0, h - 30, w, 20);
    m_statusLabel = makeLabel(this, 13, true);
    m_statusLabel->setGeometry(0, h - 48, w, 20);
    // Needs both labels, because setState() writes to each of them.
    setState(EGOOPullRefreshNormal);
}

QString SpecialRefreshHeaderView::lastUpdatedText(const std::optional<QDateTime> &time)
{
    if (!time)
        return u"最后更新：无记录"_s;
    return u"最后更新：%1"_s.arg(time->toString(u"yyyy-MM-dd HH:mm"_s));
}

void SpecialRefreshHeaderView::setState(int state)
{
    m_state = state;
    switch (state) {
    case EGOOPullRefreshPulling: m_statusLabel->setText(releaseText()); break;
    case EGOOPullRefreshLoading: m_statusLabel->setText(refreshingText()); break;
    default: m_statusLabel->setText(pullText()); break;
    }
    m_lastUpdatedLabel->setText(lastUpdatedText(m_lastUpdated));
}

void SpecialRefreshHeaderView::apply(const EGORefreshHeaderLogic::Step &step, ScrollView *scrollView)
{
    QPointer<SpecialRefreshHeaderView> self(this);
    QPointer<ScrollView> list(scrollView);
    if (step.state)
        setState(*step.state);
    if (step.topInset && list) {
        Geometry::EdgeInsets inset = list->contentInset();
        inset.top = *step.topInset;
        list->setContentInset(inset);
    }
    // Sent last, so a slot that calls endRefreshing() at once finds the new state and inset
    // already in place. The QPointer is null if the header was destroyed by the steps above.
    if (step.triggerRefresh && self)
        emit refreshTriggered();
}

void SpecialRefreshHeaderView::scrollViewDidScroll(ScrollView *scrollView)
{
    if (!scrollView)
        return;
    apply(EGORefreshHeaderLogic::didScroll(m_state, scrollView->contentOffset().y(), scrollView->isDragging(),
                                           scrollView->contentInset().top, [this] { return isRefreshing(); }),
          scrollView);
}

void SpecialRefreshHeaderView::scrollViewDidEndDragging(ScrollView *scrollView)
{
    if (!scrollView)
        return;
    apply(EGORefreshHeaderLogic::didEndDragging(scrollView->contentOffset().y(), isRefreshing()), scrollView);
}

void SpecialRefreshHeaderView::beginRefreshing(ScrollView *scrollView)
{
    if (!scrollView || isRefreshing())
        return;
    // The offset must move first: scrollViewDidEndDragging() reads it back from the list to decide
    // whether to refresh.
    scrollView->setContentOffset(QPointF(scrollView->contentOffset().x(), EGORefreshHeaderLogic::triggerOffset));
    scrollViewDidEndDragging(scrollView);
}

void SpecialRefreshHeaderView::endRefreshing(ScrollView *scrollView, bool updated)
{
    // Stored before setState(), which rewrites the last-update line from this value.
    if (updated)
        m_lastUpdated = QDateTime::currentDateTime();
    // Outside a refresh the list's inset is left alone; without a list only the labels go back to
    // normal.
    if (scrollView && m_state == EGOOPullRefreshLoading) {
        Geometry::EdgeInsets inset = scrollView->contentInset();
        inset.top = 0;
        scrollView->setContentInset(inset);
    }
    setState(EGOOPullRefreshNormal);
}

SpecialLoadMoreFooterView::SpecialLoadMoreFooterView(const QRectF &frame, QWidget *parent)
    : QWidget(parent)
{
    setGeometry(frame.toRect());
    m_label = makeLabel(this, 13, false);
    m_label->setGeometry(rect());
    setState(State::Idle);
}

void SpecialLoadMoreFooterView::setState(State state)
{
    m_state = state;
    m_label->setText(state == State::Loading ? loadingText() : state == State::Idle ? idleText() : QString());
}

void SpecialLoadMoreFooterView::beginLoading()
{
    if (isHidden() || m_state != State::Idle)
        return;
    // The state changes before the signal, so the many scroll events of one drag ask for more only
    // once.
    setState(State::Loading);
    emit loadMoreTriggered();
}

void SpecialLoadMoreFooterView::endLoading()
{
    // NoMoreData is kept, so the owner may report it before calling endLoading().
    if (m_state == State::Loading)
        setState(State::Idle);
}

void SpecialLoadMoreFooterView::resetNoMoreData()
{
    if (m_state == State::NoMoreData)
        setState(State::Idle);
}

void SpecialLoadMoreFooterView::scrollViewDidScroll(ScrollView *scrollView)
{
    if (scrollView && scrollView->isDragging() && scrollView->contentOffset().y() > 0
        && scrollView->isScrolledPastContentEnd())
        beginLoading();
}

void SpecialLoadMoreFooterView::mouseReleaseEvent(QMouseEvent *event)
{
    // Letting go outside the footer cancels the tap.
    if (rect().contains(event->position().toPoint()))
        beginLoading();
    QWidget::mouseReleaseEvent(event);
}
