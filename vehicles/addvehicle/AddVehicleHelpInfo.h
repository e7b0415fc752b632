#pragma once

#include "BaseWebViewController.h"

// The help page of the vehicle forms: the bundled "addVehicleDescription.html", titled "注意事项",
// with the bundle as base address so that its relative links resolve inside it. A missing page
// leaves the view empty.
class AddVehicleHelpInfo : public BaseWebViewController
{
    Q_OBJECT
public:
    explicit AddVehicleHelpInfo(QObject *parent = nullptr);

    static QString pagePath();  // ":/addVehicleDescription.html"
    static QUrl bundleBaseUrl(); // "qrc:/"

    void viewDidLoad() override;
};
