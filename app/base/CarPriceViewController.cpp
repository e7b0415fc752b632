/*
 * Parses the address as already percent-encoded text and loads it only if it is http or https with
 * a host.
 */
#include "CarPriceViewController.h"

void CarPriceViewController::beginRequest()
{
    if (url().isEmpty() || !webView())
        return;
    const QUrl address = QUrl::fromEncoded(url().toUtf8());
    if (isServerPageAddress(address))
        webView()->loadRequest(address);
}
