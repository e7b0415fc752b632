#include "TopBrandsTableViewCell.h"

#include "MyUIPageControl.h"

namespace {
constexpr int kItemsPerPage = 4;
constexpr qreal kDotsBand = 36; // height below the grid for the page dots

int pagesFor(int items)
{
    return (items + kItemsPerPage - 1) / kItemsPerPage;
}
} // namespace

TopBrandsTableViewCell::TopBrandsTableViewCell(Style style, const QString &reuseIdentifier, QWidget *parent)
    : TableViewCell(style, reuseIdentifier, parent)
{
    setUP();
}

void TopBrandsTableViewCell::setUP()
{
    m_scrollContainerView = new ScrollView(contentView());
    m_scrollContainerView->setPagingEnabled(true);
    m_scrollContainerView->setShowsHorizontalScrollIndicator(false);
    m_scrollContainerView->setShowsVerticalScrollIndicator(false);
    m_scrollContainerView->setScrollDelegate(this);
}

MyUIPageControl *TopBrandsTableViewCell::pageControl()
{
    if (!m_pageControl)
        m_pageControl = new MyUIPageControl(QPointF(width() / 2.0, height() - kDotsBand / 2), contentView());
    return m_pageControl;
}

QList<GridItem> TopBrandsTableViewCell::layoutItems(const QList<GridItem> &brands, int *pageCount)
{
    const int n = int(brands.size());
    const int pages = pagesFor(n);
    if (pageCount)
        *pageCount = pages;
    QList<GridItem> out;
    if (pages >= 2) {
        const int lastPageStart = (pages - 1) * kItemsPerPage;
        out = brands.mid(lastPageStart);
        while (out.size() < kItemsPerPage)
            out.append(GridItem());
    }
    out += brands;
    if (n % kItemsPerPage != 0)
        for (int k = n % kItemsPerPage; k < kItemsPerPage; ++k)
            out.append(GridItem());
    if (pages >= 2)
        out += brands.mid(0, kItemsPerPage);
    return out;
}

qreal TopBrandsTableViewCell::wrappedOffset(qreal x, qreal w, int laidOutPages)
{
    if (laidOutPages < 3 || w <= 0)
        return x;
    if (x >= (laidOutPages - 1) * w)
        return w;
    if (x <= 0)
        return (laidOutPages - 2) * w;
    return x;
}

int TopBrandsTableViewCell::dotForOffset(qreal x, qreal w, int laidOutPages, int dots)
{
    if (w <= 0)
        return 0;
    const int p = int((x + w / 2) / w);
    if (laidOutPages <= 1)
        return p;
    if (p - 1 >= dots)
        return 0;
    if (p <= 0)
        return dots - 1;
    return p - 1;
}

int TopBrandsTableViewCell::laidOutPages() const
{
    return pagesFor(int(m_carInfoArray.size()));
}

void TopBrandsTableViewCell::setCarInfoArray(const QList<GridItem> &brands)
{
    m_carInfoArray = layoutItems(brands, &m_pageCount);
    resetContainer();
    if (m_itemViewContainerLayouted)
        resetItems();
}

void TopBrandsTableViewCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    m_scrollContainerView->setGeometry(QRectF(0, 0, width() - 20, height() - kDotsBand).toRect());
    resetContainer();
    if (!m_itemViewContainerLayouted) {
        m_itemViewContainerLayouted = true;
        resetItems();
    }
}

void TopBrandsTableViewCell::resetContainer()
{
    QRect frame = m_scrollContainerView->geometry();
    if (m_pageCount > 1) {
        frame.moveTop(0);
        frame.setHeight(qMax(0, int(height() - kDotsBand)));
        MyUIPageControl *dots = pageControl();
        dots->setNumberOfPages(m_pageCount);
        dots->setCenter(QPointF(width() / 2.0, height() - kDotsBand / 2));
        dots->show();
    } else {
        if (m_pageControl)
            m_pageControl->hide();
        frame.moveTop(int((height() - frame.height()) / 2));
    }
    m_scrollContainerView->setGeometry(frame);
}

void TopBrandsTableViewCell::resetItems()
{
    ScrollView *sv = m_scrollContainerView;
    const qreal w = sv->width();
    const qreal h = sv->height();
    sv->setContentSize(QSizeF(w, h));
    for (QWidget *child : sv->findChildren<GridItemView *>(QString(), Qt::FindDirectChildrenOnly)) {
        sv->removeContentSubview(child);
        delete child;
    }
    for (int k = 0; k < m_carInfoArray.size(); ++k) {
        const QRectF frame(k * w / kItemsPerPage, 0, w / kItemsPerPage, h);
        auto *item = new GridItemView(QRectF(QPointF(), frame.size()), 0);
        item->setItemInfo(m_carInfoArray.at(k));
        item->setDelegate(this);
        sv->addContentSubview(item, frame);
        item->show();
    }
    const int pages = laidOutPages();
    sv->setContentSize(QSizeF(pages * w, h));
    if (pages > 1)
        sv->setContentOffset(QPointF(w, 0));
}

QList<GridItemView *> TopBrandsTableViewCell::itemViews() const
{
    QList<GridItemView *> views = m_scrollContainerView->findChildren<GridItemView *>(QString(), Qt::FindDirectChildrenOnly);
    std::sort(views.begin(), views.end(), [this](GridItemView *a, GridItemView *b) {
        return m_scrollContainerView->contentFrame(a).x() < m_scrollContainerView->contentFrame(b).x();
    });
    return views;
}

void TopBrandsTableViewCell::scrollViewDidScroll(ScrollView *scrollView)
{
    if (m_jumping)
        return;
    const qreal w = scrollView->width();
    const int pages = laidOutPages();
    qreal x = scrollView->contentOffset().x();
    const qreal jumped = wrappedOffset(x, w, pages);
    if (jumped != x) {
        m_jumping = true;
        scrollView->setContentOffset(QPointF(jumped, scrollView->contentOffset().y()));
        m_jumping = false;
        x = jumped;
    }
    if (m_pageControl)
        m_pageControl->setCurrentPage(dotForOffset(x, w, pages, m_pageControl->numberOfPages()));
}

void TopBrandsTableViewCell::scrollViewDidEndDragging(ScrollView *scrollView, bool willDecelerate)
{
    if (willDecelerate)
        return;
    const qreal w = scrollView->width();
    if (w <= 0)
        return;
    const qreal x = scrollView->contentOffset().x();
    moveToTargetPosition(int((x + scrollView->width()) / w) * w);
}

void TopBrandsTableViewCell::switchFocusImageItems()
{
    const qreal w = m_scrollContainerView->width();
    moveToTargetPosition(m_scrollContainerView->contentOffset().x() + w);
}

void TopBrandsTableViewCell::moveToTargetPosition(qreal x)
{
    m_scrollContainerView->setContentOffset(QPointF(x, m_scrollContainerView->contentOffset().y()), true);
}

void TopBrandsTableViewCell::GridItemViewClick(GridItemView *view)
{
    if (GridItemViewDelegate *d = m_delegate.get())
        d->GridItemViewClick(view);
}
