/*
 * Drives a vehicle marker, its view and its callout card on a recording map, with a fake clock in
 * place of real time. Most tests build a Stage, hand the marker a vehicle record, then read back
 * the angle, picture, coordinate or camera calls that result. The grey or normal picture depends
 * on the global Session, so a test sets it before the update and cleanup() resets it.
 * Notifications carry marker moves and public-state changes, and MoveCounter listens to the
 * former.
 */
#include "FakeClock.h"
#include "FakeMapView.h"
#include "FenwoldImage.h"
#include "Label.h"
#include "MYVehicleCalloutAnnotationView.h"
#include "MapViewDelegate.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "RealTrackReplies.h"
#include "Session.h"
#include "Switch.h"
#include "TestMain.h"
#include "UserData.h"
#include "VehicleAnnotation.h"
#include "VehicleAnnotationView.h"

#include <numbers>

using namespace Qt::StringLiterals;

namespace {

constexpr double pi = std::numbers::pi;
const MapCoordinate kHere(31.23, 121.47);

// Gives every marker a VehicleAnnotationView, as a map of vehicles does.
class MarkerDelegate : public MapViewDelegate
{
public:
    MapAnnotationView *mapViewViewForAnnotation(MapView *map, MapAnnotation *annotation) override
    {
        // Callout annotations also reach this method. They get no view here, so a test can put a
        // callout on the map without the marker view reacting for it.
        if (!qobject_cast<VehicleAnnotation *>(annotation))
            return nullptr;
        MapAnnotationView *view = map->dequeueReusableAnnotationView(u"vehicleAnnotation"_s);
        if (!view)
            view = new VehicleAnnotationView(annotation, u"vehicleAnnotation"_s);
        // Needed for a new view too: the constructor takes the annotation but does not begin
        // observing its moves. Without this call a fresh marker would move and the map would not
        // re-centre.
        view->setAnnotation(annotation);
        return view;
    }
};

// Latitude and longitude are narrowed to float, so a test comparing the marker's coordinate must
// send its expected values through float as well. Each record gets the same objId, which makes two
// results of this function count as the same vehicle.
VehiclePtr vehicleAt(MapCoordinate at, float direction = 0, int existsContract = 1)
{
    auto v = std::make_shared<Vehicle>();
    v->objId = u"V1"_s;
    v->latitude = float(at.latitude);
    v->longitude = float(at.longitude);
    v->direction = direction;
    v->existsContract = existsContract;
    return v;
}

// The session's current vehicle decides the grey picture.
void setSessionVehicle(int onlineStatus)
{
    // S1 differs from the V1 that vehicleAt() gives, so the picture tests show that the online
    // state is taken from the session and not from the marker's own record.
    auto user = std::make_shared<UserData>();
    auto v = std::make_shared<Vehicle>();
    v->objId = u"S1"_s;
    v->onlineStatus = onlineStatus;
    user->setCurSelectedVechile(v);
    Session::setCurrent(user);
}

// A map centred on kHere with one marker shown by its own view.
struct Stage
{
    // Members are destroyed in reverse order, so the map goes first, while the delegate and the
    // clock still exist.
    FakeClock clock;
    MarkerDelegate delegate;
    FakeMapView map;
    VehicleAnnotation *marker;

