/*
 * Shows items of differing heights in three columns, loading more at the bottom and refreshing
 * when pulled down. Scrolling drives calculateCell, which recycles cells that have left the view,
 * gives frames to new items through WaterFlowColumns and fetches cells from the data source.
 * Frames stay in m_cellDataArray by item index, while m_visibleDict holds the placed cells and
 * m_cacheArray the spare ones. The owner is asked for data through waterFlowNeedMoreViews and must
 * answer with refreshSuccessNoMoreData, which ends the loading state and lays out the new items.
 */
#include "KZWaterFlowView.h"

#include "Clock.h"
#include "KZFooterView.h"
#include "NotificationCenter.h"

#include <QMouseEvent>
#include <QScopedValueRollback>

namespace {
// Steps of the backward and forward fills that may place nothing before the fill gives up.
constexpr int fillMisses = 15;
} // namespace

// ---- KZWaterFlowCell

const QString KZWaterFlowCell::CellSelected = QStringLiteral("CellSelected");

KZWaterFlowCell::KZWaterFlowCell(int index, QWidget *parent)
    : QWidget(parent)
    , m_index(index)
{
}

void KZWaterFlowCell::touchesBegan()
{
    m_click = true;
}

void KZWaterFlowCell::touchesMoved()
{
    m_click = false;
}

void KZWaterFlowCell::touchesEnded()
{
    // Clears the flag while reading it, so one press selects at most once, and not at all after a
    // drag.
    if (!std::exchange(m_click, false))
        return;
    NotificationCenter::defaultCenter().post(CellSelected, static_cast<QObject *>(this),
                                             QVariantMap{{QStringLiteral("index"), m_index}});
}

// ---- WaterFlowColumns

WaterFlowColumns::WaterFlowColumns(qreal viewWidth)
    : m_width((viewWidth - 4 * gap) / 3)
{
}

void WaterFlowColumns::setBottoms(qreal left, qreal middle, qreal right)
{
    m_bottom[0] = left;
    m_bottom[1] = middle;
    m_bottom[2] = right;
}

int WaterFlowColumns::shortestColumn() const
{
    // Ties go to the column further left: equal bottoms give 0, while 60, 40, 40 gives 1.
    const qreal l = m_bottom[0], m = m_bottom[1], r = m_bottom[2];
    if (l <= m)
        return l <= r ? 0 : 2;
    return m <= r ? 1 : 2;
}

QRectF WaterFlowColumns::place(qreal height)
{
    const int column = shortestColumn();
    const QRectF frame(columnX(column), m_bottom[column], m_width, height);
    // The stored bottom already includes the gap, so it is the top of the next cell: a height of
    // 80 placed at 100 moves it to 180 plus the gap.
    m_bottom[column] += height + gap;
    return frame;
}

qreal WaterFlowColumns::tallest() const
{
    return qMax(m_bottom[0], qMax(m_bottom[1], m_bottom[2]));
}

bool WaterFlowColumns::allBelow(qreal y) const
{
    return m_bottom[0] > y && m_bottom[1] > y && m_bottom[2] > y;
}

void WaterFlowColumns::reset()
{
    setBottoms(gap, gap, gap);
}

int WaterFlowColumns::columnForX(qreal x) const
{
    int best = 0;
    for (int c = 1; c < 3; ++c) {
        // A frame doesn't record its column, so the nearest column start is taken instead of
        // comparing floating-point positions for equality.
        if (std::abs(columnX(c) - x) < std::abs(columnX(best) - x))
            best = c;
    }
    return best;
}

void WaterFlowColumns::rebuild(const QList<KZCellData> &cells)
{
    reset();
    for (const KZCellData &cell : cells) {
        const int column = columnForX(cell.frame().x());
        // Taking the maximum makes the result independent of the order of the cells. Adding the
        // gap matches what place() leaves behind, so new items continue as if the removed ones had
        // never been placed.
        m_bottom[column] = qMax(m_bottom[column], cell.frame().bottom() + gap);
    }
}

// ---- KZWaterFlowView

