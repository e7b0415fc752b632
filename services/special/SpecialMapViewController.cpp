/*
 * Shows merchants as map pins and details the selected one in a panel laid over the map. A posted
 * merchant list replaces the pins and reframes the map; selecting a pin copies its merchant into
 * m_panelInfo and fills the panel, and a tap on the panel posts that copy onward. viewDidLoad has
 * to run first, because it creates the map, the panel and the labels that the other methods use.
 * Centring on the user is separate and repeats on a timer until a position is available.
 */
#include "SpecialMapViewController.h"

#include "Analytics.h"
#include "Button.h"
#include "Clock.h"
#include "FenwoldColor.h"
#include "FenwoldImage.h"
#include "KZImageView.h"
#include "Label.h"
#include "MapAnnotation.h"
#include "MapView.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "SpecialServicePOIAnnotation.h"
#include "TabBarController.h"
#include "TapGesture.h"

using namespace Qt::StringLiterals;

namespace {
// Used both to dequeue and to create pin views; if the two differed, recycled views would not be
// found again.
const QString kPinIdentifier = u"POIAnnotation"_s;

// Despite its name, pointSize is in pixels, since it goes to setPixelSize.
Label *panelLabel(QWidget *parent, int pointSize, bool bold, const QColor &color)
{
    auto *label = new Label(parent);
    QFont font = label->font();
    font.setPixelSize(pointSize);
    font.setBold(bold);
    label->setFont(font);
    label->setTextColor(color);
    label->setBackgroundColor(Qt::transparent);
    label->setAdjustsFontSizeToFitWidth(true);
    return label;
}
} // namespace

SpecialMapViewController::SpecialMapViewController(QObject *parent) : BaseViewController(parent) {}

// The map view is created under view(), not under this object, so it may still exist here.
// Clearing its delegate keeps it from calling into a destroyed controller; the QPointer is null if
// the map went first.
SpecialMapViewController::~SpecialMapViewController()
{
    if (m_mapView)
        m_mapView->setDelegate(nullptr);
}

// The start values lie outside real coordinates, so the first point replaces all four. Latitudes
// 30 and 31 with longitudes 120 and 122 give centre 30.5, 121 and spans 1.1 and 2.1; a single
// point still gets a span of 0.1. The list must not be empty: that would give spans of -719.9, so
// showPoiPoint checks first.
MapRegion SpecialMapViewController::regionForAnnotations(const QList<MapCoordinate> &coordinates)
{
    double minLat = 360, minLon = 360, maxLat = -360, maxLon = -360;
    for (const MapCoordinate &c : coordinates) {
        minLat = std::min(minLat, c.latitude);
        maxLat = std::max(maxLat, c.latitude);
        minLon = std::min(minLon, c.longitude);
        maxLon = std::max(maxLon, c.longitude);
    }
    return MapRegion((minLat + maxLat) / 2, (minLon + maxLon) / 2, maxLat - minLat + 0.1, maxLon - minLon + 0.1);
}

void SpecialMapViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    // Registered before the map exists; showPoiPoint returns while m_mapView is null, so a post
    // arriving that early draws nothing.
    NotificationCenter::defaultCenter().addObserver(this, NotificationName::show_poilist,
                                                    [this](const Notification &n) { showPoiPoint(n.object); });
    QWidget *v = view();
    v->move(0, 0);
    const int w = v->width();
    const int h = std::max(0, visibleHeight());

    m_mapView = MapView::create(v);
    m_mapView->setGeometry(0, 0, w, h);
    m_mapView->setDelegate(this);
    m_mapView->setShowsUserLocation(true);
    m_mapView->show();
    showUserLocationInCenter();

    m_poiDetailView = new QWidget(v);
    m_poiDetailView->setObjectName(u"poiDetailView"_s);
    m_poiDetailView->setAttribute(Qt::WA_StyledBackground, true);
    // The selector matches the object name set above, so the white background stays on the panel
    // and does not cascade to its child widgets.
    m_poiDetailView->setStyleSheet(u"#poiDetailView { background: white; }"_s);
    m_poiDetailView->setGeometry(0, 0, w, 100);
    m_poiImageView = new KZImageView(m_poiDetailView);
    m_poiImageView->setGeometry(10, 5, 100, 90);
    m_poiDistance = panelLabel(m_poiDetailView, 13, false, Qt::black);
    m_poiDistance->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_poiDistance->setGeometry(w - 110, 5, 100, 40);
    m_poiName = panelLabel(m_poiDetailView, 16, true, Qt::black);
    m_poiName->setNumberOfLines(0);
    const int nameX = 10 + 100 + 10;
    // The name fills the space between image and distance. At w = 375 it starts at 120 and is 125
    // wide, ending at 245, 20 short of the distance label at 265. Below w = 250 the width would be
    // negative, hence the clamp.
    m_poiName->setGeometry(nameX, 5, std::max(0, (w - 110) - 20 - nameX), 40);
    m_poiAddress = panelLabel(m_poiDetailView, 14, false, Fenwold::Color::gray());
    m_poiAddress->setGeometry(nameX, 5 + 40 + 5, w - nameX, 20);
    m_poitel = panelLabel(m_poiDetailView, 14, false, Fenwold::Color::gray());
    m_poitel->setGeometry(nameX, 50 + 20 + 5, w - nameX, 20);
    // Attached once: openPanelMerchant reads m_panelInfo at the moment of the tap, so a new
    // selection needs no new handler.
    TapGesture::attach(m_poiDetailView, [this] { openPanelMerchant(); });
    m_poiDetailView->raise();
    m_poiDetailView->hide();

    m_locationButton = new Button(v);
    m_locationButton->setGeometry(m_mapView->width() - 60, m_mapView->height() - 90, 40, 40);
    m_locationButton->setImage(Fenwold::Image::pixmapNamed(u"bsk_common_location_people"_s),
                               Button::Normal);
    QPointer<SpecialMapViewController> self(this);
    connect(m_locationButton, &Button::clicked, this, [self] {
        if (self)
            self->showUserLocationInCenter();
    });
    m_locationButton->raise();
}

