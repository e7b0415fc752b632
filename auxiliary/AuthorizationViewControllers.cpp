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
#include "Toast.h"
#include "Utility.h"
#include "Vehicle.h"
#include "VehicleAnnotation.h"
#include "VehicleAnnotationView.h"

#include <QFontMetrics>
#include <cmath>

VELMOR_REGISTER_SCREEN(AuthorizationContainerViewController)

namespace {

const QString kCell = QStringLiteral("Cell");

QFont boldFont(int size)
{
    QFont font;
    font.setPixelSize(size);
    font.setBold(true);
    return font;
}

// The number's own text: the shortest text that reads back as the same double.
QString coordinateText(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QWidget *lightLine(QWidget *parent, int tag)
{
    auto *line = new QWidget(parent);
    Fenwold::View::setTag(line, tag);
    Fenwold::View::setBackgroundColor(line, Qt::lightGray);
    return line;
}

Label *cellLabel(TableViewCell *cell, int tag, const QRect &frame, int size)
{
    auto *label = new Label(cell->contentView());
    Fenwold::View::setTag(label, tag);
    label->setGeometry(frame);
    label->setFont(boldFont(size));
    label->setBackgroundColor(Qt::transparent);
    return label;
}

QString vehicleIconBase()
{
    AppDelegate *app = AppDelegate::sharedDelegate();
    const SystemInit *config = app ? app->sysInitData() : nullptr;
    return config ? config->VecIconPath() : QString();
}

} // namespace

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
    m_currentView = listView;
    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.addObserver(this, QString(NotificationName::show_authorization_vehicle),
                       [this](const Notification &n) { showAuthorizationVehicle(n.object); });
    center.addObserver(this, QString(NotificationName::show_authorization_record),
                       [this](const Notification &n) { goDrivingRecord(n.object); });
}

void AuthorizationContainerViewController::showAuthorizationVehicle(const QVariant &vehicle)
{
    if (!vehicle.isValid() || !vehicle.canConvert<ToMeVehicle>())
        return;
    if (m_map) {
        if (m_currentView == m_map->viewIfLoaded())
            m_currentView = nullptr;
        m_map->deleteLater();
    }
    m_map = new AuthorizationMapViewController(vehicle.value<ToMeVehicle>());
    addChildViewController(m_map);
    goMapView();
}

void AuthorizationContainerViewController::goDrivingRecord(const QVariant &vehicle)
{
    if (!vehicle.isValid())
        return;
    pushScreen(ScreenRegistry::create(QStringLiteral("DrivingRecordViewController"), {{QStringLiteral("vehicle"), vehicle}}));
}

void AuthorizationContainerViewController::flip(ViewController *to, bool fromLeft, const QString &rightButton,
                                                int buttonDelayMsec)
{
    if (!to)
        return;
    QWidget *host = view();
    if (m_currentView && m_currentView->parentWidget() == host)
        m_currentView->hide();
    QWidget *next = to->view();
    next->setParent(host);
    next->setGeometry(host->rect());
    next->lower();
    next->show();
    m_currentView = next;
    // The turn about the vertical axis: the view narrows to its edge and widens again.
    if (m_flip)
        m_flip->stop();
    QPointer<QWidget> turning(next);
    const QRect full = host->rect();
    m_flip = ClockAnimation::start(
        this, kFlipMsec,
        [turning, full, fromLeft](qreal p) {
            if (!turning)
                return;
            const int w = qMax(1, int(std::abs(std::cos(M_PI * p)) * full.width()));
            const int x = fromLeft == (p < 0.5) ? 0 : full.width() - w;
            turning->setGeometry(x, 0, w, full.height());
        },
        [turning, full] {
            if (turning)
                turning->setGeometry(full);
        },
        QEasingCurve::InOutQuad);
    QPointer<AuthorizationContainerViewController> self(this);
    ClockTimer::singleShot(buttonDelayMsec, this, [self, rightButton] {
        if (self)
            self->changeRightBtn(rightButton);
    });
}

