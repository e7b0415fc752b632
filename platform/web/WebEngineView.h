#pragma once

#include "WebView.h"

#include <QPointer>

class QWebEngineView;
class QWebEngineLoadingInfo;
class WebEnginePage;

// The web view on QtWebEngine. Every navigation (links, scripts, redirects, forms, history, the
// program's own loads) goes to the delegate first. Addresses whose scheme the engine does not load
// itself (tel:, sms:, mailto:, store links …) also reach the delegate — also when a script starts
// them without a user's tap — and are never handed to the system by the engine: whoever wants them
// opened does so from the delegate, after its own confirmation.
class WebEngineView : public WebView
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

    QWebEngineView *engineView() const { return m_view; }
    // Schemes the engine loads itself; the others are only reported to the delegate.
    static bool isLoadableScheme(const QString &scheme);
    // Called by every program that may show a web page, before its application object: run as
    // root, the engine starts only without its own sandbox (--no-sandbox, as the tests run it).
    static void prepareProcess();

private:
    friend class WebEnginePage;
    bool acceptNavigation(const QUrl &url, NavigationType type, bool isMainFrame);
    void onLoadingChanged(const QWebEngineLoadingInfo &info);

    QWebEngineView *m_view = nullptr;
    WebEnginePage *m_page = nullptr;
    int m_progress = 0;
    bool m_loading = false;
    QList<QUrl> m_refused; // main-frame navigations refused, until the engine reports them over
};
