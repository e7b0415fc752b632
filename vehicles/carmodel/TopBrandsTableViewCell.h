#pragma once

#include "DelegatePointer.h"
#include "GridItemView.h"
#include "ScrollView.h"
#include "TableViewCell.h"

#include <QList>
#include <QPointer>

class MyUIPageControl;

// The row of hot brands: a horizontally paged grid of four items a page that wraps around. With two
// or more pages the laid-out items start with a copy of the last page and end with a copy of the
// first, so that paging past either end lands on a copy, which jumps to the real page.
class TopBrandsTableViewCell : public TableViewCell, public ScrollViewDelegate, public GridItemViewDelegate
{
    Q_OBJECT
public:
    explicit TopBrandsTableViewCell(Style style = Style::Default, const QString &reuseIdentifier = {},
                                    QWidget *parent = nullptr);

    ScrollView *scrollContainerView() const { return m_scrollContainerView; }
    // Made on first use.
    MyUIPageControl *pageControl();
    const QList<GridItem> &carInfoArray() const { return m_carInfoArray; }
    int pageCount() const { return m_pageCount; }
    bool itemViewContainerLayouted() const { return m_itemViewContainerLayouted; }
    GridItemViewDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(GridItemViewDelegate *delegate) { m_delegate = delegate; }
    // Takes the hot brands; lays them out again at once when they were laid out before.
    void setCarInfoArray(const QList<GridItem> &brands);
    // The grid item views, in laid-out order.
    QList<GridItemView *> itemViews() const;

    // The laid-out items for `brands` (with the wrap-around copies and filler items) and the number
    // of real pages.
    static QList<GridItem> layoutItems(const QList<GridItem> &brands, int *pageCount);
    // Where an offset `x` jumps to over `laidOutPages` pages `pageWidth` wide (the copies lead to
    // the real pages); the same offset when no jump is due.
    static qreal wrappedOffset(qreal x, qreal pageWidth, int laidOutPages);
    // The dot shown for offset `x` with `dots` real pages.
    static int dotForOffset(qreal x, qreal pageWidth, int laidOutPages, int dots);

    // Scrolls one page on, or to an x offset (animated where the toolkit animates).
    void switchFocusImageItems();
    void moveToTargetPosition(qreal x);

    void scrollViewDidScroll(ScrollView *scrollView) override;
    void scrollViewDidEndDragging(ScrollView *scrollView, bool willDecelerate) override;
    void GridItemViewClick(GridItemView *view) override;

protected:
    void layoutSubviews() override;

private:
    void setUP();
    void resetContainer();
    void resetItems();
    int laidOutPages() const;

    ScrollView *m_scrollContainerView = nullptr;
    QPointer<MyUIPageControl> m_pageControl;
    QList<GridItem> m_carInfoArray;
    int m_pageCount = 0;
    DelegatePointer<GridItemViewDelegate> m_delegate;
    bool m_itemViewContainerLayouted = false;
    bool m_jumping = false;
};
