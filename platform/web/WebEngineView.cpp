#include "WebEngineView.h"

#include "ModulePlugin.h"

#include <QGuiApplication>
#include <QOpenGLContext>
#include <QPointer>
#include <QVBoxLayout>
#include <unistd.h>

QT_BEGIN_NAMESPACE
// Qt's setter of the context every other shares with (exported by QtGui, without a public header).
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);
QT_END_NAMESPACE

namespace {
const QString pluginName = QStringLiteral("velmor_web");

QOpenGLContext *ownShareContext = nullptr;

void deleteShareContext()
{
    if (QOpenGLContext::globalShareContext() == ownShareContext)
        qt_gl_set_global_share_context(nullptr);
    delete ownShareContext;
    ownShareContext = nullptr;
}

// The engine draws through OpenGL contexts shared with the program's, and, opened after the
// application object, finds none to share with (it then warns and may crash drawing). Asked before
// it, QGuiApplication makes that context at its start — at a cost on every start (over 100 ms on
// X), web page or not — so it is made here, before the engine is first opened, as the engine does
// itself when it is initialised after the application object.
void prepareShareContext()
{
    if (QOpenGLContext::globalShareContext() || !qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    ownShareContext = new QOpenGLContext;
    ownShareContext->create(); // without OpenGL (no display) it fails, and the engine draws without it
    qt_gl_set_global_share_context(ownShareContext);
    qAddPostRoutine(deleteShareContext);
}

// The engine's factory, opened on the first call; nullptr (said once) when the plugin is missing.
WebEngineBackend *backend()
{
    prepareShareContext();
    return ModulePlugin::load<WebEngineBackend>(pluginName, QStringLiteral("WebEngineView: no web engine, pages stay empty"));
}

WebView::NavigationType navigationType(WebEnginePageClient::Navigation type)
{
    using Navigation = WebEnginePageClient::Navigation;
    switch (type) {
    case Navigation::LinkClicked:
        return WebView::NavigationType::LinkClicked;
    case Navigation::FormSubmitted:
        return WebView::NavigationType::FormSubmitted;
    case Navigation::BackForward:
        return WebView::NavigationType::BackForward;
    case Navigation::Reload:
        return WebView::NavigationType::Reload;
    case Navigation::Other:
        break;
    }
    return WebView::NavigationType::Other;
}
} // namespace

WebEngineView::WebEngineView(QWidget *parent)
    : WebView(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (WebEngineBackend *engine = backend()) {
        m_page = engine->createPage(this, this);
        layout->addWidget(m_page->widget());
    }
}

WebEngineView::~WebEngineView()
{
    // The page reports to this object: it goes first.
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

bool WebEngineView::acceptNavigation(const QUrl &url, Navigation type, bool isMainFrame)
{
    const bool accepted = shouldStartLoad(url, navigationType(type), isMainFrame) && isLoadableScheme(url.scheme());
    if (!accepted && isMainFrame && isLoadableScheme(url.scheme())) {
        m_refused.append(url);
        while (m_refused.size() > 16)
            m_refused.removeFirst();
    }
    return accepted;
}

void WebEngineView::pageLoadingChanged(const QUrl &url, Loading state, const QString &errorString, int errorCode)
{
    // A refused navigation, and any address the engine does not load itself (whose start it
    // announces before asking), still pass through the engine's loading states: keep them quiet.
    if (!isLoadableScheme(url.scheme()))
        return;
    if (m_refused.contains(url)) {
        if (state != Loading::Started)
            m_refused.removeOne(url);
        return;
    }
    switch (state) {
    case Loading::Started:
        m_loading = true;
        m_loadingUrl = url;
        reportLoadStarted();
        break;
    case Loading::Succeeded:
        m_loading = false;
        reportLoadFinished();
        break;
    case Loading::Stopped:
    case Loading::Failed:
        m_loading = false;
        reportLoadFailed(KZError(errorString.isEmpty() ? QStringLiteral("页面加载失败") : errorString, errorCode));
        break;
    }
}

void WebEngineView::pageLoadProgressChanged(int progress)
{
    m_progress = progress;
    emit loadProgressChanged(progress);
}

void WebEngineView::pageTitleChanged(const QString &title)
{
    emit titleChanged(title);
}

void WebEngineView::pageUrlChanged(const QUrl &url)
{
    emit urlChanged(url);
}

void WebEngineView::pageScrollPositionChanged(const QPointF &position)
{
    emit scrollOffsetChanged(position);
}

void WebEngineView::pageLinkRequested(const QString &link, Navigation type)
{
    // The navigation is cancelled already; the delegate hears of it once the engine's call has
    // returned, so that it may close the page.
    const NavigationType kind = navigationType(type);
    QMetaObject::invokeMethod(this, [this, link, kind]() { shouldStartLoadLink(link, kind); }, Qt::QueuedConnection);
}

void WebEngineView::setLinkSchemes(const QStringList &schemes)
{
    WebView::setLinkSchemes(schemes);
    if (m_page)
        m_page->setLinkSchemes(schemes);
}

void WebEngineView::failWithoutEngine()
{
    // Reported after the caller's own steps, as a real load would be.
    QMetaObject::invokeMethod(this, [this]() { reportLoadFailed(KZError(QStringLiteral("页面加载失败"), 0)); }, Qt::QueuedConnection);
}

void WebEngineView::loadRequest(const QUrl &url)
{
    if (m_page)
        m_page->load(url);
    else
        failWithoutEngine();
}

void WebEngineView::loadHTMLString(const QString &html, const QUrl &baseUrl)
{
    if (m_page)
        m_page->setHtml(html, baseUrl);
    else
        failWithoutEngine();
}

QUrl WebEngineView::url() const
{
    // While a load runs the page may still show the former address (a link's target takes its
    // place only once the new page commits): the address being loaded is meant then.
    if (m_loading && !m_loadingUrl.isEmpty())
        return m_loadingUrl;
    return m_page ? m_page->url() : QUrl();
}

QString WebEngineView::title() const
{
    return m_page ? m_page->title() : QString();
}

bool WebEngineView::canGoBack() const
{
    return m_page && m_page->canGoBack();
}

bool WebEngineView::canGoForward() const
{
    return m_page && m_page->canGoForward();
}

void WebEngineView::goBack()
{
    if (m_page)
        m_page->goBack();
}

void WebEngineView::goForward()
{
    if (m_page)
        m_page->goForward();
}

void WebEngineView::reload()
{
    if (m_page)
        m_page->reload();
}

void WebEngineView::stopLoading()
{
    if (m_page)
        m_page->stop();
}

void WebEngineView::evaluateJavaScript(const QString &script, std::function<void(const QVariant &)> done)
{
    std::function<void(const QVariant &)> answer;
    if (done) {
        QPointer<WebEngineView> self(this);
        answer = [self, done = std::move(done)](const QVariant &result) {
            if (self)
                done(result);
        };
    }
    if (m_page)
        m_page->runJavaScript(script, std::move(answer));
    else if (answer) // no page, no result
        QMetaObject::invokeMethod(this, [answer = std::move(answer)]() { answer(QVariant()); }, Qt::QueuedConnection);
}

void WebEngineView::clearURLCache()
{
    if (m_page)
        m_page->clearHttpCache();
}

void WebEngineView::setScalesPageToFit(bool scales)
{
    WebView::setScalesPageToFit(scales);
    if (m_page)
        m_page->setZoomFactor(1.0);
}

QPointF WebEngineView::scrollOffset() const
{
    return m_page ? m_page->scrollPosition() : QPointF();
}

void WebEngineView::setScrollOffset(const QPointF &offset)
{
    if (m_page)
        m_page->runJavaScript(QStringLiteral("window.scrollTo(%1, %2);").arg(offset.x()).arg(offset.y()), {});
}

void WebEngineView::setLocalContentAccess(bool fileUrls, bool remoteUrls)
{
    if (m_page)
        m_page->setLocalContentAccess(fileUrls, remoteUrls);
}
