/*
 * Builds a column of three tiles and sends each tap on to another screen. The table in
 * initModuleBtnViews() pairs the look of a tile with its action. The price tile goes through
 * tryGotoPricePage(), which checks the vehicle's data, and then gotoPricePage(), which builds the
 * page address; each step reads currentVehicle() afresh. The granted-vehicle request stands apart
 * from the tiles: its reply picks the screen to open by the number of vehicles and the binding of
 * a single one.
 */
#include "CarFriendServiceMenuViewController.h"

#include "Analytics.h"
#include "AppDelegate.h"
#include "CarPriceViewController.h"
#include "FenwoldColor.h"
#include "FenwoldString.h"
#include "FenwoldView.h"
#include "KZHttpConnection.h"
#include "ModelMapper.h"
#include "NetProtocolDict.h"
#include "ScreenRegistry.h"
#include "ServiceMenuView.h"
#include "SessionReplies.h"
#include "TapGesture.h"
#include "Toast.h"
#include "Utility.h"
#include "VehicleLists.h"

#include <QUrl>
#include <functional>

using namespace Qt::Literals::StringLiterals;

VELMOR_REGISTER_SCREEN(CarFriendServiceMenuViewController)

namespace {


} // namespace

CarFriendServiceMenuViewController::CarFriendServiceMenuViewController(QObject *parent) : BaseViewController(parent)
{
}

void CarFriendServiceMenuViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(u"汽车生活"_s);
    initModuleBtnViews();
}

QList<ServiceMenuView *> CarFriendServiceMenuViewController::moduleViews() const
{
    QList<ServiceMenuView *> out;
    // A QPointer turns null when its tile is destroyed, for example together with the parent view,
    // so only living tiles are returned.
    for (const QPointer<ServiceMenuView> &tile : m_moduleViews)
        if (tile)
            out.append(tile);
    return out;
}

QRectF CarFriendServiceMenuViewController::moduleFrame(int index, qreal width, qreal height)
{
    // With a height of 504 each tile is 168 high, and tile 2 starts at 336.
    const qreal h = height / 3;
    return {0, index * h, width, h};
}

void CarFriendServiceMenuViewController::initModuleBtnViews()
{
    struct Tile
    {
        QString title;
        QString imageName;
        QString background;
        // Receives the controller as an argument, so the lambdas in the table capture nothing and
        // the controller is looked up only when a tap arrives.
        std::function<void(CarFriendServiceMenuViewController *)> tap;
    };
    const QList<Tile> tiles = {
        {u"停车计时"_s, u"tools_parking_timer"_s, u"#f4f4f4"_s,
         [](CarFriendServiceMenuViewController *self) {
             self->pushScreen(ScreenRegistry::create(u"ParkingMeterViewController"_s));
         }},
        {u"天天车价"_s, u"tools_price"_s, u"#ffffff"_s,
         [](CarFriendServiceMenuViewController *self) { self->tryGotoPricePage(); }},
        {u"摇摇导航"_s, u"tools_navi"_s, u"#f4f4f4"_s,
         [](CarFriendServiceMenuViewController *self) { self->tryGoToShakeNaviPage(); }},
    };

    QWidget *root = view();
    // Lets a repeated call replace the tiles instead of stacking new ones over them. A tile that
    // is already gone reads as null, and deleting null does nothing.
    for (const QPointer<ServiceMenuView> &old : std::as_const(m_moduleViews))
        delete old.data();
    m_moduleViews.clear();
    QPointer<CarFriendServiceMenuViewController> self(this);
    for (int k = 0; k < tiles.size(); ++k) {
        const Tile &tile = tiles.at(k);
        auto *menu = new ServiceMenuView(moduleFrame(k, root->width(), visibleHeight()), root);
        menu->setTitle(tile.title);
        menu->setImageName(tile.imageName);
        // The action is copied into the closure because the local table is gone by the time of a
        // tap. The guarded pointer makes a tap do nothing once the controller has been destroyed.
        TapGesture::attach(menu, [self, tap = tile.tap]() {
            if (self)
                tap(self);
        });
        Fenwold::View::setBackgroundColor(menu, Fenwold::Color::colorWithHexString(tile.background));
        // A child widget added to a parent that is already visible stays hidden until it is shown.
        menu->show();
        m_moduleViews.append(menu);
    }
}

