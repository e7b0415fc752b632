/*
 * Shows one stretch of driving on a map, with the line coloured by speed, the totals of the trip
 * and the counts of harsh driving events. The stretch comes either from a segment or from
 * separately set times, and m_hasSeg decides which one the requests and the framing of the map
 * use, so the setters must run before viewDidLoad(). Loading the view builds the page and asks for
 * the track; success or failure of that request then leads to the request for the events. Replies
 * are told apart by the tag of their connection. The map calls back through its delegate for pins,
 * colours and selections, and sharing becomes possible once a track reply has arrived.
 */
#include "DrivingPathViewController.h"

#include "AnimateHud.h"
#include "AppDelegate.h"
#include "Button.h"
#include "FenwoldColor.h"
#include "FenwoldImage.h"
#include "FenwoldLabel.h"
#include "FenwoldView.h"
#include "FenwoldViewController.h"
#include "ImageView.h"
#include "KZHttpConnection.h"
#include "Label.h"
#include "MapAnnotationView.h"
#include "MapOverlayRenderer.h"
#include "MapView.h"
#include "ModelMapper.h"
#include "NavigationController.h"
#include "NetProtocolDict.h"
#include "ScreenRegistry.h"
#include "TabBarController.h"
#include "Toast.h"
#include "TrackMapObjects.h"
#include "Utility.h"
#include "VehicleBehaviorAnnotationView.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {
// The bool exists so that its initializer runs during static initialization and registers the
// screen without a call from elsewhere. The names in the list are the keys read from the arguments
// below; keep the two in step.
const bool velmorScreen_DrivingPathViewController = [] {
    ScreenRegistry::registerScreen(u"DrivingPathViewController"_s,
                                   {u"seg"_s, u"vehicleObjId"_s, u"startTime_gj"_s, u"endTime_gj"_s, u"recUid"_s},
                                   [](const QVariantMap &arguments) {
        auto *screen = new DrivingPathViewController;
        const QJsonObject seg = ScreenRegistry::objectArgument(arguments.value(u"seg"_s));
        // An empty object must not reach setSeg(): that would set m_hasSeg, and the separate start
        // and end times would be ignored.
        if (!seg.isEmpty())
            screen->setSeg(ModelMapper::fromJson<Segment>(seg));
        screen->setVehicleObjId(arguments.value(u"vehicleObjId"_s).toString());
        screen->setStartTime_gj(arguments.value(u"startTime_gj"_s).toString());
        screen->setEndTime_gj(arguments.value(u"endTime_gj"_s).toString());
        screen->setRecUid(arguments.value(u"recUid"_s).toString());
        return screen;
    });
    return true;
}();

// This height and kTotalsHeight add up to 32 + 85 = 117, the number viewDidLoad() takes off the
// visible height. Change them together.
constexpr int kEventsRowHeight = 32;
constexpr int kTotalsHeight = 85;
constexpr int kStripTop = 25;
constexpr int kStripHeight = 3;
// Spans in degrees: this one for the first event marker that is selected, the next for a track of
// a single point. 0.01 degrees of latitude are about 1.1 km.
constexpr double kBehaviorSpan = 0.05;
constexpr double kSinglePointSpan = 0.01;
// Separate identifiers keep the two kinds of annotation views apart for reuse, so a pin is not
// handed out where a VehicleBehaviorAnnotationView is needed.
const QString kPinIdentifier = u"AnnotationIdentifier"_s;
const QString kBehaviorIdentifier = u"VehicleBehaviorAnnotation"_s;
const QString kLineColor = u"#B6B6B6"_s;

QFont boldFont()
{
    return Fenwold::Label::defaultFont(12 - Fenwold::Label::baseFontSize, true);
}

QPixmap bundlePicture(const QString &name)
{
    return QPixmap::fromImage(Fenwold::Image::kzImageNamed(name));
}

