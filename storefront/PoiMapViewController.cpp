/*
 * Puts a pin on the map for each business it is sent and shows the chosen one in a panel at the
 * top. The records arrive by notification, replace all earlier pins and set the visible region
 * around the phone. The map then calls back as delegate: it asks for a view per pin and reports
 * when one is chosen or released. Choosing fills the panel and keeps a copy of the business, which
 * a tap on the panel announces. Zooming to the phone is separate and waits until its position is
 * known.
 */
#include "PoiMapViewController.h"

#include "Analytics.h"
#include "Clock.h"
#include "FenwoldColor.h"
#include "FenwoldImage.h"
#include "FenwoldLabel.h"
#include "FenwoldString.h"
#include "FenwoldView.h"
#include "Geometry.h"
#include "MapAnnotationView.h"
#include "NotificationNames.h"
#include "ScreenRegistry.h"
#include "TabBarController.h"
#include "TapGesture.h"
#include "Utility.h"

#include <cmath>

using namespace Qt::StringLiterals;

VELMOR_REGISTER_SCREEN(PoiMapViewController)

namespace {
// Separate reuse names keep the two kinds of pin view apart, so a view taken back from the map
// fits the annotation it is given.
const QString kVendorIdentifier = u"POIAnnotation"_s;
const QString kPinIdentifier = u"MKPin"_s;

} // namespace

Label *makeShrinkingLabel(QWidget *parent, int points, bool bold, const QColor &color)
{
    // The factory takes the size as a difference from 14: 16 points are passed as 2, 12 points as
    // -2. The frame is empty, so callers must place the label themselves.
    Label *label = Fenwold::Label::labelDefaultWithFrameWithFontWithColorIsBold(QRect(), points - 14, color, bold);
    label->setParent(parent);
    label->setAdjustsFontSizeToFitWidth(true);
    // Needed because setParent hides a widget, and a child added to a parent already on screen
    // stays hidden until shown.
    label->show();
    return label;
}

// ---- vendor pin

POIAnnotaionView::POIAnnotaionView(MapAnnotation *annotation, const QString &reuseIdentifier)
    : MapAnnotationView(annotation, reuseIdentifier)
{
    showSelected(false);
    m_imageIv = new KZImageView(this);
    // A side of 25 leaves 7.5 on each side of the 40 wide pin, and the radius of 12.5, half the
    // side, turns the square into a circle.
    m_imageIv->setGeometry(QRectF(7.5, 9, 25, 25).toRect());
    m_imageIv->setCornerRadius(12.5);
    // Called again although the base constructor has the annotation: a base constructor cannot
    // reach this class's override, and the picture view did not exist yet. This call loads the
    // picture.
    setAnnotation(annotation);
}

void POIAnnotaionView::showSelected(bool selected)
{
    setImage(Fenwold::Image::pixmapNamed(selected ? u"bsk_map_location_select_poi"_s : u"bsk_map_location_poi"_s));
    // Both states have the same size, so choosing a pin swaps the image without shifting it.
    resize(40, 52);
}

// Also the way a reused view gets its next business. The check on m_imageIv covers a call made
// before the picture view exists; an annotation of another type leaves the picture as it was.
void POIAnnotaionView::setAnnotation(MapAnnotation *annotation)
{
    MapAnnotationView::setAnnotation(annotation);
    auto *pin = qobject_cast<POIAnnotation *>(annotation);
    if (pin && m_imageIv)
        m_imageIv->setImageWithURL(pin->imageUrl(), Fenwold::Image::pixmapNamed(u"Icon-Small"_s));
}

// ---- map

PoiMapViewController::PoiMapViewController(QObject *parent) : BaseViewController(parent) {}

PoiMapViewController::~PoiMapViewController()
{
    // The map belongs to the view and may outlive this object or be gone already. Clearing the
    // delegate keeps a surviving map from calling into a destroyed controller.
    if (m_mapView)
        m_mapView->setDelegate(nullptr);
}

QString PoiMapViewController::distanceText(double metres)
{
    // Exactly 1000 still reads "1000 m" and 1500 reads "1.5 km". Metres are cut, not rounded:
    // 999.9 reads "999 m".
    if (metres > 1000)
        return QString::asprintf("%.1f km", metres / 1000);
    return QString::asprintf("%d m", int(metres));
}

QString PoiMapViewController::pageTitle() const
{
    return u"大众点评[%1]地图页面"_s.arg(title());
}

void PoiMapViewController::beginLogPageView()
{
    Analytics::instance().beginLogPageView(pageTitle());
}

void PoiMapViewController::endLogPageView()
{
    Analytics::instance().endLogPageView(pageTitle());
}

void PoiMapViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    // Lists posted before this view loads are not kept for it, so the view has to be loaded before
    // the list sends its first page.
    NotificationCenter::defaultCenter().addObserver(this, NotificationName::show_poilist,
                                                    [this](const Notification &n) { showPoiPoint(n.object); });
    QWidget *v = view();
    const int w = v->width();
    v->move(0, 0);

    m_mapView = MapView::create(v);
    m_mapView->setGeometry(0, 0, w, visibleHeight());
    // Set before any pin is added, since the delegate supplies the pin views.
    m_mapView->setDelegate(this);
    m_mapView->setShowsUserLocation(true);
    m_mapView->show();
    showUserLocationInCenter();

    m_poiDetailView = new QWidget(v);
    m_poiDetailView->setGeometry(0, 0, w, 100);
    Fenwold::View::setBackgroundColor(m_poiDetailView, Qt::white);
    m_poiImageView = new KZImageView(m_poiDetailView);
    m_poiImageView->setGeometry(10, 5, 100, 90);
    m_poiDistance = makeShrinkingLabel(m_poiDetailView, 13, false, Qt::black);
    m_poiDistance->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // On a width of 320 the distance covers 260 to 310 and the name 120 to 250, which leaves 10
    // between them. The max() below keeps the name's width from going negative on a view narrower
    // than 190.
    m_poiDistance->setGeometry(w - 60, 5, 50, 40);
    const int nameX = 110 + 10;
    m_poiName = makeShrinkingLabel(m_poiDetailView, 16, true, Qt::black);
    m_poiName->setNumberOfLines(0);
    m_poiName->setGeometry(nameX, 5, std::max(0, (w - 60) - 20 - 110), 40);
    m_poiAddress = makeShrinkingLabel(m_poiDetailView, 14, false, Fenwold::Color::gray());
    m_poiAddress->setGeometry(nameX, 50, w - nameX, 20);
    m_poitel = makeShrinkingLabel(m_poiDetailView, 14, false, Fenwold::Color::gray());
    m_poitel->setGeometry(nameX, 75, w - nameX, 20);
    TapGesture::attach(m_poiDetailView, [this] { openPanelBusiness(); });
    // Raised above the map but hidden until a pin is chosen.
    m_poiDetailView->raise();
    m_poiDetailView->hide();

    m_locationButton = new Button(v);
    // Leaves 20 to the map's right edge and 50 below the button.
    m_locationButton->setGeometry(m_mapView->width() - 60, m_mapView->height() - 90, 40, 40);
    m_locationButton->setImage(Fenwold::Image::pixmapNamed(u"bsk_common_location_people"_s), Button::Normal);
    QPointer<PoiMapViewController> self(this);
    connect(m_locationButton, &Button::clicked, this, [self] {
        if (self)
            self->showUserLocationInCenter();
    });
    m_locationButton->raise();
}

void PoiMapViewController::zoomToPhone(MapView *map, QObject *context)
{
    if (!map)
        return;
    MapUserLocation *user = map->userLocation();
    const MapCoordinate phone = user ? user->location() : MapCoordinate();
    // The position counts as unknown only when the map shows no user mark and the coordinate is
    // still 0, 0. Each try then schedules the next after retryMsec, with no limit on their number,
    // and each outside call starts a chain of its own.
    if (!map->isUserLocationVisible() && phone.latitude == 0 && phone.longitude == 0) {
        // Held weakly across the delay: if the map is destroyed meanwhile, the next try receives
        // null and the chain ends.
        QPointer<MapView> guard(map);
        ClockTimer::singleShot(retryMsec, context, [guard, context] { zoomToPhone(guard, context); });
        return;
    }
    // A span of 0.04 degrees is about 4.4 km from north to south.
    map->setRegion(MapRegion(phone.latitude, phone.longitude, 0.04, 0.04), true);
}

// One try only, with no waiting, and it moves the centre without setting a new region.
void PoiMapViewController::centreOnPhone(MapView *map)
{
    if (!map)
        return;
    const GeoCoordinate phone = MapUserLocation::fixOrInvalid(map->userLocation());
    if (Utility::SafeLocation(phone))
        map->setCenterCoordinate(phone, true);
}

void PoiMapViewController::showUserLocationInCenter()
{
    zoomToPhone(m_mapView, this);
}

void PoiMapViewController::showUserLocation()
{
    centreOnPhone(m_mapView);
}

