/*
 * Lets the user pick a place by moving a map under a fixed pin, and returns the map's centre with
 * its name. Each settled move starts a reverse lookup; the bubble shows a spinner and the confirm
 * button is off until placeFound() delivers a name. Typing in the search field fetches tips after
 * a short delay, and choosing one geocodes it and recentres the map. Each kind of request keeps
 * its handle in a member, where 0 means none is running, so that a newer request or the destructor
 * can cancel it.
 */
#include "ParkingMapViewController.h"

#include "ActivityIndicatorView.h"
#include "AnimateHud.h"
#include "Button.h"
#include "Clock.h"
#include "FenwoldAlert.h"
#include "FenwoldImage.h"
#include "FenwoldView.h"
#include "ImageView.h"
#include "Keyboard.h"
#include "Label.h"
#include "MapAnnotation.h"
#include "MapView.h"
#include "NavigationController.h"
#include "PositionSource.h"
#include "ReverseGeocoder.h"
#include "CoordinateConverter.h"
#include "ScreenRegistry.h"
#include "StretchableImage.h"
#include "TabBarController.h"
#include "Utility.h"

#include <QFontMetrics>

using namespace Qt::StringLiterals;

// Arguments: "latitude" and "longitude" (a start coordinate, optional), "title", "positionBlock"
// (a ScreenBlock given the picked place as a map of "name", "latitude" and "longitude").
namespace {
const bool registered = [] {
    const QStringList reads = {u"latitude"_s, u"longitude"_s, u"title"_s, u"positionBlock"_s};
    ScreenRegistry::registerScreen(u"ParkingMapViewController"_s, reads, [](const QVariantMap &arguments) {
        // The presence of "latitude" alone decides whether there is a start coordinate; a missing
        // "longitude" then counts as 0.
        auto *screen = arguments.contains(u"latitude"_s)
                           ? new ParkingMapViewController(MapCoordinate(arguments.value(u"latitude"_s).toDouble(),
                                                                        arguments.value(u"longitude"_s).toDouble()))
                           : new ParkingMapViewController;
        screen->setTitleLabel(arguments.value(u"title"_s).toString());
        // Without a usable block no callback is set, and confirming then only closes the screen.
        if (const ScreenBlock block = arguments.value(u"positionBlock"_s).value<ScreenBlock>()) {
            screen->setPositionSelectedBlock([block](const QString &name, double latitude, double longitude) {
                block(QVariantMap{{u"name"_s, name}, {u"latitude"_s, latitude}, {u"longitude"_s, longitude}});
            });
        }
        return screen;
    });
    return true;
}();

constexpr int kBarHeight = 46;
constexpr double kSpan = 0.01;
const QString kBlanks = u"    "_s;

QFont bubbleFont()
{
    QFont font;
    font.setPixelSize(13);
    return font;
}
} // namespace

ParkingMapViewController::ParkingMapViewController(QObject *parent) : BaseViewController(parent) {}

ParkingMapViewController::ParkingMapViewController(MapCoordinate coordinate, QObject *parent)
    : BaseViewController(parent), m_hasPosition(true), m_coordinate(coordinate)
{
}

ParkingMapViewController::~ParkingMapViewController()
{
    // The map may outlive this object for a moment, so it must stop calling back first; then the
    // requests still running are cancelled.
    if (m_mapView)
        m_mapView->setDelegate(nullptr);
    if (m_lookup)
        ReverseGeocoder::instance().cancel(m_lookup);
    if (m_tipsRequest)
        PlaceSearch::instance().cancel(m_tipsRequest);
    if (m_geocodeRequest)
        PlaceSearch::instance().cancel(m_geocodeRequest);
}

QString ParkingMapViewController::stripCountry(const QString &name)
{
    // Drops the two characters of the country name, and only at the start: "中国北京市" becomes "北京市".
    return name.startsWith(u"中国"_s) ? name.mid(2) : name;
}

void ParkingMapViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(m_titleLabel.isEmpty() ? u"我的位置"_s : m_titleLabel);
    m_confirmButton = setRightBarButtonItemWithTitleImageTargetAction(u"选取位置"_s, QString(), this,
                                                                      [this] { sendPostion(); });
    QWidget *v = view();
    const int w = v->width();
    // A negative visible height would give the map an invalid size, so it is held at 0.
    const int h = std::max(0, visibleHeight());

    m_mapView = MapView::create(v);
    m_mapView->setGeometry(0, 0, w, h);
    // From here on the map may call back although the bubble does not exist yet, which is why the
    // region and location callbacks check m_titleLb first.
    m_mapView->setDelegate(this);
    m_mapView->setShowsUserLocation(true);
    const QPoint centre(w / 2, h / 2);

    m_pin = new ImageView(v);
    m_pin->setImage(Fenwold::Image::pixmapNamed(u"located"_s));
    // The map's centre falls 14 pixels from the picture's left edge and 17 from its top, not in
    // the middle of the 48 by 33 box.
    m_pin->setGeometry(centre.x() - 14, centre.y() - 17, 48, 33);
    m_pin->hide();

    m_titleLb = new Label(v);
    m_titleLb->setFont(bubbleFont());
    m_titleLb->setTextColor(Qt::white);
    m_titleLb->setBackgroundColor(QColor(0, 0, 0, 178));
    Fenwold::View::setCornerRadius(m_titleLb, 4);
    m_titleLb->setShadowColor(Qt::black);
    m_titleLb->setTextAlignment(Qt::AlignCenter);
    m_titleLb->setNumberOfLines(0);
    m_indicator = new ActivityIndicatorView(ActivityIndicatorView::Style::White, m_titleLb);
    // The spinner is 30 wide and starts at 10, which centres it in the empty bubble's width of 50.
    m_indicator->setGeometry(10, 0, 30, 30);
    m_indicator->setHidesWhenStopped(true);
    m_indicator->startAnimating();
    // Needs the map, the label and the spinner, so it cannot come earlier. The bubble stays hidden
    // until showPlace().
    resetBubble();
    m_titleLb->hide();

    m_myPositionButton = new Button(v);
    m_myPositionButton->setGeometry(w - 60, h - 150, 40, 40);
    m_myPositionButton->setImage(Fenwold::Image::pixmapNamed(u"bsk_common_location_people"_s),
                                 Button::Normal);
    connect(m_myPositionButton, &Button::clicked, this, &ParkingMapViewController::showMyPositon);

    auto *bar = new QWidget(v);
    bar->setObjectName(u"searchBar"_s);
    bar->setAttribute(Qt::WA_StyledBackground, true);
    bar->setStyleSheet(u"#searchBar { background: white; }"_s);
    bar->setGeometry(0, 0, w, kBarHeight);
    m_searchField = new TextField(bar);
    m_searchField->setGeometry(15, 3, w - 30, 40);
    m_searchField->setDelegate(this);
    m_searchField->setPlaceholder(u"请输入您需要寻找的地址"_s);
    m_searchField->setClearButtonMode(TextField::ViewMode::WhileEditing);
    m_searchField->setStyleSheet(u"border: 1px solid #dcdcdc; border-radius: 4px;"_s);
    connect(m_searchField, &TextField::editingChanged, this, &ParkingMapViewController::keywordDidChanged);

    m_tableView = new TableView(TableView::Style::Grouped, v);
    m_tableView->setGeometry(0, kBarHeight, w, std::max(0, h - kBarHeight));
    m_tableView->setBackgroundColor(QColor(0xee, 0xee, 0xee));
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    m_tableView->hide();

    // One shot per start: every change of the keyword restarts the delay, so a search goes out
    // only after typing pauses.
    m_searchTimer = new ClockTimer(this);
    m_searchTimer->setSingleShot(true);
    m_searchTimer->setInterval(kSearchDelayMs);
    connect(m_searchTimer, &ClockTimer::timeout, this, &ParkingMapViewController::doSearch);

    // The progress display stays up until showPlace() removes it.
    AnimateHud::showHUDAddedTo(v);
    MapUserLocation *user = m_mapView->userLocation();
    // A given coordinate comes before the user's own position. A zero coordinate counts as no
    // position in both cases. If neither is there, mapViewDidUpdateUserLocation() finishes the job
    // when a position arrives.
    if (m_hasPosition && !m_coordinate.isZero())
        showAt(m_coordinate);
    else if (user && user->hasFix() && !user->location().isZero())
        showAt(user->location());
    if (!PositionSource::instance().locationServicesEnabled()) {
        Fenwold::AlertView::showAlertViewWithTitleMessageBlockCancelButtonTitleOtherButtonTitles(
            u"亲"_s, u"您关闭了定位服务，如果需要获取当前位置,请在隐私设置中打开定位服务，谢谢！"_s, {}, u"我知道了"_s);
        // With location services off there may be no position to wait for, so the pin and bubble
        // appear over the map's present centre and the progress display goes. If showAt() has
        // already run, this only repeats the lookup, cancelling the first.
        showPlace();
    }

    Keyboard &keyboard = Keyboard::instance();
    // The controller is the context object of both connections, so they end with it although the
    // keyboard object is shared.
    connect(&keyboard, &Keyboard::willShow, this, [this](const QRect &frame) { setListHeight(frame.height()); });
    connect(&keyboard, &Keyboard::willHide, this, [this] { setListHeight(0); });
}

