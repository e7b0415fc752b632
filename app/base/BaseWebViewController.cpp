/*
 * Drives one web page from its address to its display. loadView() makes the web view and becomes
 * its delegate, viewDidLoad() lays the progress bar over it and calls beginRequest(), and from
 * then on the delegate callbacks steer the bar. A starting load runs a repeating timer that creeps
 * the bar forward, a finished load fills it in a short animation and then hides it, and a failure
 * hides it at once. The timer exists only while the bar creeps, so its pointer also tells whether
 * a run is under way.
 */
#include "BaseWebViewController.h"

#include "BaseUINavigationController.h"
#include "Button.h"
#include "Clock.h"
#include "ClockAnimation.h"
#include "Geometry.h"
#include "SystemHandoff.h"
#include "TabBarController.h"
#include "WebEngineView.h"
#include "ZODUVOHtmlProcessView.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Holds the factory in a function-local static, so it is built on first use and does not depend on
// the initialization order of other static objects.
BaseWebViewController::WebViewFactory &factorySlot()
{
    static BaseWebViewController::WebViewFactory factory;
    return factory;
}

WebView *makeWebView()
{
    // A view from a set factory is returned as it comes; the local content restriction below
    // applies to the default view alone.
    if (factorySlot())
        return factorySlot()();
    auto *view = new WebEngineView;
    // Local pages read nothing beyond themselves: no other files, no remote addresses.
    view->setLocalContentAccess(false, false);
    return view;
}
} // namespace

BaseWebViewController::BaseWebViewController(const QString &url, const QString &title, QObject *parent)
    : BaseViewController(parent)
    , m_url(url)
{
    if (!title.isEmpty())
        setTitle(title);
}

BaseWebViewController::~BaseWebViewController()
{
    // The web view belongs to the widget tree and can outlive this body, so it must lose its
    // delegate pointer before this object is gone.
    stopProcessTimer();
    if (m_webView)
        m_webView->setDelegate(nullptr);
}

void BaseWebViewController::setWebViewFactory(WebViewFactory factory)
{
    // An empty function brings back the default view. Views already made stay as they are.
    factorySlot() = std::move(factory);
}

WebView *BaseWebViewController::createWebView()
{
    return makeWebView();
}

void BaseWebViewController::setBundledPage(const QString &path)
{
    // The flag makes beginRequest() resolve the address as a bundled page. setUrl() does not clear
    // it, so an address set afterwards is still resolved that way.
    m_url = path;
    m_bundled = true;
}

void BaseWebViewController::setWebView(WebView *webView)
{
    m_webView = webView;
}

const QStringList &BaseWebViewController::handoffPrefixes()
{
    static const QStringList prefixes{QStringLiteral("itms-appss://"), QStringLiteral("itms:"),
                                      QStringLiteral("tel:"), QStringLiteral("mailto:"), QStringLiteral("sms:")};
    return prefixes;
}

bool BaseWebViewController::isHandoffLink(const QString &link)
{
    for (const QString &prefix : handoffPrefixes()) {
        if (link.startsWith(prefix, Qt::CaseSensitive))
            return true;
    }
    return false;
}

bool BaseWebViewController::isServerPageAddress(const QUrl &address)
{
    const QString scheme = address.scheme();
    return address.isValid() && !address.host().isEmpty()
           && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

QUrl BaseWebViewController::serverPageAddress(const QString &url)
{
    // Tolerant parsing accepts characters that should have been escaped, such as a space inside
    // the path; trimming removes white space around the address first.
    const QUrl address(url.trimmed(), QUrl::TolerantMode);
    return isServerPageAddress(address) ? address : QUrl();
}

QUrl BaseWebViewController::bundledPageAddress(const QString &path)
{
    // Both resource spellings are reduced to the form QFile understands: "qrc:/a.html" loses its
    // first three characters and becomes ":/a.html". The result then gets "qrc" put back in front,
    // which is the form a QUrl needs.
    QString resource = path;
    if (resource.startsWith(QLatin1String("qrc:")))
        resource = resource.mid(3);
    if (resource.startsWith(QLatin1String(":/")))
        return QFile::exists(resource) ? QUrl(QStringLiteral("qrc") + resource) : QUrl();
    const QFileInfo file(path);
    return file.isFile() ? QUrl::fromLocalFile(file.absoluteFilePath()) : QUrl();
}

void BaseWebViewController::loadView()
{
    BaseViewController::loadView();
    QWidget *v = view();
    WebView *web = makeWebView();
    // Parenting hands ownership of the new view to the screen's view; until then nobody owns it.
    web->setParent(v);
    web->setGeometry(0, 0, v->width(),
                     qMax(0, visibleHeight()));
    setWebView(web);
    web->setDelegate(this);
    web->setScalesPageToFit(true);
    web->show();
}

void BaseWebViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    // A title given to the constructor or set before loading is kept; otherwise the screen gets a
    // general one.
    setTitle(title().isEmpty() ? QStringLiteral("详情") : title());

    QWidget *v = view();
    m_processView = new ZODUVOHtmlProcessView(QRectF(0, 0, v->width(), barHeight), QColor(Qt::transparent),
                                              QColor(132, 187, 0), v);
    m_processView->hide();
    // The bar and the web view are siblings and share the top edge, so the bar has to be on top to
    // be seen.
    m_processView->raise();
    beginRequest();
}

void BaseWebViewController::beginRequest()
{
    if (m_url.isEmpty() || !m_webView)
        return;
    // An address that fails its check comes back as an invalid QUrl, and then nothing is loaded.
    const QUrl address = m_bundled ? bundledPageAddress(m_url) : serverPageAddress(m_url);
    if (address.isValid())
        m_webView->loadRequest(address);
}

