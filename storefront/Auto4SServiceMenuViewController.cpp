/*
 * Shows a scrolling menu of three tile grids and sends each tap to the screen behind the tile. The
 * static tile lists are plain string rows, and the tap handlers read them by position, so the
 * order and number of entries in a row decide what a tap does. initModuleBtnViews lays the grids
 * out and binds every tile to its handler. Most taps open a registered screen at once. Some nearby
 * services first ask the server for their pages, and configReceived then opens either a single web
 * page or a list.
 */
#include "Auto4SServiceMenuViewController.h"

#include "Analytics.h"
#include "AnimateHud.h"
#include "AppDelegate.h"
#include "AppWindow.h"
#include "BaseWebViewController.h"
#include "CityDict.h"
#include "FenwoldImage.h"
#include "FenwoldLabel.h"
#include "FenwoldString.h"
#include "GridMenuView.h"
#include "HomeReplies.h"
#include "KZHttpRequestManager.h"
#include "Label.h"
#include "ModelMapper.h"
#include "NetProtocolDict.h"
#include "ScreenRegistry.h"
#include "ScrollView.h"
#include "TabBarController.h"
#include "Toast.h"

using namespace Qt::StringLiterals;

VELMOR_REGISTER_SCREEN(Auto4SServiceMenuViewController)

namespace {
const QString kPage = u"汽车服务页面"_s;

// The label is created without a parent or a frame, because addContentSubview places it with its
// real frame. The 30-point inset on both sides is why 60 is taken off the width.
Label *caption(ScrollView *scroll, const QString &text, qreal y, qreal width)
{
    // The framework's default label (14 points), grey.
    Label *label = Fenwold::Label::labelDefaultWithFrameWithColor(QRect(), QColor(0xa8, 0xa8, 0xa8));
    label->setText(text);
    scroll->addContentSubview(label, QRectF(30, y, width - 60, 20));
    return label;
}
} // namespace

Auto4SServiceMenuViewController::Auto4SServiceMenuViewController(QObject *parent) : BaseViewController(parent) {}

QList<QStringList> Auto4SServiceMenuViewController::reservationTiles()
{
    // Entry 3 is the name handed to ScreenRegistry::create, so it must match a registered screen.
    return {{u"在线预约"_s, u"一键预约，尊享快速服务通道"_s, u"net_reservation"_s, u"ReservationViewController"_s}};
}

QList<QStringList> Auto4SServiceMenuViewController::serviceTiles()
{
    // The row length selects the route in serviceTapped. Five entries open the POI screen with
    // entry 3 as category, as with "餐饮美食" and "14". Six entries use entry 5 as service type, as
    // with "加油站" and "3", and their "-1" in entry 3 is not read. Adding or dropping an entry
    // therefore changes where the tile leads.
    return {{u"加油站"_s, u"爱车补能"_s, u"poi_gas_station"_s, u"-1"_s, u"加油站"_s, u"3"_s},
            {u"洗车服务"_s, u"0元洗车"_s, u"poi_gas_xiche"_s, u"-1"_s, u"洗车服务"_s, u"2"_s},
            {u"购买保险"_s, u"安全保卫"_s, u"poi_buy_insurance"_s, u"-1"_s, u"汽车保险"_s, u"1"_s},
            {u"餐饮美食"_s, u"吃货乐园"_s, u"poi_gas_licai"_s, u"14"_s, u"餐饮美食"_s},
            {u"我要代驾"_s, u"酒后找我"_s, u"poi_auto_daijia"_s, u"-1"_s, u"我要代驾"_s, u"5"_s},
            {u"汽车租赁"_s, u"多种选择"_s, u"poi_car_rental"_s, u"13"_s, u"汽车租赁"_s},
            {u"4S店服务"_s, u"贴近贴心"_s, u"poi_4s"_s, u"8"_s, u"4S店"_s},
            {u"维修服务"_s, u"开心玩乐"_s, u"poi_repair_service"_s, u"9"_s, u"维修保养"_s},
            {u"停车场"_s, u"驻足流连"_s, u"poi_parking_lot"_s, u"12"_s, u"停车场"_s},
            {u"配饰车件"_s, u"光彩照人"_s, u"poi_auto_parts"_s, u"7"_s, u"配饰车件"_s}};
}