void ParkingMapViewController::showAt(MapCoordinate centre)
{
    // The region is set without animation, and before showPlace(), because the lookup there reads
    // the map's centre.
    m_mapView->setRegion(MapRegion(centre.latitude, centre.longitude, kSpan, kSpan), false);
    showPlace();
}

void ParkingMapViewController::showPlace()
{
    // The pin and bubble are raised as well as shown, which puts them above the views created
    // after them, such as the search list.
    m_pin->show();
    m_pin->raise();
    m_titleLb->show();
    m_titleLb->raise();
    AnimateHud::hideAllHUDsForView(view(), false);
    lookUpCentre();
}

// Puts the bubble back to its waiting form, blank and 50 by 30 with the spinner running. Its lower
// edge is at centreY - 50 + 30, 20 above the map's centre, the same edge placeFound() keeps.
void ParkingMapViewController::resetBubble()
{
    const int w = view()->width();
    const int centreY = m_mapView->height() / 2;
    m_titleLb->setText(kBlanks);
    m_titleLb->setGeometry((w - 50) / 2, centreY - 50, 50, 30);
    m_indicator->startAnimating();
}

void ParkingMapViewController::lookUpCentre()
{
    if (!m_mapView)
        return;
    ReverseGeocoder &geocoder = ReverseGeocoder::instance();
    // An earlier lookup belongs to a centre the map has left; cancelling it keeps an old name from
    // arriving after the new one.
    if (m_lookup)
        geocoder.cancel(m_lookup);
    QPointer<ParkingMapViewController> self(this);
    // The map's centre is in GCJ-02 coordinates and is converted to WGS-84 for the geocoder.
    // Passing it on unconverted would look up a shifted point.
    m_lookup = geocoder.reverseGeocode(CoordinateConverter::gcj02ToWgs84(m_mapView->centerCoordinate()), this,
                                       [self](const QList<Placemark> &places, const KZError &error) {
                                           if (!self)
                                               return;
                                           // The handle is cleared first, so a finished request is
                                           // not cancelled later.
                                           self->m_lookup = 0;
                                           // On an error or an empty result the bubble and the
                                           // confirm button keep their present state.
                                           if (error.isNull() && !places.isEmpty())
                                               self->placeFound(stripCountry(places.first().name));
                                       });
}

