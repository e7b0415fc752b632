/*
 * Drives the parking timer, its map place picker, the photo wall and the photo pager with a
 * controllable clock and with fake position, geocoder, search, map and camera sources. A local
 * Stage removes state left by earlier tests, then tests push a screen, feed the fakes and read
 * back widgets, requests, reminders and the record file. That file is written in the background,
 * so it is read only after waiting for the writes. The meter, the wall and the test share photo
 * lists through a shared pointer, so a deletion on the wall is seen by whoever opened it.
 */
#include "AlertView.h"
#include "BaseWebViewController.h"
#include "Button.h"
#include "FakeDevices.h"
#include "FakeLocation.h"
#include "FakeMapView.h"
#include "FakeWebView.h"
#include "FenwoldImage.h"
#include "Label.h"
#include "LocalNotificationScheduler.h"
#include "MapUserLocationFeed.h"
#include "ParkingCountdownLabel.h"
#include "ParkingMapViewController.h"
#include "ParkingMeterViewController.h"
#include "ParkingPhoneViewController.h"
#include "PropertyList.h"
#include "ScreenRegistry.h"
#include "ScreenStage.h"
#include "ShowAlbumViewController.h"
#include "TestMain.h"
#include "TextField.h"
#include "TextView.h"
#include "ZoomablePhotoView.h"

#include <QFile>
#include <QFontMetricsF>
#include <QBuffer>

using namespace Qt::StringLiterals;
using VelmorTest::tapWhereItIs;

namespace {

// Initialised before main() runs, which registers the bare root screen that the Stage constructor
// asks for by name. The bool only gives the lambda a place to run.
const bool rootRegistered = [] {
    ScreenRegistry::registerScreen(u"ParkingRoot"_s, [](const QVariantMap &) { return new BaseViewController; });
    return true;
}();

// One solid colour is enough to recognise a photo later by a single pixel, after others have been
// deleted or the image has been downloaded.
QImage picture(int w, int h, QColor color = Qt::red)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// Adds the parking screens' devices to the common stage. The notification scheduler and the
// location feed are reached through static access, so constructor and destructor both reset them
// to keep tests apart.
struct Stage : VelmorTest::ScreenStage
{
    // Held for the life of the stage, so that the map screens pushed during the test get the fake
    // map.
    std::unique_ptr<FakeMapView::Installation> maps{FakeMapView::install()};
    FakePositionSource position;
    FakeReverseGeocoder geocoder;
    FakePlaceSearch search;
    FakeMediaPicker media;
    LocalNotificationScheduler scheduler;

    Stage()
    {
        LocalNotificationScheduler::setInstance(&scheduler);
        // The feed is shared by the whole process; a position left from an earlier test could
        // otherwise reach a picker that is meant to be waiting for its first one.
        MapUserLocationFeed::instance().clear();
        // The record lies on disk under the user's id and outlives a test. Left in place, it could
        // make the next meter open with a countdown already running.
        QFile::remove(ParkingMeterViewController::plistPathFor(user->userId()));
        QVERIFY(show(ScreenRegistry::create(u"ParkingRoot"_s)));
    }
    ~Stage()
    {
        // Waits first, so that no background write lands after the next stage has removed the
        // file. The scheduler is then unregistered before this member is destroyed, which keeps
        // the static pointer from dangling.
        ParkingMeterViewController::waitForWrites();
        LocalNotificationScheduler::setInstance(nullptr);
        MapUserLocationFeed::instance().clear();
    }
    // The screen picks up a stored record when it opens, so a test that needs one writes the file
    // before calling this.
    ParkingMeterViewController *meter() { return push<ParkingMeterViewController>(u"ParkingMeterViewController"_s); }
    // Reads what is really on disk, not the screen's own data. Without the wait it could see the
    // file as it was before the last start or stop.
    QVariantMap record()
    {
        ParkingMeterViewController::waitForWrites();
        return ParkingMeterViewController::readRecord(ParkingMeterViewController::plistPathFor(user->userId()));
    }
    // Takes rows, not minutes: component 0 is the hour and component 1 counts quarters, so row 3
    // means 45 minutes. It calls the picker's selection callback directly, and so does not tap the
    // wheels.
    void choose(ParkingMeterViewController *screen, int hours, int minutes)
    {
        screen->pickerViewDidSelectRow(screen->pickerView(), hours, 0);
        screen->pickerViewDidSelectRow(screen->pickerView(), minutes, 1);
    }
};

} // namespace

