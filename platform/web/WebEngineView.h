#pragma once

#include "WebEngineBackend.h"
#include "WebView.h"

// The web view on the web engine, which lives in a plugin opened when the first view is made (a
// start that shows no web page never maps it). Every navigation (links, scripts, redirects, forms,
// history, the program's own loads) goes to the delegate first. Addresses whose scheme the engine
// does not load itself (tel:, sms:, mailto:, store links …) also reach the delegate — also when a
// script starts them without a user's tap — and are never handed to the system by the engine:
// whoever wants them opened does so from the delegate, after its own confirmation.
// Without the plugin the view stays empty and every load fails.
class WebEngineView : public WebView, private WebEnginePageClient
{
    Q_OBJECT
public:
    explicit WebEngineView(QWidget *parent = nullptr);
    ~WebEngineView() override;

    void loadRequest(const QUrl &url) override;
    void loadHTMLString(const QString &html, const QUrl &baseUrl = {}) override;
    QUrl url() const override;
    QString title() const override;
    int loadProgress() const override { return m_progress; }
    bool isLoading() const override { return m_loading; }
    bool canGoBack() const override;
    bool canGoForward() const override;
    void goBack() override;
    void goForward() override;
    void reload() override;
    void stopLoading() override;
    void evaluateJavaScript(const QString &script, std::function<void(const QVariant &)> done = {}) override;
    void clearURLCache() override;
    void setScalesPageToFit(bool scales) override;
    QPointF scrollOffset() const override;
    void setScrollOffset(const QPointF &offset) override;
    void setLinkSchemes(const QStringList &schemes) override;

    // Whether pages loaded from files may read other files (allowed unless set) and remote
    // addresses (refused unless set).
    void setLocalContentAccess(bool fileUrls, bool remoteUrls);
    // False when the web engine plugin could not be opened.
    bool hasEngine() const { return m_page != nullptr; }

    // Schemes the engine loads itself; the others are only reported to the delegate.
    static bool isLoadableScheme(const QString &scheme);
    // Called by every program that may show a web page, before its application object (the engine
    // is not opened): run as root, the engine starts only without its own sandbox (--no-sandbox, as
    // the tests run it).
    static void prepareProcess();

private:
    bool acceptNavigation(const QUrl &url, Navigation type, bool isMainFrame) override;
    void pageLoadingChanged(const QUrl &url, Loading state, const QString &errorString, int errorCode) override;
    void pageLoadProgressChanged(int progress) override;
    void pageTitleChanged(const QString &title) override;
    void pageUrlChanged(const QUrl &url) override;
    void pageScrollPositionChanged(const QPointF &position) override;
    void pageLinkRequested(const QString &link, Navigation type) override;
    void failWithoutEngine();

    WebEnginePage *m_page = nullptr;
    int m_progress = 0;
    bool m_loading = false;
    QUrl m_loadingUrl; // the address of the load in progress
    QList<QUrl> m_refused; // main-frame navigations refused, until the engine reports them over
};
