#include "WebEngineView.h"

#include <QVBoxLayout>
#include <unistd.h>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

// Routes the engine's navigation requests to the owning view.
class WebEnginePage : public QWebEnginePage
{
public:
    explicit WebEnginePage(WebEngineView *owner)
        : QWebEnginePage(owner)
        , m_owner(owner)
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        WebView::NavigationType kind = WebView::NavigationType::Other;
        switch (type) {
        case NavigationTypeLinkClicked:
            kind = WebView::NavigationType::LinkClicked;
            break;
        case NavigationTypeFormSubmitted:
            kind = WebView::NavigationType::FormSubmitted;
            break;
        case NavigationTypeBackForward:
            kind = WebView::NavigationType::BackForward;
            break;
        case NavigationTypeReload:
            kind = WebView::NavigationType::Reload;
            break;
        default:
            break;
        }
        return m_owner ? m_owner->acceptNavigation(url, kind, isMainFrame) : false;
    }

private:
    QPointer<WebEngineView> m_owner;
};

WebEngineView::WebEngineView(QWidget *parent)
    : WebView(parent)
{
    m_view = new QWebEngineView(this);
    m_page = new WebEnginePage(this);
    QWebEngineSettings *s = m_page->settings();
    // Links with other schemes reach acceptNavigationRequest even when a script starts them; the
    // engine opens none of them itself (acceptNavigation refuses them).
    s->setUnknownUrlSchemePolicy(QWebEngineSettings::AllowAllUnknownUrlSchemes);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    m_view->setPage(m_page);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    connect(m_page, &QWebEnginePage::loadingChanged, this, &WebEngineView::onLoadingChanged);
    connect(m_page, &QWebEnginePage::loadProgress, this, [this](int p) {
        m_progress = p;
        emit loadProgressChanged(p);
    });
    connect(m_page, &QWebEnginePage::titleChanged, this, &WebView::titleChanged);
    connect(m_page, &QWebEnginePage::scrollPositionChanged, this, &WebView::scrollOffsetChanged);
    connect(m_page, &QWebEnginePage::urlChanged, this, &WebView::urlChanged);
}

WebEngineView::~WebEngineView()
{
    // The page must go before its view's profile-bound parts.
    disconnect(m_page, nullptr, this, nullptr);
    m_view->setPage(nullptr);
    delete m_page;
}

void WebEngineView::prepareProcess()
{
    if (::geteuid() != 0)
        return;
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains("--no-sandbox"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", (flags + " --no-sandbox").trimmed());
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

bool WebEngineView::isLoadableScheme(const QString &scheme)
{
    static const QStringList loadable{QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("file"),
                                      QStringLiteral("data"), QStringLiteral("about"), QStringLiteral("qrc"),
                                      QStringLiteral("blob")};
    return loadable.contains(scheme.toLower());
}

bool WebEngineView::acceptNavigation(const QUrl &url, NavigationType type, bool isMainFrame)
{
    const bool accepted = shouldStartLoad(url, type) && isLoadableScheme(url.scheme());
    if (!accepted && isMainFrame && isLoadableScheme(url.scheme())) {
        m_refused.append(url);
        while (m_refused.size() > 16)
            m_refused.removeFirst();
    }
    return accepted;
}

void WebEngineView::onLoadingChanged(const QWebEngineLoadingInfo &info)
{
    // A refused navigation, and any address the engine does not load itself (whose start it
    // announces before asking), still pass through the engine's loading states: keep them quiet.
    if (!isLoadableScheme(info.url().scheme()))
        return;
    if (m_refused.contains(info.url())) {
        if (info.status() != QWebEngineLoadingInfo::LoadStartedStatus)
            m_refused.removeOne(info.url());
        return;
    }
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        m_loading = true;
        reportLoadStarted();
        break;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
        m_loading = false;
        reportLoadFinished();
        break;
    case QWebEngineLoadingInfo::LoadStoppedStatus:
    case QWebEngineLoadingInfo::LoadFailedStatus:
        m_loading = false;
        reportLoadFailed(KZError(info.errorString().isEmpty() ? QStringLiteral("页面加载失败") : info.errorString(),
                                 info.errorCode()));
        break;
    }
}

void WebEngineView::loadRequest(const QUrl &url)
{
    m_view->load(url);
}

void WebEngineView::loadHTMLString(const QString &html, const QUrl &baseUrl)
{
    m_view->setHtml(html, baseUrl);
}

QUrl WebEngineView::url() const
{
    return m_page->url();
}

QString WebEngineView::title() const
{
    return m_page->title();
}

bool WebEngineView::canGoBack() const
{
    return m_page->history()->canGoBack();
}

bool WebEngineView::canGoForward() const
{
    return m_page->history()->canGoForward();
}

void WebEngineView::goBack()
{
    m_page->triggerAction(QWebEnginePage::Back);
}

void WebEngineView::goForward()
{
    m_page->triggerAction(QWebEnginePage::Forward);
}

void WebEngineView::reload()
{
    m_page->triggerAction(QWebEnginePage::Reload);
}

void WebEngineView::stopLoading()
{
    m_page->triggerAction(QWebEnginePage::Stop);
}

void WebEngineView::evaluateJavaScript(const QString &script, std::function<void(const QVariant &)> done)
{
    QPointer<WebEngineView> self(this);
    m_page->runJavaScript(script, [self, done = std::move(done)](const QVariant &result) {
        if (self && done)
            done(result);
    });
}

void WebEngineView::clearURLCache()
{
    m_page->profile()->clearHttpCache();
}

void WebEngineView::setScalesPageToFit(bool scales)
{
    WebView::setScalesPageToFit(scales);
    m_view->setZoomFactor(1.0);
}

QPointF WebEngineView::scrollOffset() const
{
    return m_page->scrollPosition();
}

void WebEngineView::setScrollOffset(const QPointF &offset)
{
    m_page->runJavaScript(QStringLiteral("window.scrollTo(%1, %2);").arg(offset.x()).arg(offset.y()));
}
