#pragma once

#include "DelegatePointer.h"
#include "ScrollView.h"

#include <QList>

class KZPageView;

class PageViewDatasource
{
public:
    virtual ~PageViewDatasource() = default;
    virtual int pagesOfPageView() = 0;
    // The view for a page, from dequeueReusablePage() or newly made; the page view takes it over.
    // nullptr leaves the page empty.
    virtual QWidget *pageViewPageAtIndex(KZPageView *pageView, int index) = 0;
};

class PageViewDelegate
{
public:
    virtual ~PageViewDelegate() = default;
    // The user dragged past the last page and let go.
    virtual void pageViewNeedMorePages() = 0;
    virtual void nowPageNumIs(int pageNo) { Q_UNUSED(pageNo) }
};

// A row of full-size pages swiped one at a time. Only the current page and its two neighbours are
// loaded; views of pages that left the screen wait in a pool for reuse.
class KZPageView : public ScrollView, public ScrollViewDelegate
{
    Q_OBJECT
public:
    explicit KZPageView(const QRectF &frame, QWidget *parent = nullptr);
    ~KZPageView() override;

    // One slot per page: the page's view while loaded, else nullptr.
    const QList<QWidget *> &pageArray() const { return m_pageArray; }
    int pageNo() const { return m_pageNo; }
    // The reuse pool: views of unloaded pages only, never a view on screen.
    const QList<QWidget *> &cacheArray() const { return m_cacheArray; }
    bool isReuse() const { return m_reuse; }
    PageViewDelegate *pageDelegate() const { return m_pageDelegate.get(); }
    void setPageDelegate(PageViewDelegate *delegate) { m_pageDelegate = delegate; }
    PageViewDatasource *pageDatasource() const { return m_pageDatasource.get(); }
    void setPageDatasource(PageViewDatasource *datasource) { m_pageDatasource = datasource; }

    void reloadData();
    void setDisplayPage(int index);
    // Reads the page count again and fits the slots to it.
    int numberOfPages();
    void setScrollViewContentSize();
    void scrollToIndex(int index);
    QRectF frameForPageAtIndex(uint index) const;
    QWidget *dequeueReusablePage();
    void loadPage(int index);
    void unloadPage(int index);
    void setCurrentPage(int index);

    void scrollViewDidScroll(ScrollView *scrollView) override;
    void scrollViewDidEndDragging(ScrollView *scrollView, bool willDecelerate) override;

private:
    void dropAllPages();

    QList<QWidget *> m_pageArray;
    int m_pageNo = 0;
    QList<QWidget *> m_cacheArray;
    bool m_reuse = false;
    DelegatePointer<PageViewDelegate> m_pageDelegate;
    DelegatePointer<PageViewDatasource> m_pageDatasource;
};
