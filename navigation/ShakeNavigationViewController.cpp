/*
 * Sends a navigation task to another vehicle's user. The user searches for a vehicle by plate,
 * alias or mobile phone, or taps one on the map, then shakes the phone so that the destination
 * goes out. Search rows, history rows and map pins all end in choose(), which fills m_receiver,
 * and sendReq() refuses to run without it. The destination is either the map centre picked under
 * the crosshair or the user's own position, with its address looked up by GeocoderLocation(). Map
 * movements reload the public vehicles, held back by m_isShowCallOut and m_isGetCarReq where a
 * reload would wipe the pin in use. A successful send stores the vehicle in the history and pushes
 * the guidance page with both points in BD-09.
 */
#include "ShakeNavigationViewController.h"

#include "AnimateHud.h"
#include "AudioServices.h"
#include "Button.h"
#include "Clock.h"
#include "CoordinateConverter.h"
#include "DatabaseDelegate.h"
#include "FenwoldButton.h"
#include "FenwoldColor.h"
#include "FenwoldImage.h"
#include "FenwoldString.h"
#include "FenwoldView.h"
#include "ImageView.h"
#include "KVDLocationNavigation.h"
#include "KZError.h"
#include "KZHttpConnection.h"
#include "KZHttpRequestManager.h"
#include "Label.h"
#include "MapAnnotationView.h"
#include "MapScaleView.h"
#include "MapView.h"
#include "ModelMapper.h"
#include "NaviTaskMessages.h"
#include "NavigationController.h"
#include "NetProtocolDict.h"
#include "PublicVehicleAnnotation.h"
#include "PublicVehicleAnnotationView.h"
#include "ReverseGeocoder.h"
#include "RouteGuideViewController.h"
#include "ScreenRegistry.h"
#include "ShakeSource.h"
#include "ShakeVehicleCalloutAnnotationView.h"
#include "TabBarController.h"
#include "TableViewCell.h"
#include "Toast.h"
#include "Utility.h"

#include <QJsonObject>
#include <QLocale>

using namespace Qt::StringLiterals;

namespace {
// The lambda runs during static initialisation, so the screen is known by name before any code in
// main() asks for it. The bool exists only to give the call a place at namespace scope.
const bool velmorScreen_ShakeNavigationViewController = [] {
    ScreenRegistry::registerScreen(u"ShakeNavigationViewController"_s,
                                   {}, [](const QVariantMap &) { return new ShakeNavigationViewController; });
    return true;
}();

// These titles are keys as well as labels: searchTypeForTitle() compares the type button's text
// with them, so the button and the list must use these same constants.
const QString kPlateTitle = u"车牌号"_s;
const QString kAliasTitle = u"车辆别名"_s;
const QString kMobileTitle = u"手机号"_s;
const QString kCellIdentifier = u"cellIdentifier"_s;
const QString kVehicleViewIdentifier = u"vehicleAnnotation"_s;
const QString kCalloutViewIdentifier = u"vehicleCallAnnotation"_s;
const QString kBlue = u"#005bac"_s;
const QColor kFieldBorder(45, 150, 222);
constexpr double kSpan = 0.01;
constexpr int kRowHeight = 40;
constexpr int kTopMargin = 10;
constexpr int kFieldHeight = 40;
// The rows stack by fixed offsets: the hint bar starts at 110 and is 30 high, so buildMap() starts
// the map at 140. Move one and the others must follow.
constexpr int kDestinationTop = 55;
constexpr int kHintTop = 110;
constexpr int kHintHeight = 30;
constexpr int kSubtypeShake = 1;

QString placeholderForTitle(const QString &title)
{
    return u"请输入"_s + title;
}

// An exact comparison with 0,0, which the callers read as "no position known"; a real fix next to
// that point still counts as a position.
bool isAtZero(MapCoordinate c)
{
    return c.latitude == 0 && c.longitude == 0;
}

// The plain decimal text of a number: its shortest exact form, never an exponent for positions.
QString plainDecimal(double value)
{
    return QLocale::c().toString(value, 'f', QLocale::FloatingPointShortest);
}

// Always six decimals, so 113.9 becomes "113.900000". The request bounds and the picked
// destination use this form, while the user's own position goes through plainDecimal().
QString fixed(double value)
{
    return QString::asprintf("%f", value);
}
} // namespace

// The timer fires once per start; showUserLocationInCenter() starts it again itself for as long as
// there is no position to centre on.
ShakeNavigationViewController::ShakeNavigationViewController(QObject *parent)
    : BaseViewController(parent), m_selectSearchTypeArr{kPlateTitle, kAliasTitle, kMobileTitle}
{
    m_centringTimer = new ClockTimer(this);
    m_centringTimer->setSingleShot(true);
    connect(m_centringTimer, &ClockTimer::timeout, this, &ShakeNavigationViewController::showUserLocationInCenter);
}

// A lookup still running would call back into this object, and the map would keep a delegate that
// no longer exists, so both ties are cut here.
ShakeNavigationViewController::~ShakeNavigationViewController()
{
    if (m_geocoding)
        ReverseGeocoder::instance().cancel(m_geocoding);
    if (m_mapView)
        m_mapView->setDelegate(nullptr);
}

// ---- conversions and types

PublicVehicle ShakeNavigationViewController::publicVehicleFromHistory(const IdNameHistoryInfo &info)
{
    // History rows use other field names (objId, lpno, mobile) than the vehicle type. Copying them
    // over lets a history row take the same path as a search result through showChosenVehicle().
    PublicVehicle v;
    v.vehicleId = info.objId;
    v.licensePlateNo = info.lpno;
    v.mobilePhone = info.mobile;
    v.userName = info.userName;
    v.idName = info.idName;
    v.onlineStatus = info.onlineStatus;
    v.userId = info.userId;
    v.direction = info.direction;
    v.longitude = info.longitude;
    v.latitude = info.latitude;
    return v;
}