QWidget *rule(QWidget *parent, const QRectF &frame)
{
    auto *line = new QWidget(parent);
    // A plain child widget does not paint the Window colour of its palette unless this is on;
    // without it the line would be invisible.
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, Fenwold::Color::colorWithHexString(kLineColor));
    line->setPalette(palette);
    // 0.7 points drawn as one pixel row at least
    line->setGeometry(QRect(qRound(frame.x()), qRound(frame.y()), std::max(1, qRound(frame.width())),
                            std::max(1, qRound(frame.height()))));
    return line;
}

// Icon, caption sized to its text and 2 points after it a value that shrinks to fit.
Label *cell(QWidget *parent, const QRect &frame, const QPixmap &icon, const QRect &iconFrame, const QString &caption,
            const QString &value)
{
    // Icon, caption and value are children of the box, and the box is a child of parent, so they
    // are deleted along with it. Just the value label is returned, as its text is the one that
    // changes later.
    auto *box = new QWidget(parent);
    box->setGeometry(frame);
    auto *image = new ImageView(icon, box);
    image->setGeometry(iconFrame);
    auto *title = new Label(caption, box);
    title->setFont(boldFont());
    title->setTextColor(Qt::black);
    // Starts with width 0 and is widened by frameFitToTextWidth(), so the font has to be set
    // before. QRect::right() is the last pixel inside: an icon at x 2 with width 16 ends at 17,
    // and the caption starts at 20.
    title->setGeometry(iconFrame.right() + 3, 0, 0, frame.height());
    Fenwold::Label::frameFitToTextWidth(title);
    auto *text = new Label(value, box);
    text->setFont(boldFont());
    text->setTextColor(Qt::black);
    text->setAdjustsFontSizeToFitWidth(true);
    // Can be worked out only after the caption has its final width. The value gets what is left
    // less 2 pixels at the right, and never a negative width in a narrow cell.
    const int x = title->geometry().right() + 1 + 2;
    text->setGeometry(x, 0, std::max(0, frame.width() - x - 2), frame.height());
    return text;
}

// Looks at the raw JSON, because a mapped number cannot tell a missing key from 0. An empty string
// or 0 counts as a value; a missing key or null does not.
bool hasValue(const QJsonObject &detail, const QString &key)
{
    const QJsonValue value = detail.value(key);
    return !value.isUndefined() && !value.isNull();
}
} // namespace

DrivingPathViewController::DrivingPathViewController(QObject *parent) : BaseViewController(parent) {}

// The map view holds a pointer to this object as its delegate, so it is cleared before the object
// goes. The test covers a screen whose view was never loaded.
DrivingPathViewController::~DrivingPathViewController()
{
    if (m_mapView)
        m_mapView->setDelegate(nullptr);
}

// Any call switches the screen to the segment, even with an empty one, and nothing here switches
// it back.
void DrivingPathViewController::setSeg(const Segment &seg)
{
    m_seg = seg;
    m_hasSeg = true;
}

// Names are the ones buildTotals() inserts, such as "oil" or "avgSpeed". Null for an unknown name
// or before the view has loaded.
Label *DrivingPathViewController::totalLabel(const QString &name) const
{
    return m_totals.value(name);
}

// Takes the names from buildEventsRow(): "speed", "decelerate", "brake" and "around". Null in the
// same cases as totalLabel().
Label *DrivingPathViewController::countLabel(const QString &name) const
{
    return m_counts.value(name);
}

// The limits belong to the slower band: exactly 60 gets ffc000 and exactly 20 is red.
// buildLegend() repeats these colours, so a change here needs the same change there.
QColor DrivingPathViewController::colorForSpeed(double aveSpeed)
{
    if (aveSpeed > 60)
        return Fenwold::Color::colorWithHexString(u"ff20a000"_s);
    if (aveSpeed > 40)
        return Fenwold::Color::colorWithHexString(u"ffffc000"_s);
    if (aveSpeed > 20)
        return Fenwold::Color::colorWithHexString(u"ffff8000"_s);
    return QColor(Qt::red);
}

