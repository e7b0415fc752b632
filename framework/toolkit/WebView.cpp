/*
 * Puts each page-loading event to the delegate first and then announces it as a signal. A delegate
 * may delete the view during its call, so each method watches itself through a QPointer and emits
 * only if it survived.
 */
#include "WebView.h"

#include <QPointer>

WebView::WebView(QWidget *parent)
    : QWidget(parent)
{
}

WebView::~WebView()
{
    m_delegate = nullptr;
}

bool WebView::shouldStartLoad(const QUrl &url, NavigationType type, bool mainFrame)
{
    QPointer<WebView> self(this);
    bool accepted = true;
    m_askingForMainFrame = mainFrame;
    // Without a delegate the navigation is accepted.
    if (WebViewDelegate *d = m_delegate.get())
        accepted = d->webViewShouldStartLoadWithRequestNavigationType(this, url, type);
    if (!self)
        return accepted;
    // Reset before the signal, so a slot reads true from isAskingForMainFrame() even for a frame's
    // navigation.
    m_askingForMainFrame = true;
    emit navigationRequested(url, type, accepted);
    return accepted;
}

bool WebView::shouldStartLoadLink(const QString &link, NavigationType type)
{
    QPointer<WebView> self(this);
    bool accepted = true;
    if (WebViewDelegate *d = m_delegate.get())
        accepted = d->webViewShouldStartLoadWithLink(this, link, type);
    if (self)
        emit navigationRequested(QUrl(link), type, accepted);
    return accepted;
}

void WebView::reportLoadStarted()
{
    QPointer<WebView> self(this);
    if (WebViewDelegate *d = m_delegate.get())
        d->webViewDidStartLoad(this);
    if (self)
        emit loadStarted();
}

void WebView::reportLoadFinished()
{
    QPointer<WebView> self(this);
    if (WebViewDelegate *d = m_delegate.get())
        d->webViewDidFinishLoad(this);
    if (self)
        emit loadFinished(true);
}

void WebView::reportLoadFailed(const KZError &error)
{
    QPointer<WebView> self(this);
    if (WebViewDelegate *d = m_delegate.get())
        d->webViewDidFailLoadWithError(this, error);
    // The signal carries only the failure; the error itself goes to the delegate alone.
    if (self)
        emit loadFinished(false);
}