// A title that matches neither mobile nor alias falls back to plate, which is also the title the
// button starts with.
ShakeNavigationViewController::SearchType ShakeNavigationViewController::searchTypeForTitle(const QString &title)
{
    if (title == kMobileTitle)
        return kMobile;
    if (title == kAliasTitle)
        return kAlias;
    return kPlate;
}

// Each search type has a history table of its own, so reading and writing must agree on the type.
// The key column from historyKeyForType() belongs to the same choice: the "mobile" table goes with
// "mobilePhone".
QString ShakeNavigationViewController::historyTableForType(SearchType type)
{
    return type == kMobile ? u"mobile"_s : type == kAlias ? u"idName"_s : u"lpno"_s;
}

QString ShakeNavigationViewController::historyKeyForType(SearchType type)
{
    return type == kMobile ? u"mobilePhone"_s : type == kAlias ? u"idName"_s : u"licensePlateNo"_s;
}

// The type button's title is the only record of the current search type. Changing that title
// therefore changes how the text is checked, which request argument it fills and which history
// table is used.
ShakeNavigationViewController::SearchType ShakeNavigationViewController::searchType() const
{
    Button *type = button(kTypeButtonTag);
    return searchTypeForTitle(type ? type->titleForState(Button::Normal) : kPlateTitle);
}

// The crosshair's own hidden flag is the mode. isHidden() is used rather than isVisible() because
// the latter also turns false when a parent widget is not on screen.
bool ShakeNavigationViewController::isMapSelectMode() const
{
    return m_crosshair && !m_crosshair->isHidden();
}

bool ShakeNavigationViewController::isCentringScheduled() const
{
    return m_centringTimer && m_centringTimer->isActive();
}

// Returns null until the view is loaded, so searchType() can be asked early and then answers
// plate. The const_cast is needed because view() is not a const method; nothing is modified here.
Button *ShakeNavigationViewController::button(Tag tag) const
{
    if (!isViewLoaded())
        return nullptr;
    for (Button *b : const_cast<ShakeNavigationViewController *>(this)->view()->findChildren<Button *>())
        if (b->tag() == tag)
            return b;
    return nullptr;
}

MapCoordinate ShakeNavigationViewController::userLocation() const
{
    MapUserLocation *user = m_mapView ? m_mapView->userLocation() : nullptr;
    return user ? user->location() : MapCoordinate();
}

// ---- loading

void ShakeNavigationViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(u"摇摇导航"_s);
    m_searchArray.clear();
    m_historyArray.clear();
    m_carAnnotationArray.clear();
    // None of the three ways to choose a vehicle has been used yet; sendReq() needs at least one
    // of these flags set.
    m_isCallSearch = m_isSelectMapAnn = m_isHistotyData = false;
    // A true value lets the next map movement load vehicles. m_changeFlag stays 0 until the map
    // has been centred once, which holds those requests back while the user's position is still
    // 0,0.
    m_isGetCarReq = true;
    m_changeFlag = 0;
    m_isShowCallOut = false;

    // First responder for shakes: the shake reaches this screen while it is on top.
    m_shakeReceiver = new QObject(this);
    // The receiver object is the connection's context and a child of this screen, so the
    // connection ends when either is destroyed and the lambda cannot run on a dead screen.
    connect(&ShakeSource::instance(), &ShakeSource::shaken, m_shakeReceiver, [this] {
        NavigationController *stack = navigationController();
        // The shake source is shared, so a screen lower in the stack would hear the shake too.
        // Without this test, shaking on the guidance page would send a second task from here.
        if (stack && stack->topViewController() != this)
            return;
        if (!isViewLoaded() || !view()->isVisible())
            return;
        motionEnded(kSubtypeShake);
    });

    m_sendButton = setRightBarButtonItemWithTitleImageWhenTouchedUp(u"发送"_s, QString(), [this] { sendNav(); });

    QWidget *root = view();
    // The order matters. Centring writes the address into the label made by
    // buildDestinationRows(), the lists take their frame from the search field, and the vehicle
    // pin needs the map.
    buildSearchRow(root);
    buildDestinationRows(root);
    buildMap(root);
    showUserLocationInCenter();
    buildLists(root);
    m_vehicleAnnotation = new PublicVehicleAnnotation(m_mapView, this);
}

// Every button made here reports to btnAction(), which tells them apart by tag alone, so a tag
// must be unique within this screen. An empty image name leaves the button without an icon.
Button *ShakeNavigationViewController::makeButton(QWidget *parent, Tag tag, const QRect &frame, const QString &image)
{
    auto *b = new Button(parent);
    b->setTag(tag);
    b->setGeometry(frame);
    if (!image.isEmpty())
        b->setImage(Fenwold::Image::pixmapNamed(image));
    connect(b, &Button::clicked, this, [this, b] { btnAction(b); });
    return b;
}