KZWaterFlowView::KZWaterFlowView(const QRectF &frame, QWidget *parent)
    : ScrollView(parent)
    , m_columns(frame.width())
{
    setGeometry(frame.toRect());
    const qreal w = frame.width();
    const qreal h = frame.height();
    setScrollDelegate(this);
    setShowsVerticalScrollIndicator(false);
    NotificationCenter::defaultCenter().addObserver(this, KZWaterFlowCell::CellSelected,
                                                    [this](const Notification &n) { cellSelected(n); });
    m_footerView = new KZFooterView(QRectF(0, 0, w, footerHeight), this);
    addContentSubview(m_footerView, QRectF(0, 0, w, footerHeight));
    m_footerView->hide();
    // Lies just above the content, so it comes into sight only when the view is pulled down past
    // its top.
    m_refreshHeaderView = new EGORefreshTableHeaderView(QRectF(0, -headerHeight, w, headerHeight), this);
    addContentSubview(m_refreshHeaderView, QRectF(0, -headerHeight, w, headerHeight));
    m_refreshHeaderView->setDelegate(this);
    // One footer taller than the view, so it can be scrolled even before there are cells.
    setContentSize(QSizeF(w, h + footerHeight));
}

KZWaterFlowView::~KZWaterFlowView()
{
    NotificationCenter::defaultCenter().removeObserver(this);
    setScrollDelegate(nullptr);
    // The header is a child widget and is destroyed only after this destructor has run, when this
    // object can no longer act as its delegate.
    m_refreshHeaderView->setDelegate(nullptr);
}

QString KZWaterFlowView::loadingMoreText()
{
    return QStringLiteral("正在加载数据");
}

QString KZWaterFlowView::noMoreDataText()
{
    return QStringLiteral("已加载全部数据");
}

QString KZWaterFlowView::moreDataText()
{
    return QStringLiteral("上拉加载更多数据");
}

QString KZWaterFlowView::loadErrorText()
{
    return QStringLiteral("加载出错，请重试");
}

int KZWaterFlowView::numberOfCells()
{
    WaterFlowViewDatasource *ds = m_datasource.get();
    return ds ? qMax(0, ds->cellsOfWaterFlowView()) : 0;
}

KZWaterFlowCell *KZWaterFlowView::dequeueReusableCell()
{
    m_reuse = !m_cacheArray.isEmpty();
    // The cell stays in the cache until it is placed.
    return m_reuse ? m_cacheArray.last() : nullptr;
}

bool KZWaterFlowView::placeCell(int index, const QRectF &frame)
{
    WaterFlowViewDatasource *ds = m_datasource.get();
    KZWaterFlowCell *cell = ds ? ds->waterFlowViewCellAtIndex(this, index) : nullptr;
    // The frame of the item remains, so a later pass of calculateCell can ask for the cell again.
    if (!cell)
        return false;
    // A reused cell still carries the index of its former item, and selection reports this number.
    cell->setIndex(index);
    m_cacheArray.removeOne(cell);
    addContentSubview(cell, frame);
    m_visibleDict.insert(index, cell);
    return true;
}

void KZWaterFlowView::takeOut(KZWaterFlowCell *cell)
{
    if (!cell)
        return;
    removeContentSubview(cell);
    cell->hide();
    m_cacheArray.append(cell);
}

void KZWaterFlowView::dropCellsFrom(int count)
{
    // The owner's count shrank: frames and cells beyond it belong to items that are gone.
    m_cellDataArray.resize(count);
    for (auto it = m_visibleDict.begin(); it != m_visibleDict.end();) {
        if (it.key() >= count) {
            takeOut(it.value());
            it = m_visibleDict.erase(it);
        } else {
            ++it;
        }
    }
    // The removed frames no longer count towards the column bottoms, so these are worked out again
    // from what is left.
    m_columns.rebuild(m_cellDataArray);
}

