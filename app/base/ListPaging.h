#pragma once

#include <QJsonObject>
#include <QPointer>
#include <QString>

#include "EGORefreshTableHeaderView.h"
#include "KZFooterView.h"
#include "PageReply.h"
#include "ScrollView.h"

// The paging state of a list that keeps its own table, pull-to-refresh header and load-more
// footer: pages are numbered from 0, curPageNo() is the next page to ask for (the reply's pageNo
// + 1 after each page), one request at a time. A refresh starts a new generation: a reply that
// was asked for before it carries an older ticket and is dropped by the screen.
class ListPaging
{
public:
    struct Texts
    {
        QString more;      // more pages to come
        QString allLoaded; // the last page is shown
        QString loading;   // a further page is asked for
        QString failed;    // the request came to nothing
        QString allLoadedOnDrag = {}; // reaching the end finds all loaded; allLoaded if empty
    };
    // "上拉加载更多内容", "已加载全部内容", "载入中...", "加载失败，请重试"
    static Texts contentTexts();
    // "上拉加载更多数据", "已加载全部数据", "正在加载数据", "加载出错，请重试"
    static Texts dataTexts();

    explicit ListPaging(Texts texts = contentTexts());

    const Texts &texts() const { return m_texts; }
    // A list of one page: every load is a first page, and reaching the end asks for nothing and
    // leaves the footer as it is.
    void setSinglePage(bool single) { m_singlePage = single; }
    void attach(EGORefreshTableHeaderView *header, ScrollView *list, KZFooterView *footer);

    int curPageNo() const { return m_curPageNo; }
    int pages() const { return m_pages; }
    bool isLoading() const { return m_loading; }
    bool isFirstPage() const { return m_curPageNo == 0; }
    int generation() const { return m_generation; }

    // The first page again; replies of earlier requests no longer count.
    void reset();
    // A request is sent: the ticket to hand back with its outcome.
    int begin();
    // Loading ends without a reply to count (nothing was sent).
    void cancel();
    bool isCurrent(int ticket) const { return ticket == m_generation; }

    // A page reply arrived: loading ends, the header rests on a first page, the footer tells
    // whether more pages follow and curPageNo() becomes the reply's next page (PageReply).
    // Answers whether it was a first page.
    bool pageArrived(const QJsonObject &reply);
    // The request failed: loading ends and the header rests on a first page. Answers whether it
    // was a first page; the footer is the caller's.
    bool failed();
    // A single-page load ended (reply or failure): loading ends and the header rests; the rows and
    // the footer are the caller's.
    void loaded() { failed(); }

    void scrolled(ScrollView *list);
    // A drag ended: the header hears of it; past the end of the content with no request running,
    // the footer shows that all is loaded, or the answer is true and the caller asks for the next
    // page (then showLoading()).
    bool dragEnded(ScrollView *list);
    // The end of the list was reached with no request running: the footer shows that all is
    // loaded, or the answer is true and the caller asks for the next page.
    bool endReached();
    void showLoading();
    void showFooter(const QString &text, bool activity = false);
    void finishHeader();

private:
    Texts m_texts;
    QPointer<EGORefreshTableHeaderView> m_header;
    QPointer<ScrollView> m_list;
    QPointer<KZFooterView> m_footer;
    int m_curPageNo = 0;
    int m_pages = 0;
    bool m_loading = false;
    int m_generation = 0;
    bool m_singlePage = false;
};