void ShakeNavigationViewController::buildSearchRow(QWidget *root)
{
    const int width = root->width();
    Button *type = makeButton(root, kTypeButtonTag, QRect(5, kTopMargin, 70, kFieldHeight), QString());
    type->setBackgroundImage(Fenwold::Image::pixmapNamed(u"select"_s));
    type->setTitle(kPlateTitle);
    type->setTitleColor(Qt::black);
    QFont font = type->font();
    font.setPixelSize(12);
    type->setTitleFont(font);
    type->setContentHorizontalAlignment(Qt::AlignLeft);
    type->setContentEdgeInsets(Geometry::EdgeInsets{0, 5, 0, 0});
    type->setTitleElideMode(Qt::ElideNone);
    m_arrow = new ImageView(type);
    m_arrow->setGeometry(53, 15, 13, 10);
    m_arrow->setImage(Fenwold::Image::pixmapNamed(u"triangle-down"_s));

    // The search button is pinned to the right edge and the text field fills what is left. On a
    // page 320 wide the button starts at 273 and the field runs from 80 with a width of 188.
    Button *search = makeButton(root, kSearchButtonTag, QRect(width - 5 - 42, kTopMargin, 42, kFieldHeight),
                                u"shake_search"_s);

    // QRect::right() is one less than x plus width: for the type button it gives 5 + 70 - 1 = 74.
    // Adding 1 gives the true edge, and 5 more the gap, so the field starts at 80.
    const int fieldX = type->geometry().right() + 1 + 5;
    m_searchTf = new TextField(root);
    m_searchTf->setGeometry(fieldX, kTopMargin, search->x() - 5 - fieldX, kFieldHeight);
    m_searchTf->setDelegate(this);
    m_searchTf->setTextColor(Fenwold::Color::gray());
    m_searchTf->setPlaceholder(placeholderForTitle(kPlateTitle));
    m_searchTf->setReturnKeyType(TextField::ReturnKeyType::Search);
    m_searchTf->setStyleSheet(u"QLineEdit { border: 1px solid rgb(45, 150, 222); border-radius: 8px; }"_s);
    // An empty view 5 wide serves as the left text inset, matching the inset of the type button's
    // title.
    auto *blank = new QWidget;
    blank->resize(5, kFieldHeight);
    m_searchTf->setLeftView(blank);
    m_searchTf->setLeftViewMode(TextField::ViewMode::Always);
    // Made without a parent because the text field takes it as its right view; its position in the
    // rectangle is therefore only nominal.
    Button *history = makeButton(nullptr, kHistoryButtonTag, QRect(0, 0, 30, 24), u"history"_s);
    m_searchTf->setRightView(history);
    m_searchTf->setRightViewMode(TextField::ViewMode::Always);
}

void ShakeNavigationViewController::buildDestinationRows(QWidget *root)
{
    const int width = root->width();
    auto *title = new Label(root);
    title->setGeometry(5, kDestinationTop, 100, 30);
    title->setTextColor(Fenwold::Color::gray());
    title->setText(u"导航目的地"_s);

    auto *pin = new ImageView(root);
    pin->setGeometry(5, kDestinationTop + 30, 30, 30);
    pin->setImage(Fenwold::Image::pixmapNamed(u"shake_location"_s));

    const int separatorX = width - 80;
    auto *separator = new QWidget(root);
    separator->setGeometry(separatorX, kDestinationTop, 1, 50);
    Fenwold::View::setBackgroundColor(separator, Fenwold::Color::colorWithHexString(u"#B6B6B6"_s));

    m_destinationContenttf = new Label(root);
    // The label starts at 40, right of the pin image, and stops 5 short of the separator. With a
    // width of 320 the separator is at 240 and the label is 195 wide, ending at 235.
    m_destinationContenttf->setGeometry(40, kDestinationTop + 25, separatorX - 45, 40);
    QFont bold = m_destinationContenttf->font();
    bold.setBold(true);
    m_destinationContenttf->setFont(bold);
    m_destinationContenttf->setTextColor(Fenwold::Color::colorWithHexString(kBlue));
    m_destinationContenttf->setNumberOfLines(2);

    // The top works out as 55 + 25 - 30 = 50, so the button with its height of 60 ends at 110,
    // exactly where the hint bar begins.
    Button *select = makeButton(root, kMapSelectButtonTag, QRect(width - 75, kDestinationTop + 25 - 30, 70, 60),
                                u"shake_map_selectd_point"_s);
    select->setTitle(u"地图选点"_s);
    select->setTitleColor(Fenwold::Color::colorWithHexString(kBlue));
    QFont small = select->font();
    small.setPixelSize(10);
    select->setTitleFont(small);
    Fenwold::Button::setImageDirectionWithSpan(select, 0, 20);

    m_warmLabel = new Label(root);
    m_warmLabel->setGeometry(0, kHintTop, width, kHintHeight);
    m_warmLabel->setText(u"摇一摇手机，目的地即可发送给对方。"_s);
    m_warmLabel->setTextColor(Qt::white);
    m_warmLabel->setTextAlignment(Qt::AlignCenter);
    Fenwold::View::setBackgroundColor(m_warmLabel, QColor(0, 0, 0, 102));
}

void ShakeNavigationViewController::buildMap(QWidget *root)
{
    // The map takes the height below the hint bar. The clamp keeps the height from going negative
    // when the visible area is shorter than 140.
    const int top = kHintTop + kHintHeight;
    m_mapView = MapView::create(root);
    m_mapView->setGeometry(0, top, root->width(),
                           std::max(0, visibleHeight() - top));
    Utility::locationRequestAuthorization();
    m_mapView->setDelegate(this);
    m_mapView->setShowsUserLocation(true);
    m_mapView->show();
    new MapScaleView(m_mapView);

    makeButton(m_mapView, kLocationButtonTag, QRect(m_mapView->width() - 60, 30, 40, 40),
               u"bsk_common_location_people"_s)->show();
    // Stays hidden until a pin is selected; mapViewDidSelectAnnotationView() shows it and
    // deselecting hides it again.
    Button *navigate = makeButton(m_mapView, kNavigateButtonTag, QRect(m_mapView->width() - 60, 100, 40, 40),
                                  u"bsk_common_nav"_s);
    navigate->hide();

    m_crosshair = new ImageView(m_mapView);
    m_crosshair->setImage(Fenwold::Image::pixmapNamed(u"chooseLocate"_s));
    // Centred on the map view, because select mode takes the map's centre coordinate as the
    // destination. On a map 320 wide, x is (320 - 34) / 2 = 143.
    m_crosshair->setGeometry((m_mapView->width() - 34) / 2, (m_mapView->height() - 44) / 2, 34, 44);
    m_crosshair->hide();
}

