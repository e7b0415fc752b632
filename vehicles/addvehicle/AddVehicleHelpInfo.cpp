/*
 * Loads a help page from the application's resources into the web view of the base class as soon
 * as the view has loaded.
 */
#include "AddVehicleHelpInfo.h"

#include "ScreenRegistry.h"
#include "WebView.h"

#include <QFile>

using namespace Qt::Literals::StringLiterals;

AddVehicleHelpInfo::AddVehicleHelpInfo(QObject *parent)
    : BaseWebViewController(QString(), QString(), parent)
{
}

QString AddVehicleHelpInfo::pagePath()
{
    return u":/addVehicleDescription.html"_s;
}

QUrl AddVehicleHelpInfo::bundleBaseUrl()
{
    return QUrl(u"qrc:/"_s);
}

void AddVehicleHelpInfo::viewDidLoad()
{
    BaseWebViewController::viewDidLoad();
    setTitle(u"注意事项"_s);
    QFile page(pagePath());
    // The title is already set here, so it shows even when there is no web view or the page cannot
    // be read.
    if (!webView() || !page.open(QIODevice::ReadOnly))
        return;
    webView()->loadHTMLString(QString::fromUtf8(page.readAll()), bundleBaseUrl());
}

VELMOR_REGISTER_SCREEN(AddVehicleHelpInfo)