class TestParkingTimer : public QObject
{
    Q_OBJECT

private slots:
    // The expected seconds are hours * 3600 + row * 900. For 8 hours and row 3 that is 28800 +
    // 2700 = 31500.
    void durations_data()
    {
        QTest::addColumn<int>("hours");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<int>("seconds");
        QTest::newRow("0 h 0 min refused") << 0 << 0 << 0;
        QTest::newRow("15 min") << 0 << 1 << 900;
        QTest::newRow("8 h 45 min") << 8 << 3 << 31500;
    }
    // Rows give the countdown and a reminder ten minutes before its end.
    void durations()
    {
        QFETCH(int, hours);
        QFETCH(int, minutes);
        QFETCH(int, seconds);
        Stage stage;
        ParkingMeterViewController *screen = stage.meter();
        QVERIFY(screen);
        QCOMPARE(screen->title(), u"停车计时器"_s);
        stage.choose(screen, hours, minutes);
        screen->startButton()->click();
        // With nothing selected the start is refused: an alert appears, no countdown runs and no
        // reminder is planned. The remaining checks need a running timer, so the row ends here.
        if (seconds == 0) {
            QVERIFY(stage.alert());
            QCOMPARE(stage.alert()->message(), u"请选择计时时间！"_s);
            QVERIFY(!screen->isParking());
            QVERIFY(stage.scheduler.scheduled().isEmpty());
            return;
        }
        const QDateTime now = stage.clock.now();
        QVERIFY(screen->isParking());
        QCOMPARE(screen->remindTimeLb()->remainingSeconds(), seconds);
        QCOMPARE(screen->remindTimeLb()->text(), ParkingCountdownLabel::format(seconds));
        const QList<LocalNotification> scheduled = stage.scheduler.scheduled();
        QCOMPARE(scheduled.size(), 1);
        // The reminder comes 600 seconds before the end: 300 seconds from now for the 15-minute
        // row, 30900 for the one of 8 h 45 min.
        QCOMPARE(now.secsTo(scheduled.first().fireDate), seconds - 600);
        QCOMPARE(scheduled.first().alertBody, u"距您停车结束时间还有10分钟！"_s);
        QCOMPARE(scheduled.first().alertAction, u"我知道了"_s);
        QCOMPARE(scheduled.first().soundName, u"计时.aiff"_s);
        QVERIFY(scheduled.first().userInfo.isEmpty());
        // This wording is for a reminder still to come; reopened() expects "已于" once the reminder
        // time has passed.
        QVERIFY(screen->alertTimeLb()->text().startsWith(u"将于 "_s));
        // Without photos the photo button is gone for the countdown.
        QVERIFY(!screen->photoButton()->isVisibleTo(screen->view()));
        // Two seconds on the stage's clock take two off the countdown, for example from 900 to
        // 898.
        stage.clock.advance(2000);
        QCOMPARE(screen->remindTimeLb()->remainingSeconds(), seconds - 2);
    }

    // A start writes place, memo and photos with the end time; a stop (also at once) an empty record.
    void recordFile()
    {
        Stage stage;
        ParkingMeterViewController *screen = stage.meter();
        screen->placePicked(u"地下车库B2"_s, 39.9, 116.4);
        screen->memoView()->setText(u"柱子C12"_s);
        // Setting the text from code does not end an edit, so the callback that takes over the
        // memo is called by hand.
        screen->textViewDidEndEditing(screen->memoView());
        stage.media.answer.image = picture(1600, 1200);
        screen->photoBtnAction();
        // The picked photo arrives later, through the event loop, so the test waits for it before
        // starting; otherwise the record could be written without it.
        QTRY_COMPARE(screen->photoArray()->size(), 1);
        stage.choose(screen, 1, 0);
        screen->startButton()->click();
        QVariantMap record = stage.record();
        QVERIFY(record.value(u"parkEndTime"_s).toDateTime().isValid());
        QCOMPARE(record.value(u"des"_s).toString(), u"地下车库B2"_s);
        QCOMPARE(record.value(u"latitude"_s).toDouble(), 39.9);
        QCOMPARE(record.value(u"textView"_s).toString(), u"柱子C12"_s);
        const QList<QImage> photos = record.value(u"photo"_s).value<QList<QImage>>();
        QCOMPARE(photos.size(), 1);
        // The photo was scaled before it was stored: the longer side goes from 1600 to 800 and the
        // shorter follows from 1200 to 600.
        QCOMPARE(photos.first().size(), QSize(800, 600));

        // Stopping asks first; "确定" stops, cancels the reminder and empties the record.
        screen->startButton()->click();
        // The same button starts and stops. While the timer runs, a click only asks, and nothing
        // ends until button 1 of the alert is pressed.
        QVERIFY(stage.alert());
        QCOMPARE(stage.alert()->message(), u"您确定要取消吗？"_s);
        stage.alert()->clickButtonAtIndex(1);
        QTRY_VERIFY(!screen->isParking());
        QVERIFY(!screen->startButton()->isSelected());
        QVERIFY(stage.scheduler.scheduled().isEmpty());
        QCOMPARE(stage.record(), QVariantMap());
        QVERIFY(screen->placeField()->text().isEmpty());

        // A start followed at once by a stop leaves no record behind.
        screen->beginParking();
        screen->endParking();
        QCOMPARE(stage.record(), QVariantMap());
    }

