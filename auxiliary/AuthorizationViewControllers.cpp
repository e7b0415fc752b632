/*
 * Shows the vehicles granted to the user as a paged list, a map of a chosen one and the container
 * that flips between them. The list needs a position before it can request a page, so its loading
 * starts from a hidden map and repeats until there is a fix. List and map don't know the
 * container: they post notifications carrying a vehicle, and the container answers by building a
 * new map or pushing the driving record screen. The container remembers the view on display,
 * because each flip has to hide it.
 */
#include "AuthorizationViewControllers.h"

#include "AppDelegate.h"
#include "Button.h"
#include "ClockAnimation.h"
#include "Clock.h"
#include "CoordinateConverter.h"
#include "FenwoldButton.h"
#include "FenwoldColor.h"
#include "FenwoldImage.h"
#include "FenwoldLabel.h"
#include "FenwoldNumber.h"
#include "FenwoldScreen.h"
#include "FenwoldView.h"
#include "HiddenLocatingMap.h"
#include "ImageView.h"
#include "KZError.h"
#include "KZImageView.h"
#include "KZNetError.h"
#include "KVDLocationNavigation.h"
#include "Label.h"
#include "MapView.h"
#include "ModelMapper.h"
#include "NavigationController.h"
#include "NetProtocolDict.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "ScreenRegistry.h"
#include "ServerPictures.h"
#include "Toast.h"
#include "Utility.h"
#include "Vehicle.h"
#include "VehicleTimelineCell.h"
#include "ViewFlip.h"
#include "VehicleAnnotation.h"
#include "VehicleAnnotationView.h"

#include <cmath>

VELMOR_REGISTER_SCREEN(AuthorizationContainerViewController)

// --- container -------------------------------------------------------------------------------------

AuthorizationContainerViewController::AuthorizationContainerViewController(QObject *parent)
    : BaseViewController(parent)
{
}

void AuthorizationContainerViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(QStringLiteral("授权车辆"));
    m_list = new AuthorizationListViewController;
    addChildViewController(m_list);
    QWidget *listView = m_list->view();
    listView->setParent(view());
    listView->setGeometry(view()->rect());
    listView->show();
    // The first flip hides whatever is recorded here, so the list's view is noted as soon as it is
    // shown.
    m_currentView = listView;
    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.addObserver(this, QString(NotificationName::show_authorization_vehicle),
                       [this](const Notification &n) { showAuthorizationVehicle(n.object); });
    center.addObserver(this, QString(NotificationName::show_authorization_record),
                       [this](const Notification &n) { goDrivingRecord(n.object); });
}

// Replaces the map with one for the given vehicle and turns to it. A map controller takes its
// vehicle in the constructor, so each choice needs a new one. A variant that holds no ToMeVehicle
// is ignored and leaves the present map alone.
void AuthorizationContainerViewController::showAuthorizationVehicle(const QVariant &vehicle)
{
    if (!vehicle.isValid() || !vehicle.canConvert<ToMeVehicle>())
        return;
    if (m_map) {
        // deleteLater() leaves the old map in place until control returns to the event loop, so
        // its view is forgotten here and the coming flip does not take it for the current one.
        if (m_currentView == m_map->viewIfLoaded())
            m_currentView = nullptr;
        m_map->deleteLater();
    }
    m_map = new AuthorizationMapViewController(vehicle.value<ToMeVehicle>());
    addChildViewController(m_map);
    goMapView();
}

// Passes the variant on to the record screen unopened; only an invalid one is refused. The map
// posts a VehiclePtr here, not the ToMeVehicle that the list posts.
void AuthorizationContainerViewController::goDrivingRecord(const QVariant &vehicle)
{
    if (!vehicle.isValid())
        return;
    pushScreen(ScreenRegistry::create(QStringLiteral("DrivingRecordViewController"), {{QStringLiteral("vehicle"), vehicle}}));
}

// Common path of both directions: ends a running turn, starts the new one and changes the right
// button after its own delay. The view is recorded as current at once, not when the turn ends, so
// a flip begun in the middle of another hides the right widget.
void AuthorizationContainerViewController::flip(ViewController *to, bool fromLeft, const QString &rightButton,
                                                int buttonDelayMsec)
{
    if (!to)
        return;
    QWidget *next = to->view();
    // Two running animations would both set widget geometry, so the earlier one ends first.
    if (m_flip)
        m_flip->stop();
    m_flip = ViewFlip::flip(this, view(), m_currentView, next, view()->rect(), fromLeft, kFlipMsec);
    m_currentView = next;
    QPointer<AuthorizationContainerViewController> self(this);
    ClockTimer::singleShot(buttonDelayMsec, this, [self, rightButton] {
        if (self)
            self->changeRightBtn(rightButton);
    });
}

