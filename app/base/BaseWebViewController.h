#pragma once

#include "BaseViewController.h"
#include "WebView.h"

#include <QPointer>
#include <QUrl>
#include <functional>

#include "Button.h"
class ClockTimer;
#include "ZODUVOHtmlProcessView.h"

// A web page inside the app: the web view under the navigation bar, a thin bar along its top edge
// that creeps forward while a page loads, a back button that first walks back through the page
// history and then offers "关闭", and the hand-off of store, telephone, mail and text-message
// links to the system.
//
// `url` is a server address, loaded only when it is http or https (anything else leaves the page
// empty). Pages shipped with the app (resources ":/…" or files the app wrote) are opened with
// setBundledPage(); such pages cannot read other local files. Links with a hand-off prefix are
// never loaded; the system opens them after the user confirms.
class BaseWebViewController : public BaseViewController, public WebViewDelegate
{
    Q_OBJECT
public:
    static constexpr int stepMsec = 200;
    static constexpr int finishMsec = 100;
    static constexpr int barHeight = 2;

    // initWithUrl / initWithUrl:title: (an empty title leaves the title alone).
    explicit BaseWebViewController(const QString &url = {}, const QString &title = {}, QObject *parent = nullptr);
    ~BaseWebViewController() override;

    QString url() const { return m_url; }
    void setUrl(const QString &url) { m_url = url; }
    // A page shipped with the app: a resource path (":/…" or "qrc:/…") or an existing local file.
    void setBundledPage(const QString &path);
    bool isBundledPage() const { return m_bundled; }

    WebView *webView() const { return m_webView; }
    void setWebView(WebView *webView);
    ZODUVOHtmlProcessView *processView() const { return m_processView; }
    ClockTimer *loadingTimer() const { return m_loadingTimer; }
    Button *expandClosePageButton() const { return m_expandClosePageButton; }

    // The progress bar.
    void startProcess();
    void stopProcessTimer();
    void stopProcess();
    // Runs `completion` (may be empty) once the bar is full, or at once when it never started.
    void finishProcess(std::function<void()> completion);
    void updateProcess();

    // Back through the page history, else closePage(). The first step back puts "返回" and
    // "关闭" on the left of the bar.
    void leftBarItemClick() override;
    // Stops loading; pops the screen, or dismisses its stack when it is the only screen.
    void closePage();

    void loadView() override;
    void viewDidLoad() override;
    // Loads the page; subclasses override it.
    virtual void beginRequest();

    bool webViewShouldStartLoadWithRequestNavigationType(WebView *webView, const QUrl &url,
                                                         NavigationType type) override;
    void webViewDidStartLoad(WebView *webView) override;
    void webViewDidFinishLoad(WebView *webView) override;
    void webViewDidFailLoadWithError(WebView *webView, const KZError &error) override;

    // Link prefixes handed to the system, compared as written.
    static const QStringList &handoffPrefixes();
    static bool isHandoffLink(const QString &link);
    // The address of a server page: http or https with a host, escaped; invalid otherwise.
    static QUrl serverPageAddress(const QString &url);
    static bool isServerPageAddress(const QUrl &address);
    // The address of a page shipped with the app; invalid when there is no such page.
    static QUrl bundledPageAddress(const QString &path);

    // Makes the web views of these screens (tests substitute a fake); the default is the
    // QtWebEngine view.
    using WebViewFactory = std::function<WebView *()>;
    static void setWebViewFactory(WebViewFactory factory);
    // A new web view from that factory (not owned by anyone yet).
    static WebView *createWebView();

private:
    void showBackAndCloseButtons();

    QPointer<ZODUVOHtmlProcessView> m_processView;
    ClockTimer *m_loadingTimer = nullptr;
    QPointer<Button> m_expandClosePageButton;
    QString m_url;
    bool m_bundled = false;
    QPointer<WebView> m_webView;
};
