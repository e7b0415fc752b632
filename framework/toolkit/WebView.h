#pragma once

#include "DelegatePointer.h"
#include "KZError.h"

#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QWidget>
#include <functional>

class WebView;

// Page-loading events of a WebView, all optional.
class WebViewDelegate
{
public:
    enum class NavigationType { LinkClicked, FormSubmitted, BackForward, Reload, FormResubmitted, Other };

    virtual ~WebViewDelegate() = default;
    // Asked before every navigation the page or the program starts; false refuses it (nothing is
    // loaded and the page stays as it is).
    virtual bool webViewShouldStartLoadWithRequestNavigationType(WebView *webView, const QUrl &url, NavigationType type)
    {
        Q_UNUSED(webView) Q_UNUSED(url) Q_UNUSED(type) return true;
    }
    // The same question with the address as the page wrote it. Links of the app's own schemes
    // carry data right after "//", which parsing as an address would read as a host name and
    // lower-case; the default asks the parsed form.
    virtual bool webViewShouldStartLoadWithLink(WebView *webView, const QString &link, NavigationType type)
    {
        return webViewShouldStartLoadWithRequestNavigationType(webView, QUrl(link), type);
    }
    virtual void webViewDidStartLoad(WebView *webView) { Q_UNUSED(webView) }
    virtual void webViewDidFinishLoad(WebView *webView) { Q_UNUSED(webView) }
    virtual void webViewDidFailLoadWithError(WebView *webView, const KZError &error)
    {
        Q_UNUSED(webView) Q_UNUSED(error)
    }
};

// A web page view. The browser engine lives in the platform layer (WebEngineView); tests use a
// recording fake (FakeWebView). Implementations route every navigation through
// shouldStartLoad() and report loading through the report…() helpers, so the delegate and the
// signals behave the same for all of them.
class WebView : public QWidget
{
    Q_OBJECT
public:
    using NavigationType = WebViewDelegate::NavigationType;

    explicit WebView(QWidget *parent = nullptr);
    ~WebView() override;

    WebViewDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(WebViewDelegate *delegate) { m_delegate = delegate; }

    virtual void loadRequest(const QUrl &url) = 0;
    virtual void loadHTMLString(const QString &html, const QUrl &baseUrl = {}) = 0;
    // The address of the page shown (or being loaded).
    virtual QUrl url() const = 0;
    virtual QString title() const = 0;
    // 0 to 100.
    virtual int loadProgress() const = 0;
    virtual bool isLoading() const = 0;
    virtual bool canGoBack() const = 0;
    virtual bool canGoForward() const = 0;
    virtual void goBack() = 0;
    virtual void goForward() = 0;
    virtual void reload() = 0;
    virtual void stopLoading() = 0;
    // Runs `script` in the page; `done` gets its result (asynchronously for a real page), unless
    // the view is gone by then.
    virtual void evaluateJavaScript(const QString &script, std::function<void(const QVariant &)> done = {}) = 0;
    // Empties the shared cache of loaded responses.
    virtual void clearURLCache() {}

    // The page's scroll position in points; setScrollOffset() scrolls the page there.
    virtual QPointF scrollOffset() const { return {}; }
    virtual void setScrollOffset(const QPointF &offset) { Q_UNUSED(offset) }

    // Schemes of the app's own links: the page's navigations to them reach the delegate's
    // webViewShouldStartLoadWithLink() with the address as the page wrote it (what follows "//"
    // intact) and are never loaded. Set before the page loads.
    QStringList linkSchemes() const { return m_linkSchemes; }
    virtual void setLinkSchemes(const QStringList &schemes) { m_linkSchemes = schemes; }

    // While the delegate is asked about a navigation: whether it is the page's own (false for a
    // frame inside the page).
    bool isAskingForMainFrame() const { return m_askingForMainFrame; }

    bool scalesPageToFit() const { return m_scalesPageToFit; }
    virtual void setScalesPageToFit(bool scales) { m_scalesPageToFit = scales; }

signals:
    void loadStarted();
    void loadProgressChanged(int progress);
    void loadFinished(bool ok);
    void titleChanged(const QString &title);
    void urlChanged(const QUrl &url);
    void scrollOffsetChanged(const QPointF &offset);
    void navigationRequested(const QUrl &url, WebViewDelegate::NavigationType type, bool accepted);

protected:
    // Asks the delegate (when there is one) whether a navigation (of the page, or of a frame in it)
    // may start and announces the answer with navigationRequested().
    bool shouldStartLoad(const QUrl &url, NavigationType type, bool mainFrame = true);
    // The same for an address known as text, handed to the delegate unparsed.
    bool shouldStartLoadLink(const QString &link, NavigationType type);
    void reportLoadStarted();
    void reportLoadFinished();
    void reportLoadFailed(const KZError &error);

private:
    DelegatePointer<WebViewDelegate> m_delegate;
    bool m_scalesPageToFit = false;
    bool m_askingForMainFrame = true;
    QStringList m_linkSchemes;
};