void AuthorizationContainerViewController::goMapView()
{
    // The turn lasts 500 ms and the button appears at 300, when the map is already widening. Going
    // back, it is removed after 10 ms, almost at the start. "List" is not displayed: any text but
    // "map" gives the same button.
    flip(m_map, true, QStringLiteral("List"), 300);
}

void AuthorizationContainerViewController::goListView()
{
    flip(m_list, false, QStringLiteral("map"), 10);
}

void AuthorizationContainerViewController::changeRightBtn(const QString &text)
{
    if (text == QStringLiteral("map")) {
        clearRightBarButtonItems();
        return;
    }
    setRightBarButtonItemWithTitleImageTargetAction(QStringLiteral("  列表  "), QString(), this, [this] { goListView(); });
}

// --- list ------------------------------------------------------------------------------------------

AuthorizationListViewController::AuthorizationListViewController(QObject *parent)
    : BaseTableViewController(TableView::Style::Plain, parent)
{
}

// The map calls its delegate through this object, so a map that is still alive must be detached
// before the controller goes.
AuthorizationListViewController::~AuthorizationListViewController()
{
    if (m_mapView)
        m_mapView->setDelegate(nullptr);
}

void AuthorizationListViewController::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    m_data.clear();
    QWidget *v = view();
    if (TableView *table = tableView()) {
        table->setGeometry(0, 0, v->width(), v->height());
        table->setSeparatorStyle(TableView::SeparatorStyle::None);
    }
    // getData() reads m_mapView, so the map is created before the first refresh is started.
    m_mapView = HiddenLocatingMap::create(v, this, QRect(0, 0, v->width(), visibleHeight()));
    egoAutoRefresh();
}

// Requests the current page around the user's position. Without a fix it returns before the
// loading flag is set or anything is sent, and hands itself over as the retry, with an interval of
// 500 ms.
void AuthorizationListViewController::getData()
{
    const std::optional<MapCoordinate> fix =
        HiddenLocatingMap::fixOrRetry(m_mapView, this, kRetryMsec, [this] { getData(); });
    if (!fix)
        return;
    const MapCoordinate at = *fix;
    setIsLoading(true);
    startHttpConnectionWithRequestData(NetProtocolDict::grantToMeVehicleListOnePageNumLongitudeLatitude(
        curPageNo(), kPageSize, shortestNumberText(at.longitude), shortestNumberText(at.latitude)));
}

void AuthorizationListViewController::connectionSuccessedWithDictionary(KZHttpConnection *connection,
                                                                        const QJsonObject &reply)
{
    m_grantToMeVehicleList = ModelMapper::fromJson<GrantToMeVehicleList>(reply);
    pageArrived(connection, reply, m_data, m_grantToMeVehicleList.detail.vehicleList);
    // The tail hangs from the last row's bottom edge, so it is placed after the page has been
    // handled. The failure path does the same.
    placeTimelineTail();
}

void AuthorizationListViewController::connectionFailedWithError(KZHttpConnection *connection, const KZError &error)
{
    pageFailed(connection, error, m_data);
    placeTimelineTail();
}

void AuthorizationListViewController::placeTimelineTail()
{
    VehicleTimelineCell::placeTail(tableView(), m_timelineTail, view()->height());
}

QString AuthorizationListViewController::distanceText(const QString &distance)
{
    return VehicleTimelineCell::distanceText(distance);
}

int AuthorizationListViewController::serviceHeight(const QString &text)
{
    return VehicleTimelineCell::serviceHeight(text);
}

int AuthorizationListViewController::numberOfSectionsInTableView(TableView *)
{
    return 1;
}

int AuthorizationListViewController::tableViewNumberOfRowsInSection(TableView *, int)
{
    return int(m_data.size());
}

// An index outside the data still yields a cell, filled from an empty Row, so owner and mobile
// read "--". The height method answers 0 for the same index.
TableViewCell *AuthorizationListViewController::tableViewCellForRowAtIndexPath(TableView *tableView,
                                                                              const IndexPath &indexPath)
{
    const int row = indexPath.row;
    if (row < 0 || row >= m_data.size())
        return VehicleTimelineCell::cell(tableView, row, {});
    const ToMeVehicle &v = m_data.at(row);
    return VehicleTimelineCell::cell(tableView, row,
                                     {vehicleIconBase() + v.picture, v.curUser, v.displayName(), v.curUserPhone,
                                      v.serviceTypeDesc, v.distance});
}