QList<QStringList> Auto4SServiceMenuViewController::toolTiles()
{
    // Four rows fill the 2 by 2 grid made in initModuleBtnViews, so a fifth tool also needs a
    // larger grid there.
    return {{u"违章查询"_s, u"防患于未然"_s, u"tools_violation_inquiry"_s, u"PeccancyQueryViewController"_s},
            {u"续保计算"_s, u"保费全知晓"_s, u"tools_insurance_calculator"_s, u"InsuranceCalculatorViewController"_s},
            {u"市场活动"_s, u"优惠不错过"_s, u"tools_sales_activity"_s, u"MarketActivityListViewController"_s},
            {u"车辆保养"_s, u"大白呵护"_s, u"tools_maintenance"_s, u"MaintainViewController"_s}};
}

QString Auto4SServiceMenuViewController::provinceIdForCity(const QString &cityName)
{
    if (cityName.isEmpty())
        return {};
    // The dictionary is requested again on each call. A dictionary that cannot be read and a city
    // it does not match both end in an empty id, so callers cannot tell the two apart.
    const std::optional<CityTreeByCurrentCity> dict = CityDict::readBundle();
    const auto city = dict ? dict->detail.cityMatchingLocatedName(cityName) : std::nullopt;
    return city ? city->provinceId : QString();
}

QString Auto4SServiceMenuViewController::getCurrentLocationProvinceId()
{
    AppDelegate *app = AppDelegate::sharedDelegate();
    return app ? provinceIdForCity(app->lastPhoneLocationCity()) : QString();
}

void Auto4SServiceMenuViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(u"汽车服务"_s);
    initModuleBtnViews();
}

void Auto4SServiceMenuViewController::beginLogPageView()
{
    Analytics::instance().beginLogPageView(kPage);
}

void Auto4SServiceMenuViewController::endLogPageView()
{
    Analytics::instance().endLogPageView(kPage);
}

void Auto4SServiceMenuViewController::initModuleBtnViews()
{
    QWidget *v = view();
    const qreal w = v->width();
    // A negative visible height is raised to zero before it is used as the scroll view's height.
    const qreal visible = std::max(0, visibleHeight());
    m_scrollView = new ScrollView(v);
    m_scrollView->setGeometry(0, 0, int(w), int(visible));
    // One grid row is a sixth of the visible height less 80. With 560 points visible a row is 80
    // high. The eight rows of the three grids then take 640, and captions and gaps add 88, so the
    // content is 728 high and scrolls.
    const qreal unit = (visible - 80) / 6;

    // The tile handlers hold this guarded pointer instead of the raw one, so a tap handled after
    // the screen is destroyed does nothing.
    QPointer<Auto4SServiceMenuViewController> self(this);
    qreal y = 4;
    // Captures y by reference and moves it past the caption, the grid and the gaps. The order of
    // the section calls is therefore the order on screen, and y ends as the total content height.
    const auto section = [&](const QString &title, int rows, int cols) {
        caption(m_scrollView, title, y, w);
        y += 20 + 4;
        auto *grid = new GridMenuView(QRectF(0, 0, w - 8, unit * rows), 1);
        grid->setRows(rows);
        grid->setCols(cols);
        m_scrollView->addContentSubview(grid, QRectF(4, y, w - 8, unit * rows));
        y += unit * rows + 4;
        return grid;
    };
    const auto fill = [](GridMenuView *grid, const QList<QStringList> &tiles,
                         const std::function<void(const QStringList &, GridMenuItemView *)> &action) {
        for (const QStringList &tile : tiles) {
            // The row and the action are captured by value, because the handler outlives both the
            // temporary tile list and this loop.
            GridMenuItemView *item = grid->addItemWithClickHandler([action, tile](GridMenuItemView *tapped) {
                action(tile, tapped);
            });
            // A tile for which the grid returns no item is skipped, and the remaining tiles are
            // still added.
            if (!item)
                continue;
            item->setText(tile.value(0));
            item->setSubText(tile.value(1));
            item->setImage(Fenwold::Image::pixmapNamed(tile.value(2)));
        }
    };
    m_reservationGridView = section(u"在线预约"_s, 1, 1);
    fill(m_reservationGridView, reservationTiles(), [self](const QStringList &tile, GridMenuItemView *) {
        if (self)
            self->reservationTapped(tile);
    });
    m_serviceGridView = section(u"周边服务"_s, 5, 2);
    fill(m_serviceGridView, serviceTiles(), [self](const QStringList &tile, GridMenuItemView *item) {
        if (self)
            self->serviceTapped(tile, item);
    });
    m_toolsGridView = section(u"工具箱"_s, 2, 2);
    fill(m_toolsGridView, toolTiles(), [self](const QStringList &tile, GridMenuItemView *item) {
        if (self)
            self->toolTapped(tile, item);
    });
    // This must follow the last section call, since only then does y cover all three grids.
    m_scrollView->setContentSize(QSizeF(w, y));
}

