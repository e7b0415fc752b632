/*
 * Lets the user choose a place by moving a map under a fixed pin. The first usable location fix
 * centres the map and reveals the pin and bubble. After that, a region change blanks the bubble
 * and disables sending, and the end of the change starts a reverse lookup whose result fills the
 * bubble and enables sending again. sendPostion passes the last name found and the map's current
 * centre to whichever callbacks are set.
 */
#include "MapViewController.h"

#include "ActivityIndicatorView.h"
#include "AnimateHud.h"
#include "Button.h"
#include "FenwoldImage.h"
#include "FenwoldView.h"
#include "ImageView.h"
#include "Label.h"
#include "MapAnnotation.h"
#include "MapView.h"
#include "NavigationController.h"
#include "ReverseGeocoder.h"
#include "ScreenRegistry.h"
#include "Utility.h"

#include <limits>

using namespace Qt::StringLiterals;

VELMOR_REGISTER_SCREEN(MapViewController)

namespace {
constexpr qreal kBubbleMaxWidth = 260;
}

MapViewController::MapViewController(QObject *parent)
    : BaseViewController(parent)
{
}

MapViewController::~MapViewController()
{
    // The map may outlive this controller, so it must stop calling it; the QPointer covers the
    // case where the map has gone first.
    if (m_mapView)
        m_mapView->setDelegate(nullptr);
}

QPointF MapViewController::mapCentre() const
{
    return m_mapView ? QPointF(m_mapView->width() / 2.0, m_mapView->height() / 2.0) : QPointF();
}

void MapViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    QWidget *v = view();
    const int w = v->width(), h = visibleHeight();
    m_sendButton = setRightBarButtonItemWithTitleImageTargetAction(u"发送位置"_s, QString(), this, [this] { sendPostion(); });
    setTitle(u"我的位置"_s);

    m_mapView = MapView::create(v);
    m_mapView->setGeometry(0, 0, w, h);
    // Map callbacks can arrive before the bubble below exists; the handlers and the lookup's reply
    // return or do nothing while m_titleLabel is null.
    m_mapView->setDelegate(this);
    m_mapView->setShowsUserLocation(true);
    m_mapView->show();
    const QPointF c = mapCentre();

    m_myPostionView = new ImageView(Fenwold::Image::pixmapNamed(u"located"_s), v);
    // The offsets put the point (14, 17) of the 48 by 33 view on the map's centre: for a centre of
    // (160, 200) the view starts at (146, 183).
    m_myPostionView->setGeometry(QRectF(c.x() - 14, c.y() - 17, 48, 33).toRect());
    m_myPostionView->hide();

    m_titleLabel = new Label(v);
    m_titleLabel->setGeometry(QRectF(135, c.y() - 50, 50, 30).toRect());
    m_titleLabel->setBackgroundColor(QColor(0, 0, 0, 178));
    Fenwold::View::setCornerRadius(m_titleLabel, 4);
    m_titleLabel->setTextColor(Qt::white);
    QFont font = m_titleLabel->font();
    font.setPixelSize(13);
    m_titleLabel->setFont(font);
    m_titleLabel->setTextAlignment(Qt::AlignCenter);
    m_titleLabel->setNumberOfLines(0);
    m_titleLabel->setShadowColor(Qt::black);
    // The hidden bubble also serves as the flag that no fix has been used yet; see
    // mapViewDidUpdateUserLocation.
    m_titleLabel->hide();
    m_indicatorView = new ActivityIndicatorView(ActivityIndicatorView::Style::White, m_titleLabel);
    m_indicatorView->setGeometry(10, 0, 30, 30);
    m_indicatorView->setHidesWhenStopped(true);
    m_indicatorView->startAnimating();

    m_hud = AnimateHud::showHUDAddedTo(v);

    m_myPositionButton = new Button(m_mapView);
    m_myPositionButton->setImage(Fenwold::Image::pixmapNamed(u"bsk_common_location_people"_s));
    m_myPositionButton->setGeometry(w - 60, h - 60, 40, 40);
    connect(m_myPositionButton, &Button::clicked, this, [this] { showMyPositon(); });
    m_myPositionButton->show();

    Utility::locationRequestAuthorization();
    // The map may already know the position, so a known fix is handled at once and not left to
    // wait for the next update. Latitude and longitude both 0 count as no fix.
    MapUserLocation *user = m_mapView->userLocation();
    if (user && (user->location().latitude != 0 || user->location().longitude != 0))
        mapViewDidUpdateUserLocation(m_mapView, user);
}