// An invalid value leaves the present pins alone, while a valid but empty list removes them all.
void PoiMapViewController::showPoiPoint(const QVariant &records)
{
    if (!records.isValid() || !m_mapView)
        return;
    // The member is emptied first, so it never lists a pin that is being taken off the map.
    // deleteLater puts off the deletion to the event loop, after code still using a pin has
    // returned.
    const QList<POIAnnotation *> old = std::exchange(m_annotationArray, {});
    for (POIAnnotation *pin : old) {
        m_mapView->removeAnnotation(pin);
        pin->deleteLater();
    }
    const QList<FindBusinessDetail> list = records.value<QList<FindBusinessDetail>>();
    QList<MapAnnotation *> pins;
    for (const FindBusinessDetail &record : list) {
        auto *pin = new POIAnnotation(MapCoordinate(Fenwold::String::doubleValue(record.latitude),
                                                    Fenwold::String::doubleValue(record.longitude)),
                                      record.name, this);
        pin->setName(record.name);
        pin->setSubtitle(record.address + u' ' + record.telephone);
        pin->setPoiId(record.business_id);
        pin->setAddress(record.address);
        pin->setPhone(record.telephone);
        pin->setImageUrl(record.s_photo_url);
        pin->setDistance(Fenwold::String::doubleValue(record.distance));
        pin->setBusiness_url(record.business_url);
        m_annotationArray.append(pin);
        pins.append(pin);
    }
    m_mapView->addAnnotations(pins);
    MapUserLocation *user = m_mapView->userLocation();
    // Uses the last record as the farthest, so the list must come sorted by distance. The side
    // spans the phone in both directions: 3000 m gives 8000, or 4000 each way, enough to keep that
    // pin in view. An empty list gives 5000.
    const double side = (list.isEmpty() ? 0 : std::floor(Fenwold::String::doubleValue(list.last().distance))) + 5000;
    m_mapView->setRegion(MapRegion::withDistance(user ? user->location() : MapCoordinate(), side, side), false);
}

void PoiMapViewController::openPanelBusiness()
{
    // Empty until a pin has been chosen for the first time.
    if (m_panelRecord)
        NotificationCenter::defaultCenter().post(NotificationName::show_poi, QVariant::fromValue(*m_panelRecord));
}

MapAnnotationView *PoiMapViewController::mapViewViewForAnnotation(MapView *mapView, MapAnnotation *annotation)
{
    auto *poi = qobject_cast<POIAnnotation *>(annotation);
    if (!poi)
        return nullptr; // the phone's own mark
    if (poi->isVendorPin()) {
        auto *pin = qobject_cast<POIAnnotaionView *>(mapView->dequeueReusableAnnotationView(kVendorIdentifier));
        // Either nothing was free for reuse or the cast failed; a new view takes its annotation in
        // the constructor, a reused one through setAnnotation.
        if (!pin)
            pin = new POIAnnotaionView(annotation, kVendorIdentifier);
        else
            pin->setAnnotation(annotation);
        return pin;
    }
    MapAnnotationView *pin = mapView->dequeueReusableAnnotationView(kPinIdentifier);
    if (!pin)
        pin = new MapPinAnnotationView(annotation, kPinIdentifier);
    else
        pin->setAnnotation(annotation);
    // The panel shows the details, so the pin opens no bubble of its own.
    pin->setCanShowCallout(false);
    return pin;
}

void PoiMapViewController::mapViewDidSelectAnnotationView(MapView *, MapAnnotationView *view)
{
    auto *pin = qobject_cast<POIAnnotation *>(view->annotation());
    if (!pin)
        return;
    // The image changes only for a vendor view whose annotation is also marked as vendor. A plain
    // pin takes the second branch and turns purple.
    if (auto *vendor = qobject_cast<POIAnnotaionView *>(view); vendor && pin->isVendor().value_or(0) != 0)
        vendor->showSelected(true);
    else if (auto *plain = qobject_cast<MapPinAnnotationView *>(view))
        plain->setPinColor(QColor(128, 0, 128));
    // A pin without a distance is shown as "0 m".
    const double metres = pin->distance().value_or(0);
    m_poiImageView->setImageWithURL(pin->imageUrl(), Fenwold::Image::pixmapNamed(u"Icon-Small"_s));
    m_poiName->setText(pin->name());
    m_poiAddress->setText(pin->address());
    m_poitel->setText(pin->phone());
    m_poiDistance->setText(distanceText(metres));
    m_poiDetailView->show();
    m_poiDetailView->raise();

    // Rebuilt from the pin, with numbers turned back into the text the record holds. Being a copy,
    // it stays usable after a new list has deleted the pin; fields the pin does not carry keep
    // their defaults.
    FindBusinessDetail record;
    record.name = pin->name();
    record.address = pin->address();
    record.business_id = pin->poiId();
    record.telephone = pin->phone();
    record.s_photo_url = pin->imageUrl();
    record.latitude = QString::number(pin->coordinate().latitude, 'g', 15);
    record.longitude = QString::number(pin->coordinate().longitude, 'g', 15);
    record.distance = QString::number(metres, 'g', 15);
    record.business_url = pin->business_url();
    m_panelRecord = record;
}

void PoiMapViewController::mapViewDidDeselectAnnotationView(MapView *, MapAnnotationView *view)
{
    auto *pin = qobject_cast<POIAnnotation *>(view->annotation());
    if (!pin)
        return;
    if (auto *vendor = qobject_cast<POIAnnotaionView *>(view); vendor && pin->isVendor().value_or(0) != 0)
        vendor->showSelected(false);
    else if (auto *plain = qobject_cast<MapPinAnnotationView *>(view))
        plain->setPinColor(Qt::red);
    // When the choice moves between pins, this has to run before the next selection, or it would
    // hide the panel just filled. m_panelRecord is kept, but a hidden panel receives no taps.
    m_poiDetailView->hide();
}