qreal AuthorizationListViewController::tableViewHeightForRowAtIndexPath(TableView *, const IndexPath &indexPath)
{
    if (indexPath.row < 0 || indexPath.row >= m_data.size())
        return 0;
    // Must equal the height that VehicleTimelineCell::cell gives the row, as the vertical line and
    // separator are laid out for it; VehicleTimelineCell::rowHeight is the same sum.
    return serviceHeight(m_data.at(indexPath.row).serviceTypeDesc) + 75;
}

// Offers the chosen vehicle to the container, which opens the map. The row is deselected first, so
// the highlight also goes when the vehicle has no position and only a toast appears.
void AuthorizationListViewController::tableViewDidSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    tableView->deselectRowAtIndexPath(indexPath, true);
    if (indexPath.row < 0 || indexPath.row >= m_data.size())
        return;
    const ToMeVehicle &v = m_data.at(indexPath.row);
    // Both coordinates must truncate to 0 for the position to count as missing; latitude 0.4 with
    // longitude 113.2 passes, because 113 is not 0.
    if (int(v.latitude) == 0 && int(v.longitude) == 0) {
        Toast::showText(QStringLiteral("该车辆没有位置信息"));
        return;
    }
    NotificationCenter::defaultCenter().post(QString(NotificationName::show_authorization_vehicle),
                                             QVariant::fromValue(v));
}

// --- map -------------------------------------------------------------------------------------------

AuthorizationMapViewController::AuthorizationMapViewController(const ToMeVehicle &vehicle, QObject *parent)
    : BaseViewController(parent)
    , m_vehicle(vehicle)
{
}

AuthorizationMapViewController::~AuthorizationMapViewController()
{
    if (m_mapView)
        m_mapView->setDelegate(nullptr);
}

// The list covers the two buttons on the map and the two in the panel. Its entries are guarded
// pointers that turn null when a button is destroyed, hence the check; an unknown tag gives null.
Button *AuthorizationMapViewController::buttonWithTag(int tag) const
{
    for (const auto &b : m_buttons)
        if (b && b->tag() == tag)
            return b;
    return nullptr;
}

// Lays the map above the bottom panel and puts the vehicle on it. With a visible height of 504 the
// map takes 430 and the panel starts at y = 430.
void AuthorizationMapViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    QWidget *v = view();
    const int w = v->width();
    // The view lies under the navigation bar: the map fills it down to the panel along its bottom.
    const int h = visibleHeight();
    m_mapView = MapView::create(v);
    m_mapView->setGeometry(0, 0, w, h - kPanelHeight);
    m_mapView->setDelegate(this);
    m_mapView->setShowsUserLocation(true);
    m_mapView->show();

    // cy is the button's centre, measured in the map's coordinates. On a map 320 wide the button
    // covers x 260 to 300, and the centres at h - 160 and h - 115 leave 5 points between the two
    // 40-point buttons.
    auto locate = [this, w](const char *image, int tag, int cy) {
        auto *button = new Button(m_mapView);
        button->setImage(Fenwold::Image::pixmapNamed(QString::fromLatin1(image)));
        button->setTag(tag);
        button->setGeometry(w - 40 - 20, cy - 20, 40, 40);
        connect(button, &Button::clicked, this, [this, tag] { btnAction(tag); });
        button->show();
        m_buttons << button;
    };
    locate("bsk_common_location_car", kLocateCar, h - 160);
    locate("bsk_common_location_people", kLocateMe, h - 115);

    m_content = new QWidget(v);
    m_content->setGeometry(0, h - kPanelHeight, 320, kPanelHeight);
    // Creates m_lpnoLabel, so it has to run before the label's text is set. The panel must already
    // have its parent and geometry, because the shadow is placed from them.
    initModuleAreaView(m_content);
    // Showing the panel also shows the children it already has, so the label and buttons made in
    // initModuleAreaView need no show() of their own.
    m_content->show();
    m_lpnoLabel->setText(m_vehicle.displayName());

    m_vehicleAnnotation = new VehicleAnnotation(m_mapView, this);
    // The region set below is centred on the annotation, so its coordinate comes first.
    m_vehicleAnnotation->setCoordinate(MapCoordinate(m_vehicle.latitude, m_vehicle.longitude));
    m_mapView->addAnnotation(m_vehicleAnnotation);
    m_mapView->setRegion(MapRegion::withDistance(m_vehicleAnnotation->coordinate(), 1000, 1000), false);
}