// All three lists share this object as data source and delegate. The table methods tell them apart
// by pointer, so a new list would need a branch of its own there or it would show the history.
TableView *ShakeNavigationViewController::makeList(QWidget *root, const QRect &frame)
{
    auto *list = new TableView(root);
    list->setGeometry(frame);
    list->setBackgroundColor(Qt::white);
    list->setRowHeight(kRowHeight);
    list->setDataSource(this);
    list->setDelegate(this);
    list->hide();
    return list;
}

void ShakeNavigationViewController::buildLists(QWidget *root)
{
    // The height of 120 holds exactly the three search types at 40 a row; a fourth type would have
    // to scroll or needs a taller frame.
    m_typeTable = makeList(root, QRect(5, 50, 70, 120));
    // Results and history use the same rectangle under the field, which is why each path that
    // opens one hides the other first.
    const QRect below(m_searchTf->x(), m_searchTf->geometry().bottom() + 1, m_searchTf->width(), 200);
    m_searchTable = makeList(root, below);
    m_historyTable = makeList(root, below);
    // The lists overlap the hint bar and the map, so they are lifted above their siblings to be
    // seen and to receive the taps.
    for (TableView *list : {m_typeTable.data(), m_searchTable.data(), m_historyTable.data()})
        list->raise();
}

// ---- controls

void ShakeNavigationViewController::endEditing()
{
    if (m_searchTf && m_searchTf->isEditing())
        m_searchTf->resignFirstResponder();
}

void ShakeNavigationViewController::hideLists()
{
    m_searchTable->hide();
    m_historyTable->hide();
    setTypeListShown(false);
}

// The arrow must follow the list's state, so the list is shown and hidden only through this
// method.
void ShakeNavigationViewController::setTypeListShown(bool shown)
{
    m_typeTable->setVisible(shown);
    m_arrow->setImage(Fenwold::Image::pixmapNamed(shown ? u"triangle-up"_s : u"triangle-down"_s));
}

void ShakeNavigationViewController::btnAction(Button *sender)
{
    switch (sender->tag()) {
    case kTypeButtonTag:
        endEditing();
        m_searchTable->hide();
        m_historyTable->hide();
        // Works as a toggle: a hidden list gives true and is opened, an open one is closed. The
        // other two lists were already hidden above.
        setTypeListShown(m_typeTable->isHidden());
        break;
    case kSearchButtonTag:
        searchInfoReq();
        break;
    case kHistoryButtonTag:
        m_searchTable->hide();
        setTypeListShown(false);
        // The rows are read again at each tap because the search type may have changed, or a task
        // may have been sent, since the last reading. The reload has to come after it.
        readHistoryData();
        m_historyTable->reloadData();
        m_historyTable->setVisible(m_historyTable->isHidden());
        break;
    case kMapSelectButtonTag:
        // The button's selected state and the crosshair change together. Leaving the mode keeps
        // m_selectedcoor, so the point picked remains the destination.
        sender->setSelected(!sender->isSelected());
        m_crosshair->setVisible(sender->isSelected());
        break;
    case kLocationButtonTag: {
        // Without a usable position nothing changes: the map, the address and a point picked
        // earlier stay as they are.
        const MapCoordinate at = MapUserLocation::fixOrInvalid(m_mapView ? m_mapView->userLocation() : nullptr);
        if (!Utility::SafeLocation(at))
            break;
        // The destination becomes the user's position: a point picked on the map earlier would
        // otherwise be sent under the user's address.
        m_selectedcoor = MapCoordinate();
        m_mapView->setCenterCoordinate(at, true);
        GeocoderLocation(at);
        break;
    }
    case kNavigateButtonTag:
        navigateToVehicle();
        break;
    default:
        break;
    }
}

void ShakeNavigationViewController::leftBarItemClick()
{
    // Stops the pending retry before leaving, so the map is not centred, and no address looked up,
    // for a screen the user has closed.
    m_centringTimer->stop();
    BaseViewController::leftBarItemClick();
}

void ShakeNavigationViewController::textFieldDidBeginEditing(TextField *)
{
    // A new search text drops the vehicle chosen before: a task goes only to a vehicle chosen
    // after it (a search row, a history row or a pin), never to the one chosen before.
    m_isCallSearch = m_isSelectMapAnn = m_isHistotyData = false;
    m_receiver.reset();
}

bool ShakeNavigationViewController::textFieldShouldReturn(TextField *textField)
{
    textField->resignFirstResponder();
    return true;
}

// ---- the user's position and the destination

void ShakeNavigationViewController::showUserLocationInCenter()
{
    if (!m_mapView)
        return;
    const MapCoordinate at = userLocation();
    // Both signs must be missing before waiting: a position marker on the map or a coordinate
    // other than 0,0 is enough to go on. Otherwise the single-shot timer calls this method again
    // after kCentringRetryMsec.
    if (!m_mapView->isUserLocationVisible() && isAtZero(at)) {
        m_centringTimer->start(kCentringRetryMsec);
        return;
    }
    // A span of 0.01 degree of latitude covers about 1.1 km, which is street level.
    m_mapView->setRegion(MapRegion(at, CoordinateSpan(kSpan, kSpan)), true);
    GeocoderLocation(at);
    m_changeFlag = 1;
}