MapRegion DrivingPathViewController::regionForAnnotations(const QList<MapCoordinate> &coordinates)
{
    double minLat = 360, minLon = 360, maxLat = -360, maxLon = -360;
    for (const MapCoordinate &c : coordinates) {
        minLat = std::min(minLat, c.latitude);
        minLon = std::min(minLon, c.longitude);
        maxLat = std::max(maxLat, c.latitude);
        maxLon = std::max(maxLon, c.longitude);
    }
    return MapRegion((minLat + maxLat) / 2, (minLon + maxLon) / 2, maxLat - minLat, maxLon - minLon);
}

void DrivingPathViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    // A zero region means that none is remembered yet; mapViewDidSelectAnnotationView() tests for
    // that.
    m_lastRegion = MapRegion();
    m_userSelectBehaviorPoint = false;
    // An id set from outside wins. Without one the current vehicle is used, and with no current
    // vehicle the id stays empty.
    if (m_vehicleObjId.isEmpty()) {
        if (const VehiclePtr vehicle = currentVehicle())
            m_vehicleObjId = vehicle->objId;
    }
    setTitle(u"行车轨迹"_s);

    QWidget *root = view();
    const int width = root->width();
    const int usable = visibleHeight();
    // The events row and the totals take the lowest 117 pixels. The map gets what lies between the
    // colour strip and this line, at least 0 on a very low screen.
    const int eventsY = usable - 117;

    buildLegend(root);

    auto *strip = new ImageView(root);
    strip->setGeometry(0, kStripTop, width, kStripHeight);
    strip->setContentMode(ImageView::ContentMode::ScaleToFill);
    strip->setImage(Fenwold::Image::pixmapNamed(u"mapTrackData"_s));

    m_mapView = MapView::create(root);
    const int mapTop = kStripTop + kStripHeight;
    m_mapView->setGeometry(0, mapTop, width, std::max(0, eventsY - mapTop));
    // Set before the first overlay is added, so that the map has someone to ask for its renderer.
    m_mapView->setDelegate(this);
    m_mapView->show();
    // the dimming over the whole world
    m_mapView->addOverlay(new MapPolygon({MapCoordinate(90, -180), MapCoordinate(90, 0), MapCoordinate(90, 180),
                                          MapCoordinate(-90, 180), MapCoordinate(-90, 0), MapCoordinate(-90, -180)},
                                         m_mapView));

    buildEventsRow(root, eventsY);
    buildTotals(root, eventsY + kEventsRowHeight);

    // Selected means that the event markers are hidden, which is why the "disable" picture belongs
    // to that state and the button starts in it. It is a child of the map view, 20 pixels from the
    // right edge and centred in height.
    m_btnfour = new Button(m_mapView);
    m_btnfour->setObjectName(u"btnfour"_s);
    m_btnfour->setImage(bundlePicture(u"bsk_mycar_menu_habit_activated"_s), Button::Normal);
    m_btnfour->setImage(bundlePicture(u"bsk_mycar_menu_habit_disable"_s), Button::Selected);
    m_btnfour->setGeometry(m_mapView->width() - 20 - 40, m_mapView->height() / 2 - 20, 40, 40);
    m_btnfour->setSelected(true);
    connect(m_btnfour, &Button::clicked, this, &DrivingPathViewController::btnAction);
    m_btnfour->show();
    m_btnfour->raise();

    // Disabled until showTrackReply() enables it; after a failed track request it stays disabled.
    m_btnShare = setRightBarButtonItemWithTitleImageTargetAction(u"  分享  "_s, QString(), this, [this] { shareTrack(); });
    if (m_btnShare)
        m_btnShare->setEnabled(false);

    setShowProgressHUD(false);
    // Comes last, because the reply fills the labels and the map made above.
    getTrackData();
}

