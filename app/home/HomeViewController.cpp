#include "HomeViewController.h"

#include "AppDelegate.h"
#include "GuideViewManager.h"
#include "HomeDataController.h"
#include "NavigationController.h"
#include "ScreenRegistry.h"
#include "UserData.h"
#include "Utility.h"

using namespace Qt::Literals::StringLiterals;

VELMOR_REGISTER_SCREEN(HomeViewController)

HomeViewController::HomeViewController(QObject *parent) : BaseViewController(parent), m_data(new HomeDataController(this))
{
    m_data->observeNotifications();
    connect(m_data, &HomeDataController::serviceContractExpired, this, &HomeViewController::showContractExpiredAlert);
}

HomeViewController::~HomeViewController() = default;

void HomeViewController::readyNavigationBar()
{
    setLeftBarButtonItemWithTitleImageWhenTouchedUp(QString(), QString(), {});
    readyVehicleChoiceBarButtonItem();
}

void HomeViewController::viewDidAppear(bool animated)
{
    BaseViewController::viewDidAppear(animated);
    m_data->refreshWhenStale();
    GuideViewManager::tryShowGuide();
}

void HomeViewController::showContractExpiredAlert()
{
    QPointer<HomeViewController> self(this);
    Utility::showAlertWithTitile(
        u"提示"_s, u"您的服务期已到期，请续费后使用，此时与车况和GPS有关的功能均无法正常使用！"_s,
        [self](int buttonIndex, AlertView *) {
            if (!self || buttonIndex != 1)
                return;
            AppDelegate *app = AppDelegate::sharedDelegate();
            const VehiclePtr vehicle = app && app->userData() ? app->userData()->curSelectedVechile() : nullptr;
            if (!app || !vehicle || !self->navigationController())
                return;
            app->setIsHomeXf(true);
            self->navigationController()->pushViewController(
                ScreenRegistry::create(u"TcListViewController"_s, {{u"vehicle"_s, QVariant::fromValue(vehicle)}}), true);
        },
        {u"知道了"_s, u"续费"_s});
}