void KZWaterFlowView::calculateCell()
{
    // The data source and delegate are called from here. A nested pass would change m_visibleDict
    // and the columns while the outer one is working on them.
    if (m_calculating)
        return;
    QScopedValueRollback<bool> guard(m_calculating, true);
    const QPointF offset = contentOffset();
    // Nothing is made or recycled while the header is pulled down.
    if (offset.y() < 0)
        return;
    const int count = numberOfCells();
    if (m_cellDataArray.size() > count)
        dropCellsFrom(count);
    if (count == 0)
        return;
    const qreal w = width();
    const QRectF visible(offset, QSizeF(w, height()));
    const qreal visibleBottom = offset.y() + height();

    // Below the threshold, cells out of sight stay placed. Recycling comes before the steps that
    // request cells, so those can reuse what is freed here.
    if (m_visibleDict.size() >= recycleThreshold) {
        for (auto it = m_visibleDict.begin(); it != m_visibleDict.end();) {
            if (!m_cellDataArray.value(it.key()).frame().intersects(visible)) {
                takeOut(it.value());
                it = m_visibleDict.erase(it);
            } else {
                ++it;
            }
        }
    }

    // Frames are made in index order and only as far as needed. With the visible bottom at 480 and
    // columns at 500, 470 and 510 the middle one is still short, so another item is placed there.
    for (int i = int(m_cellDataArray.size()); i < count && !m_columns.allBelow(visibleBottom); ++i) {
        WaterFlowViewDelegate *d = m_delegate.get();
        const qreal h = d ? d->waterFlowViewWidthHeightAtIndex(this, m_columns.columnWidth(), i) : 0;
        const QRectF frame = m_columns.place(h);
        m_cellDataArray.append(KZCellData(frame, i));
        placeCell(i, frame);
    }

    // The keys are sorted, so these are the lowest and highest items placed. The three fills below
    // cover the items before, between and after them.
    const int smallest = m_visibleDict.isEmpty() ? 0 : m_visibleDict.firstKey();
    const int largest = m_visibleDict.isEmpty() ? 0 : m_visibleDict.lastKey();
    auto fill = [&](int j) {
        // True only if a cell was newly placed; being placed already or out of sight counts as a
        // miss for the caller.
        if (j < 0 || j >= m_cellDataArray.size() || m_visibleDict.contains(j))
            return false;
        const QRectF frame = m_cellDataArray.at(j).frame();
        return frame.intersects(visible) && placeCell(j, frame);
    };
    if (smallest >= 1) {
        int misses = 0;
        for (int j = smallest - 1; j >= 0; --j) {
            if (fill(j))
                continue;
            // Neighbouring indexes lie in different columns, so some misses are normal before a
            // visible item turns up. The sixteenth ends the search, except at the very top, where
            // it goes on down to item 0.
            if (misses >= fillMisses && offset.y() != 0)
                break;
            ++misses;
        }
    }
    // Closes holes left by recycling or by a data source that gave no cell earlier.
    for (int j = smallest; j <= largest; ++j)
        fill(j);
    int misses = 0;
    for (int j = largest + 1; j < m_cellDataArray.size(); ++j) {
        if (fill(j))
            continue;
        if (misses >= fillMisses)
            break;
        ++misses;
    }

    const qreal tallest = m_columns.tallest();
    // The height only grows here; doneLoadingTableViewData sets it back after a refresh.
    if (tallest > contentSize().height() - footerHeight)
        setContentSize(QSizeF(w, tallest + footerHeight));
    // The footer appears once every item has a frame, as only then is the end of the content
    // known.
    if (m_cellDataArray.size() == count) {
        setContentFrame(m_footerView, QRectF(0, tallest, w, footerHeight));
        m_footerView->show();
    } else {
        m_footerView->hide();
    }
}

void KZWaterFlowView::refreshSuccessNoMoreData(bool success, bool noMoreData)
{
    m_noMoreData = noMoreData;
    m_loadingmore = false;
    // Resets the content height, so it has to come before calculateCell, which enlarges it again
    // to fit the items.
    if (m_isRefreshing)
        doneLoadingTableViewData();
    if (!success)
        m_footerView->showTitleWithActivity(loadErrorText(), false);
    else
        m_footerView->showTitleWithActivity(noMoreData ? noMoreDataText() : moreDataText(), false);
    calculateCell();
}

void KZWaterFlowView::egoAutoRefresh()
{
    m_refreshHeaderView->egoAutoRefreshScrollView(this);
}

void KZWaterFlowView::clearData()
{
    m_noMoreData = false;
    for (KZWaterFlowCell *cell : std::as_const(m_visibleDict)) {
        removeContentSubview(cell);
        cell->hide();
        // Deletion waits for the event loop, because a refresh can start while an event is still
        // being handled.
        cell->deleteLater();
    }
    for (KZWaterFlowCell *cell : std::as_const(m_cacheArray))
        cell->deleteLater();
    m_visibleDict.clear();
    m_cacheArray.clear();
    m_cellDataArray.clear();
    m_columns.reset();
    m_footerView->hide();
}

