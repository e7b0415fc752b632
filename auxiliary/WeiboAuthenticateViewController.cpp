/*
 * Shows the login page and waits for its answer, which arrives as a link with the callback scheme.
 * Links reach handleCallback either as raw text or as a parsed URL; a match is consumed there and
 * everything else must pass the server page test. A successful answer updates the session user's
 * sign-in data before finish reports to the block and pops the screen.
 */
#include "WeiboAuthenticateViewController.h"

#include "ApiAddress.h"
#include "NavigationController.h"
#include "NetProtocolDict.h"
#include "RequestContext.h"
#include "ScreenRegistry.h"
#include "Session.h"
#include "UserData.h"
#include "WebView.h"

#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace {
const QString kCallbackScheme = u"velmor"_s;
// Must stay below kCallbackScheme, since statics in one source file are initialised in order of
// definition.
const QString kCallbackPrefix = kCallbackScheme + u':';

// The variable exists for its initialiser, which registers the screen during static
// initialisation.
const bool registered = [] {
    ScreenRegistry::registerScreen(u"WeiboAuthenticateViewController"_s, {u"platformType"_s},
                                   [](const QVariantMap &arguments) {
        return new WeiboAuthenticateViewController(arguments.value(u"platformType"_s).toInt());
    });
    return true;
}();
} // namespace

WeiboAuthenticateViewController::WeiboAuthenticateViewController(int platformType, QObject *parent)
    : BaseWebViewController({}, u"登录微博"_s, parent), m_platformType(platformType)
{
    const UserDataPtr user = Session::current();
    // Set here because the address needs the session's user; with nobody signed in, userId is sent
    // empty.
    setUrl(loginAddress(platformType, user ? user->userId() : QString()));
}

QString WeiboAuthenticateViewController::loginAddress(int platformType, const QString &userId)
{
    QUrl address = ApiAddress::webBase();
    if (!address.isValid())
        return {};
    // Plain appending, so the base path has to end in a slash: "/app/" gives "/app/login.do", but
    // "/app" would give "/applogin.do".
    address.setPath(address.path() + u"login.do"_s);
    QUrlQuery query;
    query.addQueryItem(u"platformType"_s, u"ios"_s);
    query.addQueryItem(u"oauthType"_s, NetProtocolDict::platformDes(platformType));
    query.addQueryItem(u"display"_s, u"mobile"_s);
    query.addQueryItem(u"userId"_s, userId);
    query.addQueryItem(u"appName"_s, RequestContext::current().appName());
    address.setQuery(query);
    return address.toString(QUrl::FullyEncoded);
}

void WeiboAuthenticateViewController::loadView()
{
    // The base call goes first because webView() is queried right after it.
    BaseWebViewController::loadView();
    if (WebView *web = webView())
        web->setLinkSchemes({kCallbackScheme});
}

void WeiboAuthenticateViewController::viewDidLoad()
{
    BaseWebViewController::viewDidLoad();
    setTitle(u"登录微博"_s);
}

bool WeiboAuthenticateViewController::webViewShouldStartLoadWithRequestNavigationType(WebView *, const QUrl &url,
                                                                                      NavigationType)
{
    if (handleCallback(url.toString(QUrl::FullyEncoded)))
        return false;
    // Only server pages; every other scheme is refused.
    return isServerPageAddress(url);
}

bool WeiboAuthenticateViewController::webViewShouldStartLoadWithLink(WebView *webView, const QString &link,
                                                                    NavigationType type)
{
    // The answer's Base64 follows "//" and is read from the link as written.
    if (handleCallback(link))
        return false;
    return webViewShouldStartLoadWithRequestNavigationType(webView, QUrl(link), type);
}

bool WeiboAuthenticateViewController::handleCallback(const QString &link)
{
    // The prefix includes the colon, so a longer scheme that merely begins with the same letters
    // does not match.
    if (!link.startsWith(kCallbackPrefix, Qt::CaseInsensitive))
        return false;
    const std::optional<WeiboSignin> result = WeiboSignin::fromCallbackUrl(link);
    bool success = false;
    if (result && result->result == 0) {
        const UserDataPtr user = Session::current();
        if (user) {
            // A working copy, empty if there was no sign-in data yet; it takes effect only through
            // setSignData below.
            SigninDetail detail = user->signData().value_or(SigninDetail());
            success = result->storeExpireTime(detail, m_platformType);
            user->setSignData(detail);
        }
    }
    finish(success, result);
    // True even for an unreadable answer: the screen has then finished with success false, and the
    // link must not load.
    return true;
}

void WeiboAuthenticateViewController::finish(bool success, const std::optional<WeiboSignin> &result)
{
    // Called before the pop, so the block runs while this screen is still on the navigation stack.
    if (m_block)
        m_block(this, success, result);
    if (navigationController())
        navigationController()->popViewController(true);
}