void AuthorizationContainerViewController::goMapView()
{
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
    // Only to learn the phone's position: never shown.
    m_mapView = MapView::create(v);
    m_mapView->setGeometry(0, 0, v->width(), v->height() - 44);
    m_mapView->setDelegate(this);
    m_mapView->setShowsUserLocation(true);
    m_mapView->hide();
    egoAutoRefresh();
}

void AuthorizationListViewController::getData()
{
    MapUserLocation *user = m_mapView ? m_mapView->userLocation() : nullptr;
    const MapCoordinate at = user && user->hasFix() ? user->location() : MapCoordinate();
    if (at.latitude == 0 && at.longitude == 0) {
        QPointer<AuthorizationListViewController> self(this);
        ClockTimer::singleShot(kRetryMsec, this, [self] {
            if (self)
                self->getData();
        });
        return;
    }
    setIsLoading(true);
    startHttpConnectionWithRequestData(NetProtocolDict::grantToMeVehicleListOnePageNumLongitudeLatitude(
        curPageNo(), kPageSize, coordinateText(at.longitude), coordinateText(at.latitude)));
}

void AuthorizationListViewController::connectionSuccessedWithDictionary(KZHttpConnection *connection,
                                                                        const QJsonObject &reply)
{
    const bool firstPage = curPageNo() == 0;
    m_grantToMeVehicleList = ModelMapper::fromJson<GrantToMeVehicleList>(reply);
    BaseTableViewController::connectionSuccessedWithDictionary(connection, reply);
    if (footerView())
        footerView()->showTitleWithActivity(curPageNo() < pages() ? QStringLiteral("上拉加载更多内容")
                                                                  : QStringLiteral("已加载全部内容"),
                                            false);
    TableView *table = tableView();
    if (firstPage) {
        m_data.clear();
        if (table)
            table->reloadData();
    }
    const int first = int(m_data.size());
    m_data.append(m_grantToMeVehicleList.detail.vehicleList);
    if (!table)
        return;
    QList<IndexPath> rows;
    for (int row = first; row < m_data.size(); ++row)
        rows.append(IndexPath{0, row});
    table->beginUpdates();
    table->insertRowsAtIndexPaths(rows);
    table->endUpdates();
}

void AuthorizationListViewController::connectionFailedWithError(KZHttpConnection *connection, const KZError &error)
{
    const bool serverRefused = error.code() == KZNetError::ResultNotZero;
    if (curPageNo() == 0 && serverRefused) {
        m_data.clear();
        if (tableView())
            tableView()->reloadData();
    }
    BaseTableViewController::connectionFailedWithError(connection, error);
    if (!serverRefused && footerView())
        footerView()->showTitleWithActivity(QStringLiteral("加载失败，请重试"), false);
}

QString AuthorizationListViewController::distanceText(const QString &distance)
{
    const double metres = Fenwold::Number::doubleValue(distance);
    if (metres <= 1000)
        return QStringLiteral("%1 m").arg(Fenwold::Number::int32Value(distance));
    return QString::asprintf("%.1f km", metres / 1000);
}

int AuthorizationListViewController::serviceHeight(const QString &text)
{
    if (text.isEmpty())
        return 20;
    const QFontMetrics metrics(boldFont(12));
    const int h = metrics.boundingRect(QRect(0, 0, 170, 20000), Qt::TextWrapAnywhere, text).height() + 4;
    return h - 4 <= 20 ? 20 : h;
}

int AuthorizationListViewController::numberOfSectionsInTableView(TableView *)
{
    return 1;
}

int AuthorizationListViewController::tableViewNumberOfRowsInSection(TableView *, int)
{
    return int(m_data.size());
}