    Stage()
    {
        // The delegate must be in place before addAnnotation(), because it is what supplies the
        // marker's view.
        map.setDelegate(&delegate);
        map.setRegion(MapRegion(kHere, CoordinateSpan(0.05, 0.05)));
        marker = new VehicleAnnotation(&map);
        marker->setCoordinate(kHere);
        map.addAnnotation(marker);
        // Drops what the set-up itself recorded, so that tests can count camera calls from zero.
        map.clearRecords();
    }
    // This body runs before any member is destroyed, so the map no longer has a delegate to call
    // while it is being torn down.
    ~Stage() { map.setDelegate(nullptr); }
    VehicleAnnotationView *view() const { return qobject_cast<VehicleAnnotationView *>(map.viewForAnnotation(marker)); }
    // Radians, not degrees. There must be a view: the pointer is not checked, so tests verify
    // view() first wherever it may be missing.
    qreal angle() const { return view()->imageView()->rotation(); }
};

// Counts vehicle_annotation_moved posts.
struct MoveCounter
{
    // The callback captures this, so the counter must stay at one address. The QObject member
    // rules out copying, which keeps it so.
    QObject receiver;
    int count = 0;
    MoveCounter()
    {
        NotificationCenter::defaultCenter().addObserver(&receiver, NotificationName::vehicle_annotation_moved,
                                                        [this](const Notification &) { ++count; });
    }
};

// The picture of that name, in the format the image view keeps.
QImage named(const QString &name)
{
    // Images are compared with their pixel format, so both sides of a comparison are brought to
    // the same one.
    return Fenwold::Image::imageNamed(name).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The tolerance absorbs the rounding of float degrees turned into radians. Angles are not wrapped:
// π and -π are the same heading but are not near, so expected values need the right sign.
bool near(qreal a, qreal b)
{
    return std::abs(a - b) < 1e-5;
}

} // namespace

class TestVehicleMarker : public QObject
{
    Q_OBJECT
private slots:
    // The session is global. Without this reset, the vehicle of one test would decide the picture
    // in the next, and the row without a session vehicle would not hold.
    void cleanup() { Session::setCurrent(nullptr); }

    // Headings above 180° are expected as negative angles: 270 - 360 = -90 gives -π/2, and 350 -
    // 360 = -10 gives -π/18. South itself stays at +π.
    void heading_data()
    {
        QTest::addColumn<float>("direction");
        QTest::addColumn<double>("angle");
        QTest::newRow("north") << 0.f << 0.0;
        QTest::newRow("east") << 90.f << pi / 2;
        QTest::newRow("south") << 180.f << pi;
        QTest::newRow("west") << 270.f << -pi / 2;
        QTest::newRow("just short of north") << 350.f << -pi / 18;
    }
    // The picture turns to the heading in 0.3 s and the marker keeps the angle.
    void heading()
    {
        QFETCH(float, direction);
        QFETCH(double, angle);
        setSessionVehicle(1);
        Stage stage;
        stage.marker->setVehicle(vehicleAt(kHere, direction));
        QVERIFY(stage.view());
        // Checked before the clock moves: the marker stores the new angle at once, while the
        // picture is still to turn.
        QVERIFY(near(stage.marker->lastDirection(), angle));
        stage.clock.advance(300);
        QVERIFY2(near(stage.angle(), angle), qPrintable(QString::number(stage.angle())));
    }

    // 90° then 270°: the second turn starts at π/2, eases in and out, and ends at -π/2.
    void turnStartsFromLastDirection()
    {
        setSessionVehicle(1);
        Stage stage;
        stage.marker->setVehicle(vehicleAt(kHere, 90));
        stage.clock.advance(300);
        stage.marker->setVehicle(vehicleAt(kHere, 270));
        // No time has passed since the second update, so the picture must still stand where the
        // first turn ended, without a jump.
        QVERIFY(near(stage.angle(), pi / 2));
        stage.clock.advance(75);
        // A quarter of the 300 ms has passed. The turn covers π in all, so an even turn would be
        // at π/2 - π/4 = π/4, about 0.785. Easing in must leave the angle above 0.885.
        const qreal linear = pi / 2 - 0.25 * pi;
        QVERIFY2(stage.angle() > linear + 0.1, "eases in"); // slower than an even turn at first
        stage.clock.advance(75);
        QVERIFY(std::abs(stage.angle()) < 0.15); // about half-way at half time
        // 75 + 75 + 150 makes the full 300 ms, so the turn is complete here.
        stage.clock.advance(150);
        QVERIFY(near(stage.angle(), -pi / 2));
        QVERIFY(near(stage.marker->lastDirection(), -pi / 2));
    }

