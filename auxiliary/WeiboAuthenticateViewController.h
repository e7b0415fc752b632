#pragma once

#include "BaseWebViewController.h"
#include "SessionReplies.h"

#include <functional>
#include <optional>

// The server's microblog login page. Its "velmor://" answer is caught, never loaded: the expiry
// goes into the session's sign-in data, the block is told and the screen leaves.
class WeiboAuthenticateViewController : public BaseWebViewController
{
    Q_OBJECT
public:
    using Block = std::function<void(WeiboAuthenticateViewController *, bool, const std::optional<WeiboSignin> &)>;

    explicit WeiboAuthenticateViewController(int platformType = 0, QObject *parent = nullptr);

    // The login page address for a platform and user; empty when the API address is unusable.
    static QString loginAddress(int platformType, const QString &userId);

    int platformType() const { return m_platformType; }
    void setBlock(Block block) { m_block = std::move(block); }

    // The page's web view hands "velmor" links over as written (WebView::setLinkSchemes).
    void loadView() override;
    void viewDidLoad() override;
    bool webViewShouldStartLoadWithRequestNavigationType(WebView *webView, const QUrl &url,
                                                         NavigationType type) override;
    bool webViewShouldStartLoadWithLink(WebView *webView, const QString &link, NavigationType type) override;
    // No progress bar on this page.
    void webViewDidStartLoad(WebView *webView) override { Q_UNUSED(webView) }
    void webViewDidFinishLoad(WebView *webView) override { Q_UNUSED(webView) }
    // A "velmor:" answer is read, stored and ends the screen; false for any other link. After
    // "velmor://" the Base64 must come as text (it does not survive parsing as a host name);
    // "velmor:" without "//" also comes intact as a parsed navigation.
    bool handleCallback(const QString &link);

private:
    void finish(bool success, const std::optional<WeiboSignin> &result);

    int m_platformType = 0;
    Block m_block;
};