TableViewCell *AuthorizationListViewController::buildCell(TableViewCell *cell, int row)
{
    if (!cell) {
        cell = new TableViewCell(TableViewCell::Style::Default, kCell);
        cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
        auto *icon = new KZImageView(cell->contentView());
        Fenwold::View::setTag(icon, 1000);
        icon->setGeometry(80, 20, 45, 45);
        cellLabel(cell, 1001, QRect(130, 20, 100, 20), 14);
        cellLabel(cell, 1002, QRect(230, 20, 75, 20), 14);
        cellLabel(cell, 1003, QRect(130, 42, 170, 20), 14);
        Label *service = cellLabel(cell, 1004, QRect(130, 65, 170, 20), 12);
        service->setTextColor(Qt::gray);
        service->setNumberOfLines(0);
        Label *distance = cellLabel(cell, 1005, QRect(0, 20, 55, 20), 12);
        distance->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        distance->setAdjustsFontSizeToFitWidth(true);
        lightLine(cell->contentView(), 1006);
        lightLine(cell->contentView(), 1007);
        auto *node = new ImageView(QPixmap::fromImage(Fenwold::Image::imageNamed(QStringLiteral("bsk_riders_list_hert"))),
                                   cell->contentView());
        node->setGeometry(56, 21, 20, 20);
        if (row == 0)
            lightLine(cell->contentView(), 0)->setGeometry(0, 0, 320, 1); // 0.5 or 1 pt: one point here
    }
    const ToMeVehicle &v = m_data.at(row);
    const int h = serviceHeight(v.serviceTypeDesc);
    auto find = [cell](int tag) { return Fenwold::View::subViewWithTag(cell->contentView(), tag); };
    static_cast<KZImageView *>(find(1000))
        ->setImageWithURL(vehicleIconBase() + v.picture,
                          QPixmap::fromImage(Fenwold::Image::imageNamed(QStringLiteral("bsk_common_default_car_50"))));
    static_cast<Label *>(find(1001))->setText(QStringLiteral("车主: %1").arg(v.curUser.isEmpty() ? QStringLiteral("--") : v.curUser));
    static_cast<Label *>(find(1002))->setText(v.displayName());
    static_cast<Label *>(find(1003))
        ->setText(QStringLiteral("手机: %1").arg(v.curUserPhone.isEmpty() ? QStringLiteral("--") : v.curUserPhone));
    auto *service = static_cast<Label *>(find(1004));
    service->setText(v.serviceTypeDesc);
    service->resize(170, h);
    static_cast<Label *>(find(1005))->setText(distanceText(v.distance));
    const bool last = row == m_data.size() - 1;
    find(1006)->setGeometry(65, 0, 1, last ? 2 * view()->height() : h + 75);
    find(1007)->setGeometry(65, h + 74, 255, 1);
    cell->setGeometry(0, 0, 320, h + 75);
    return cell;
}

TableViewCell *AuthorizationListViewController::tableViewCellForRowAtIndexPath(TableView *tableView,
                                                                              const IndexPath &indexPath)
{
    return buildCell(tableView->dequeueReusableCellWithIdentifier(kCell), indexPath.row);
}

qreal AuthorizationListViewController::tableViewHeightForRowAtIndexPath(TableView *, const IndexPath &indexPath)
{
    if (indexPath.row < 0 || indexPath.row >= m_data.size())
        return 0;
    return serviceHeight(m_data.at(indexPath.row).serviceTypeDesc) + 75;
}

void AuthorizationListViewController::tableViewDidSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    tableView->deselectRowAtIndexPath(indexPath, true);
    if (indexPath.row < 0 || indexPath.row >= m_data.size())
        return;
    const ToMeVehicle &v = m_data.at(indexPath.row);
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

Button *AuthorizationMapViewController::buttonWithTag(int tag) const
{
    for (const auto &b : m_buttons)
        if (b && b->tag() == tag)
            return b;
    return nullptr;
}

void AuthorizationMapViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    QWidget *v = view();
    const int w = v->width();
    const int h = v->height();
    m_mapView = MapView::create(v);
    m_mapView->setGeometry(0, -20, w, h - 118);
    m_mapView->setDelegate(this);
    m_mapView->setShowsUserLocation(true);
    m_mapView->show();

    auto locate = [this, w](const char *image, int tag, int cy) {
        auto *button = new Button(m_mapView);
        button->setImage(QPixmap::fromImage(Fenwold::Image::imageNamed(QString::fromLatin1(image))));
        button->setTag(tag);
        button->setGeometry(w - 40 - 20, cy - 20, 40, 40);
        connect(button, &Button::clicked, this, [this, tag] { btnAction(tag); });
        button->show();
        m_buttons << button;
    };
    locate("bsk_common_location_car", kLocateCar, h - 204);
    locate("bsk_common_location_people", kLocateMe, h - 159);

    m_content = new QWidget(v);
    m_content->setGeometry(0, h - 138, 320, 74);
    initModuleAreaView(m_content);
    m_content->show();
    m_lpnoLabel->setText(m_vehicle.displayName());

    m_vehicleAnnotation = new VehicleAnnotation(m_mapView, this);
    m_vehicleAnnotation->setCoordinate(MapCoordinate(m_vehicle.latitude, m_vehicle.longitude));
    m_mapView->addAnnotation(m_vehicleAnnotation);
    m_mapView->setRegion(MapRegion::withDistance(m_vehicleAnnotation->coordinate(), 1000, 1000), false);
}

void AuthorizationMapViewController::initModuleAreaView(QWidget *panel)
{
    QPalette palette = panel->palette();
    palette.setBrush(QPalette::Window, QBrush(QPixmap::fromImage(Fenwold::Image::imageNamed(QStringLiteral("bsk_location_navi")))));
    panel->setPalette(palette);
    panel->setAutoFillBackground(true);
    auto *shadow = new ImageView(panel->parentWidget());
    shadow->setImage(Fenwold::Image::stretchable(QPixmap::fromImage(Fenwold::Image::imageNamed(QStringLiteral("bsk_common_shadow_top"))), 0, 15));
    shadow->setGeometry(panel->x(), panel->y() - 6, 320, 6);
    shadow->show();
    m_lpnoLabel = Fenwold::Label::boldLabelDefaultWithFrameWithFontWithColor(QRect(0, 0, 320, 74), 4, QColor(Qt::darkGray));
    m_lpnoLabel->setParent(panel);
    m_lpnoLabel->setTextAlignment(Qt::AlignCenter);
    auto action = [this, panel](const QString &title, const char *image, int tag, int x) {
        auto *button = new Button(panel);
        button->setGeometry(x, 0, 60, 74);
        button->setTitle(title);
        button->setTitleColor(Fenwold::Color::colorWithHexString(QStringLiteral("#005bac")));
        button->setTitleFont(boldFont(10));
        button->setImage(QPixmap::fromImage(Fenwold::Image::imageNamed(QString::fromLatin1(image))));
        Fenwold::Button::setImageDirectionWithSpan(button, 0, 2);
        button->setTag(tag);
        connect(button, &Button::clicked, this, [this, tag] { btnAction(tag); });
        m_buttons << button;
    };
    action(QStringLiteral("行车记录"), "bsk_common_travel", kRecord, 260);
    action(QStringLiteral("导  航"), "bsk_common_navigation", kNavigate, 0);
}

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

void AuthorizationMapViewController::btnAction(int tag)
{
    if (!m_mapView || !m_vehicleAnnotation)
        return;
    switch (tag) {
    case kLocateCar:
        m_mapView->setCenterCoordinate(m_vehicleAnnotation->coordinate(), true);
        break;
    case kLocateMe: {
        MapUserLocation *user = m_mapView->userLocation();
        const MapCoordinate at = user ? user->location() : MapCoordinate();
        if (Utility::SafeLocation(at))
            m_mapView->setCenterCoordinate(at, true);
        break;
    }
    case kRecord: {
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