    // Text typed into the memo is kept when the timer is started while typing: the memo stops
    // being editable, which ends its editing.
    void memoTypedWhileStarting()
    {
        Stage stage;
        ParkingMeterViewController *screen = stage.meter();
        TextView *memo = screen->memoView();
        // A tap at the memo's place in the window, not a direct call, gives it the focus as a user
        // would. The focus is awaited before the keys are sent.
        QVERIFY(tapWhereItIs(&stage.window, memo));
        QTRY_VERIFY(memo->hasFocus());
        QTest::keyClicks(memo, "B2 C12");
        // Chooses the time without touching the wheels, so the memo is still being edited when the
        // start button is tapped. That is the case under test: the typed text must be in the
        // record though nobody ended the edit first.
        stage.choose(screen, 1, 0);
        QVERIFY(tapWhereItIs(&stage.window, screen->startButton()));
        QVERIFY(screen->isParking());
        QVERIFY(!memo->isEditable());
        QVERIFY(!memo->hasFocus());
        QCOMPARE(stage.record().value(u"textView"_s).toString(), u"B2 C12"_s);
    }

    // The memo box is white inside, memo and place row included, on the grey page.
    void memoBoxIsWhite()
    {
        Stage stage;
        ParkingMeterViewController *screen = stage.meter();
        const QImage page = screen->view()->grab().toImage();
        // Widget positions are in logical points, while the grabbed image is in device pixels. On
        // a display with ratio 2, point (2, 2) is pixel (4, 4), hence the multiplication.
        const auto colourAt = [&](QWidget *w, QPoint at) {
            return page.pixelColor(w->mapTo(screen->view(), at) * page.devicePixelRatio());
        };
        QCOMPARE(colourAt(screen->memoView(), QPoint(screen->memoView()->width() - 8, 40)), QColor(Qt::white));
        QCOMPARE(colourAt(screen->placeRow(), QPoint(screen->placeRow()->width() - 6, 22)), QColor(Qt::white));
        QCOMPARE(page.pixelColor(QPoint(2, 2) * page.devicePixelRatio()), QColor(0xEF, 0xEF, 0xF4));
        // The time wheels stand on the page's grey too.
        QCOMPARE(screen->pickerView()->backgroundColor(), QColor(0xEF, 0xEF, 0xF4));
        const QImage wheels = screen->pickerView()->grab().toImage();
        QCOMPARE(wheels.pixelColor(QPoint(2, wheels.height() / 4)), QColor(0xEF, 0xEF, 0xF4));
    }

    // The record's end time lies either 60 seconds ahead or 1 second back, which decides between
    // carrying on and clearing up.
    void reopened_data()
    {
        QTest::addColumn<int>("endIn");
        QTest::addColumn<bool>("counting");
        QTest::newRow("60 s before the end") << 60 << true;
        QTest::newRow("1 s after the end") << -1 << false;
    }
    void reopened()
    {
        QFETCH(int, endIn);
        QFETCH(bool, counting);
        Stage stage;
        const QDateTime end = stage.clock.now().addSecs(endIn);
        // Written before the meter is pushed, since the screen has to find the record on opening.
        QVERIFY(PropertyList::writeFile(ParkingMeterViewController::plistPathFor(stage.user->userId()),
                                        QVariantMap{{u"parkEndTime"_s, end}, {u"des"_s, u"A区"_s}}));
        // Stands for the reminder planned by the earlier start. A countdown that goes on must end
        // up with one reminder, not two, and an expired one must cancel it.
        LocalNotification old;
        old.fireDate = stage.clock.now().addSecs(3600);
        stage.scheduler.schedule(old);
        ParkingMeterViewController *screen = stage.meter();
        QCOMPARE(screen->isParking(), counting);
        if (counting) {
            // Allows one second of difference, since a second boundary may pass between writing
            // the end time and reading the label.
            QVERIFY(qAbs(screen->remindTimeLb()->remainingSeconds() - 60) <= 1);
            // With 60 seconds left, the reminder time of 600 seconds before the end passed 540
            // seconds ago, so the label uses the past wording.
            QCOMPARE(screen->alertTimeLb()->text(),
                     u"已于 %1 提醒您"_s.arg(end.addSecs(-600).toLocalTime().toString(u"yyyy-MM-dd HH:mm"_s)));
            QCOMPARE(screen->placeField()->text(), u"A区"_s);
            QVERIFY(!screen->photoButton()->isVisibleTo(screen->view()));
            QCOMPARE(stage.scheduler.scheduled().size(), 1);
        } else {
            QVERIFY(stage.scheduler.scheduled().isEmpty());
            // The expired record held the place "A区"; nothing of it may be carried over into the
            // new state.
            QVERIFY(screen->infoDict().isEmpty());
        }
    }