void ShakeNavigationViewController::GeocoderLocation(MapCoordinate gcj02)
{
    ReverseGeocoder &geocoder = ReverseGeocoder::instance();
    // Only the newest point matters. While the map is dragged in select mode lookups follow each
    // other quickly, and a late answer for an earlier point would overwrite the address of the
    // current one.
    if (m_geocoding)
        geocoder.cancel(m_geocoding);
    // The map works in GCJ-02 and the geocoder is given WGS-84; passing the map's coordinate
    // unconverted would name a place some hundreds of metres off in mainland China.
    const quint64 lookup = geocoder.reverseGeocode(
        CoordinateConverter::gcj02ToWgs84(gcj02), this, [this](const QList<Placemark> &places, const KZError &error) {
            // The handle is cleared as soon as the lookup has ended, so neither the next lookup
            // nor the destructor tries to cancel a finished one.
            m_geocoding = 0;
            if (!error.isNull() || places.isEmpty() || !m_destinationContenttf)
                return;
            m_destinationContenttf->setText(places.first().name);
        });
    m_geocoding = lookup;
}

// ---- the map

MapAnnotationView *ShakeNavigationViewController::mapViewViewForAnnotation(MapView *mapView, MapAnnotation *annotation)
{
    // Two kinds of annotation get their own view: the vehicle pin, and the callout, which is a
    // second annotation at the pin's coordinate. Each has its own reuse identifier because the
    // view classes differ. Anything else gets null.
    if (qobject_cast<PublicVehicleAnnotation *>(annotation)) {
        auto *view = qobject_cast<PublicVehicleAnnotationView *>(
            mapView->dequeueReusableAnnotationView(kVehicleViewIdentifier));
        if (!view) {
            view = new PublicVehicleAnnotationView(annotation, kVehicleViewIdentifier);
            view->setMapView(mapView);
        }
        // Needed for a reused view, which may still hold the annotation it showed before.
        view->setAnnotation(annotation);
        return view;
    }
    if (qobject_cast<PublicVehicleCalloutAnnotation *>(annotation)) {
        auto *view = qobject_cast<ShakeVehicleCalloutAnnotationView *>(
            mapView->dequeueReusableAnnotationView(kCalloutViewIdentifier));
        if (!view)
            view = new ShakeVehicleCalloutAnnotationView(annotation, kCalloutViewIdentifier);
        view->setAnnotation(annotation);
        // Lifts the callout 90 above its coordinate so that it does not cover the pin at the same
        // place.
        view->setCenterOffset(QPointF(0, -90));
        return view;
    }
    return nullptr;
}

void ShakeNavigationViewController::mapViewRegionDidChangeAnimated(MapView *mapView, bool)
{
    if (isMapSelectMode()) {
        // In select mode moving the map picks the destination. The method returns early, so no
        // vehicles are loaded while the user is aiming.
        m_selectedcoor = mapView->centerCoordinate();
        GeocoderLocation(m_selectedcoor);
        return;
    }
    Utility::locationRequestAuthorization();
    // A reply replaces all pins, including the one whose callout is open, so no vehicles are asked
    // for until the callout closes.
    if (m_isShowCallOut)
        return;
    if (m_changeFlag != 1 && isAtZero(userLocation()))
        return;
    // A false flag skips exactly one reload and is then set back. showChosenVehicle() clears it
    // before moving the map, because the reply to that movement would remove the chosen vehicle's
    // pin.
    if (m_isGetCarReq)
        getMapCarReq();
    else
        m_isGetCarReq = true;
}

void ShakeNavigationViewController::getMapCarReq()
{
    const MapRect rect = m_mapView->visibleMapRect();
    // Map points grow downwards, so the southern edge is origin.y plus the height and the northern
    // edge is origin.y itself. The request wants the south-west corner first, then the north-east
    // one.
    const MapCoordinate southWest = MapView::coordinateForMapPoint(
        MapPoint(rect.origin.x, rect.origin.y + rect.size.height));
    const MapCoordinate northEast = MapView::coordinateForMapPoint(
        MapPoint(rect.origin.x + rect.size.width, rect.origin.y));
    // This runs after ordinary map movements, so it works without the progress display, which
    // would otherwise flash at every drag.
    setShowProgressHUD(false);
    startHttpConnectionWithRequestDataWithTag(
        NetProtocolDict::findVehicleListWithLeftLongitudeWithLeftLatitudeWithRightLongitudeWithRightLatitudeWithServiceTypeWithPageNoWithOnePageNum(
            fixed(southWest.longitude), fixed(southWest.latitude), fixed(northEast.longitude), fixed(northEast.latitude),
            QJsonValue(QJsonValue::Undefined), u"0"_s, u"20"_s),
        kPublicVehiclesTag);
}

void ShakeNavigationViewController::removePublicPins(bool forget)
{
    // With forget false the pins only leave the map and stay in the array, to be deleted by a
    // later call with true. The deletion comes after the removal so that the map never holds a
    // deleted annotation.
    for (PublicVehicleAnnotation *pin : std::as_const(m_carAnnotationArray))
        m_mapView->removeAnnotation(pin);
    if (forget) {
        qDeleteAll(m_carAnnotationArray);
        m_carAnnotationArray.clear();
    }
}

void ShakeNavigationViewController::publicVehiclesArrived(const QJsonObject &reply)
{
    // Each reply is a full replacement, not an addition. The single pin of a searched vehicle goes
    // as well, though m_receiver keeps its own copy of that vehicle.
    removePublicPins(true);
    m_mapView->removeAnnotation(m_vehicleAnnotation);
    const FindVehicleList list = ModelMapper::fromJson<FindVehicleList>(reply);
    for (const PublicVehicle &vehicle : list.detail.vehicleList) {
        auto *pin = new PublicVehicleAnnotation(m_mapView, this);
        m_carAnnotationArray.append(pin);
        pin->setPublicVehicle(vehicle);
        m_mapView->addAnnotation(pin);
    }
}

