/*
 * Shows a point of interest as a detail page and as a map with a pin. The detail page first lays
 * out what the passed POIDetail holds, then asks for the rest; the reply fills in service time,
 * picture and description and sizes the scroll content again. A tap on the address pushes the map
 * screen with the same record. The map screen places and selects the pin, and its navigation
 * button checks contract, destination and phone position before it hands over a route.
 */
#include "PoiDetailViewController.h"

#include "AnimateHud.h"
#include "AppWindow.h"
#include "CoordinateConverter.h"
#include "FenwoldColor.h"
#include "FenwoldImage.h"
#include "FenwoldLabel.h"
#include "FenwoldString.h"
#include "FenwoldView.h"
#include "ImageView.h"
#include "KVDLocationNavigation.h"
#include "ModelMapper.h"
#include "NetProtocolDict.h"
#include "PhoneLink.h"
#include "POIAnnotation.h"
#include "PoiMapViewController.h"
#include "ScreenRegistry.h"
#include "Session.h"
#include "TapGesture.h"
#include "Toast.h"
#include "Utility.h"

#include <QFontMetricsF>

using namespace Qt::StringLiterals;

namespace {

// A value that already converts to the record is taken as it is; otherwise it is read as a JSON
// object through the model mapper.
POIDetail poiOf(const QVariant &value)
{
    if (value.canConvert<POIDetail>())
        return value.value<POIDetail>();
    return ModelMapper::fromJson<POIDetail>(ScreenRegistry::objectArgument(value));
}

// Argument: "poi", the POIDetail (as a record, a JSON object or a map).
const bool velmorScreen_PoiScreens = [] {
    // Runs during static initialisation, through the constant's initialiser. Both screens take the
    // same argument, so either can be opened directly by name.
    ScreenRegistry::registerScreen(u"PoiDetailViewController"_s, {u"poi"_s}, [](const QVariantMap &arguments) {
        return new PoiDetailViewController(poiOf(arguments.value(u"poi"_s)));
    });
    ScreenRegistry::registerScreen(u"PoiViewController"_s, {u"poi"_s}, [](const QVariantMap &arguments) {
        return new PoiViewController(poiOf(arguments.value(u"poi"_s)));
    });
    return true;
}();

// The explicit show() matters for labels made after the page is on screen, such as the notice: Qt
// leaves a child hidden if it is added to a visible parent.
Label *pageLabel(QWidget *parent, const QRect &frame, int points, bool bold = false)
{
    auto *label = new Label(parent);
    label->setGeometry(frame);
    label->setFont(Fenwold::Label::pixelFont(points, bold));
    label->setBackgroundColor(Qt::transparent);
    label->show();
    return label;
}

// toAlignedRect() grows the half-point height to whole pixels, so a line at y 115 covers 115 to
// 116 instead of vanishing.
QWidget *separator(QWidget *parent, int y, int width)
{
    auto *line = new QWidget(parent);
    line->setGeometry(QRectF(0, y, width, 0.5).toAlignedRect());
    Fenwold::View::setBackgroundColor(line, Fenwold::Color::lightGray());
    line->show();
    return line;
}

// A missing flag counts as not a vendor, as does a value other than 1; the reply handler then adds
// the notice.
bool isVendor(const POIDetail &poi)
{
    return poi.isVendor.value_or(0) == 1;
}

} // namespace

// ---- detail page

PoiDetailViewController::PoiDetailViewController(const POIDetail &poi, QObject *parent)
    : BaseViewController(parent)
    , m_poi(poi)
{
}

// The extra 4 apply only above the limit, so the result jumps there: 40 gives 40, 40.5 gives 44
// and 51.2 gives 55.
int PoiDetailViewController::descriptionHeight(qreal measured)
{
    return measured > 40 ? int(measured + 4) : 40;
}

qreal PoiDetailViewController::measuredDescription(const QString &text)
{
    // The font size and the width of 280 repeat those of the description label. If either changes
    // in one place alone, the label's height no longer fits its text.
    return QFontMetricsF(Fenwold::Label::pixelFont(14)).boundingRect(QRectF(0, 0, 280, 20000), Qt::TextWrapAnywhere, text).height();
}