void KZWaterFlowView::reloadTableViewDataSource()
{
    // Set before the delegate is called: an owner that answers at once through
    // refreshSuccessNoMoreData needs the flag to be up for the refresh to be ended.
    m_isRefreshing = true;
    clearData();
    if (WaterFlowViewDelegate *d = m_delegate.get())
        d->waterFlowNeedMoreViews(true);
}

void KZWaterFlowView::doneLoadingTableViewData()
{
    m_isRefreshing = false;
    m_refreshHeaderView->egoRefreshScrollViewDataSourceDidFinishedLoading(this);
    setContentSize(QSizeF(width(), height() + footerHeight));
}

void KZWaterFlowView::cellSelected(const Notification &notification)
{
    // Only cells of this view: other waterfall views on screen hear the same notification.
    auto *cell = qobject_cast<KZWaterFlowCell *>(notification.sender());
    // The parent test relies on cells being direct children of this view, as cellAt does.
    if (!cell || cell->parentWidget() != this)
        return;
    if (WaterFlowViewDelegate *d = m_delegate.get())
        d->waterFlowViewDidSelectRowAtIndex(this, cell->index());
}

void KZWaterFlowView::scrollViewDidScroll(ScrollView *)
{
    // The calls below reach the owner's code, which may delete this view.
    QPointer<KZWaterFlowView> self(this);
    calculateCell();
    m_refreshHeaderView->egoRefreshScrollViewDidScroll(this);
    if (!self)
        return;
    // The flag stays up until refreshSuccessNoMoreData, so further scrolling at the end doesn't
    // send a second request. m_noMoreData changes only the footer text; the delegate is called
    // either way.
    if (isScrolledPastContentEnd() && !m_loadingmore) {
        m_loadingmore = true;
        if (m_noMoreData)
            m_footerView->showTitleWithActivity(noMoreDataText(), false);
        else
            m_footerView->showTitleWithActivity(loadingMoreText(), true);
        if (WaterFlowViewDelegate *d = m_delegate.get())
            d->waterFlowNeedMoreViews(false);
    }
}

void KZWaterFlowView::scrollViewDidEndDragging(ScrollView *, bool)
{
    m_refreshHeaderView->egoRefreshScrollViewDidEndDragging(this);
}

void KZWaterFlowView::scrollViewDidEndDecelerating(ScrollView *)
{
    if (WaterFlowViewDelegate *d = m_delegate.get())
        d->waterFlowViewDidEndDecelerating();
}

void KZWaterFlowView::egoRefreshTableHeaderDidTriggerRefresh(EGORefreshTableHeaderView *)
{
    reloadTableViewDataSource();
}

bool KZWaterFlowView::egoRefreshTableHeaderDataSourceIsLoading(EGORefreshTableHeaderView *)
{
    return m_isRefreshing;
}

std::optional<QDateTime> KZWaterFlowView::egoRefreshTableHeaderDataSourceLastUpdated(EGORefreshTableHeaderView *)
{
    return Clock::instance().now();
}

KZWaterFlowCell *KZWaterFlowView::cellAt(const QPointF &position) const
{
    // childAt returns the innermost widget, perhaps a label or picture within a cell, so the
    // search climbs to the cell that sits directly in this view.
    for (QWidget *w = childAt(position.toPoint()); w && w != this; w = w->parentWidget()) {
        auto *cell = qobject_cast<KZWaterFlowCell *>(w);
        if (cell && cell->parentWidget() == this)
            return cell;
    }
    return nullptr;
}

void KZWaterFlowView::mousePressEvent(QMouseEvent *event)
{
    m_touchedCell = event->button() == Qt::LeftButton ? cellAt(event->position()) : nullptr;
    if (m_touchedCell)
        m_touchedCell->touchesBegan();
    ScrollView::mousePressEvent(event);
}

void KZWaterFlowView::mouseMoveEvent(QMouseEvent *event)
{
    // The base class goes first so that isDragging() takes this movement into account. A slight
    // movement that starts no drag still counts as a click.
    ScrollView::mouseMoveEvent(event);
    if (m_touchedCell && isDragging())
        m_touchedCell->touchesMoved();
}

void KZWaterFlowView::mouseReleaseEvent(QMouseEvent *event)
{
    ScrollView::mouseReleaseEvent(event);
    // The member is emptied before the cell reports the click, since the selection runs the
    // owner's code. The guarded pointer covers a cell deleted in the meantime.
    if (QPointer<KZWaterFlowCell> cell = std::exchange(m_touchedCell, nullptr))
        cell->touchesEnded();
}
