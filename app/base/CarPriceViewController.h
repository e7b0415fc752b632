#pragma once

#include "BaseWebViewController.h"

// The car price page: its caller passes an address that is already escaped, loaded as it stands
// (when it is an http or https address).
class CarPriceViewController : public BaseWebViewController
{
    Q_OBJECT
public:
    using BaseWebViewController::BaseWebViewController;

    void beginRequest() override;
};
