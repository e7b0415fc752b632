/*
 * Shows a row of pages by keeping one slot per page and filling just the slots around the current
 * one. Scrolling and direct jumps both end in setCurrentPage, which first moves distant views into
 * a reuse pool and then asks the datasource for the missing neighbours. The page count is read
 * again from the datasource at nearly every step, so slots, content width and loaded views follow
 * it as it changes.
 */
#include "KZPageView.h"

#include <cmath>

KZPageView::KZPageView(const QRectF &frame, QWidget *parent)
    : ScrollView(parent)
{
    setGeometry(frame.toRect());
    setPagingEnabled(true);
    setShowsHorizontalScrollIndicator(false);
    setShowsVerticalScrollIndicator(false);
    setScrollDelegate(this);
    setScrollViewContentSize();
}

KZPageView::~KZPageView()
{
    // The ScrollView base is destroyed after the ScrollViewDelegate base, so it must not keep a
    // pointer to that part.
    setScrollDelegate(nullptr);
}

void KZPageView::dropAllPages()
{
    for (QWidget *page : std::as_const(m_pageArray)) {
        if (!page)
            continue;
        removeContentSubview(page);
        page->hide();
        // Deferred deletion lets a page whose own event handler triggered the reload survive until
        // that handler returns.
        page->deleteLater();
    }
    for (QWidget *page : std::as_const(m_cacheArray))
        page->deleteLater();
    m_pageArray.clear();
    m_cacheArray.clear();
}

void KZPageView::reloadData()
{
    m_pageNo = 0;
    dropAllPages();
    numberOfPages();
    // numberOfPages() returns early when the count equals the slots held, here zero, so the width
    // left from the old pages has to be reset separately.
    setScrollViewContentSize();
    scrollToIndex(0);
    setCurrentPage(0);
}

void KZPageView::setDisplayPage(int index)
{
    setCurrentPage(index);
    scrollToIndex(index);
}

int KZPageView::numberOfPages()
{
    PageViewDatasource *ds = m_pageDatasource.get();
    if (!ds)
        return 0;
    const int n = qMax(0, ds->pagesOfPageView());
    const int held = int(m_pageArray.size());
    if (n == held)
        return n;
    if (n > held) {
        m_pageArray.resize(n, nullptr);
    } else {
        // With fewer pages every loaded view goes to the pool and all slots start empty; growing
        // keeps the loaded views.
        for (int i = 0; i < held; ++i)
            unloadPage(i);
        m_pageArray = QList<QWidget *>(n, nullptr);
    }
    setScrollViewContentSize();
    return n;
}

void KZPageView::setScrollViewContentSize()
{
    const qsizetype pages = qMax<qsizetype>(1, m_pageArray.size());
    setContentSize(QSizeF(pages * width(), height()));
}

void KZPageView::scrollToIndex(int index)
{
    scrollRectToVisible(QRectF(qreal(index) * width(), 0, width(), height()));
}

QRectF KZPageView::frameForPageAtIndex(uint index) const
{
    return QRectF(qreal(index) * width(), 0, width(), height());
}

QWidget *KZPageView::dequeueReusablePage()
{
    m_reuse = !m_cacheArray.isEmpty();
    // The view stays in the pool until loadPage uses it.
    return m_reuse ? m_cacheArray.last() : nullptr;
}

void KZPageView::loadPage(int index)
{
    if (index < 0 || index >= numberOfPages() || m_pageArray.at(index))
        return;
    PageViewDatasource *ds = m_pageDatasource.get();
    QWidget *page = ds ? ds->pageViewPageAtIndex(this, index) : nullptr;
    // The datasource call may have changed the slots, so the index is checked again. A view
    // already filling a slot is refused, since one widget cannot stand in two places.
    if (!page || index >= m_pageArray.size() || m_pageArray.contains(page))
        return;
    // Only views of pages that left the screen are pooled; a newly made page is not.
    m_cacheArray.removeOne(page);
    addContentSubview(page, frameForPageAtIndex(uint(index)));
    m_pageArray[index] = page;
}

void KZPageView::unloadPage(int index)
{
    if (index < 0 || index >= m_pageArray.size() || !m_pageArray.at(index))
        return;
    QWidget *page = std::exchange(m_pageArray[index], nullptr);
    m_cacheArray.append(page);
    removeContentSubview(page);
    page->hide();
}

void KZPageView::setCurrentPage(int index)
{
    if (index < 0 || index >= numberOfPages())
        return;
    m_pageNo = index;
    // Unloading comes before loading so the freed views can be reused: going from page 3 to 4
    // pools page 2's view, which can then serve page 5.
    unloadPage(m_pageNo + 2);
    unloadPage(m_pageNo - 2);
    // After a jump, every other page further than one place away leaves too.
    for (int i = 0; i < m_pageArray.size(); ++i) {
        if (std::abs(i - m_pageNo) > 1)
            unloadPage(i);
    }
    loadPage(m_pageNo);
    loadPage(m_pageNo + 1);
    loadPage(m_pageNo - 1);
    if (PageViewDelegate *d = m_pageDelegate.get())
        d->nowPageNumIs(m_pageNo);
}

void KZPageView::scrollViewDidScroll(ScrollView *)
{
    numberOfPages();
    if (width() <= 0)
        return;
    // Rounds down: at width 320, offset 639 is page 1 and 640 is page 2. A pull before the first
    // page gives -1, which setCurrentPage ignores.
    const int page = int(std::floor(contentOffset().x() / width()));
    if (page != m_pageNo)
        setCurrentPage(page);
}

void KZPageView::scrollViewDidEndDragging(ScrollView *, bool)
{
    // Three pages of 320 make 960: resting on the last page gives 640 + 320, which is not beyond
    // the end, while offset 650 gives 970 and asks for more.
    if (contentOffset().x() + width() > contentSize().width()) {
        if (PageViewDelegate *d = m_pageDelegate.get())
            d->pageViewNeedMorePages();
    }
}