// Each caption gives the upper limit of its band, so "20 km/h" in red stands for speeds up to 20.
void DrivingPathViewController::buildLegend(QWidget *root)
{
    const QList<QPair<QString, QColor>> legend = {
        {u"20 km/h"_s, QColor(Qt::red)},
        {u"40 km/h"_s, Fenwold::Color::colorWithHexString(u"ffff8000"_s)},
        {u"60 km/h"_s, Fenwold::Color::colorWithHexString(u"ffffc000"_s)},
        {u"60+ km/h"_s, Fenwold::Color::colorWithHexString(u"ff20a000"_s)},
    };
    // Whole pixels: a width of 375 gives 93 per cell and leaves 3 unused at the right.
    const int quarter = root->width() / 4;
    for (int i = 0; i < legend.size(); ++i) {
        auto *label = new Label(legend.at(i).first, root);
        label->setGeometry(i * quarter, 5, quarter, 20);
        label->setFont(boldFont());
        label->setTextColor(legend.at(i).second);
        label->setTextAlignment(Qt::AlignCenter);
    }
}

// Fills m_counts under the names showBehaviorReply() looks up. The counts read "0" until that
// reply comes.
void DrivingPathViewController::buildEventsRow(QWidget *root, int y)
{
    auto *row = new QWidget(root);
    row->setObjectName(u"eventsRow"_s);
    const int width = root->width();
    const int quarter = width / 4;
    row->setGeometry(0, y, width, kEventsRowHeight);
    struct Item { QString icon, caption, name; };
    const QList<Item> items = {
        {u"bsk_mycar_icon_speed_up"_s, u"急加速:"_s, u"speed"_s},
        {u"bsk_mycar_icon_decelerate"_s, u"急减速:"_s, u"decelerate"_s},
        {u"bsk_mycar_icon_brake"_s, u"急刹车:"_s, u"brake"_s},
        {u"bsk_mycar_icon_turn_around"_s, u"急转弯:"_s, u"around"_s},
    };
    for (int i = 0; i < items.size(); ++i) {
        const Item &item = items.at(i);
        m_counts.insert(item.name, cell(row, QRect(i * quarter, 0, quarter, kEventsRowHeight),
                                        bundlePicture(item.icon), QRect(2, 10, 16, 16), item.caption, u"0"_s));
        // Each divider stands at the left edge of its cell; the first cell needs none.
        if (i > 0)
            rule(row, QRectF(i * quarter, 0, 0.7, kEventsRowHeight));
    }
    rule(row, QRectF(0, 0, width, 0.7));
    rule(row, QRectF(0, kEventsRowHeight - 0.7, width, 0.7));
}

// Fills m_totals under the names showTrackReply() looks up. The values stay blank until the track
// reply, which puts either a number or "--" in them.
void DrivingPathViewController::buildTotals(QWidget *root, int y)
{
    const int width = root->width();
    auto *shadow = new ImageView(root);
    shadow->setGeometry(0, y - 6, width, 6);
    shadow->setImage(StretchableImage(Fenwold::Image::pixmapNamed(u"bsk_common_shadow_top"_s), Geometry::EdgeInsets{15, 0, 0, 0}));

    auto *block = new QWidget(root);
    block->setObjectName(u"totalsBlock"_s);
    block->setGeometry(0, y, width, kTotalsHeight);
    struct Item { QString icon, caption, name; };
    const QList<QPair<Item, Item>> rows = {
        {{u"bsk_xcgj_fuel"_s, u"耗油量:"_s, u"oil"_s}, {u"bsk_xcgj_mileage"_s, u"行驶里程:"_s, u"mile"_s}},
        {{u"bsk_xcgj_average_fuel"_s, u"平均油耗:"_s, u"avgFuel"_s},
         {u"bsk_xcgj_fuel_costs"_s, u"参考油费:"_s, u"referenceOilPrice"_s}},
        {{u"bsk_xcgj_time"_s, u"行驶时间:"_s, u"duration"_s}, {u"bsk_xcgj_speed"_s, u"平均速度:"_s, u"avgSpeed"_s}},
    };
    // The cells are 32 high but only 27 and 23 apart, so they overlap. The icons start 10 further
    // down and cover 10 to 29, 37 to 56 and 60 to 79, which leaves room for the rules at 33 and
    // 57.
    const int rowY[] = {0, 27, 50};
    const int half = width / 2;
    for (int r = 0; r < rows.size(); ++r) {
        const Item &left = rows.at(r).first;
        const Item &right = rows.at(r).second;
        m_totals.insert(left.name, cell(block, QRect(0, rowY[r], half, 32), Fenwold::Image::pixmapNamed(left.icon), QRect(12, 10, 20, 20),
                                        left.caption, QString()));
        m_totals.insert(right.name, cell(block, QRect(half, rowY[r], half, 32), Fenwold::Image::pixmapNamed(right.icon),
                                         QRect(12, 10, 20, 20), right.caption, QString()));
    }
    rule(block, QRectF(0, 33, width, 0.7));
    rule(block, QRectF(0, 57, width, 0.7));
    rule(block, QRectF(half, 0, 0.7, kTotalsHeight));
    shadow->raise();
}