    // A live-position record turns to its posDirection and keeps its posSpeed as speed.
    void liveRecord()
    {
        setSessionVehicle(1);
        Stage stage;
        auto live = std::make_shared<RealTrackObj>();
        live->latitude = float(kHere.latitude);
        live->longitude = float(kHere.longitude);
        live->existsContract = 1;
        // Deliberately different from posDirection, so the checks below can tell that 90 replaced
        // it in the record itself.
        live->direction = 10;
        live->posDirection = 90;
        live->posSpeed = 42.5f;
        stage.marker->setVehicle(live);
        QCOMPARE(live->direction, 90.f);
        QCOMPARE(live->speed, 42.5f);
        QVERIFY(near(stage.marker->lastDirection(), pi / 2));
        // The marker holds this very record, not a copy. The cast puts both pointers in terms of
        // the base type before they are compared.
        QCOMPARE(stage.marker->vehicle().get(), static_cast<Vehicle *>(live.get()));
    }

    // An empty image name stands for a marker without a picture. A missing contract gives that
    // whether the session vehicle is online or not, and so does the position (0, 0).
    void picture_data()
    {
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("longitude");
        QTest::addColumn<int>("existsContract");
        QTest::addColumn<int>("sessionOnline"); // -2: no session vehicle
        QTest::addColumn<QString>("image");
        QTest::newRow("online") << kHere.latitude << kHere.longitude << 1 << 1 << "bsk_common_map_car";
        QTest::newRow("no session vehicle") << kHere.latitude << kHere.longitude << 1 << -2 << "bsk_common_map_car";
        QTest::newRow("session vehicle offline") << kHere.latitude << kHere.longitude << 1 << 0
                                                 << "bsk_common_map_car_disable";
        QTest::newRow("no contract") << kHere.latitude << kHere.longitude << 0 << 1 << "";
        QTest::newRow("no contract, offline") << kHere.latitude << kHere.longitude << 0 << 0 << "";
        QTest::newRow("at (0, 0)") << 0.0 << 0.0 << 1 << 0 << "";
        // A single zero is a real position; the picture goes away when both coordinates are zero.
        QTest::newRow("on the equator") << 0.0 << 30.0 << 1 << 1 << "bsk_common_map_car";
    }
    void picture()
    {
        QFETCH(double, latitude);
        QFETCH(double, longitude);
        QFETCH(int, existsContract);
        QFETCH(int, sessionOnline);
        QFETCH(QString, image);
        // With -2 nothing is set, and the session is still null from the cleanup after the
        // previous row.
        if (sessionOnline != -2)
            setSessionVehicle(sessionOnline);
        Stage stage;
        // Whatever the view showed before is replaced.
        stage.view()->setImage(QPixmap::fromImage(Fenwold::Image::imageWithColor(Qt::red, QSizeF(4, 4))));
        const MapCoordinate at(latitude, longitude);
        stage.map.setCenterCoordinate(at); // keeps the marker in sight
        stage.marker->setVehicle(vehicleAt(at, 0, existsContract));
        QVERIFY(stage.view());
        const QImage shown = stage.view()->imageView()->image().toImage();
        // The view itself remains in this case. It is the picture that is cleared, including the
        // red one put there above.
        if (image.isEmpty()) {
            QVERIFY(shown.isNull());
        } else {
            QVERIFY(!shown.isNull());
            QCOMPARE(shown.convertToFormat(QImage::Format_ARGB32_Premultiplied), named(image));
        }
    }