void Auto4SServiceMenuViewController::reservationTapped(const QStringList &tile)
{
    // Logged before the vehicle check, so taps that are turned away are counted too.
    Analytics::instance().event(u"eventid_onlineorder"_s, u"点击在线预约"_s);
    const VehiclePtr vehicle = currentVehicle();
    // A booking needs a registered vehicle. A missing vehicle and one with an empty id are treated
    // alike: a message appears and no screen opens.
    if (!vehicle || vehicle->objId.isEmpty()) {
        Toast::showText(u"您没有注册车辆，不支持在线预约"_s, AppWindow::keyWindow(), 2000);
        return;
    }
    pushScreen(ScreenRegistry::create(tile.value(3)));
}

void Auto4SServiceMenuViewController::serviceTapped(const QStringList &tile, GridMenuItemView *item)
{
    // The item's title is preferred as the event label, and the tile's own title stands in when no
    // item is passed.
    Analytics::instance().event(u"eventid_poi"_s, item ? item->title() : tile.value(0));
    if (tile.size() == 5)
        pushScreen(ScreenRegistry::create(u"PoiServiceViewController"_s,
                                          {{u"category"_s, tile.value(3)}, {u"title"_s, tile.value(4)}}));
    else if (tile.size() == 6)
        TryGoToServicePageWithServiceTypeTitle(tile.value(5), tile.value(4));
}

void Auto4SServiceMenuViewController::toolTapped(const QStringList &tile, GridMenuItemView *item)
{
    Analytics::instance().event(u"eventid_tools"_s, item ? item->title() : tile.value(0));
    pushScreen(ScreenRegistry::create(tile.value(3)));
}

void Auto4SServiceMenuViewController::TryGoToServicePageWithServiceTypeTitle(const QString &serviceType,
                                                                            const QString &title)
{
    if (serviceType.isEmpty())
        return;
    // Type "5" has a screen of its own and needs no page configuration, so it returns before the
    // progress display and the request.
    if (serviceType == u"5") {
        pushScreen(ScreenRegistry::create(u"AiDaiJiaViewController"_s, {{u"title"_s, title}}));
        return;
    }
    AnimateHud::showHUDAddedTo(view());
    // Looked up once and captured, so the list screen gets the same province the request used. It
    // may be empty when the city is unknown, and the request is sent all the same.
    const QString provinceId = getCurrentLocationProvinceId();
    QPointer<Auto4SServiceMenuViewController> self(this);
    KZHttpRequestManager::POSTWithParametersSuccessHandlerFailHandler(
        NetProtocolDict::getVehServiceUrlConfigProvinceIdPageNo(serviceType, provinceId, 0),
        [self, serviceType, title, provinceId](KZHttpConnection *, const QJsonObject &reply) {
            // The reply can arrive after the screen has gone, and it is then dropped.
            if (self)
                self->configReceived(reply, serviceType, title, provinceId);
        },
        hudFailHandler(), this);
}

void Auto4SServiceMenuViewController::configReceived(const QJsonObject &reply, const QString &serviceType,
                                                     const QString &title, const QString &provinceId)
{
    AnimateHud::hideAllHUDsForView(view(), true);
    const auto config = ModelMapper::fromJson<VehicleServiceUrlConfig>(reply.value(u"detail"_s).toObject());
    // Only multiType 1 with at least one page goes straight to the web view, and any further pages
    // in that reply are ignored. The empty check also protects the first() call below.
    if (Fenwold::String::intValue(config.multiType) == 1 && !config.dataList.isEmpty()) {
        const VehicleServiceUrlConfigDetail &first = config.dataList.first();
        pushScreen(new BaseWebViewController(first.url, first.name));
        return;
    }
    // Any other type, and a single-page answer without pages, opens the list.
    QVariantList links;
    // The links become variant maps because registry arguments travel as QVariant values. An empty
    // page list still opens the screen, with an empty "dataList".
    for (const VehicleServiceUrlConfigDetail &link : config.dataList)
        links.append(ModelMapper::toJson(link).toVariantMap());
    pushScreen(ScreenRegistry::create(u"VehicleServiceViewController"_s, {{u"style"_s, u"plain"_s},
                                                                        {u"dataList"_s, links},
                                                                        {u"serviceType"_s, serviceType},
                                                                        {u"provinceId"_s, provinceId},
                                                                        {u"curPageNo"_s, 1},
                                                                        {u"title"_s, title}}));
}
