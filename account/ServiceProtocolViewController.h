#pragma once

#include "BaseWebViewController.h"

// The service terms: the server's page named by `serviceItemHtml` of the start-up configuration,
// under the API server's web base (the base itself when the configuration names none). Titled
// "服务条款" whatever the page's own title.
class ServiceProtocolViewController : public BaseWebViewController
{
    Q_OBJECT
public:
    explicit ServiceProtocolViewController(QObject *parent = nullptr);

    // The web base followed directly by `serviceItemHtml` of the application delegate's start-up
    // reply.
    static QString termsAddress();

    void viewDidLoad() override;
};
