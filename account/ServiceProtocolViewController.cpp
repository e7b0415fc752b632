/*
 * Shows the service terms in the base web screen. The address is put together once, in the
 * constructor, so start-up data that arrives later does not change an open page.
 */
#include "ServiceProtocolViewController.h"

#include "ApiAddress.h"
#include "AppDelegate.h"
#include "ScreenRegistry.h"
#include "SessionReplies.h"

VELMOR_REGISTER_SCREEN(ServiceProtocolViewController)

ServiceProtocolViewController::ServiceProtocolViewController(QObject *parent)
    : BaseWebViewController(QString(), QString(), parent)
{
    setUrl(termsAddress());
}

QString ServiceProtocolViewController::termsAddress()
{
    QString page;
    const AppDelegate *app = AppDelegate::sharedDelegate();
    // Without a delegate or start-up data, page stays empty.
    if (const SystemInit *init = app ? app->sysInitData() : nullptr)
        page = init->detail.sysConfig.serviceItemHtml;
    return ApiAddress::webBaseString() + page;
}

void ServiceProtocolViewController::viewDidLoad()
{
    BaseWebViewController::viewDidLoad();
    setTitle(QStringLiteral("服务条款"));
}