    // The automatic place: the first fix that is not (0, 0) is named by the geocoder, unconverted,
    // and stored in the map's coordinates (GCJ-02), as a picked place is.
    void automaticPlace()
    {
        Stage stage;
        stage.geocoder.places = {Placemark{u"中关村大街1号"_s}};
        ParkingMeterViewController *screen = stage.meter();
        QVERIFY(stage.position.updating);
        // The position (0, 0) counts as no position yet: it must not reach the geocoder, and it
        // must not use up the one lookup.
        stage.position.sendPosition(0, 0);
        QVERIFY(stage.geocoder.requests.isEmpty());
        stage.position.sendPosition(39.98, 116.31);
        QCOMPARE(stage.geocoder.requests.value(0), GeoCoordinate(39.98, 116.31));
        QTRY_COMPARE(screen->placeField()->text(), u"中关村大街1号"_s);
        // The stored values differ from the measured 39.98 and 116.31 by the shift to GCJ-02,
        // about 0.0013 and 0.0061 degrees. The geocoder above was given the unshifted pair, so the
        // conversion has to come after the lookup and not before it.
        QVERIFY(qAbs(screen->infoDict().value(u"latitude"_s).toDouble() - 39.981280481) < 1e-7);
        QVERIFY(qAbs(screen->infoDict().value(u"longitude"_s).toDouble() - 116.316102851) < 1e-7);
        // A long name shrinks to fit the field.
        const QString longName = QString(u"北京市海淀区中关村大街一号院"_s).repeated(2);
        screen->placeField()->setText(longName);
        QVERIFY(QFontMetricsF(screen->placeField()->font()).horizontalAdvance(longName)
                <= screen->placeField()->width());
        // A place is set: updates stop.
        stage.position.sendPosition(39.99, 116.32);
        QVERIFY(!stage.position.updating);
        // Cancelling has to drop the name and the coordinates together, so that no record keeps a
        // position without its place.
        screen->cancelPosition();
        QVERIFY(!screen->infoDict().contains(u"des"_s) && !screen->infoDict().contains(u"latitude"_s));

        // A place picked on the map while an automatic lookup is still out is the one that stays.
        stage.position.updating = false;
        screen->endParking();
        QVERIFY(stage.position.updating);
        // Counted from here, because the stage's geocoder still holds the requests made earlier in
        // this test.
        const qsizetype asked = stage.geocoder.requests.size();
        stage.position.sendPosition(39.97, 116.30);
        QCOMPARE(stage.geocoder.requests.size(), asked + 1);
        // The geocoder's answer is delivered through the event loop, so at this point it is still
        // out. Processing events afterwards lets the late answer arrive, and it must not replace
        // the picked name or its latitude.
        screen->placePicked(u"地下车库B2"_s, 39.9, 116.4);
        QCoreApplication::processEvents();
        QCOMPARE(screen->placeField()->text(), u"地下车库B2"_s);
        QCOMPARE(screen->infoDict().value(u"des"_s).toString(), u"地下车库B2"_s);
        QCOMPARE(screen->infoDict().value(u"latitude"_s).toDouble(), 39.9);
        QVERIFY(!stage.position.updating);
    }

    // Picker: one tips request per pause; a trailing blank and clearing send nothing; a tip
    // geocodes district + name; "中国" is dropped; confirm calls the handler once and pops.
    void placePicker()
    {
        // The country is removed only at the start of the text; in the second name the same two
        // characters belong to a bank and have to stay.
        QCOMPARE(ParkingMapViewController::stripCountry(u"中国北京市"_s), u"北京市"_s);
        QCOMPARE(ParkingMapViewController::stripCountry(u"北京中国银行"_s), u"北京中国银行"_s);

        Stage stage;
        stage.geocoder.places = {Placemark{u"中国北京市海淀区"_s}};
        // Zero coordinates mean that no place is known, so the picker shows no bubble and waits
        // for a position instead of looking up (0, 0).
        ParkingMapViewController *picker = stage.push<ParkingMapViewController>(
            u"ParkingMapViewController"_s, {{u"latitude"_s, 0.0}, {u"longitude"_s, 0.0}});
        QVERIFY(picker);
        QCOMPARE(picker->title(), u"我的位置"_s);
        // (0, 0) waits for the first position.
        QVERIFY(!picker->titleLb()->isVisibleTo(picker->view()));
        FakeMapView::simulateUserLocation(MapCoordinate(39.9, 116.4));
        QTRY_VERIFY(picker->titleLb()->isVisibleTo(picker->view()));
        QTRY_COMPARE(picker->positonName().value_or(QString()), u"北京市海淀区"_s);
        QCOMPARE(picker->titleLb()->text(), u"北京市海淀区"_s);

        TextField *field = picker->searchField();
        // Typed text, as the user's edits arrive.
        const auto type = [field](const QString &text) {
            field->setText(text);
            emit field->textEdited(text);
        };
        // The second edit restarts the pause: 600 ms after "a", but only 300 after "ab", nothing
        // has been sent. At 500 ms after the last edit one request goes out, and it carries the
        // final text.
        type(u"a"_s);
        stage.clock.advance(300);
        type(u"ab"_s);
        stage.clock.advance(300);
        QVERIFY(stage.search.tipRequests.isEmpty());
        stage.clock.advance(200);
        QCOMPARE(stage.search.tipRequests, QStringList{u"ab"_s});
        // Waits longer than the pause, so the unchanged count shows that the trailing blank was
        // ignored and not merely delayed.
        type(u"ab "_s);
        stage.clock.advance(600);
        QCOMPARE(stage.search.tipRequests.size(), 1);

        // The tip's name is "B" and its district "A", so the geocode request for "AB" further down
        // proves that the district is put in front.
        stage.search.tips = {PlaceTip{u"B"_s, u"A"_s, {}}};
        type(u"abc"_s);
        stage.clock.advance(500);
        QTRY_VERIFY(picker->tableView()->isVisibleTo(picker->view()));
        type(QString());
        QVERIFY(!picker->tableView()->isVisibleTo(picker->view()));
        // The two requests are those for "ab" and "abc"; clearing the field hides the list at once
        // and adds none.
        QCOMPARE(stage.search.tipRequests.size(), 2);
        type(u"abcd"_s);
        stage.clock.advance(500);
        QTRY_VERIFY(picker->tableView()->isVisibleTo(picker->view()));
        stage.search.locations = {GeoCoordinate(31.2, 121.5)};
        // Tapping a tip starts the geocode request immediately, while the list closes only when
        // the answer has come, hence the wait below.
        picker->tableView()->tapRowAtIndexPath(IndexPath(0, 0));
        QCOMPARE(stage.search.geocodeRequests, QStringList{u"AB"_s});
        QTRY_VERIFY(!picker->tableView()->isVisibleTo(picker->view()));

        int calls = 0;
        QString name;
        double latitude = 0;
        picker->setPositionSelectedBlock([&](const QString &n, double lat, double) {
            ++calls;
            name = n;
            latitude = lat;
        });
        // Read before confirming, because confirming pops the picker and the map should not be
        // asked after that.
        const double centreLatitude = picker->mapView()->centerCoordinate().latitude;
        picker->sendPostion();
        QCOMPARE(calls, 1);
        QCOMPARE(latitude, centreLatitude);
        QVERIFY(!name.isEmpty());
        // One controller left means that the picker is gone and only the root remains.
        QTRY_COMPARE(stage.nav->viewControllers().size(), 1);
    }