void CarFriendServiceMenuViewController::tryGotoPricePage()
{
    // Counted before the checks, so taps that end in an offer to complete the data are counted
    // too.
    Analytics::instance().event(u"eventid_carprice"_s, u"点击天天车价"_s);
    const VehiclePtr vehicle = currentVehicle();
    if (!vehicle) {
        offerToGo(u"亲爱的用户，检测到您未添加车辆，请添加车辆后，才可以进行估价哦~"_s, [this] { gotoAddVehiclePage(); });
    } else if (Fenwold::String::isStringEmpty(vehicle->displayDistance) || Fenwold::String::doubleValue(vehicle->displayDistance) <= 0) {
        offerToGo(u"您当前未设置里程或者里程数为0，请设置里程后再进行车辆估价。"_s, [this] { gotoVehicleInfoEditPage(); });
    } else if (Fenwold::String::isStringEmptyOrBlank(vehicle->registTime)) {
        offerToGo(u"亲爱的用户，检测到您未填写上牌时间，请填写上牌时间后，才可以进行估价哦~"_s, [this] { gotoVehicleInfoEditPage(); });
    } else {
        gotoPricePage();
    }
}

QString CarFriendServiceMenuViewController::priceUnavailableText()
{
    return u"暂时无法进行车辆估价，请稍后再试"_s;
}

// The address is the configured base followed directly by the page name, so the base has to bring
// its own trailing slash. Both place markers are filled in one arg() call, which keeps percent
// signs in the base or the escaped id from being taken for markers. An id "a b" becomes "a%20b".
void CarFriendServiceMenuViewController::gotoPricePage()
{
    const VehiclePtr vehicle = currentVehicle();
    // Tested again because this method is public and can be reached without the checks of
    // tryGotoPricePage().
    if (!vehicle)
        return;
    const AppDelegate *app = AppDelegate::sharedDelegate();
    const SystemInit *config = app ? app->sysInitData() : nullptr;
    // Trimming makes an address of blanks count as not configured, and so does a missing delegate
    // or missing initialisation data.
    const QString base = config ? config->detail.sysConfig.vehiclePriceAssessHtmlUrl.trimmed() : QString();
    if (base.isEmpty()) {
        Toast::showText(priceUnavailableText());
        return;
    }
    // The page takes the address as escaped by its caller.
    const QString url = u"%1vehicleprice?id=%2"_s.arg(base, QString::fromLatin1(QUrl::toPercentEncoding(vehicle->objId)));
    pushScreen(new CarPriceViewController(url, u"天天车价"_s));
}

void CarFriendServiceMenuViewController::gotoAddVehiclePage()
{
    pushScreen(ScreenRegistry::create(u"AddVehicleViewController"_s));
}

void CarFriendServiceMenuViewController::gotoVehicleInfoEditPage()
{
    const VehiclePtr vehicle = currentVehicle();
    if (!vehicle)
        return;
    pushScreen(ScreenRegistry::create(u"VehicleBaseArchivesEditViewController"_s, {{u"objId"_s, vehicle->objId}}));
}

void CarFriendServiceMenuViewController::getmyGrantedVehicleListData()
{
    // The tag is how both connection callbacks tell this request from the others of the screen.
    startHttpConnectionWithRequestDataWithTag(NetProtocolDict::myGrantedVehicleList(), kGrantedVehicleListTag);
}

void CarFriendServiceMenuViewController::connectionSuccessedWithDictionary(KZHttpConnection *connection,
                                                                          const QJsonObject &reply)
{
    BaseViewController::connectionSuccessedWithDictionary(connection, reply);
    if (connection->tag() != kGrantedVehicleListTag)
        return;
    const MyGrantedVehicleList list = ModelMapper::fromJson<MyGrantedVehicleList>(reply);
    const QList<GrantedVehicle> &vehicles = list.detail.vehicleList;
    // This test also protects the first() calls below: an empty list goes to the management
    // screen, just as two or more vehicles do.
    if (vehicles.size() != 1) {
        pushScreen(ScreenRegistry::create(u"VehicleManagementViewController"_s, {{u"isSetingCon"_s, false}}));
    } else if (vehicles.first().isbind == 1) {
        // The vehicle is handed over as a variant map, because the registry takes screen
        // properties by name and value.
        pushScreen(ScreenRegistry::create(u"VehicleSettingViewController"_s,
                                          {{u"vehicle"_s, ModelMapper::toJson(vehicles.first()).toVariantMap()}}));
    } else {
        Toast::showText(u"您选择的车辆没有绑定车机，请先绑定车机后再进行续费"_s, nullptr, 2000);
    }
    // Reached after all three outcomes, so the view can be touched again whichever screen or
    // message came up.
    if (m_paymentsView)
        m_paymentsView->setEnabled(true);
}

void CarFriendServiceMenuViewController::connectionFailedWithError(KZHttpConnection *connection, const KZError &error)
{
    BaseViewController::connectionFailedWithError(connection, error);
    if (connection->tag() != kGrantedVehicleListTag)
        return;
    // A failed request has to enable the view as well, or it would stay blocked with no reply left
    // to free it.
    if (m_paymentsView)
        m_paymentsView->setEnabled(true);
    Utility::showHttpErrorMessage(error);
}