// Stores the name and fits the bubble to it. The text wraps at the view's width less 60, and 20 is
// added to each dimension. In a view 320 wide, a text of 100 by 16 gives a bubble of 120 by 36 at
// x = 100, with its top 56 above the centre.
void ParkingMapViewController::placeFound(const QString &name)
{
    m_positonName = name;
    const int w = view()->width();
    const QRect measured = QFontMetrics(bubbleFont()).boundingRect(QRect(0, 0, w - 60, 500),
                                                                   Qt::TextWrapAnywhere, name);
    const int bw = measured.width() + 20;
    const int bh = measured.height() + 20;
    const int centreY = m_mapView->height() / 2;
    m_titleLb->setGeometry((w - bw) / 2, centreY - 20 - bh, bw, bh);
    m_titleLb->setText(name);
    m_indicator->stopAnimating();
    // Only here is the button enabled again after a move, so that a confirmed position has a name
    // found for it.
    if (m_confirmButton)
        m_confirmButton->setEnabled(true);
}

// Once the map starts to move, the name no longer fits the centre, so the bubble goes back to
// waiting and confirming is blocked.
void ParkingMapViewController::mapViewRegionWillChangeAnimated(MapView *, bool)
{
    if (m_titleLb)
        resetBubble();
    if (m_confirmButton)
        m_confirmButton->setEnabled(false);
}

void ParkingMapViewController::mapViewRegionDidChangeAnimated(MapView *, bool)
{
    // Also while the first position is awaited: a move made by hand names its place and lets
    // the confirm button take touches again.
    lookUpCentre();
}

void ParkingMapViewController::mapViewDidUpdateUserLocation(MapView *, MapUserLocation *userLocation)
{
    // Only the first usable position moves the map. Once the bubble is shown, later updates are
    // ignored, or they would pull the map away from the place being picked. isVisibleTo() asks
    // about the label relative to the view, so it also works before the view itself is on screen.
    if (!m_titleLb || m_titleLb->isVisibleTo(view()) || !userLocation || userLocation->location().isZero())
        return;
    showAt(userLocation->location());
}

void ParkingMapViewController::showMyPositon()
{
    const MapCoordinate position = MapUserLocation::fixOrInvalid(m_mapView ? m_mapView->userLocation() : nullptr);
    // The position is tested before the map is used, and the move is animated, unlike the one in
    // showAt().
    if (Utility::SafeLocation(position))
        m_mapView->setCenterCoordinate(position, true);
}

void ParkingMapViewController::sendPostion()
{
    if (m_searchField)
        m_searchField->clearFocus();
    // The centre is passed on as the map gives it, without the conversion that lookUpCentre()
    // makes for the geocoder.
    const MapCoordinate centre = m_mapView ? m_mapView->centerCoordinate() : MapCoordinate();
    if (m_positionSelectedBlock) {
        // The block is moved out of the member before it runs, so it is called at most once, even
        // if confirming is triggered again. The name is empty when none was found.
        const PositionSelectedBlock block = std::exchange(m_positionSelectedBlock, {});
        block(m_positonName.value_or(QString()), centre.latitude, centre.longitude);
    }
    if (navigationController())
        navigationController()->popViewController(true);
}

void ParkingMapViewController::keywordDidChanged()
{
    const QString trimmed = m_searchField->text().trimmed();
    // The comparison uses the trimmed text, so adding a space to the end of a word neither
    // restarts the delay nor repeats the search.
    if (trimmed == m_keyword)
        return;
    m_keyword = trimmed;
    m_searchTimer->stop();
    // An emptied field hides the list and leaves the timer stopped, so no search starts for it.
    if (trimmed.isEmpty()) {
        m_tableView->hide();
        return;
    }
    m_searchTimer->start();
}