QString DrivingPathViewController::beginTime() const
{
    return m_hasSeg ? m_seg.startTime : m_startTime;
}

QString DrivingPathViewController::endTime() const
{
    return m_hasSeg ? m_seg.endTime : m_endTime;
}

// With a segment the id held by this screen is used, otherwise the id of the current vehicle, or
// an empty string when there is none.
QString DrivingPathViewController::trackObjId() const
{
    if (m_hasSeg)
        return m_vehicleObjId;
    const VehiclePtr vehicle = currentVehicle();
    return vehicle ? vehicle->objId : QString();
}

// Each request puts up the progress display, and both connection callbacks take it down. The tag
// travels with the connection and picks the handler there.
void DrivingPathViewController::send(const QJsonObject &envelope, int tag)
{
    AnimateHud::showHUDAddedTo(view());
    startHttpConnectionWithRequestDataWithTag(envelope, tag);
}

void DrivingPathViewController::getTrackData()
{
    send(NetProtocolDict::segTrackPressDataWithTimeBeginEndVehicleSeg(beginTime(), endTime(), trackObjId(),
                                                                      m_hasSeg ? m_seg.recUid : m_recUid),
         kTrackTag);
}

void DrivingPathViewController::getBehaviorDetail()
{
    send(NetProtocolDict::vehicleBehaviorWithTimeBeginEndVehicle(beginTime(), endTime(), trackObjId()), kBehaviorTag);
}

void DrivingPathViewController::shareTrack()
{
    // Taken before send() puts up the progress display, which would otherwise be in the picture.
    // The navigation controller is preferred, so its bar is shown as well; the cast gives both
    // branches of the choice one type.
    m_screenShot = Fenwold::ViewController::screenshot(navigationController() ? static_cast<::ViewController *>(navigationController())
                                                                              : this);
    send(NetProtocolDict::shareTrackWithTimeBeginEndVehicle(beginTime(), endTime(), trackObjId()), kShareTag);
}

void DrivingPathViewController::connectionSuccessedWithDictionary(KZHttpConnection *connection,
                                                                  const QJsonObject &reply)
{
    // Must come before the handlers: showTrackReply() sends the next request, and hiding
    // afterwards would take away that request's progress display.
    AnimateHud::hideAllHUDsForView(view(), false);
    switch (connection->tag()) {
    case kTrackTag:
        showTrackReply(reply);
        break;
    case kBehaviorTag:
        showBehaviorReply(reply);
        break;
    case kShareTag:
        showShareReply(reply);
        break;
    default:
        break;
    }
}

void DrivingPathViewController::connectionFailedWithError(KZHttpConnection *connection, const KZError &error)
{
    AnimateHud::hideAllHUDsForView(view(), false);
    Utility::showHttpErrorMessage(error);
    // A failed track request still goes on to the events, whose counts do not need the track. A
    // failed event request puts the button back to "markers hidden". A failed share leaves just
    // the error message.
    switch (connection->tag()) {
    case kTrackTag:
        getBehaviorDetail();
        break;
    case kBehaviorTag:
        if (m_btnfour)
            m_btnfour->setSelected(true);
        break;
    default:
        break;
    }
}