    // Location services off: the alert, then the place under the centre at once and after every
    // move, so a confirm hands the moved place on. Confirm works from the load and is off only from
    // the start of a move to the next answer.
    void placePickerWithoutLocationServices()
    {
        Stage stage;
        stage.position.servicesEnabled = false;
        stage.geocoder.places = {Placemark{u"北京市海淀区"_s}};
        // No coordinates are passed, and none can come from the device, so the picker starts from
        // the map's own centre: the bubble, the pin and the first lookup are there without any
        // position.
        ParkingMapViewController *picker = stage.push<ParkingMapViewController>(u"ParkingMapViewController"_s);
        QVERIFY(picker);
        QVERIFY(stage.alert());
        QCOMPARE(stage.alert()->title(), u"亲"_s);
        QVERIFY(picker->titleLb()->isVisibleTo(picker->view()) && picker->pinView()->isVisibleTo(picker->view()));
        QVERIFY(picker->confirmButton()->isEnabled());
        QCOMPARE(stage.geocoder.requests.size(), 1);
        QTRY_COMPARE(picker->titleLb()->text(), u"北京市海淀区"_s);

        // The fake answers with another place from now on, so the new text in the bubble can only
        // come from the lookup that the move causes.
        stage.geocoder.places = {Placemark{u"上海市黄浦区"_s}};
        auto *map = qobject_cast<FakeMapView *>(picker->mapView());
        QVERIFY(map);
        map->simulateUserRegionChange(MapRegion(31.23, 121.47, 0.01, 0.01));
        QCOMPARE(stage.geocoder.requests.size(), 2);
        // Confirm is blocked while the name belongs to the old centre; otherwise the new
        // coordinates could be handed on with the previous name. The bubble holds four blanks
        // until the answer comes.
        QVERIFY(!picker->confirmButton()->isEnabled());
        QCOMPARE(picker->titleLb()->text(), u"    "_s);
        QTRY_COMPARE(picker->titleLb()->text(), u"上海市黄浦区"_s);
        QVERIFY(picker->confirmButton()->isEnabled());

        QString name;
        double latitude = 0;
        picker->setPositionSelectedBlock([&](const QString &n, double lat, double) {
            name = n;
            latitude = lat;
        });
        picker->confirmButton()->click();
        QCOMPARE(name, u"上海市黄浦区"_s);
        // The handler gets the centre after the move, within a millionth of a degree, which is
        // about 11 cm in latitude.
        QVERIFY(qAbs(latitude - 31.23) < 1e-6);
    }

