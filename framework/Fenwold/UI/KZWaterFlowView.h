#pragma once

#include "DelegatePointer.h"
#include "EGORefreshTableHeaderView.h"
#include "ScrollView.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QRectF>

class KZFooterView;
class KZWaterFlowView;
struct Notification;

// The frame of one laid-out cell of a waterfall view.
class KZCellData
{
public:
    KZCellData() = default;
    KZCellData(const QRectF &frame, int index) : m_frame(frame), m_index(index) {}

    QRectF frame() const { return m_frame; }
    void setFrame(const QRectF &frame) { m_frame = frame; }
    int index() const { return m_index; }
    void setIndex(int index) { m_index = index; }

private:
    QRectF m_frame;
    int m_index = 0;
};

// One cell of a waterfall view. A touch that begins and ends without moving posts "CellSelected"
// with the cell as object and {"index": its index}.
class KZWaterFlowCell : public QWidget
{
    Q_OBJECT
public:
    static const QString CellSelected;

    explicit KZWaterFlowCell(int index = 0, QWidget *parent = nullptr);

    int index() const { return m_index; }
    void setIndex(int index) { m_index = index; }
    bool isClick() const { return m_click; }

    // The touch on the cell; the waterfall view feeds them from the mouse.
    void touchesBegan();
    void touchesMoved();
    void touchesEnded();

private:
    int m_index = 0;
    bool m_click = false;
};

// The three columns of a waterfall: each new cell goes under the column that ends highest (the
// leftmost on a tie). Columns are (width - 16) / 3 wide with 4 points around and between them;
// empty columns end at 4.
class WaterFlowColumns
{
public:
    static constexpr qreal gap = 4;

    explicit WaterFlowColumns(qreal viewWidth = 0);

    qreal columnWidth() const { return m_width; }
    qreal columnX(int column) const { return gap + column * (m_width + gap); }
    qreal bottom(int column) const { return m_bottom[column]; }
    void setBottoms(qreal left, qreal middle, qreal right);
    int shortestColumn() const;
    // Places a cell of that height under the shortest column and returns its frame.
    QRectF place(qreal height);
    qreal tallest() const;
    // Whether every column ends below y.
    bool allBelow(qreal y) const;
    void reset();
    // The column bottoms that the frames give (each frame's column from its x).
    void rebuild(const QList<KZCellData> &cells);

private:
    int columnForX(qreal x) const;

    qreal m_width = 0;
    qreal m_bottom[3] = {gap, gap, gap};
};

class WaterFlowViewDatasource
{
public:
    virtual ~WaterFlowViewDatasource() = default;
    virtual int cellsOfWaterFlowView() = 0;
    // The cell for an index, newly made or from dequeueReusableCell(); the view takes it over.
    virtual KZWaterFlowCell *waterFlowViewCellAtIndex(KZWaterFlowView *view, int index) = 0;
};

class WaterFlowViewDelegate
{
public:
    virtual ~WaterFlowViewDelegate() = default;
    virtual qreal waterFlowViewWidthHeightAtIndex(KZWaterFlowView *view, qreal width, int index) = 0;
    // true: reload from the first cell (pull-to-refresh); false: load the next cells. Answer with
    // refreshSuccessNoMoreData().
    virtual void waterFlowNeedMoreViews(bool refresh) { Q_UNUSED(refresh) }
    virtual void waterFlowViewDidSelectRowAtIndex(KZWaterFlowView *view, int index) { Q_UNUSED(view) Q_UNUSED(index) }
    virtual void waterFlowViewDidEndDecelerating() {}
};

// A three-column wall of cells of equal width and varying height. Cells are made only for the
// part in view, the frames of every cell laid out so far are kept, and once 16 cells are placed the
// ones out of view wait in a cache for reuse. Carries a pull-to-refresh header and a load-more
// footer.
class KZWaterFlowView : public ScrollView, public ScrollViewDelegate, public EGORefreshTableHeaderDelegate
{
    Q_OBJECT
public:
    static constexpr int recycleThreshold = 16;
    static constexpr qreal footerHeight = 44;
    static constexpr qreal headerHeight = 88;

    explicit KZWaterFlowView(const QRectF &frame, QWidget *parent = nullptr);
    ~KZWaterFlowView() override;

    static QString loadingMoreText();
    static QString noMoreDataText();
    static QString moreDataText();
    static QString loadErrorText();

    WaterFlowViewDelegate *waterFlowViewDelegate() const { return m_delegate.get(); }
    void setWaterFlowViewDelegate(WaterFlowViewDelegate *delegate) { m_delegate = delegate; }
    WaterFlowViewDatasource *waterFlowViewDatasource() const { return m_datasource.get(); }
    void setWaterFlowViewDatasource(WaterFlowViewDatasource *datasource) { m_datasource = datasource; }

    const QMap<int, KZWaterFlowCell *> &visibleDict() const { return m_visibleDict; }
    const QList<KZCellData> &cellDataArray() const { return m_cellDataArray; }
    const QList<KZWaterFlowCell *> &cacheArray() const { return m_cacheArray; }
    bool isReuse() const { return m_reuse; }
    qreal lHeight() const { return m_columns.bottom(0); }
    qreal mHeight() const { return m_columns.bottom(1); }
    qreal rHeight() const { return m_columns.bottom(2); }
    qreal imageWidth() const { return m_columns.columnWidth(); }
    EGORefreshTableHeaderView *refreshHeaderView() const { return m_refreshHeaderView; }
    bool isRefreshing() const { return m_isRefreshing; }
    KZFooterView *footerView() const { return m_footerView; }
    bool isLoadingmore() const { return m_loadingmore; }
    bool isNoMoreData() const { return m_noMoreData; }

    int numberOfCells();
    KZWaterFlowCell *dequeueReusableCell();
    void calculateCell();
    void refreshSuccessNoMoreData(bool success, bool noMoreData);
    void egoAutoRefresh();
    void clearData();
    void reloadTableViewDataSource();
    void doneLoadingTableViewData();
    void cellSelected(const Notification &notification);

    // ScrollViewDelegate (the view is its own scroll delegate)
    void scrollViewDidScroll(ScrollView *scrollView) override;
    void scrollViewDidEndDragging(ScrollView *scrollView, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(ScrollView *scrollView) override;

    // EGORefreshTableHeaderDelegate
    void egoRefreshTableHeaderDidTriggerRefresh(EGORefreshTableHeaderView *view) override;
    bool egoRefreshTableHeaderDataSourceIsLoading(EGORefreshTableHeaderView *view) override;
    std::optional<QDateTime> egoRefreshTableHeaderDataSourceLastUpdated(EGORefreshTableHeaderView *view) override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // Places the cell for `index` at `frame`; false when the data source gave none.
    bool placeCell(int index, const QRectF &frame);
    void takeOut(KZWaterFlowCell *cell);
    void dropCellsFrom(int count);
    KZWaterFlowCell *cellAt(const QPointF &position) const;

    DelegatePointer<WaterFlowViewDelegate> m_delegate;
    DelegatePointer<WaterFlowViewDatasource> m_datasource;
    QMap<int, KZWaterFlowCell *> m_visibleDict;
    QList<KZCellData> m_cellDataArray;
    QList<KZWaterFlowCell *> m_cacheArray;
    bool m_reuse = false;
    WaterFlowColumns m_columns;
    EGORefreshTableHeaderView *m_refreshHeaderView;
    bool m_isRefreshing = false;
    KZFooterView *m_footerView;
    bool m_loadingmore = false;
    bool m_noMoreData = false;
    bool m_calculating = false;
    QPointer<KZWaterFlowCell> m_touchedCell;
};