void DrivingPathViewController::showTrackReply(const QJsonObject &reply)
{
    if (m_btnShare)
        m_btnShare->setEnabled(true);
    // Stored first, as showTrackLine() reads the points from m_trackData and not from the reply.
    m_trackData = ModelMapper::fromJson<SegTrackPressData>(reply);
    showTrackLine();

    const QJsonObject detail = reply.value(u"detail"_s).toObject();
    const SegTrackPressDataDetail &d = m_trackData.detail;
    // Label name, key in the reply and mapped value. The key is needed as well, so that hasValue()
    // can show "--" for a missing total, while a real zero is shown as it came.
    const QList<std::tuple<QString, QString, QString>> totals = {
        {u"oil"_s, u"totalFuelAge"_s, d.totalFuelAge},     {u"mile"_s, u"totalMileAge"_s, d.totalMileAge},
        {u"avgFuel"_s, u"averageFuel"_s, d.averageFuel},   {u"referenceOilPrice"_s, u"fuelCost"_s, d.fuelCost},
        {u"duration"_s, u"duration"_s, d.duration},        {u"avgSpeed"_s, u"averageSpeed"_s, d.averageSpeed},
    };
    for (const auto &[name, key, value] : totals) {
        if (Label *label = m_totals.value(name))
            label->setText(hasValue(detail, key) ? value : u"--"_s);
    }
    getBehaviorDetail();
}

// Draws n points as n - 1 pieces, each with its own colour. Nothing is removed first, so a second
// call would add a second track; viewDidLoad() asks for the track once.
void DrivingPathViewController::showTrackLine()
{
    if (!m_mapView)
        return;
    const QList<TrackPoint> &points = m_trackData.detail.points;
    const qsizetype n = points.size();
    QList<MapOverlay *> pieces;
    QList<MapCoordinate> centres;
    QList<MapCoordinate> all;
    all.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        const TrackPoint &point = points.at(i);
        const MapCoordinate here(point.latitude, point.longitude);
        all.append(here);
        // The first point has no predecessor and so no piece. With a single point the loop ends
        // here, giving a start pin and no end pin.
        if (i == 0) {
            auto *start = new TrackPointAnnotation(m_mapView);
            start->setCoordinate(here);
            start->setTitle(u"起点"_s);
            start->setSubtitle(point.time.toVariant().toString());
            start->setPoint(point);
            start->setType(TrackPointAnnotation::kStartType);
            m_mapView->addAnnotation(start);
            m_mapView->selectAnnotation(start, false);
            continue;
        }
        const TrackPoint &previous = points.at(i - 1);
        auto *piece = CustomMKPolyline::polylineWithCoordinates({all.at(i - 1), here}, m_mapView);
        // The mean of the two ends: speeds 30 and 50 give 40, which is not above 40 and so takes
        // the colour of the 20 to 40 band.
        piece->setAveSpeed(float((previous.speed + point.speed) * 0.5));
        pieces.append(piece);
        centres.append(piece->coordinate());
        if (i == n - 1) {
            auto *end = new TrackPointAnnotation(m_mapView);
            end->setCoordinate(here);
            end->setTitle(u"终点"_s);
            end->setSubtitle(point.time.toVariant().toString());
            end->setPoint(point);
            end->setType(TrackPointAnnotation::kEndType);
            m_mapView->addAnnotation(end);
        }
    }
    m_mapView->addOverlays(pieces);
    // A plain MapPolyline, for which mapViewRendererForOverlay() returns null. Here it serves to
    // give the bounding rectangle of all points.
    auto *whole = new MapPolyline(all, m_mapView);
    m_mapView->addOverlay(whole);

    if (m_hasSeg) {
        if (n == 0)
            return; // no track, no rectangle
        // The negative inset enlarges the box by a tenth on each side, so a width of 1000 becomes
        // 1200 and the pins do not sit on the edge.
        const MapRect box = whole->boundingMapRect();
        m_mapView->setVisibleMapRect(box.insetBy(-box.size.width * 0.1, -box.size.height * 0.1));
        return;
    }
    // Without a segment the region is fitted to the pieces. A single point has no extent and gets
    // a fixed span; with no points the map stays where it is.
    if (!pieces.isEmpty())
        m_mapView->setRegion(regionForAnnotations(centres));
    else if (n == 1)
        m_mapView->setRegion(MapRegion(all.first(), CoordinateSpan(kSinglePointSpan, kSinglePointSpan)));
}