    // Before the first position arrives the map can still be moved by hand: the place under the
    // centre is looked up and confirm takes touches again once it is named.
    void placePickerBeforeTheFirstPosition()
    {
        Stage stage;
        stage.geocoder.places = {Placemark{u"上海市黄浦区"_s}};
        ParkingMapViewController *picker = stage.push<ParkingMapViewController>(u"ParkingMapViewController"_s);
        QVERIFY(picker);
        // Location services are on here but no position has been sent, so the bubble is hidden and
        // nothing has been looked up. The move by hand has to start the lookup on its own.
        QVERIFY(!picker->titleLb()->isVisibleTo(picker->view()));
        QVERIFY(stage.geocoder.requests.isEmpty());
        auto *map = qobject_cast<FakeMapView *>(picker->mapView());
        QVERIFY(map);
        map->simulateUserRegionChange(MapRegion(31.23, 121.47, 0.01, 0.01));
        QVERIFY(!picker->confirmButton()->isEnabled());
        QCOMPARE(stage.geocoder.requests.size(), 1);
        QTRY_COMPARE(picker->positonName().value_or(QString()), u"上海市黄浦区"_s);
        QVERIFY(picker->confirmButton()->isEnabled());

        QString name;
        picker->setPositionSelectedBlock([&](const QString &n, double, double) { name = n; });
        picker->confirmButton()->click();
        QCOMPARE(name, u"上海市黄浦区"_s);
    }

    // The bubble is a dark box with rounded corners; a proposal row shows its pressed frame while
    // selected.
    void placePickerLook()
    {
        Stage stage;
        stage.position.servicesEnabled = false;
        stage.geocoder.places = {Placemark{u"北京市海淀区中关村大街"_s}};
        ParkingMapViewController *picker = stage.push<ParkingMapViewController>(u"ParkingMapViewController"_s);
        QVERIFY(picker);
        // Without location services the picker opens with an alert; it is hidden so that only the
        // picker itself is left to look at.
        if (QWidget *alert = stage.alert())
            alert->hide();
        QTRY_COMPARE(picker->titleLb()->text(), u"北京市海淀区中关村大街"_s);
        Label *bubble = picker->titleLb();
        QImage image(bubble->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // Draws without DrawWindowBackground onto a transparent image, so pixels the label does
        // not paint keep alpha 0. The corners can then be told from the box, whose left edge at
        // half height must be mostly opaque.
        bubble->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(image.pixel(image.width() - 1, image.height() - 1)), 0);
        QVERIFY(qAlpha(image.pixel(1, image.height() / 2)) > 150);

        stage.search.tips = {PlaceTip{u"B"_s, u"A"_s, {}}, PlaceTip{u"D"_s, u"C"_s, {}}};
        picker->searchField()->setText(u"ab"_s);
        emit picker->searchField()->textEdited(u"ab"_s);
        // Uses the screen's own delay, so the test still waits exactly long enough if that value
        // is changed.
        stage.clock.advance(ParkingMapViewController::kSearchDelayMs);
        QTRY_VERIFY(picker->tableView()->isVisibleTo(picker->view()));
        for (int row : {0, 1}) {
            TableViewCell *cell = picker->tableView()->cellForRowAtIndexPath(IndexPath(0, row));
            QVERIFY(cell);
            QVERIFY(cell->backgroundView());
            QVERIFY(cell->selectedBackgroundView());
            // The two must be separate views, because one shared view could not look different
            // while the row is pressed.
            QVERIFY(cell->backgroundView() != cell->selectedBackgroundView());
        }
    }

    // The longer side becomes 800 and the proportions stay: 3264 x 2448 divided by 4.08 gives 800
    // x 600. Tags are EXIF orientations, 0 meaning none. Tags 5 and 6 turn the picture a quarter,
    // so width and height change places; 2 and 3 mirror or turn it by half and keep them.
    void scaling_data()
    {
        QTest::addColumn<QSize>("stored");
        QTest::addColumn<int>("tag");
        QTest::addColumn<QSizeF>("size");
        QTest::newRow("no tag, wide") << QSize(1600, 1200) << 0 << QSizeF(800, 600);
        QTest::newRow("no tag, tall") << QSize(1200, 1600) << 0 << QSizeF(600, 800);
        QTest::newRow("tag 1 wide") << QSize(3264, 2448) << 1 << QSizeF(800, 600);
        QTest::newRow("tag 6 wide") << QSize(3264, 2448) << 6 << QSizeF(600, 800);
        QTest::newRow("tag 6 tall (open): upright") << QSize(2448, 3264) << 6 << QSizeF(800, 600);
        QTest::newRow("tag 3 tall (open)") << QSize(1200, 1600) << 3 << QSizeF(600, 800);
        QTest::newRow("mirrored tag 2") << QSize(1600, 1200) << 2 << QSizeF(800, 600);
        QTest::newRow("mirrored tag 5 turns") << QSize(1600, 1200) << 5 << QSizeF(600, 800);
    }
    void scaling()
    {
        QFETCH(QSize, stored);
        QFETCH(int, tag);
        QFETCH(QSizeF, size);
        QCOMPARE(ParkingPhoneViewController::scaledSize(stored, tag), size);
        // Only checks that scaling gives an image at all. The source has an eighth of the stored
        // size, 408 x 306 for 3264 x 2448, to keep the rows quick.
        QCOMPARE(ParkingPhoneViewController::scaleImagePhontOrientation(picture(stored.width() / 8, stored.height() / 8), tag)
                     .size()
                     .isEmpty(),
                 false);
    }

