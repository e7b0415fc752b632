/*
 * Hosts a web page whose scripts can call back into the application. The bridge script is put in
 * at load start and again at load finish, and a navigation to the private scheme is caught, read
 * as a command and cancelled; other navigations go on to BaseWebViewController. Script results and
 * queued calls arrive later, when the page may be gone, so they hold it through a QPointer.
 */
#include "CarPKViewController.h"

#include "AppDelegate.h"
#include "FenwoldView.h"
#include "ScreenRegistry.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>

using namespace Qt::Literals::StringLiterals;

namespace {
const bool registered = [] {
    ScreenRegistry::registerScreen(u"CarPKViewController"_s, {u"url"_s, u"title"_s}, [](const QVariantMap &arguments) {
        return new CarPKViewController(arguments.value(u"url"_s).toString(), arguments.value(u"title"_s).toString());
    });
    return true;
}();
} // namespace

QString CarPKViewController::bridgeScriptPath()
{
    return u":/scripts/webBridge.js"_s;
}

// For the address a"b the array is ["a\"b"], and the script becomes window.location="a\"b"; so a
// quote or backslash in the address cannot end the literal early.
QString CarPKViewController::locationScript(const QString &address)
{
    const QByteArray array = QJsonDocument(QJsonArray{address}).toJson(QJsonDocument::Compact);
    // "[\"…\"]" less its brackets: a JSON string literal, which is a JavaScript string literal.
    return u"window.location="_s + QString::fromUtf8(array.mid(1, array.size() - 2)) + u';';
}

// Runs twice for one page load, at start and at finish, so the bridge script has to bear being
// evaluated again in the same document.
void CarPKViewController::insertJS()
{
    if (!webView())
        return;
    QFile file(bridgeScriptPath());
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QString script = QString::fromUtf8(file.readAll());
    if (!script.isEmpty())
        webView()->evaluateJavaScript(script);
}

void CarPKViewController::shareView()
{
    AppDelegate *app = AppDelegate::sharedDelegate();
    if (!webView() || !app)
        return;
    app->shareWithActivityItems(QVariantList{QVariant(Fenwold::View::screenshot(webView()))});
}

void CarPKViewController::leftBarItemClick()
{
    if (!webView() || !webView()->canGoBack()) {
        closePage();
        return;
    }
    QPointer<CarPKViewController> self(this);
    webView()->evaluateJavaScript(u"window.location.href"_s, [self](const QVariant &result) {
        if (!self || !self->webView())
            return;
        const QString current = result.toString();
        const QString start = self->url();
        if (current == start || start.startsWith(current)) {
            self->closePage();
            return;
        }
        self->webView()->evaluateJavaScript(locationScript(start));
    });
}

bool CarPKViewController::webViewShouldStartLoadWithRequestNavigationType(WebView *webView, const QUrl &url,
                                                                         NavigationType type)
{
    if (url.scheme() == QLatin1String(bridgeScheme)) {
        stopProcess();
        const QString link = url.toString();
        QString command = link.mid(link.indexOf(u':') + 1);
        command.remove(u"//"_s);
        // QUrl lowers the case of a host, so "kvdfunction://shareView" arrives as "shareview".
        if (command.compare(u"shareView"_s, Qt::CaseInsensitive) == 0) {
            // After the engine's navigation call has returned: the share sheet runs its own loop.
            QPointer<CarPKViewController> self(this);
            QMetaObject::invokeMethod(
                this, [self]() { if (self) self->shareView(); }, Qt::QueuedConnection);
        }
        // The scheme is no real address, so the engine must not load it; an unknown command is
        // dropped here as well.
        return false;
    }
    return BaseWebViewController::webViewShouldStartLoadWithRequestNavigationType(webView, url, type);
}

void CarPKViewController::webViewDidStartLoad(WebView *webView)
{
    insertJS();
    BaseWebViewController::webViewDidStartLoad(webView);
}

void CarPKViewController::webViewDidFinishLoad(WebView *webView)
{
    insertJS();
    BaseWebViewController::webViewDidFinishLoad(webView);
}