void DrivingPathViewController::showBehaviorReply(const QJsonObject &reply)
{
    m_vehicleBehavior = ModelMapper::fromJson<VehicleBehaviorData>(reply);
    const QJsonObject detail = reply.value(u"detail"_s).toObject();
    const VehicleBehaviorDetail &d = m_vehicleBehavior.detail;
    const QList<std::tuple<QString, QString, double>> counts = {
        {u"brake"_s, u"hBrakeTimes"_s, d.hBrakeTimes},
        {u"around"_s, u"hSwerveTimes"_s, d.hSwerveTimes},
        {u"speed"_s, u"hAccelerateTimes"_s, d.hAccelerateTimes},
        {u"decelerate"_s, u"hDecelerateTimes"_s, d.hDecelerateTimes},
    };
    for (const auto &[name, key, value] : counts) {
        // The counts are doubles, and QString::number() writes 3.0 as "3". A missing count shows
        // "0", unlike the "--" of the totals.
        if (Label *label = m_counts.value(name))
            label->setText(hasValue(detail, key) ? QString::number(value) : u"0"_s);
    }

    // Order matters: the markers leave the map before they are deleted, and this call comes before
    // clear() because it does nothing once m_behaviorArr is empty.
    removeBehaviorAnnotations();
    for (VehicleBehaviorAnnotation *marker : std::as_const(m_behaviorArr))
        marker->deleteLater();
    m_behaviorArr.clear();
    for (const VehicleBehavior &event : d.dataList) {
        // The markers are only prepared here; they reach the map when btnAction() adds them.
        auto *marker = new VehicleBehaviorAnnotation(this);
        marker->setCoordinate(MapCoordinate(event.startLatitude.toDouble(), event.startLongitude.toDouble()));
        marker->setVehicleBehaviorInfo(event);
        m_behaviorArr.append(marker);
    }
}

void DrivingPathViewController::showShareReply(const QJsonObject &reply)
{
    m_shareTrack = ModelMapper::fromJson<ShareTrack>(reply);
    // The format has a place marker for the address of the shared track. The picture sent along is
    // the one shareTrack() took before its request.
    const QString text = shareTextFormat().arg(m_shareTrack.detail.url);
    if (AppDelegate *app = AppDelegate::sharedDelegate())
        app->shareWithActivityItems({QVariant(text), QVariant(m_screenShot)});
}

void DrivingPathViewController::btnAction()
{
    if (!m_btnfour)
        return;
    // The state is flipped first and then acted on: not selected now means show the markers. With
    // no events there is a short message, and the button goes back to selected.
    m_btnfour->setSelected(!m_btnfour->isSelected());
    if (!m_btnfour->isSelected()) {
        if (!m_behaviorArr.isEmpty() && m_mapView) {
            // Copied through iterators, because a list of VehicleBehaviorAnnotation pointers does
            // not convert to a list of MapAnnotation pointers.
            m_mapView->addAnnotations({m_behaviorArr.cbegin(), m_behaviorArr.cend()});
        } else {
            Toast::showText(noEventsText(), nullptr, 2000);
            m_btnfour->setSelected(true);
        }
    } else {
        removeBehaviorAnnotations();
    }
}

