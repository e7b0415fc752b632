#pragma once

#include "WebView.h"

#include <QHash>
#include <QList>
#include <QStringList>

// A web view that records what the program asks of it and lets a test play the page's part:
// simulateNavigation() asks the delegate as the engine would, finishLoad()/failLoad() end a load.
// Loads started by the program (loadRequest, loadHTMLString, reload) ask the delegate too, with the
// type Other, like a page navigation would.
class FakeWebView : public WebView
{
    Q_OBJECT
public:
    explicit FakeWebView(QWidget *parent = nullptr);

    void loadRequest(const QUrl &url) override;
    void loadHTMLString(const QString &html, const QUrl &baseUrl = {}) override;
    QUrl url() const override { return m_url; }
    QString title() const override { return m_title; }
    int loadProgress() const override { return m_progress; }
    bool isLoading() const override { return m_loading; }
    bool canGoBack() const override { return m_historyIndex > 0; }
    bool canGoForward() const override { return m_historyIndex + 1 < m_history.size(); }
    void goBack() override;
    void goForward() override;
    void reload() override;
    void stopLoading() override;
    void evaluateJavaScript(const QString &script, std::function<void(const QVariant &)> done = {}) override;
    void clearURLCache() override { cacheClearedAt.append(int(scripts.size())); }

    // The page (or the user) starts a navigation: asks the delegate; an accepted one starts
    // loading. Answers whether it was accepted.
    bool simulateNavigation(const QUrl &url, NavigationType type = NavigationType::LinkClicked);
    // The same with the address as the page wrote it, handed to the delegate unparsed.
    bool simulateNavigation(const QString &link, NavigationType type = NavigationType::LinkClicked);
    // A frame inside the page navigates: the delegate is asked; the page's own load goes on.
    bool simulateFrameNavigation(const QUrl &url) { return shouldStartLoad(url, NavigationType::Other, false); }
    void finishLoad(const QString &title = {});
    void failLoad(const KZError &error = KZError(QStringLiteral("failed"), -1));
    void setProgress(int progress);
    // The page (or the user) scrolls it: the offset is kept and announced.
    void simulateScroll(const QPointF &offset);
    QPointF scrollOffset() const override { return m_scrollOffset; }
    void setScrollOffset(const QPointF &offset) override { m_scrollOffset = offset; }
    // Result that evaluateJavaScript() gives for `script` (an invalid QVariant otherwise).
    void setScriptResult(const QString &script, const QVariant &result) { m_scriptResults.insert(script, result); }

    // Records.
    QList<QUrl> loadedUrls;        // every load that started (accepted navigations and loads)
    QStringList loadedHtml;        // loadHTMLString bodies
    QList<QUrl> refusedUrls;       // navigations the delegate refused
    QStringList scripts;           // evaluateJavaScript calls
    QList<int> cacheClearedAt;     // clearURLCache calls: how many scripts had run by then
    int goBackCount = 0;
    int stopCount = 0;
    int reloadCount = 0;

private:
    bool startLoad(const QUrl &url, NavigationType type, bool addToHistory);
    bool accept(const QUrl &url, bool addToHistory);

    QUrl m_url;
    QString m_title;
    int m_progress = 0;
    bool m_loading = false;
    QList<QUrl> m_history;
    int m_historyIndex = -1;
    QHash<QString, QVariant> m_scriptResults;
    QPointF m_scrollOffset;
};
