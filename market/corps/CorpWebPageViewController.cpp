/*
 * Shows a single web page per screen and keeps a HUD and the shared wait indicator in step with
 * its loading. The subclasses differ in title and in where the address comes from: two get it as
 * the "url" argument from the registry, the third reads it from the system configuration.
 * viewDidLoad starts the load, and the web view's delegate calls then open and close the busy
 * state. m_activity records whether this screen has started the shared indicator, so each start is
 * matched by one stop.
 */
#include "CorpWebPageViewController.h"

#include "AnimateHud.h"
#include "AppDelegate.h"
#include "BaseWebViewController.h"
#include "KZWaitIndicator.h"
#include "ScreenRegistry.h"
#include "SessionReplies.h"
#include "TabBarController.h"

using namespace Qt::StringLiterals;

namespace {
// The lambda runs during static initialization, so the screens are registered without an explicit
// call; the bool exists only to trigger it. A "url" missing from the arguments reads as an empty
// text.
const bool velmorScreens_CorpWebPages = [] {
    ScreenRegistry::registerScreen(u"OnlineInsureDetailViewController"_s, {u"url"_s}, [](const QVariantMap &arguments) {
        return new OnlineInsureDetailViewController(arguments.value(u"url"_s).toString());
    });
    ScreenRegistry::registerScreen(u"CarRepairAndFittingDetailViewController"_s, {u"url"_s},
                                   [](const QVariantMap &arguments) {
        return new CarRepairAndFittingDetailViewController(arguments.value(u"url"_s).toString());
    });
    ScreenRegistry::registerScreen(u"RuriDoNavViewController"_s,
                                   {}, [](const QVariantMap &) { return new RuriDoNavViewController; });
    return true;
}();
} // namespace

CorpWebPageViewController::CorpWebPageViewController(const QString &url, const QString &title, QObject *parent)
    : BaseViewController(parent), m_url(url), m_pageTitle(title)
{
}

// Detaches the delegate first, so the web view cannot call into a destroyed controller. If a load
// is still running, its indicator start is balanced here, because endLoad will no longer come.
CorpWebPageViewController::~CorpWebPageViewController()
{
    if (m_webView)
        m_webView->setDelegate(nullptr);
    if (m_activity)
        KZWaitIndicator::sharedKZWaitIndicator()->stopActivity();
}

void CorpWebPageViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    QWidget *root = view();
    m_webView = BaseWebViewController::createWebView();
    m_webView->setParent(root);
    m_webView->setGeometry(0, 0, root->width(), visibleHeight());
    m_webView->setScalesPageToFit(true);
    // Set before loadRequest, so the start of the load is already reported to this controller.
    m_webView->setDelegate(this);
    m_webView->show();
    setTitle(m_pageTitle);
    // pageAddress() is virtual and therefore asked here rather than in the constructor, where a
    // subclass override would not be reached. An invalid address leaves the page unloaded under
    // its title.
    const QUrl address = BaseWebViewController::serverPageAddress(pageAddress());
    if (address.isValid())
        m_webView->loadRequest(address);
}

void CorpWebPageViewController::webViewDidStartLoad(WebView *webView)
{
    AnimateHud *hud = AnimateHud::showHUDAddedTo(webView);
    Q_UNUSED(hud)
    if (!m_activity) {
        // One page can report several starts. Three starts and one finish still give one
        // startActivity and one stopActivity.
        m_activity = true;
        KZWaitIndicator::sharedKZWaitIndicator()->startActivity();
    }
}

void CorpWebPageViewController::webViewDidFinishLoad(WebView *)
{
    endLoad();
}

void CorpWebPageViewController::webViewDidFailLoadWithError(WebView *, const KZError &)
{
    endLoad();
}

// Shared by success and failure. All HUDs are hidden because every start asks for one; a second
// call finds m_activity false and does not stop the indicator again.
void CorpWebPageViewController::endLoad()
{
    if (m_webView)
        AnimateHud::hideAllHUDsForView(m_webView, true);
    if (m_activity) {
        m_activity = false;
        KZWaitIndicator::sharedKZWaitIndicator()->stopActivity();
    }
}

OnlineInsureDetailViewController::OnlineInsureDetailViewController(const QString &url, QObject *parent)
    : CorpWebPageViewController(url, u"在线投保详情"_s, parent)
{
}


CarRepairAndFittingDetailViewController::CarRepairAndFittingDetailViewController(const QString &url, QObject *parent)
    : CorpWebPageViewController(url, u"汽修汽配详情"_s, parent)
{
}

// Hands an empty url to the base, since pageAddress() below supplies the address instead.
RuriDoNavViewController::RuriDoNavViewController(QObject *parent)
    : CorpWebPageViewController(QString(), u"平安导航"_s, parent)
{
}

// Read when the view loads, so it uses the configuration held at that moment. Without the delegate
// or its init data the answer is an empty text, not a null access.
QString RuriDoNavViewController::pageAddress() const
{
    const AppDelegate *app = AppDelegate::sharedDelegate();
    return app && app->sysInitData() ? app->sysInitData()->detail.sysConfig.ruridoNavi : QString();
}
