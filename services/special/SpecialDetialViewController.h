#pragma once

#include "BaseViewController.h"
#include "Button.h"
#include "KZImageView.h"
#include "Label.h"
#include "MerchantReplies.h"
#include "ScrollView.h"
#include "WebView.h"

#include <QPointer>


// "商家详情": a merchant's logo, name, phone (dialled after the system's question), address, its
// introduction as a page, and turn-by-turn navigation to it.
class SpecialDetialViewController : public BaseViewController, public WebViewDelegate
{
    Q_OBJECT
public:
    explicit SpecialDetialViewController(const SpecialServiceInfo &poiInfo = {}, QObject *parent = nullptr);
    ~SpecialDetialViewController() override;

    static SpecialDetialViewController *initWithPoiInfo(const SpecialServiceInfo &poiInfo)
    {
        return new SpecialDetialViewController(poiInfo);
    }
    // The introduction page: the description itself when it starts with "<html", else the bundled
    // template with the description in place of "##bodycontent##"; "''" becomes "'" in both.
    struct Page
    {
        QString html;
        QUrl baseUrl;
    };
    static Page introductionPage(const QString &merchantDesc);

    const SpecialServiceInfo &poiInfo() const { return m_poiInfo; }
    Label *nameLabel() const { return m_nameLabel; }
    Label *phoneLabel() const { return m_phoneLabel; }
    Label *addressLabel() const { return m_addressLabel; }
    ScrollView *scrollView() const { return m_scrollView; }
    WebView *webView() const { return m_webView; }
    Button *phoneButton() const { return m_phoneButton; }
    Button *mapButton() const { return m_mapButton; }

    void viewDidLoad() override;
    void takePhone();
    void goMap();
    void webViewDidFinishLoad(WebView *webView) override;

private:
    void fitWebView(int contentHeight);

    SpecialServiceInfo m_poiInfo;
    QPointer<ScrollView> m_scrollView;
    QPointer<KZImageView> m_logoImageView;
    QPointer<Label> m_nameLabel, m_phoneLabel, m_addressLabel;
    QPointer<Button> m_phoneButton, m_mapButton;
    QPointer<WebView> m_webView;
};