    // Without a view (here: the marker is off its map) the marker only moves, and says so; the next
    // update with a view turns from the angle last shown.
    void noViewMovesOnly()
    {
        setSessionVehicle(1);
        Stage stage;
        stage.marker->setVehicle(vehicleAt(kHere, 90));
        stage.clock.advance(300);
        stage.map.removeAnnotation(stage.marker);
        QVERIFY(!stage.view());
        // Made after the first update, so the count covers the update without a view and nothing
        // earlier.
        MoveCounter moves;
        stage.marker->setVehicle(vehicleAt(MapCoordinate(31.5, 121.5), 180));
        // 31.5 and 121.5 are exact in float, so the trip through the record loses nothing and an
        // exact comparison works.
        QCOMPARE(stage.marker->coordinate(), MapCoordinate(double(31.5f), double(121.5f)));
        QCOMPARE(moves.count, 1);
        QVERIFY(!stage.view());
        // The heading of 180 was never shown, so it is not remembered. Storing π here would make
        // the next turn start from an angle the picture never had.
        QVERIFY(near(stage.marker->lastDirection(), pi / 2));

        stage.map.addAnnotation(stage.marker);
        QVERIFY(stage.view());
        stage.marker->setVehicle(vehicleAt(MapCoordinate(31.5, 121.5), 270));
        QVERIFY(near(stage.angle(), pi / 2));
        stage.clock.advance(300);
        QVERIFY(near(stage.angle(), -pi / 2));
    }

    // The view follows its own marker's moves by re-centring the map, except at (0, 0); another
    // marker's moves and the callout's are not its business.
    void moveRecentres()
    {
        Stage stage;
        VehicleAnnotationView *view = stage.view();
        QVERIFY(view && view->isObservingMovement());
        QCOMPARE(view->mapView(), &stage.map);

        stage.marker->setCoordinate(MapCoordinate(31.3, 121.5));
        QCOMPARE(stage.map.cameraCalls.size(), 1);
        QCOMPARE(stage.map.cameraCalls.last().kind, FakeMapView::CameraCall::Center);
        QCOMPARE(stage.map.cameraCalls.last().center, MapCoordinate(31.3, 121.5));
        QVERIFY(stage.map.cameraCalls.last().animated);

        // The calls so far are dropped, so the empty list checked below covers the move to (0, 0),
        // the other marker and the callout together.
        stage.map.clearRecords();
        stage.marker->setCoordinate(MapCoordinate(0, 0));
        VehicleAnnotation other(&stage.map);
        other.setCoordinate(MapCoordinate(30, 120));
        // Starts counting after both markers have moved, so the zero below speaks for the callout
        // alone: its moves post no vehicle_annotation_moved.
        MoveCounter moves;
        MYVehicleCalloutAnnotation callout(kHere, vehicleAt(kHere));
        stage.map.addAnnotation(&callout);
        callout.setCoordinate(MapCoordinate(31.4, 121.6));
        QCOMPARE(moves.count, 0);
        QVERIFY(stage.map.cameraCalls.isEmpty());
        QCOMPARE(callout.coordinate(), MapCoordinate(31.4, 121.6));
        // The callout lives on the stack and dies before the stage does, so it is taken off the
        // map while it still exists.
        stage.map.removeAnnotation(&callout);
    }

    // Observation starts when the view is given an annotation while it holds one, and ends with
    // none; a VehicleAnnotationView made with a frame scales its picture.
    void viewObservation()
    {
        FakeMapView map;
        // The marker is never added to the map. Being constructed with it is enough for the view
        // to find the map and re-centre it.
        VehicleAnnotation marker(&map);
        VehicleAnnotationView view(&marker, u"vehicleAnnotation"_s);
        QCOMPARE(view.size(), QSize(64, 64));
        QCOMPARE(view.imageView()->geometry(), QRect(0, 0, 64, 64));
        QCOMPARE(view.imageView()->contentMode(), ImageView::ContentMode::Center);
        QCOMPARE(view.imageView()->image().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                 named(u"bsk_common_map_car"_s));
        QVERIFY(!view.isObservingMovement());
        view.setAnnotation(&marker);
        QVERIFY(view.isObservingMovement());
        marker.setCoordinate(kHere);
        QCOMPARE(map.cameraCalls.size(), 1);
        // Giving up the annotation also lets go of the map, so the later move of the marker leaves
        // the number of camera calls at one.
        view.setAnnotation(nullptr);
        QVERIFY(!view.isObservingMovement());
        QVERIFY(!view.mapView());
        marker.setCoordinate(MapCoordinate(31.3, 121.5));
        QCOMPARE(map.cameraCalls.size(), 1);

        // Made without an annotation, this view takes its size from the frame. The picture fills
        // that size from (0, 0), since its geometry is relative to the view and not to the frame's
        // origin (5, 6).
        VehicleAnnotationView framed(QRect(5, 6, 30, 40));
        QCOMPARE(framed.geometry(), QRect(5, 6, 30, 40));
        QCOMPARE(framed.imageView()->geometry(), QRect(0, 0, 30, 40));
        QCOMPARE(framed.imageView()->contentMode(), ImageView::ContentMode::ScaleAspectFit);
        framed.setImage(QPixmap());
        QVERIFY(framed.imageView()->image().isNull());
        framed.setMapView(&map);
        QCOMPARE(framed.mapView(), &map);
    }