    // The wall: the add cell follows the photos up to five; deleting {0, 2} takes 2 then 0;
    // adding in edit mode leaves edit mode first; the opener stores the list after each rebuild.
    void photoWall()
    {
        Stage stage;
        // The wall works on this same list, so the test can change it from outside and can see the
        // wall's deletions in it.
        auto photos = std::make_shared<QList<QImage>>(
            QList<QImage>{picture(80, 60, Qt::red), picture(80, 60, Qt::green), picture(80, 60, Qt::blue)});
        auto *wall = ParkingPhoneViewController::initWithPhotoArrayParkingState(photos, false);
        stage.nav->pushViewController(wall, false);
        QCOMPARE(wall->title(), u"照片墙"_s);
        // 320 points wide: a gap of 10 around 93-point cells, three to a row.
        QCOMPARE(wall->view()->width(), 320);
        // Three cells and four gaps take 3 * 93 + 4 * 10 = 319 of the 320 points. The second cell
        // starts at 10 + 93 + 10 = 113, and the fourth, here the add cell, begins the next row at
        // y = 113.
        QCOMPARE(wall->photoButtons().at(1)->geometry(), QRect(113, 10, 93, 93));
        QCOMPARE(wall->addPhotoBtn()->geometry(), QRect(10, 113, 93, 93));
        photos->append(picture(80, 60));
        // The wall does not notice a change made directly to the list, so it has to be told to
        // rebuild its cells.
        wall->refreshBtn();
        QCOMPARE(wall->addPhotoBtn()->geometry(), QRect(113, 113, 93, 93));
        photos->append(picture(80, 60));
        wall->refreshBtn();
        // Five photos are the limit, so the add cell is gone altogether and not just disabled.
        QVERIFY(!wall->addPhotoBtn());
        // Removes the last two again, which leaves red, green and blue for the deletion below.
        photos->remove(3, 2);
        wall->refreshBtn();

        wall->editBtn()->click();
        QVERIFY(wall->isEditing());
        QVERIFY(wall->cancelBtn()->isVisibleTo(wall->view()) && !wall->cancelBtn()->isEnabled());
        QList<Button *> cells = wall->photoButtons();
        // Selecting and deselecting the only selected photo disables the delete button again.
        cells.at(1)->click();
        QVERIFY(wall->cancelBtn()->isEnabled());
        cells.at(1)->click();
        QVERIFY(!wall->cancelBtn()->isEnabled());
        // Selects red and blue, so only green may remain. Deleting from the highest index down
        // matters: with index 0 taken first, blue would move to 1 and index 2 would lie past the
        // end.
        cells.at(0)->click();
        cells.at(2)->click();
        QVERIFY(wall->cancelBtn()->isEnabled());
        wall->cancelBtn()->click();
        QCOMPARE(photos->size(), 1);
        QCOMPARE(photos->first().pixel(0, 0), QColor(Qt::green).rgb());
        QVERIFY(!wall->isEditing());
        QCOMPARE(wall->addPhotoBtn()->geometry(), QRect(113, 10, 93, 93));

        wall->editBtn()->click();
        // Leaves a photo selected on purpose. Adding has to end edit mode at once, before the
        // picked image arrives, and the rebuilt cells must not show the old selection.
        wall->photoButtons().at(0)->click();
        stage.media.answer.image = picture(400, 300);
        wall->addPhotoBtn()->click();
        QVERIFY(!wall->isEditing());
        QTRY_COMPARE(photos->size(), 2);
        QVERIFY(!wall->photoButtons().at(0)->isSelected());

        // Without a camera the wall answers with a toast, whereas the meter's photo button shows
        // an alert for the same case.
        stage.media.cameraAvailable = false;
        wall->addPhotoBtn()->click();
        QVERIFY(stage.toasts().contains(u"当前设备不支持"_s));

        // Read-only: no switch, no add cell; a tap opens the pager on that photo.
        auto *readOnly = ParkingPhoneViewController::initWithPhotoArrayParkingState(photos, true);
        stage.nav->pushViewController(readOnly, false);
        QVERIFY(!readOnly->editBtn() && !readOnly->addPhotoBtn());
        readOnly->photoButtons().at(1)->click();
        auto *pager = qobject_cast<ShowAlbumViewController *>(stage.nav->topViewController());
        QVERIFY(pager);
        // The pager's title counts from 1, so the tapped cell with index 1 is shown as photo 2 of
        // 2.
        QCOMPARE(pager->title(), u"2 / 2"_s);
    }

    // The buttons are where the user can tap them: the timer's start/stop button, and the photo
    // wall's delete button the first time edit mode is entered.
    void buttonsAreTappedWhereTheyAre()
    {
        Stage stage;
        ParkingMeterViewController *screen = stage.meter();
        stage.choose(screen, 1, 0);
        // A tap through the window fails if the button is covered, has no size or lies outside the
        // window, which a direct click() would not notice.
        QVERIFY(tapWhereItIs(&stage.window, screen->startButton()));
        QVERIFY(screen->isParking());

        auto photos = std::make_shared<QList<QImage>>(QList<QImage>{picture(80, 60, Qt::red), picture(80, 60, Qt::green)});
        auto *wall = ParkingPhoneViewController::initWithPhotoArrayParkingState(photos, false);
        stage.nav->pushViewController(wall, false);
        // Taps the delete button on the first entry into edit mode, without an earlier round that
        // could already have laid it out. Removing red must leave green.
        QVERIFY(tapWhereItIs(&stage.window, wall->editBtn()));
        QVERIFY(wall->isEditing());
        QVERIFY(tapWhereItIs(&stage.window, wall->photoButtons().at(0)));
        QVERIFY(tapWhereItIs(&stage.window, wall->cancelBtn()));
        QCOMPARE(photos->size(), 1);
        QCOMPARE(photos->first().pixel(0, 0), QColor(Qt::green).rgb());
    }