void BaseWebViewController::startProcess()
{
    // A further call during a run keeps the timer and the progress reached so far, so several load
    // starts in a row do not throw the bar back.
    if (!m_loadingTimer) {
        m_loadingTimer = new ClockTimer(this);
        m_loadingTimer->setInterval(stepMsec);
        connect(m_loadingTimer, &ClockTimer::timeout, this, &BaseWebViewController::updateProcess);
        m_loadingTimer->start();
    }
    // isHidden() asks about the bar itself. isVisible() would also be false while the whole screen
    // is off display, and the bar would be set up again in the middle of a run.
    if (m_processView && m_processView->isHidden()) {
        m_processView->setUp();
        m_processView->show();
    }
}

void BaseWebViewController::stopProcessTimer()
{
    if (!m_loadingTimer)
        return;
    m_loadingTimer->stop();
    // Deletion is deferred because updateProcess() can end up here from the timer's own timeout
    // signal. Clearing the pointer lets the next startProcess() make a new timer.
    m_loadingTimer->deleteLater();
    m_loadingTimer = nullptr;
}

void BaseWebViewController::stopProcess()
{
    stopProcessTimer();
    if (m_processView) {
        m_processView->hide();
        m_processView->tearDown();
    }
}

void BaseWebViewController::updateProcess()
{
    if (!m_loadingTimer || !m_processView)
        return;
    const double p = m_processView->progress();
    // A full bar ends the run; below that, each tick moves it on by the step computed from the
    // present value.
    if (p >= 1.0) {
        stopProcess();
        return;
    }
    m_processView->setProgress(ZODUVOHtmlProcessView::nextCreepValue(p));
}

void BaseWebViewController::finishProcess(std::function<void()> completion)
{
    // With no visible progress there is nothing to fill, so the completion runs before this call
    // returns.
    if (!m_processView || m_processView->progress() <= 0) {
        stopProcess();
        if (completion)
            completion();
        return;
    }
    // The creeping must stop first, or its ticks would set the bar against the animation.
    stopProcessTimer();
    const double from = m_processView->progress();
    QPointer<ZODUVOHtmlProcessView> bar = m_processView;
    ClockAnimation::start(
        this, finishMsec,
        [bar, from](qreal t) {
            // Goes from the present value to 1 in a straight line: starting at 0.6, the bar stands
            // at 0.8 when t is 0.5. The guarded pointer covers a bar deleted during the animation.
            if (bar)
                bar->setProgress(from + (1.0 - from) * t);
        },
        [completion = std::move(completion)]() {
            if (completion)
                completion();
        });
}

void BaseWebViewController::leftBarItemClick()
{
    if (!m_webView || !m_webView->canGoBack()) {
        closePage();
        return;
    }
    m_webView->goBack();
    // The pair is made once. The guarded pointer turns null if the button is deleted, and the next
    // step back then makes a new pair.
    if (!m_expandClosePageButton)
        showBackAndCloseButtons();
}

void BaseWebViewController::showBackAndCloseButtons()
{
    Button *back = makeCustomBarButtonItem(QStringLiteral("返回"), QStringLiteral("bsk_common_navi_button_back"));
    back->setTitleEdgeInsets(Geometry::EdgeInsets{0, -8, 0, 8});
    connect(back, &Button::clicked, this, [this]() { leftBarItemClick(); });
    Button *close = makeCustomBarButtonItem(QStringLiteral("关闭"), QString());
    connect(close, &Button::clicked, this, [this]() { closePage(); });
    m_expandClosePageButton = close;

    auto *container = new QWidget;
    // One container carries both buttons because the left side is set here as a single custom
    // view. The close button overlaps the back button by 4 pixels: after a back button 60 wide it
    // starts at 56.
    container->resize(back->width() + close->width(), Geometry::navigationBarHeight);
    back->setParent(container);
    back->move(0, 0);
    close->setParent(container);
    close->move(back->width() - 4, 0);
    setLeftBarButtonItemWithCustomView(container);
}

void BaseWebViewController::closePage()
{
    if (m_webView && m_webView->isLoading())
        m_webView->stopLoading();
    BaseUINavigationController::goBack(navigationController());
}

bool BaseWebViewController::webViewShouldStartLoadWithRequestNavigationType(WebView *webView, const QUrl &url,
                                                                            NavigationType type)
{
    Q_UNUSED(type)
    // A frame's load inside the page leaves the page's progress running.
    if (!webView || webView->isAskingForMainFrame())
        stopProcess();
    const QString link = url.toString();
    if (!isHandoffLink(link))
        return true;
    // Asked after the engine's navigation call has returned: the question runs its own loop.
    QMetaObject::invokeMethod(
        this, [link]() { SystemHandoff::instance().openUrl(link, SystemHandoff::Confirmation::Always); },
        Qt::QueuedConnection);
    // Refusing the load leaves the present page in place. The queued call is dropped if this
    // screen is destroyed before it runs.
    return false;
}

void BaseWebViewController::webViewDidStartLoad(WebView *webView)
{
    // An address ending in "#" is the usual form of an empty anchor link, so it does not start the
    // bar.
    if (!webView->url().toString().endsWith(QLatin1Char('#')))
        startProcess();
}

void BaseWebViewController::webViewDidFinishLoad(WebView *webView)
{
    Q_UNUSED(webView)
    QPointer<BaseWebViewController> self(this);
    // The bar is hidden after the fill has ended, so the user sees it reach the end. The screen
    // may be gone by then, hence the guard.
    finishProcess([self]() {
        if (self)
            self->stopProcess();
    });
}

void BaseWebViewController::webViewDidFailLoadWithError(WebView *webView, const KZError &error)
{
    Q_UNUSED(webView) Q_UNUSED(error)
    stopProcess();
}