    // The card: labels, switches with the blue on-tint, set from the record; a public-state
    // change of the card's vehicle (by objId) sets the share switch from the card's record.
    void calloutCard()
    {
        auto record = vehicleAt(kHere);
        record->invisibleStatus = 1;
        record->ispublic = 0;
        MYVehicleCalloutAnnotation callout(kHere, record);
        MYVehicleCalloutAnnotationView card(&callout, u"MYVehicleCalloutAnnotation"_s);
        card.setAnnotation(&callout);
        // The rows add up to the height: 4 + 31 for the first, 4 more to the separator at 39, 1
        // for the line, then 4 + 31 + 4 gives 79. Each switch ends at 139 + 51 = 190, 10 short of
        // the right edge.
        QCOMPARE(card.size(), QSize(200, 79));
        QCOMPARE(card.hideDrivePathLabel()->text(), u"隐藏行踪"_s);
        QCOMPARE(card.hideDrivePathLabel()->geometry(), QRect(10, 4, 100, 31));
        QCOMPARE(card.hideDrivePathSwitch()->geometry(), QRect(139, 4, 51, 31));
        QCOMPARE(card.findChild<QWidget *>(u"separator"_s)->geometry(), QRect(4, 39, 192, 1));
        QCOMPARE(card.shareLabel()->text(), u"车辆分享"_s);
        QCOMPARE(card.shareLabel()->geometry(), QRect(10, 44, 100, 31));
        QCOMPARE(card.shareSwitch()->geometry(), QRect(139, 44, 51, 31));
        QCOMPARE(card.shareSwitch()->onTintColor(), QColor(0x00, 0x5b, 0xac));
        QCOMPARE(card.hideDrivePathSwitch()->onTintColor(), QColor(0x00, 0x5b, 0xac));
        QVERIFY(card.hideDrivePathLabel()->isVisibleTo(&card));
        QVERIFY(card.hideDrivePathSwitch()->isOn());
        QVERIFY(!card.shareSwitch()->isOn());

        // Changing the record does not move the switch by itself. It stays off through the
        // notification for V2 and turns on with the one whose objId matches.
        record->ispublic = 1;
        auto other = vehicleAt(kHere);
        other->objId = u"V2"_s;
        NotificationCenter::defaultCenter().post(QString(NotificationName::NOTIFATION_PUBLIC_STATE_CHANGED),
                                                 QVariant::fromValue(other));
        QVERIFY(!card.shareSwitch()->isOn());
        auto same = vehicleAt(kHere); // another record of the same vehicle
        NotificationCenter::defaultCenter().post(QString(NotificationName::NOTIFATION_PUBLIC_STATE_CHANGED),
                                                 QVariant::fromValue(same));
        QVERIFY(card.shareSwitch()->isOn());
    }
};

VELMOR_TEST_MAIN(TestVehicleMarker)
#include "tst_vehicle_marker.moc"
