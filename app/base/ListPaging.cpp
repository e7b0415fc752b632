/*
 * Tracks which page a list asks for next and passes the outcome on to its header and footer. A
 * screen calls begin() when it sends a request, checks the returned ticket with isCurrent() when
 * the outcome arrives, and only then calls pageArrived() or failed(). The three widgets are held
 * by guarded pointers, so each call also works when one is absent.
 */
#include "ListPaging.h"

#include "EGORefreshTableHeaderView.h"
#include "KZFooterView.h"
#include "ScrollView.h"

using namespace Qt::StringLiterals;

ListPaging::Texts ListPaging::contentTexts()
{
    return {u"上拉加载更多内容"_s, u"已加载全部内容"_s, u"载入中..."_s, u"加载失败，请重试"_s};
}

ListPaging::Texts ListPaging::dataTexts()
{
    return {u"上拉加载更多数据"_s, u"已加载全部数据"_s, u"正在加载数据"_s, u"加载出错，请重试"_s};
}

ListPaging::ListPaging(Texts texts) : m_texts(std::move(texts)) {}

void ListPaging::attach(EGORefreshTableHeaderView *header, ScrollView *list, KZFooterView *footer)
{
    m_header = header;
    m_list = list;
    m_footer = footer;
}

void ListPaging::reset()
{
    // The page count and the loading flag keep their values; raising the generation is what makes
    // earlier tickets stale.
    m_curPageNo = 0;
    ++m_generation;
}

int ListPaging::begin()
{
    m_loading = true;
    return m_generation;
}

void ListPaging::cancel()
{
    m_loading = false;
}

bool ListPaging::pageArrived(const QJsonObject &reply)
{
    m_loading = false;
    // Read before the page number moves on below, since afterwards the answer would be lost.
    const bool first = isFirstPage();
    if (first)
        finishHeader();
    const PageReply page = PageReply::of(reply);
    m_pages = page.pages();
    m_curPageNo = page.next();
    showFooter(page.hasMore() ? m_texts.more : m_texts.allLoaded);
    return first;
}

bool ListPaging::failed()
{
    // The page number stays, so the next attempt asks for the same page again.
    m_loading = false;
    const bool first = isFirstPage();
    if (first)
        finishHeader();
    return first;
}

void ListPaging::scrolled(ScrollView *list)
{
    if (m_header)
        m_header->egoRefreshScrollViewDidScroll(list);
}

bool ListPaging::dragEnded(ScrollView *list)
{
    if (m_header)
        m_header->egoRefreshScrollViewDidEndDragging(list);
    return list->isScrolledPastContentEnd() && endReached();
}

bool ListPaging::endReached()
{
    if (m_singlePage || m_loading)
        return false;
    // Pages count from 0: with 3 pages, the reply for page 2 sets the next page to 3, and nothing
    // is left to ask for.
    if (m_curPageNo >= m_pages) {
        showFooter(m_texts.allLoadedOnDrag.isEmpty() ? m_texts.allLoaded : m_texts.allLoadedOnDrag);
        return false;
    }
    return true;
}

void ListPaging::showLoading()
{
    // Does nothing unless begin() was called first, so the loading text cannot appear without a
    // request.
    if (m_loading)
        showFooter(m_texts.loading, true);
}

void ListPaging::showFooter(const QString &text, bool activity)
{
    if (m_footer)
        m_footer->showTitleWithActivity(text, activity);
}

void ListPaging::finishHeader()
{
    if (m_header && m_list)
        m_header->egoRefreshScrollViewDataSourceDidFinishedLoading(m_list);
}