// Builds the page from top to bottom with y as the running top of a block: separators at 115, 165,
// 215 and 265, then the description at 310. The request goes out last, since its reply writes into
// the labels made here.
void PoiDetailViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(u"商家详情"_s);
    QWidget *v = view();
    const int w = v->width();
    m_baseScrollView = new ScrollView(v);
    m_baseScrollView->setGeometry(0, 0, w, v->height());
    m_baseScrollView->show();
    QWidget *page = m_baseScrollView;
    // Hands the child's current geometry to the scroll view, so setGeometry has to come before
    // add.
    const auto add = [this](QWidget *child) {
        m_baseScrollView->addContentSubview(child, child->geometry());
        return child;
    };

    m_photoView = new KZImageView(page);
    m_photoView->setGeometry(5, 10, 120, 100);
    // The icon is shown at once and is also the placeholder for the picture loaded from the URL.
    m_photoView->setImage(Fenwold::Image::pixmapNamed(u"Icon-Small"_s));
    m_photoView->setImageWithURL(m_poi.logoPic, Fenwold::Image::pixmapNamed(u"Icon-Small"_s));
    add(m_photoView);
    m_poiName = pageLabel(page, QRect(130, 10, 180, 100), 18, true);
    m_poiName->setNumberOfLines(0);
    m_poiName->setText(m_poi.name);
    add(m_poiName);

    int y = 10 + 100 + 5;
    add(separator(page, y, w));
    auto *mapIcon = new ImageView(Fenwold::Image::pixmapNamed(u"bsk_icon_map"_s), page);
    mapIcon->setGeometry(18, y + 14, 20, 20);
    add(mapIcon);
    m_poiAddress = pageLabel(page, QRect(50, y + 5, 220, 40), 16);
    m_poiAddress->setNumberOfLines(0);
    m_poiAddress->setAdjustsFontSizeToFitWidth(true);
    m_poiAddress->setText(m_poi.address);
    add(m_poiAddress);
    // A blank address gets neither arrow nor tap, because there is nothing to open the map for.
    if (!Fenwold::String::isStringEmptyOrBlank(m_poi.address)) {
        auto *arrow = new ImageView(Fenwold::Image::pixmapNamed(u"bsk_common_arrow"_s), page);
        arrow->setGeometry(300, y + 18, 9, 15);
        m_addressArrow = add(arrow);
        TapGesture::attach(m_poiAddress, [this] { addressTapped(); });
    }

    y += 5 + 40 + 5;
    add(separator(page, y, w));
    auto *phoneIcon = new ImageView(Fenwold::Image::pixmapNamed(u"bsk_icon_phone"_s), page);
    phoneIcon->setGeometry(18, y + 14, 20, 20);
    add(phoneIcon);
    m_poiPhone = pageLabel(page, QRect(50, y + 5, 220, 40), 16);
    m_poiPhone->setTextColor(Qt::blue);
    m_poiPhone->setText(m_poi.telephone);
    add(m_poiPhone);
    // Attached even when there is no number; phoneTapped tests the text itself.
    TapGesture::attach(m_poiPhone, [this] { phoneTapped(); });

    y += 5 + 40 + 5;
    add(separator(page, y, w));
    Label *timeCaption = pageLabel(page, QRect(10, y + 5, 80, 40), 16);
    timeCaption->setText(u"服务时间:"_s);
    add(timeCaption);
    // Stays empty until the reply arrives.
    m_poiServiceTime = pageLabel(page, QRect(100, y + 5, 180, 40), 16);
    m_poiServiceTime->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    add(m_poiServiceTime);

    y += 5 + 40 + 5;
    add(separator(page, y, w));
    Label *detailCaption = pageLabel(page, QRect(10, y + 5, 80, 40), 16);
    detailCaption->setText(u"服务详情:"_s);
    add(detailCaption);
    const int detailTop = y + 5 + 40;
    // Takes the rest of the view, but at least 40, until the reply gives the height the text
    // needs.
    m_poiDetail = pageLabel(page, QRect(20, detailTop, 280, std::max(40, v->height() - detailTop)), 14);
    m_poiDetail->setNumberOfLines(0);
    add(m_poiDetail);
    getData();
}

// The progress display put up here is taken down by both the success and the failure handler.
void PoiDetailViewController::getData()
{
    AnimateHud::showHUDAddedTo(view(), 0, -30);
    // An absent vendor flag is passed as JSON null, which keeps it apart from a flag of 0.
    startHttpConnectionWithRequestData(NetProtocolDict::bskPoiDetailDistanceWithPoiIdIsVendor(
        m_poi.poiId, m_poi.isVendor ? QJsonValue(*m_poi.isVendor) : QJsonValue()));
}