void SpecialMapViewController::beginLogPageView()
{
    // Begin and end each build the page name from the current title, so the title must stay the
    // same between them for the names to match.
    Analytics::instance().beginLogPageView(pageName(title()));
}

void SpecialMapViewController::endLogPageView()
{
    Analytics::instance().endLogPageView(pageName(title()));
}

// An invalid variant leaves the present pins alone, while a valid one holding an empty list clears
// them and leaves the map region as it was.
void SpecialMapViewController::showPoiPoint(const QVariant &merchants)
{
    if (!merchants.isValid() || !m_mapView)
        return;
    // The member is emptied before any pin is removed, so it holds no pin that is on its way to
    // deletion.
    const QList<SpecialServicePOIAnnotation *> old = std::exchange(m_annotationArray, {});
    m_panelInfo.reset();
    if (m_poiDetailView)
        m_poiDetailView->hide();
    for (SpecialServicePOIAnnotation *pin : old) {
        m_mapView->removeAnnotation(pin);
        // Deletion waits for the event loop, so the pin outlives the current call.
        pin->deleteLater();
    }
    QList<MapAnnotation *> pins;
    QList<MapCoordinate> coordinates;
    for (const SpecialServiceInfo &info : merchants.value<QList<SpecialServiceInfo>>()) {
        auto *pin = new SpecialServicePOIAnnotation(info, this);
        m_annotationArray.append(pin);
        pins.append(pin);
        coordinates.append(pin->coordinate());
    }
    m_mapView->addAnnotations(pins);
    if (!pins.isEmpty())
        m_mapView->setRegion(regionForAnnotations(coordinates), false);
    // Selecting a lone merchant lets the selection callback open its panel without a tap; with two
    // or more, the user picks.
    if (pins.size() == 1)
        m_mapView->selectAnnotation(pins.first(), true);
}

void SpecialMapViewController::showUserLocationInCenter()
{
    if (!m_mapView)
        return;
    MapUserLocation *user = m_mapView->userLocation();
    // A fix at zero coordinates counts as no position yet.
    const bool known = user && user->hasFix() && !user->location().isZero();
    if (!m_mapView->isUserLocationVisible() && !known) {
        QPointer<SpecialMapViewController> self(this);
        // Each try without a position schedules just one more after kRetryMs, and the chain ends
        // once the map can be centred.
        ClockTimer::singleShot(kRetryMs, this, [self] {
            if (self)
                self->showUserLocationInCenter();
        });
        return;
    }
    m_mapView->setCenterCoordinate(user->location(), true);
}

void SpecialMapViewController::openPanelMerchant()
{
    // Empty until a pin is first selected and again after the pins are replaced; then nothing is
    // posted.
    if (m_panelInfo)
        NotificationCenter::defaultCenter().post(NotificationName::show_poi, QVariant::fromValue(*m_panelInfo));
}

MapAnnotationView *SpecialMapViewController::mapViewViewForAnnotation(MapView *mapView, MapAnnotation *annotation)
{
    if (!qobject_cast<SpecialServicePOIAnnotation *>(annotation))
        return nullptr; // the phone's position keeps the map's own view
    // The cast gives null both when no view is waiting for reuse and when it has another type, so
    // either case creates a new one. A reused view must be given the new annotation, or it would
    // keep the previous merchant.
    auto *pin = qobject_cast<SpecialSevicePOIAnnotaionView *>(mapView->dequeueReusableAnnotationView(kPinIdentifier));
    if (!pin)
        pin = new SpecialSevicePOIAnnotaionView(annotation, kPinIdentifier);
    else
        pin->setAnnotation(annotation);
    pin->setCanShowCallout(false);
    return pin;
}

void SpecialMapViewController::mapViewDidSelectAnnotationView(MapView *, MapAnnotationView *view)
{
    auto *pin = qobject_cast<SpecialServicePOIAnnotation *>(view->annotation());
    if (!pin)
        return;
    if (auto *pinView = qobject_cast<SpecialSevicePOIAnnotaionView *>(view))
        pinView->showSelected(true);
    const SpecialServiceInfo &info = pin->poiInfo();
    // Stored as a copy, since info refers into the pin, which showPoiPoint may delete later.
    m_panelInfo = info;
    m_poiImageView->setImageWithURL(info.logoUrl, Fenwold::Image::pixmapNamed(u"poi_default"_s));
    m_poiName->setText(info.merchantName);
    m_poiAddress->setText(info.address);
    m_poitel->setText(info.telephone);
    m_poiDistance->setText(info.distance);
    m_poiDetailView->show();
    m_poiDetailView->raise();
}

void SpecialMapViewController::mapViewDidDeselectAnnotationView(MapView *, MapAnnotationView *view)
{
    if (!qobject_cast<SpecialServicePOIAnnotation *>(view->annotation()))
        return;
    if (auto *pinView = qobject_cast<SpecialSevicePOIAnnotaionView *>(view))
        pinView->showSelected(false);
    // Hides the panel whichever pin was deselected, so when the selection moves, this must arrive
    // before the new pin's select callback. m_panelInfo keeps its value.
    m_poiDetailView->hide();
}