void ShakeNavigationViewController::mapViewDidSelectAnnotationView(MapView *mapView, MapAnnotationView *view)
{
    // Selecting the callout or another annotation changes nothing; only a vehicle pin counts as a
    // choice.
    auto *pin = qobject_cast<PublicVehicleAnnotation *>(view->annotation());
    if (!pin)
        return;
    m_isSelectMapAnn = true;
    choose(pin);
    const PublicVehicle &vehicle = pin->publicVehicle();
    // The field gets the value that fits the current type, so that checkSearchText() later judges
    // a phone number as a phone number and a plate as a plate.
    switch (searchType()) {
    case kAlias: m_searchTf->setText(vehicle.idName); break;
    case kMobile: m_searchTf->setText(vehicle.mobilePhone); break;
    case kPlate: m_searchTf->setText(vehicle.licensePlateNo); break;
    }
    auto *callout = new PublicVehicleCalloutAnnotation(this);
    callout->setCoordinate(pin->coordinate());
    callout->setTitle(pin->title());
    callout->setSubtitle(pin->subtitle());
    callout->setPublicVehicle(vehicle);
    // The pin remembers its callout so that deselecting can find it, take it off the map and
    // delete it.
    pin->setCalloutAnnotation(callout);
    mapView->addAnnotation(callout);
    // Set before the map is recentred below: that movement ends in
    // mapViewRegionDidChangeAnimated(), which would otherwise reload the pins and lose the one
    // just selected.
    m_isShowCallOut = true;
    button(kNavigateButtonTag)->show();
    mapView->setCenterCoordinate(pin->coordinate(), false);
}

void ShakeNavigationViewController::mapViewDidDeselectAnnotationView(MapView *mapView, MapAnnotationView *view)
{
    auto *pin = qobject_cast<PublicVehicleAnnotation *>(view->annotation());
    if (!pin)
        return;
    // The callout leaves the map and the pin forgets it before it is deleted. deleteLater() puts
    // the deletion off until control is back in the event loop, as the map may still be in the
    // middle of this callback.
    if (PublicVehicleCalloutAnnotation *callout = pin->calloutAnnotation()) {
        mapView->removeAnnotation(callout);
        pin->setCalloutAnnotation(nullptr);
        callout->deleteLater();
    }
    m_isShowCallOut = false;
    button(kNavigateButtonTag)->hide();
}

// ---- search

bool ShakeNavigationViewController::checkSearchText()
{
    const QString text = m_searchTf->text();
    const SearchType type = searchType();
    QString toast;
    // Emptiness is tested first, so an empty mobile field asks for a number instead of calling it
    // wrong. Plates and aliases are checked for emptiness only.
    if (text.isEmpty())
        toast = placeholderForTitle(type == kMobile ? kMobileTitle : type == kAlias ? kAliasTitle : kPlateTitle);
    else if (type == kMobile && !Fenwold::String::validateMobile(text))
        toast = u"请输入正确手机号"_s;
    if (toast.isEmpty())
        return true;
    // Telling the user is part of the check, so callers just return on false.
    Toast::showText(toast, view());
    return false;
}

void ShakeNavigationViewController::searchInfoReq()
{
    endEditing();
    setTypeListShown(false);
    m_historyTable->hide();
    if (!checkSearchText())
        return;
    const QString text = m_searchTf->text();
    const SearchType type = searchType();
    // The progress display is switched on for this request alone and off again right after the
    // start, so later background requests do not inherit it.
    setShowProgressHUD(true);
    // Only the argument that matches the search type carries the text; a mobile search, for
    // instance, fills the second one.
    startHttpConnectionWithRequestDataWithTag(
        NetProtocolDict::searchVehicle4trevlin4personalMobileIdName(type == kPlate ? text : u""_s,
                                                                    type == kMobile ? text : u""_s,
                                                                    type == kAlias ? text : u""_s),
        kSearchTag);
    setShowProgressHUD(false);
}

void ShakeNavigationViewController::searchArrived(const QJsonObject &reply)
{
    const SearchVehicleInfo info = ModelMapper::fromJson<SearchVehicleInfo>(reply);
    m_searchArray.clear();
    for (const SearchVehicleItem &item : info.detail.objList)
        m_searchArray.append(item.publicVehicle());
    // The results list opens only when there is something to show. It is reloaded in both cases,
    // because the array behind it has been replaced.
    if (m_searchArray.isEmpty()) {
        m_searchTable->hide();
        Toast::showText(u"很抱歉，没有搜索到相关车辆"_s, view());
    } else {
        m_searchTable->show();
    }
    m_searchTable->reloadData();
    // Records that a search was made, even one without results. That alone does not permit
    // sending: sendReq() also needs m_receiver, which is set only when a row or a pin is chosen.
    m_isCallSearch = true;
}

void ShakeNavigationViewController::connectionSuccessedWithDictionary(KZHttpConnection *connection,
                                                                      const QJsonObject &reply)
{
    hideProgressDisplays();
    // Both requests answer through this one method and are told apart by the tag given at the
    // start.
    if (connection->tag() == kSearchTag)
        searchArrived(reply);
    else if (connection->tag() == kPublicVehiclesTag)
        publicVehiclesArrived(reply);
}

void ShakeNavigationViewController::connectionFailedWithError(KZHttpConnection *connection, const KZError &error)
{
    hideProgressDisplays();
    Utility::showHttpErrorMessage(error, view());
    // Pins that belong to the former map section would be misleading after a failed reload, so
    // they go as they do on a reply. A failed search leaves the map alone.
    if (connection->tag() == kPublicVehiclesTag) {
        removePublicPins(true);
        m_mapView->removeAnnotation(m_vehicleAnnotation);
    }
}

// ---- the lists

int ShakeNavigationViewController::tableViewNumberOfRowsInSection(TableView *tableView, int)
{
    if (tableView == m_typeTable)
        return int(m_selectSearchTypeArr.size());
    if (tableView == m_searchTable)
        return int(m_searchArray.size());
    return int(m_historyArray.size());
}