void ParkingMapViewController::doSearch()
{
    PlaceSearch &search = PlaceSearch::instance();
    // Tips for an earlier keyword are dropped, so they cannot replace those of the newer one.
    if (m_tipsRequest)
        search.cancel(m_tipsRequest);
    QPointer<ParkingMapViewController> self(this);
    m_tipsRequest = search.inputTips(m_searchField->text(), QString(), this,
                                     [self](const QList<PlaceTip> &tips, const KZError &) {
                                         if (!self)
                                             return;
                                         self->m_tipsRequest = 0;
                                         // The rows are replaced before the reload, since the
                                         // table's callbacks read m_data. The error is not
                                         // examined; an empty result simply hides the list.
                                         self->m_data = tips;
                                         self->m_tableView->setVisible(!tips.isEmpty());
                                         self->m_tableView->reloadData();
                                     });
}

void ParkingMapViewController::setListHeight(int keyboardHeight)
{
    if (!m_tableView || !m_mapView)
        return;
    m_tableView->resize(m_tableView->width(), std::max(0, m_mapView->height() - keyboardHeight));
}

int ParkingMapViewController::tableViewNumberOfRowsInSection(TableView *, int)
{
    return int(m_data.size());
}

TableViewCell *ParkingMapViewController::tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    const QString identifier = u"tableViewCellId"_s;
    TableViewCell *cell = tableView->dequeueReusableCellWithIdentifier(identifier);
    if (!cell)
        cell = new TableViewCell(TableViewCell::Style::Subtitle, identifier);
    // value() gives an empty tip for a row outside the list, where at() would fail.
    const PlaceTip tip = m_data.value(indexPath.row);
    cell->textLabel()->setText(tip.name);
    cell->detailTextLabel()->setText(tip.district);
    cell->setBackgroundColor(Qt::transparent);
    cell->contentView()->setAutoFillBackground(false);
    // The last row gets the closing frame and the others the open one: of three rows, row 2 is the
    // bottom, and a single row is too. The selected picture uses the same name with a suffix.
    const QString frame = indexPath.row == m_data.size() - 1 ? u"cell_frame_bottom"_s : u"cell_frame_top"_s;
    cell->setBackgroundImage(Fenwold::Image::stretchable(Fenwold::Image::pixmapNamed(frame), 25, 10));
    cell->setSelectedBackgroundImage(
        Fenwold::Image::stretchable(Fenwold::Image::pixmapNamed(frame + u"_selected"_s), 25, 10));
    return cell;
}

qreal ParkingMapViewController::tableViewHeightForHeaderInSection(TableView *, int)
{
    return 1;
}

void ParkingMapViewController::tableViewDidSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    tableView->deselectRowAtIndexPath(indexPath, true);
    const PlaceTip tip = m_data.value(indexPath.row);
    PlaceSearch &search = PlaceSearch::instance();
    if (m_geocodeRequest)
        search.cancel(m_geocodeRequest);
    QPointer<ParkingMapViewController> self(this);
    // The district is put in front of the name, so that places of the same name in different
    // districts can be told apart.
    m_geocodeRequest = search.geocode(tip.district + tip.name, QString(), this,
                                      [self](const QList<GeoCoordinate> &locations, const KZError &) {
                                          if (!self)
                                              return;
                                          self->m_geocodeRequest = 0;
                                          // The list closes and the field loses focus even when
                                          // nothing was found; only the map then stays where it
                                          // is.
                                          self->m_tableView->hide();
                                          self->m_searchField->clearFocus();
                                          if (!locations.isEmpty()) {
                                              const GeoCoordinate &first = locations.first();
                                              // Both values are rounded to single precision. For a
                                              // longitude between 64 and 128 the steps are about
                                              // 0.0000076 degrees, less than a metre on the
                                              // ground.
                                              self->m_mapView->setCenterCoordinate(
                                                  MapCoordinate(double(float(first.latitude)),
                                                                double(float(first.longitude))),
                                                  true);
                                          }
                                      });
}

bool ParkingMapViewController::textFieldShouldReturn(TextField *textField)
{
    // Return only gives up the focus; searches are started by m_searchTimer alone.
    textField->clearFocus();
    return false;
}