// Picks the markers by type from what is on the map, so the pins stay and a call with no markers
// shown removes nothing. They are gathered first, so that the map's list does not change while it
// is walked.
void DrivingPathViewController::removeBehaviorAnnotations()
{
    if (m_behaviorArr.isEmpty() || !m_mapView)
        return;
    QList<MapAnnotation *> markers;
    for (MapAnnotation *annotation : m_mapView->annotations())
        if (qobject_cast<VehicleBehaviorAnnotation *>(annotation))
            markers.append(annotation);
    m_mapView->removeAnnotations(markers);
}

MapAnnotationView *DrivingPathViewController::mapViewViewForAnnotation(MapView *mapView, MapAnnotation *annotation)
{
    if (auto *pin = qobject_cast<TrackPointAnnotation *>(annotation)) {
        // A reused view may have been the other pin before, so image, callout and offset are set
        // each time and not just for a new view.
        MapAnnotationView *view = mapView->dequeueReusableAnnotationView(kPinIdentifier);
        if (!view)
            view = new MapAnnotationView(annotation, kPinIdentifier);
        else
            view->setAnnotation(annotation);
        view->setCanShowCallout(true);
        view->setImage(Fenwold::Image::pixmapNamed(pin->type() == TrackPointAnnotation::kStartType ? u"bsk_xcgj_starting"_s
                                                                               : u"bsk_xcgj_end"_s));
        // Moves the picture up by 16.5, so that the coordinate lies below its centre.
        view->setCenterOffset(QPointF(0, -16.5));
        return view;
    }
    if (qobject_cast<VehicleBehaviorAnnotation *>(annotation)) {
        MapAnnotationView *view = mapView->dequeueReusableAnnotationView(kBehaviorIdentifier);
        if (!view)
            view = new VehicleBehaviorAnnotationView(annotation, kBehaviorIdentifier);
        else
            view->setAnnotation(annotation);
        view->setCanShowCallout(false);
        view->setCenterOffset(QPointF(0, -10));
        return view;
    }
    return nullptr;
}

// Picks the renderer by overlay type: track pieces get the colour of their mean speed, and the
// polygon over the whole world gets the dimming fill. Other overlays get none.
MapOverlayRenderer *DrivingPathViewController::mapViewRendererForOverlay(MapView *, MapOverlay *overlay)
{
    if (auto *piece = qobject_cast<CustomMKPolyline *>(overlay)) {
        auto *renderer = new MapPolylineRenderer(piece);
        renderer->setStrokeColor(colorForSpeed(piece->aveSpeed()));
        renderer->setLineWidth(6);
        return renderer;
    }
    if (auto *polygon = qobject_cast<MapPolygon *>(overlay)) {
        auto *renderer = new MapPolygonRenderer(polygon);
        renderer->setFillColor(Fenwold::Color::colorWithHexString(u"30000000"_s));
        return renderer;
    }
    return nullptr;
}

void DrivingPathViewController::mapViewRegionDidChangeAnimated(MapView *mapView, bool)
{
    // Regions count only after an event marker has been selected, so the first fitting of the map
    // to the track is not taken for the user's own zoom.
    if (m_userSelectBehaviorPoint)
        m_lastRegion = mapView->region();
}

void DrivingPathViewController::mapViewDidSelectAnnotationView(MapView *mapView, MapAnnotationView *view)
{
    if (!qobject_cast<VehicleBehaviorAnnotationView *>(view) || !view->annotation())
        return;
    // Set before setRegion(), so that the region change it causes is remembered too. Selecting a
    // start or end pin has already returned above.
    m_userSelectBehaviorPoint = true;
    const MapCoordinate at = view->annotation()->coordinate();
    // The first marker selected zooms to a span of 0.05 degrees. Later ones keep the last span and
    // move just the centre: after zooming in to 0.02, the next marker is shown at 0.02 as well.
    if (m_lastRegion.isZero()) {
        mapView->setRegion(MapRegion(at, CoordinateSpan(kBehaviorSpan, kBehaviorSpan)), false);
    } else {
        MapRegion region = m_lastRegion;
        region.center = at;
        mapView->setRegion(region, false);
    }
}