TableViewCell *ShakeNavigationViewController::tableViewCellForRowAtIndexPath(TableView *tableView,
                                                                             const IndexPath &indexPath)
{
    TableViewCell *cell = tableView->dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) {
        // Font and alignment are set once per new cell; only the text changes on reuse.
        cell = new TableViewCell(TableViewCell::Style::Default, kCellIdentifier);
        Fenwold::View::setBackgroundColor(cell, Qt::white);
        QFont font = cell->textLabel()->font();
        font.setPixelSize(10);
        cell->textLabel()->setFont(font);
        cell->textLabel()->setTextAlignment(Qt::AlignCenter);
        cell->textLabel()->setAdjustsFontSizeToFitWidth(true);
    }
    QString text;
    const int row = indexPath.row;
    if (tableView == m_typeTable) {
        text = m_selectSearchTypeArr.value(row);
    } else if (tableView == m_searchTable) {
        // Results show the plate whatever the search type was, and value() gives an empty vehicle
        // instead of failing for a row out of range.
        text = m_searchArray.value(row).licensePlateNo;
    } else {
        const IdNameHistoryInfo info = m_historyArray.value(row);
        // History rows show the field that matches the type, the same one whose table
        // readHistoryData() has read.
        switch (searchType()) {
        case kMobile: text = info.mobile; break;
        case kAlias: text = info.idName; break;
        case kPlate: text = info.lpno; break;
        }
    }
    cell->textLabel()->setText(text);
    return cell;
}

qreal ShakeNavigationViewController::tableViewHeightForRowAtIndexPath(TableView *, const IndexPath &)
{
    return kRowHeight;
}

void ShakeNavigationViewController::tableViewDidSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    const int row = indexPath.row;
    Button *type = button(kTypeButtonTag);
    if (tableView == m_searchTable) {
        if (row < 0 || row >= m_searchArray.size())
            return;
        tableView->deselectRowAtIndexPath(indexPath, true);
        // The other pins are taken off so that the chosen vehicle stands alone, but they stay in
        // the array until the next reply deletes them.
        removePublicPins(false);
        m_selectObj = m_searchArray.at(row);
        // showChosenVehicle() puts the plate into the field, so the type must be plate too. Left
        // on mobile, the plate would fail the phone number check when sending.
        type->setTitle(kPlateTitle);
        showChosenVehicle(m_selectObj);
    } else if (tableView == m_historyTable) {
        if (row < 0 || row >= m_historyArray.size())
            return;
        m_isHistotyData = true;
        // Same rule as for a search row. The title may change here because the row is taken from
        // the array already read, not from the table of the new type.
        type->setTitle(kPlateTitle);
        removePublicPins(false);
        showChosenVehicle(publicVehicleFromHistory(m_historyArray.at(row)));
    } else {
        selectType(row);
    }
}

void ShakeNavigationViewController::selectType(int row)
{
    if (row < 0 || row >= m_selectSearchTypeArr.size())
        return;
    const QString title = m_selectSearchTypeArr.at(row);
    // Text and receiver belong to the former type, so both are dropped with it; an alias left in
    // the field would otherwise be searched as a plate.
    m_searchTf->setPlaceholder(placeholderForTitle(title));
    m_searchTf->setText(QString());
    m_receiver.reset();
    button(kTypeButtonTag)->setTitle(title);
    setTypeListShown(false);
}

void ShakeNavigationViewController::choose(PublicVehicleAnnotation *pin)
{
    m_curAnnotation = pin;
    m_curCoordinate = pin->coordinate();
    // A copy, which outlives the pin when a later reply deletes it. Editing the text clears only
    // this copy, so m_curCoordinate still serves the navigate button.
    m_receiver = pin->publicVehicle();
}

void ShakeNavigationViewController::showChosenVehicle(const PublicVehicle &vehicle)
{
    m_searchTf->setText(vehicle.licensePlateNo);
    endEditing();
    m_searchTable->hide();
    m_historyTable->hide();
    m_vehicleAnnotation->setCoordinate(MapCoordinate(vehicle.latitude.toDouble(), vehicle.longitude.toDouble()));
    m_vehicleAnnotation->setPublicVehicle(vehicle);
    // choose() copies the coordinate and the vehicle from the pin, so both have to be set on it
    // first.
    choose(m_vehicleAnnotation);
    m_mapView->addAnnotation(m_vehicleAnnotation);
    // Must come before setRegion(), whose region change uses up this flag.
    m_isGetCarReq = false;
    m_mapView->setRegion(MapRegion(m_vehicleAnnotation->coordinate(), CoordinateSpan(kSpan, kSpan)), true);
}

// ---- history

void ShakeNavigationViewController::writeHistoryData()
{
    if (!m_receiver)
        return;
    const PublicVehicle &chosen = *m_receiver;
    // A fresh object holds just the ten fields the history needs; the other fields keep their
    // defaults.
    PublicVehicle row;
    row.vehicleId = chosen.vehicleId;
    row.userName = chosen.userName;
    row.idName = chosen.idName;
    row.licensePlateNo = chosen.licensePlateNo;
    row.direction = chosen.direction;
    row.onlineStatus = chosen.onlineStatus;
    row.longitude = chosen.longitude;
    row.latitude = chosen.latitude;
    row.mobilePhone = chosen.mobilePhone;
    row.userId = chosen.userId;
    // The type at the moment of sending decides the table. After a choice from the results or the
    // history that is plate, since the choice resets the title.
    const SearchType type = searchType();
    DatabaseDelegate::saveDataWithTableAndDataAndIndex(historyTableForType(type), {dictionaryFromProperties(row)},
                                                       {historyKeyForType(type)});
}

void ShakeNavigationViewController::readHistoryData()
{
    m_historyArray.clear();
    for (const QVariantMap &row : DatabaseDelegate::getHistoryList(historyTableForType(searchType())))
        m_historyArray.append(IdNameHistoryInfo::initWithAttributes(row));
}