void MapViewController::mapViewDidUpdateUserLocation(MapView *, MapUserLocation *userLocation)
{
    // Only the first usable fix passes: showing the bubble below makes later updates return here,
    // so they don't pull the map away from a place the user has moved to.
    if (!m_titleLabel || !m_titleLabel->isHidden() || !userLocation || !m_mapView)
        return;
    const MapCoordinate here = userLocation->location();
    if (here.latitude == 0 && here.longitude == 0)
        return;
    m_mapView->setRegion(MapRegion(here, CoordinateSpan(0.01, 0.01)), true);
    m_myPostionView->show();
    m_titleLabel->show();
    m_titleLabel->raise();
    if (m_hud)
        m_hud->hide(false);
    GeocoderLocation(m_mapView->centerCoordinate());
}

void MapViewController::mapViewRegionWillChangeAnimated(MapView *, bool)
{
    if (!m_titleLabel)
        return;
    // The name no longer matches the moving centre, so the bubble shrinks back to its small
    // waiting size with a spinner, and sending is blocked until a lookup succeeds.
    m_titleLabel->setText(u"    "_s);
    m_titleLabel->setGeometry(QRectF(135, mapCentre().y() - 50, 50, 30).toRect());
    m_indicatorView->startAnimating();
    if (m_sendButton)
        m_sendButton->setEnabled(false);
}

void MapViewController::mapViewRegionDidChangeAnimated(MapView *mapView, bool)
{
    if (mapView)
        GeocoderLocation(mapView->centerCoordinate());
}

void MapViewController::GeocoderLocation(const MapCoordinate &coordinate)
{
    QPointer<MapViewController> self(this);
    ReverseGeocoder::instance().reverseGeocode(
        coordinate, this, [self](const QList<Placemark> &places, const KZError &error) {
            // On an error or an empty result the bubble, the name and the send button stay as they
            // were.
            if (!self || !error.isNull() || places.isEmpty() || !self->m_titleLabel)
                return;
            self->m_positonName = places.first().name;
            Label *bubble = self->m_titleLabel;
            bubble->setText(self->m_positonName);
            // The height limit is effectively unbounded, so just the width of 260 constrains the
            // text.
            const QSizeF text = bubble->textSize(QSizeF(kBubbleMaxWidth, std::numeric_limits<qreal>::max() / 4));
            const qreal bw = text.width() + 20, bh = text.height() + 20;
            // The bubble is centred in a 320 wide layout and ends 20 above the pin's point. Text
            // of 100 by 16 with the centre at y = 200 gives a 120 by 36 bubble at (100, 144),
            // whose lower edge is at 180.
            bubble->setGeometry(QRectF((320 - bw) / 2, self->mapCentre().y() - bh - 20, bw, bh).toRect());
            self->m_indicatorView->stopAnimating();
            if (self->m_sendButton)
                self->m_sendButton->setEnabled(true);
        });
}

void MapViewController::showMyPositon()
{
    if (!m_mapView)
        return;
    const MapCoordinate here = MapUserLocation::fixOrInvalid(m_mapView->userLocation());
    if (!Utility::SafeLocation(here))
        return;
    m_mapView->setCenterCoordinate(here, true);
}

void MapViewController::sendPostion()
{
    // The name and centre are read before a callback runs, so both callbacks get the same values
    // whatever the first one does.
    const MapCoordinate centre = m_mapView ? m_mapView->centerCoordinate() : MapCoordinate();
    const QString name = m_positonName;
    QPointer<MapViewController> self(this);
    if (m_block) {
        // The callback is called through a copy because it may replace the member or destroy this
        // controller while running; self is tested after each step for the second case.
        const Block block = m_block;
        block(name, centre.latitude, centre.longitude);
        if (!self)
            return;
        dismissViewController(true);
        if (!self)
            return;
    }
    if (m_poiBlock) {
        const Block block = m_poiBlock;
        block(name, centre.latitude, centre.longitude);
        if (!self)
            return;
        if (NavigationController *nav = navigationController())
            nav->popViewController(true);
    }
}
