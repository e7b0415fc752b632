/*
 * Fills the visible area with a help picture chosen by screen size and lays a button over its
 * lower part. A click reads the page address from the settings at that moment and hands it to the
 * system.
 */
#include "HelpViewController.h"

#include "AppSettings.h"
#include "Button.h"
#include "FenwoldImage.h"
#include "FenwoldScreen.h"
#include "ImageView.h"
#include "ScreenRegistry.h"
#include "SystemHandoff.h"
#include "TabBarController.h"

using namespace Qt::StringLiterals;

QString HelpViewController::helpImageName(const QSize &modePixels)
{
    // An invalid size skips the screen test and gets the "568h" picture.
    return modePixels.isValid() && Fenwold::Screen::isSmallScreen(modePixels) ? u"Help1"_s : u"Help1-568h"_s;
}

void HelpViewController::viewDidLoad()
{
    BaseWebViewController::viewDidLoad();
    setTitle(u"帮助"_s);
    QWidget *v = view();
    const int height = visibleHeight();
    m_imageName = helpImageName(Fenwold::Screen::currentModePixels());
    auto *picture = new ImageView(v);
    picture->setObjectName(u"helpImage"_s);
    picture->setGeometry(0, 0, v->width(), height);
    picture->setImage(Fenwold::Image::pixmapNamed(m_imageName));
    // takes clicks, so that they reach the button on it
    picture->setUserInteractionEnabled(true);
    m_button = new Button(picture);
    // In a 320 wide view the button starts at x 100; 60 up and 40 high, it leaves 20 below.
    m_button->setGeometry((v->width() - 120) / 2, height - 60, 120, 40);
    connect(m_button, &Button::clicked, this, [this] { openQues(); });
}

void HelpViewController::openQues()
{
    // Trimming makes an address of blanks count as unset, and the click then does nothing.
    const QString address = AppSettings::instance().string(u"app/helpPageUrl"_s).trimmed();
    if (!address.isEmpty())
        SystemHandoff::instance().openUrl(address);
}

VELMOR_REGISTER_SCREEN(HelpViewController)