// ---- sending

void ShakeNavigationViewController::motionEnded(int subtype)
{
    if (subtype != kSubtypeShake)
        return;
    // The sound follows every shake, also when sendReq() stops at one of its checks and only shows
    // a toast.
    sendReq();
    SystemSound::instance().playSound(u"shake.wav"_s);
}

void ShakeNavigationViewController::sendReq()
{
    // One shake gesture often reports several shakes: while a task is on its way, a second one
    // would create another task and stack a second guidance page.
    if (m_sendingTask)
        return;
    endEditing();
    hideLists();
    // The checks run from the destination to the search text to the chosen vehicle, and the first
    // one that fails shows its toast and ends the attempt before anything is sent.
    if (m_destinationContenttf->text().isEmpty()) {
        Toast::showText(u"请输入导航目的地"_s, view());
        return;
    }
    if (!checkSearchText())
        return;
    // The text in the field is not enough: one of the three ways of choosing must have been used
    // since the last edit, and it must have left a receiver.
    if ((!m_isSelectMapAnn && !m_isHistotyData && !m_isCallSearch) || !m_receiver) {
        Toast::showText(u"亲，摇一摇或发送之前请先戳下搜索按钮哦 ！"_s, view());
        return;
    }

    QString longitude = fixed(m_selectedcoor.longitude);
    QString latitude = fixed(m_selectedcoor.latitude);
    // A whole-degree part of 0 means that no point was picked on the map, and the user's position
    // is sent instead. A picked 116.397428 gives 116 and is kept.
    if (int(longitude.toDouble()) == 0) {
        const MapCoordinate at = userLocation();
        longitude = plainDecimal(at.longitude);
        latitude = plainDecimal(at.latitude);
    }
    // Stays up until the reply: taskSent() hides it on success, and the handler from
    // hudFailHandler() takes over on failure.
    AnimateHud::showHUDAddedTo(view());

    const PublicVehicle receiver = m_receiver.value_or(PublicVehicle());
    NaviTaskMessages::StartTask task;
    task.senderLongitude = longitude;
    task.senderLatitude = latitude;
    task.senderHasVehicle = vehicleCount() > 0;
    task.receiverUserId = receiver.userId;
    // The vehicle id is set only when there is one, so the task can tell a missing id from an
    // empty one.
    if (!receiver.vehicleId.isEmpty())
        task.receiverVehicleId = receiver.vehicleId;
    task.address = m_destinationContenttf->text();

    // Both points are taken as GPS positions for the guidance map, as floats.
    const MapCoordinate start = CoordinateConverter::wgs84ToBd09(
        MapCoordinate(double(receiver.latitude.toFloat()), double(receiver.longitude.toFloat())));
    // Uses the very text that is sent, so the guidance page shows the same destination. Between 64
    // and 128 degrees a float steps by about 0.0000076 degree, less than a metre on the ground.
    const MapCoordinate end = CoordinateConverter::wgs84ToBd09(
        MapCoordinate(double(latitude.toFloat()), double(longitude.toFloat())));

    // The screen can be closed while the request runs, so the handlers test this pointer before
    // touching any member.
    QPointer<ShakeNavigationViewController> self(this);
    m_sendingTask = true;
    const auto failed = hudFailHandler();
    KZHttpRequestManager::POSTWithParametersSuccessHandlerFailHandler(
        NaviTaskMessages::startVehicleNavigateTask(task),
        [self, start, end](KZHttpConnection *, const QJsonObject &reply) {
            if (!self)
                return;
            // Cleared on success and on failure alike; if either path left it set, this screen
            // could not send another task.
            self->m_sendingTask = false;
            self->taskSent(reply, start, end);
        },
        [self, failed](KZHttpConnection *connection, const KZError &error) {
            if (self)
                self->m_sendingTask = false;
            // Called even when the screen is gone, because it was captured by value and does not
            // go through self.
            failed(connection, error);
        },
        this);
}

void ShakeNavigationViewController::taskSent(const QJsonObject &reply, MapCoordinate start, MapCoordinate end)
{
    AnimateHud::hideAllHUDsForView(view(), true);
    // The pins are deleted before the page changes. The receiver is a separate copy, so the
    // history and the guidance page below can still use it.
    removePublicPins(true);
    writeHistoryData();
    // The choice can have been dropped while the request ran; then an empty vehicle is passed on
    // and writeHistoryData() has stored nothing.
    const PublicVehicle vehicle = m_receiver.value_or(PublicVehicle());
    RouteGuideViewController *guide =
        RouteGuideViewController::routeGuideViewControllerWithStartAndEndAndVehicle(start, end, vehicle);
    // The id has to be set before the push, so that the guidance page already knows its task when
    // it loads.
    guide->setTaskId(ModelMapper::fromJson<StartVehicleNavigateTask>(reply).detail.taskId);
    pushScreen(guide);
}

void ShakeNavigationViewController::navigateToVehicle()
{
    // The chosen pin, also after the search text was edited (which only stops tasks to it).
    const MapCoordinate to = m_curCoordinate;
    // Stops both when nothing was ever chosen and when the chosen vehicle's position could not be
    // read as numbers.
    if (isAtZero(to)) {
        Toast::showText(u"您选择的车辆暂无位置信息，无法为您提供导航服务"_s, view());
        return;
    }
    // Both ends are map coordinates in GCJ-02 and are handed over in WGS-84; converting just one
    // would shift the route at that end.
    KVDLocationNavigation::getInstance().mapNaviFromCoorNameFromCoorToNameToComplete(
        CoordinateConverter::gcj02ToWgs84(userLocation()), u"我的位置"_s, CoordinateConverter::gcj02ToWgs84(to),
        u"车辆位置"_s);
}
