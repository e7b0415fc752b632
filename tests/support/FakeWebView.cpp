/*
 * Plays a web engine without loading anything. Navigations ask the delegate first; a refused one
 * is only noted in refusedUrls, while an accepted one goes through accept(), which updates the
 * address and history and reports the load as started. The load then stays open until the test
 * calls finishLoad() or failLoad(), or the program stops it.
 */
#include "FakeWebView.h"

FakeWebView::FakeWebView(QWidget *parent)
    : WebView(parent)
{
}

bool FakeWebView::startLoad(const QUrl &url, NavigationType type, bool addToHistory)
{
    if (!shouldStartLoad(url, type)) {
        refusedUrls.append(url);
        return false;
    }
    return accept(url, addToHistory);
}

bool FakeWebView::accept(const QUrl &url, bool addToHistory)
{
    loadedUrls.append(url);
    m_url = url;
    emit urlChanged(url);
    if (addToHistory) {
        // A new page drops the entries ahead of the current one: with A, B, C and B current,
        // loading D leaves A, B, D and index 2.
        m_history = m_history.mid(0, m_historyIndex + 1);
        m_history.append(url);
        m_historyIndex = int(m_history.size()) - 1;
    }
    m_loading = true;
    m_progress = 10;
    reportLoadStarted();
    return true;
}

void FakeWebView::loadRequest(const QUrl &url)
{
    startLoad(url, NavigationType::Other, true);
}

void FakeWebView::loadHTMLString(const QString &html, const QUrl &baseUrl)
{
    loadedHtml.append(html);
    startLoad(baseUrl.isEmpty() ? QUrl(QStringLiteral("about:blank")) : baseUrl, NavigationType::Other, true);
}

bool FakeWebView::simulateNavigation(const QUrl &url, NavigationType type)
{
    // Moving through history or reloading revisits an existing entry, so neither adds one.
    return startLoad(url, type, type != NavigationType::BackForward && type != NavigationType::Reload);
}

bool FakeWebView::simulateNavigation(const QString &link, NavigationType type)
{
    // The delegate gets the text exactly as written; it becomes a QUrl only afterwards, for the
    // records and the load.
    if (!shouldStartLoadLink(link, type)) {
        refusedUrls.append(QUrl(link));
        return false;
    }
    return accept(QUrl(link), type != NavigationType::BackForward && type != NavigationType::Reload);
}

void FakeWebView::goBack()
{
    ++goBackCount;
    if (!canGoBack())
        return;
    // The index moves only when the delegate accepts, so a refused step leaves the current entry
    // in place.
    if (startLoad(m_history.at(m_historyIndex - 1), NavigationType::BackForward, false))
        --m_historyIndex;
}

void FakeWebView::goForward()
{
    if (!canGoForward())
        return;
    if (startLoad(m_history.at(m_historyIndex + 1), NavigationType::BackForward, false))
        ++m_historyIndex;
}

void FakeWebView::reload()
{
    ++reloadCount;
    if (m_url.isValid())
        startLoad(m_url, NavigationType::Reload, false);
}

void FakeWebView::stopLoading()
{
    ++stopCount;
    m_loading = false;
}

void FakeWebView::evaluateJavaScript(const QString &script, std::function<void(const QVariant &)> done)
{
    scripts.append(script);
    // The callback runs before this function returns, unlike in an engine that answers later.
    if (done)
        done(m_scriptResults.value(script));
}

void FakeWebView::finishLoad(const QString &title)
{
    m_loading = false;
    m_progress = 100;
    // A null title, the default, keeps the previous one, and an unchanged title is not announced
    // again.
    if (!title.isNull() && title != m_title) {
        m_title = title;
        emit titleChanged(title);
    }
    reportLoadFinished();
}

void FakeWebView::failLoad(const KZError &error)
{
    m_loading = false;
    reportLoadFailed(error);
}

void FakeWebView::setProgress(int progress)
{
    m_progress = qBound(0, progress, 100);
    emit loadProgressChanged(m_progress);
}

void FakeWebView::simulateScroll(const QPointF &offset)
{
    m_scrollOffset = offset;
    emit scrollOffsetChanged(offset);
}
