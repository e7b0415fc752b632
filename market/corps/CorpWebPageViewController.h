#pragma once

#include "BaseViewController.h"
#include "WebView.h"

#include <QPointer>

// A partner's web page under the navigation bar: one server address (http or https with a host;
// anything else loads nothing), the progress display over the page while a load runs and one
// network activity for the screen meanwhile.
class CorpWebPageViewController : public BaseViewController, public WebViewDelegate
{
    Q_OBJECT
public:
    ~CorpWebPageViewController() override;

    QString url() const { return m_url; }
    WebView *webView() const { return m_webView; }

    void viewDidLoad() override;
    void webViewDidStartLoad(WebView *webView) override;
    void webViewDidFinishLoad(WebView *webView) override;
    void webViewDidFailLoadWithError(WebView *webView, const KZError &error) override;

protected:
    CorpWebPageViewController(const QString &url, const QString &title, QObject *parent);
    // The address loaded when the view loads.
    virtual QString pageAddress() const { return m_url; }

private:
    void endLoad();

    QString m_url;
    QString m_pageTitle;
    QPointer<WebView> m_webView;
    bool m_activity = false;
};

// "在线投保详情": an insurer's online-insurance page.
class OnlineInsureDetailViewController : public CorpWebPageViewController
{
    Q_OBJECT
public:
    explicit OnlineInsureDetailViewController(const QString &url = {}, QObject *parent = nullptr);
};

// "汽修汽配详情": a repair or parts company's page.
class CarRepairAndFittingDetailViewController : public CorpWebPageViewController
{
    Q_OBJECT
public:
    explicit CarRepairAndFittingDetailViewController(const QString &url = {}, QObject *parent = nullptr);
};

// "平安导航": the partner insurer's navigation page from the start-up configuration.
class RuriDoNavViewController : public CorpWebPageViewController
{
    Q_OBJECT
public:
    explicit RuriDoNavViewController(QObject *parent = nullptr);

protected:
    QString pageAddress() const override;
};