// The address is tested again because this public method can also be called without the tap that
// viewDidLoad attaches.
void PoiDetailViewController::addressTapped()
{
    if (Fenwold::String::isStringEmptyOrBlank(m_poi.address))
        return;
    pushScreen(new PoiViewController(m_poi));
}

// Dials the text the label shows and does nothing when it is empty.
void PoiDetailViewController::phoneTapped()
{
    if (m_poiPhone && !m_poiPhone->text().isEmpty())
        PhoneLink::dial(m_poiPhone->text(), PhoneLink::Prompt);
}

void PoiDetailViewController::connectionSuccessedWithDictionary(KZHttpConnection *, const QJsonObject &reply)
{
    AnimateHud::hideAllHUDsForView(view(), true);
    const QJsonObject detail = reply.value(u"detail"_s).toObject();
    // A missing or null value becomes "--", while an empty string stays empty. A start of 08:00
    // without an end reads "08:00 - --".
    const auto text = [&detail](const QString &key) {
        const QJsonValue value = detail.value(key);
        return value.isUndefined() || value.isNull() ? u"--"_s : value.toVariant().toString();
    };
    m_poiServiceTime->setText(u"%1 - %2"_s.arg(text(u"serviceTimeStart"_s), text(u"serviceTimeEnd"_s)));
    // The picture now shown serves as the placeholder, so the page doesn't fall back to the icon
    // while the new one loads.
    m_photoView->setImageWithURL(detail.value(u"poiImg"_s).toString(), m_photoView->image());
    // The description has the same key as the object around it. If it is missing the text is empty
    // and the label gets the minimum height of 40.
    const QString description = detail.value(u"detail"_s).toVariant().toString();
    const QRect old = m_poiDetail->geometry();
    m_poiDetail->setText(description);
    // Only the top is taken from the old geometry; left edge, width and height are set anew.
    m_poiDetail->setGeometry(20, old.y(), 280, descriptionHeight(measuredDescription(description)));
    m_baseScrollView->addContentSubview(m_poiDetail, m_poiDetail->geometry());
    // QRect::bottom() is top + height - 1, hence the 1. A label at 310 with height 40 gives 350.
    int bottom = m_poiDetail->geometry().bottom() + 1;
    if (!isVendor(m_poi)) {
        // Made on the first reply that needs it; a later reply just moves it to the new end of the
        // description.
        if (!m_notice) {
            m_notice = pageLabel(m_baseScrollView, QRect(), 12);
            m_notice->setTextAlignment(Qt::AlignCenter);
            m_notice->setText(notVendorText());
        }
        m_notice->setGeometry(0, bottom + 20, 320, 40);
        m_baseScrollView->addContentSubview(m_notice, m_notice->geometry());
        bottom = m_notice->geometry().bottom() + 1;
    }
    // Leaves 54 below the last block. With the description ending at 350 a vendor's page is 404
    // high; with the notice at 370 to 410 it is 464.
    m_baseScrollView->setContentSize(QSizeF(view()->width(), bottom + 54));
}

// The page keeps what was laid out from the passed record; only the message tells of the failure.
void PoiDetailViewController::connectionFailedWithError(KZHttpConnection *, const KZError &error)
{
    AnimateHud::hideAllHUDsForView(view(), true);
    Utility::showHttpErrorMessage(error);
}

// ---- POI map

PoiViewController::PoiViewController(const POIDetail &poi, QObject *parent)
    : BaseViewController(parent)
    , m_poi(poi)
{
}

// The map holds this screen as its delegate, so the link is cut before the screen goes. The
// QPointer is null if the map has been deleted already.
PoiViewController::~PoiViewController()
{
    if (m_mapView)
        m_mapView->setDelegate(nullptr);
}

void PoiViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(m_poi.name);
    QWidget *v = view();
    const int w = v->width();
    // The view already lies under the navigation bar: the map fills it.
    const int mapHeight = visibleHeight();
    m_mapView = MapView::create(v);
    m_mapView->setGeometry(0, 0, w, mapHeight);
    // Set before the pin is added, so that the map can ask this screen for the pin's view.
    m_mapView->setDelegate(this);
    m_mapView->show();

    auto *pin = new POIAnnotation(MapCoordinate(m_poi.latitude, m_poi.longitude), m_poi.name, this);
    pin->setAnnotationCategory(m_poi.category);
    pin->setPoiId(m_poi.poiId);
    pin->setImageUrl(m_poi.logoPic);
    // Without a flag the pin keeps its own default.
    if (m_poi.isVendor)
        pin->setIsVendor(int(*m_poi.isVendor));
    pin->setSubtitle(m_poi.address + u' ' + m_poi.telephone);
    m_mapView->addAnnotation(pin);
    m_mapView->setRegion(MapRegion::withDistance(pin->coordinate(), 1000, 1000), false);
    // Selected after it has been added and the region set around it.
    m_mapView->selectAnnotation(pin, false);
    m_mapView->setShowsUserLocation(true);

    m_locationButton = new Button(v);
    // The two buttons stand 20 from the right edge, this one 20 above the map's bottom and the
    // navigation button another 40 above it.
    m_locationButton->setGeometry(w - 60, mapHeight - 60, 40, 40);
    m_locationButton->setImage(Fenwold::Image::pixmapNamed(u"bsk_common_location_people"_s), Button::Normal);
    connect(m_locationButton, &Button::clicked, this, &PoiViewController::showUserLocation);
    m_btnNav = new Button(v);
    m_btnNav->setGeometry(w - 60, mapHeight - 120, 40, 40);
    m_btnNav->setImage(Fenwold::Image::pixmapNamed(u"bsk_common_nav"_s), Button::Normal);
    connect(m_btnNav, &Button::clicked, this, &PoiViewController::btnNavEvent);
    // Keeps the buttons above the map, which fills the area they stand in.
    m_locationButton->raise();
    m_btnNav->raise();
}

// The checks run from contract to destination to phone position, and the first that fails ends the
// call. A missing session or vehicle is treated like a missing contract.
void PoiViewController::btnNavEvent()
{
    const UserDataPtr session = Session::current();
    const VehiclePtr vehicle = session ? session->curSelectedVechile() : VehiclePtr();
    if (!vehicle || vehicle->existsContract == 0) {
        Toast::showText(u"您还没有与服务商签订服务合同，所以暂时没有实时数据无法正常使用!"_s, AppWindow::keyWindow(), 2000);
        return;
    }
    // Both coordinates at 0 stand for no position. A single 0 passes, as it is a real value on the
    // equator or the prime meridian.
    if (m_poi.latitude == 0 && m_poi.longitude == 0) {
        Toast::showText(u"当前车辆暂无位置信息！"_s, AppWindow::keyWindow(), 2000);
        return;
    }
    // Without a fix of the phone there is no start: the check shows its message.
    const GeoCoordinate phone = MapUserLocation::fixOrInvalid(m_mapView ? m_mapView->userLocation() : nullptr);
    if (!Utility::SafeLocation(phone))
        return;
    // Both ends are converted from GCJ-02 to WGS-84. Converting just one would put start and
    // destination in different systems and shift them against each other.
    KVDLocationNavigation::getInstance().mapNaviFromCoorNameFromCoorToNameToComplete(
        CoordinateConverter::gcj02ToWgs84(phone), u"我的位置"_s,
        CoordinateConverter::gcj02ToWgs84(MapCoordinate(m_poi.latitude, m_poi.longitude)), m_poi.name);
}

void PoiViewController::showUserLocation()
{
    PoiMapViewController::centreOnPhone(m_mapView);
}

void PoiViewController::showUserLocationInCenter()
{
    PoiMapViewController::zoomToPhone(m_mapView, this);
}

// Gives vendor pins their own view and leaves the others to the map. The cast yields null for an
// annotation that is not a POIAnnotation.
MapAnnotationView *PoiViewController::mapViewViewForAnnotation(MapView *mapView, MapAnnotation *annotation)
{
    auto *poi = qobject_cast<POIAnnotation *>(annotation);
    if (!poi || !poi->isVendorPin())
        return nullptr; // the kit's own pin with its callout, and the phone's own mark
    // A recycled view may still carry an earlier annotation, so it is given the new one below; a
    // new view gets it in its constructor. The identifier has to be the same in both places for
    // reuse to work.
    auto *pin = qobject_cast<POIAnnotaionView *>(mapView->dequeueReusableAnnotationView(u"POIAnnotation"_s));
    if (!pin)
        pin = new POIAnnotaionView(annotation, u"POIAnnotation"_s);
    else
        pin->setAnnotation(annotation);
    pin->setCanShowCallout(true);
    return pin;
}