void AuthorizationMapViewController::initModuleAreaView(QWidget *panel)
{
    Fenwold::View::setBackgroundPattern(panel, Fenwold::Image::pixmapNamed(QStringLiteral("bsk_location_navi")));
    // The shadow lies in the 6 points above the panel, over the map's lower edge. It belongs to
    // the panel's parent because a child would be clipped to the panel.
    auto *shadow = new ImageView(panel->parentWidget());
    shadow->setImage(Fenwold::Image::stretchable(Fenwold::Image::pixmapNamed(QStringLiteral("bsk_common_shadow_top")), 0, 15));
    shadow->setGeometry(panel->x(), panel->y() - 6, 320, 6);
    shadow->show();
    // The label spans the whole panel and is added before the buttons, so they are stacked above
    // it and receive the clicks at both ends.
    m_lpnoLabel = Fenwold::Label::boldLabelDefaultWithFrameWithFontWithColor(QRect(0, 0, 320, kPanelHeight), 4,
                                                                             QColor(Fenwold::Color::darkGray()));
    m_lpnoLabel->setParent(panel);
    m_lpnoLabel->setTextAlignment(Qt::AlignCenter);
    auto action = [this, panel](const QString &title, const char *image, int tag, int x) {
        auto *button = new Button(panel);
        button->setGeometry(x, 0, 60, kPanelHeight);
        button->setTitle(title);
        button->setTitleColor(Fenwold::Color::colorWithHexString(QStringLiteral("#005bac")));
        button->setTitleFont(Fenwold::Label::pixelFont(10, true));
        button->setImage(Fenwold::Image::pixmapNamed(QString::fromLatin1(image)));
        Fenwold::Button::setImageDirectionWithSpan(button, 0, 2);
        button->setTag(tag);
        connect(button, &Button::clicked, this, [this, tag] { btnAction(tag); });
        m_buttons << button;
    };
    action(QStringLiteral("行车记录"), "bsk_common_travel", kRecord, 260);
    action(QStringLiteral("导  航"), "bsk_common_navigation", kNavigate, 0);
}

// Supplies a view for vehicle annotations and null for other kinds. A dequeued view may still
// carry its former annotation, so the annotation is set on reused and new views alike.
MapAnnotationView *AuthorizationMapViewController::mapViewViewForAnnotation(MapView *mapView, MapAnnotation *annotation)
{
    if (!qobject_cast<VehicleAnnotation *>(annotation))
        return nullptr;
    const QString identifier = QStringLiteral("vehicleAnnotation");
    auto *view = qobject_cast<VehicleAnnotationView *>(mapView->dequeueReusableAnnotationView(identifier));
    if (!view) {
        view = new VehicleAnnotationView(annotation, identifier);
        view->setMapView(mapView);
    }
    view->setAnnotation(annotation);
    return view;
}

// Handles the buttons on the map and in the panel by tag. Nothing happens once the map or the
// annotation is gone, since both are guarded pointers that become null.
void AuthorizationMapViewController::btnAction(int tag)
{
    if (!m_mapView || !m_vehicleAnnotation)
        return;
    switch (tag) {
    case kLocateCar:
        m_mapView->setCenterCoordinate(m_vehicleAnnotation->coordinate(), true);
        break;
    case kLocateMe: {
        // Without a usable fix the coordinate fails the SafeLocation check and the map stays where
        // it is.
        const MapCoordinate at = MapUserLocation::fixOrInvalid(m_mapView->userLocation());
        if (Utility::SafeLocation(at))
            m_mapView->setCenterCoordinate(at, true);
        break;
    }
    case kRecord: {
        // The record screen is given a Vehicle, so one is made from the granted vehicle with three
        // fields filled: id, plate and picture. Anything else that screen reads from it must be
        // copied here too. The shared pointer keeps it alive inside the notification's variant.
        auto vehicle = std::make_shared<Vehicle>();
        vehicle->objId = m_vehicle.objId;
        vehicle->lpno = m_vehicle.lpno;
        vehicle->picture = m_vehicle.picture;
        NotificationCenter::defaultCenter().post(QString(NotificationName::show_authorization_record),
                                                 QVariant::fromValue(VehiclePtr(vehicle)));
        break;
    }
    case kNavigate: {
        MapUserLocation *user = m_mapView->userLocation();
        // Map coordinates are taken as GCJ-02, the shifted datum of Chinese maps. Both ends are
        // converted to WGS-84, so that start and destination stay in the same datum.
        const MapCoordinate from = CoordinateConverter::gcj02ToWgs84(user ? user->location() : MapCoordinate());
        const MapCoordinate to = CoordinateConverter::gcj02ToWgs84(m_vehicleAnnotation->coordinate());
        KVDLocationNavigation::getInstance().mapNaviFromCoorNameFromCoorToNameToComplete(
            from, QStringLiteral("我的位置"), to, m_vehicle.displayName());
        break;
    }
    default:
        break;
    }
}
