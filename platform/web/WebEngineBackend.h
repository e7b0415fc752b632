#pragma once

// The boundary to the web engine plugin (velmor_web): Qt and std types only, no symbol of ours.

#include <QObject>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QtPlugin>
#include <functional>

class QWidget;

// What a page tells its owner. Called on the GUI thread, also while the page handles a call of
// the owner (a navigation question, for one, may arrive during load()).
class WebEnginePageClient
{
public:
    enum class Navigation { LinkClicked, FormSubmitted, BackForward, Reload, Other };
    enum class Loading { Started, Succeeded, Stopped, Failed };

    virtual ~WebEnginePageClient() = default;
    // Every navigation, of any frame, before it starts; false refuses it.
    virtual bool acceptNavigation(const QUrl &url, Navigation type, bool isMainFrame) = 0;
    // `errorString` and `errorCode` describe Failed (and may describe Stopped).
    virtual void pageLoadingChanged(const QUrl &url, Loading state, const QString &errorString, int errorCode) = 0;
    virtual void pageLoadProgressChanged(int progress) = 0;
    virtual void pageTitleChanged(const QString &title) = 0;
    virtual void pageUrlChanged(const QUrl &url) = 0;
    virtual void pageScrollPositionChanged(const QPointF &position) = 0;
    // A navigation the page started to an address of one of its link schemes
    // (WebEnginePage::setLinkSchemes), as the page wrote it; it was not started.
    virtual void pageLinkRequested(const QString &link, Navigation type) = 0;
};

// One page of the engine with the widget that shows it. Deleting it deletes the widget.
class WebEnginePage
{
public:
    virtual ~WebEnginePage() = default;
    virtual QWidget *widget() = 0;
    virtual void load(const QUrl &url) = 0;
    virtual void setHtml(const QString &html, const QUrl &baseUrl) = 0;
    virtual QUrl url() const = 0;
    virtual QString title() const = 0;
    virtual bool canGoBack() const = 0;
    virtual bool canGoForward() const = 0;
    virtual void goBack() = 0;
    virtual void goForward() = 0;
    virtual void reload() = 0;
    virtual void stop() = 0;
    // `done` (when set) gets the script's result later, unless the page is gone by then.
    virtual void runJavaScript(const QString &script, std::function<void(const QVariant &)> done) = 0;
    // Empties the HTTP cache of the page's profile (shared by all pages).
    virtual void clearHttpCache() = 0;
    virtual void setZoomFactor(qreal factor) = 0;
    virtual QPointF scrollPosition() const = 0;
    // Whether pages loaded from files may read other files / remote addresses.
    virtual void setLocalContentAccess(bool fileUrls, bool remoteUrls) = 0;
    // Schemes whose addresses the page's own navigations hand over as written, through
    // pageLinkRequested(), in place of starting them. The engine's address type parses what
    // follows "//" as a host name (lower-cased, and refused with characters such as "+"), which
    // the app's own links (Base64 right after "//") do not survive. Documents created from now on
    // follow the list.
    virtual void setLinkSchemes(const QStringList &schemes) = 0;
};

// The plugin's root object: makes pages.
class WebEngineBackend
{
public:
    virtual ~WebEngineBackend() = default;
    // A new page whose widget is a child of `parent`, reporting to `client` (which outlives it).
    // Addresses of schemes the engine does not know reach client->acceptNavigation() too and
    // are never opened by the engine on its own. The caller owns the page.
    virtual WebEnginePage *createPage(QWidget *parent, WebEnginePageClient *client) = 0;
};

Q_DECLARE_INTERFACE(WebEngineBackend, "org.velmor.WebEngineBackend/1.1")
