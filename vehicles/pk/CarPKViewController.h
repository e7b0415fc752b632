#pragma once

#include "BaseWebViewController.h"

// The vehicle comparison page hosted from the server. Every load start and finish injects the
// bundled bridge script; the page asks for a share with a navigation to "kvdfunction:shareView"
// (slashes after the colon ignored), which hands a picture of the page to the share sheet. Back
// on a deeper page returns to the start address in one step; on the start page it closes.
//
// Arguments: "url" (the start address, loaded only when http or https) and "title".
class CarPKViewController : public BaseWebViewController
{
    Q_OBJECT
public:
    static constexpr auto bridgeScheme = "kvdfunction";
    static QString bridgeScriptPath(); // ":/scripts/webBridge.js"

    using BaseWebViewController::BaseWebViewController;

    // Evaluates the bridge script in the page; a missing script is skipped.
    void insertJS();
    // Shares one picture of the web view through the application delegate.
    void shareView();
    void leftBarItemClick() override;

    // The script that sends the page to `address`, the address carried as one string literal.
    static QString locationScript(const QString &address);

    bool webViewShouldStartLoadWithRequestNavigationType(WebView *webView, const QUrl &url,
                                                         NavigationType type) override;
    void webViewDidStartLoad(WebView *webView) override;
    void webViewDidFinishLoad(WebView *webView) override;
};