    // The meter's photo button: the first photo replaces the list; the wall's deletions reach it.
    void meterPhotos()
    {
        Stage stage;
        ParkingMeterViewController *screen = stage.meter();
        stage.media.cameraAvailable = false;
        screen->photoBtnAction();
        QVERIFY(stage.alert());
        QCOMPARE(stage.alert()->message(), u"您的设备不支持照相机"_s);
        stage.alert()->clickButtonAtIndex(0);
        stage.media.cameraAvailable = true;
        stage.media.answer.image = picture(400, 300);
        // The button's action depends on the list: while it is empty a picture is taken, and once
        // it holds a photo the same call opens the wall.
        screen->photoBtnAction();
        QTRY_COMPARE(screen->photoArray()->size(), 1);
        screen->photoBtnAction();
        auto *wall = qobject_cast<ParkingPhoneViewController *>(stage.nav->topViewController());
        QVERIFY(wall);
        wall->editBtn()->click();
        wall->photoButtons().at(0)->click();
        wall->cancelBtn()->click();
        // The wall deleted from the meter's own list. The copy under "photo" in infoDict() must
        // follow, since it would otherwise bring the deleted photo back into the next record.
        QVERIFY(screen->photoArray()->isEmpty());
        QCOMPARE(screen->infoDict().value(u"photo"_s).value<QList<QImage>>().size(), 0);
        // The last photo gone, the timer's photo button shows the camera again.
        QCOMPARE(screen->photoButton()->imageForState(Button::Normal).toImage(),
                 Fenwold::Image::pixmapNamed(u"q720_tools_parking_timer_camera"_s).toImage());
    }

    void pager()
    {
        Stage stage;
        QList<QImage> five;
        for (int i = 0; i < 5; ++i)
            five << picture(40, 30);
        // "curNumber" counts from 0, so 2 shows the third of the five photos.
        auto *arrayPager = stage.push<ShowAlbumViewController>(
            u"ShowAlbumViewController"_s, {{u"photos"_s, QVariant::fromValue(five)}, {u"curNumber"_s, 2}});
        QVERIFY(arrayPager);
        QCOMPARE(arrayPager->title(), u"3 / 5"_s);

        // vCard mode over a loopback server: the second photo fails.
        stage.api.setHandler([](const RecordedRequest &r) {
            if (!r.path.endsWith(u"/p/1"_s))
                return FakeReply::html(404, "<html>not found</html>");
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            picture(20, 20, Qt::green).save(&buffer, "PNG");
            return FakeReply::raw(png, "image/png");
        });
        // Builds a vCard with four photo addresses, /p/1 to /p/4, on the fake server, so the
        // downloads go through real requests.
        QString album = u"<vCard xmlns='vcard-temp'><ALBUM>"_s;
        for (int i = 1; i <= 4; ++i)
            album += u"<PHOTO><URL>%1/p/%2</URL></PHOTO>"_s.arg(stage.api.baseUrl().toString()).arg(i);
        album += u"</ALBUM></vCard>"_s;
        QCOMPARE(ShowAlbumViewController::albumUrlsOfVCard(album).size(), 4);
        auto *vCardPager = stage.push<ShowAlbumViewController>(
            u"ShowAlbumViewController"_s, {{u"vCard"_s, album}, {u"albumNumber"_s, 4}, {u"curNumber"_s, 0}});
        QVERIFY(vCardPager && vCardPager->isVCardMode());
        QCOMPARE(vCardPager->title(), u"1 / 4"_s);
        auto *first = qobject_cast<ZoomablePhotoView *>(vCardPager->pageView()->pageArray().value(0));
        QVERIFY(first);
        // The image arrives after the page has been built, so the colour is awaited and not read
        // once.
        QTRY_COMPARE(first->image().pixel(0, 0), QColor(Qt::green).rgb());
        vCardPager->pageView()->setDisplayPage(1);
        QTRY_VERIFY(stage.toasts().contains(u"下载图片失败"_s));
        // The failed page keeps its placeholder.
        auto *failed = qobject_cast<ZoomablePhotoView *>(vCardPager->pageView()->pageArray().value(1));
        QVERIFY(failed);
        QCOMPARE(failed->image(), Fenwold::Image::imageNamed(u"defaultImagePic"_s));
    }
};

VELMOR_TEST_MAIN(TestParkingTimer)
#include "tst_parking_timer.moc"
