/*
 * Drives the accident report screen through its own widgets, with fake map, geocoder and media
 * picker and a scripted server, and checks what it shows and what it sends. Apart from the scaling
 * test, a test builds a Stage of its own, which logs a user in and fills a table of replies by
 * command; the test changes replies or device answers, opens the screen and acts on it. The order
 * matters: replies for the opening requests must be in place before open(), and results are read
 * after waiting for the request concerned. Animations are stepped by advancing the stage's clock,
 * while answers that arrive through the event loop are polled for.
 */
#include "AlertView.h"
#include "Button.h"
#include "FakeDevices.h"
#include "FakeLocation.h"
#include "FakeMapView.h"
#include "FenwoldScreen.h"
#include "ImageView.h"
#include "KZImageView.h"
#include "KZPlaceHolderTextView.h"
#include "Label.h"
#include "MapUserLocationFeed.h"
#include "MyAnnotation.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "ReportDangerousViewController.h"
#include "SOSAnnotation.h"
#include "ScreenRegistry.h"
#include "ScreenStage.h"
#include "ScrollView.h"
#include "TestMain.h"
#include "TextField.h"
#include "URLButton.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace {

// The initialiser of this constant does the registering, so the name is known before Stage::open()
// asks the registry for it. The returned true just gives the constant a value to hold.
const bool rootRegistered = [] {
    ScreenRegistry::registerScreen(u"ReportRoot"_s, [](const QVariantMap &) { return new BaseViewController; });
    return true;
}();

// The answer to vehicleDangerDetail for a report already stored. Name, plate, policy and phone
// differ from the login and vehicle set up in Stage, so a filled field shows which source it came
// from. The occurrence time is 10:00 and the report time 10:05, which keeps those two apart as
// well.
QJsonObject stateReply(int status)
{
    return {{"result", 0},
            {"detail", QJsonObject{{"status", status}, {"realName", "王五"}, {"lpno", "京B12345"}, {"insuranceId", "P9"},
                                   {"mobilePhone", "13912345678"}, {"address", "北京市朝阳区"},
                                   {"occurTime", "2026-12-01 10:00"}, {"reportTime", "2026-12-01 10:05"},
                                   {"detail", "追尾"}, {"latitude", "39.95"}, {"longitude", "116.45"},
                                   {"photoUrls", "http://127.0.0.1:1/a.jpg;http://127.0.0.1:1/b.jpg"},
                                   {"dangerTime", "2026-12-01 10:05"}}}};
}

// The answer to serviceObjsRealTrack with a single object. Its policy number is PN2026 while the
// Stage vehicle starts with PN2025, so the form reveals whether the refreshed vehicle reached it.
QJsonObject trackReply(const QString &objId, double lat, double lon)
{
    return {{"result", 0},
            {"detail", QJsonObject{{"objList", QJsonArray{QJsonObject{{"objId", objId}, {"latitude", lat},
                                                                      {"longitude", lon}, {"policyNo", "PN2026"}}}}}}};
}

// The report over a root screen: a logged-in user with a vehicle at (39.9, 116.4); the server
// answers by command.
struct Stage : VelmorTest::ScreenStage
{
    // Has to be installed before the screen creates its map, because map() casts that map to
    // FakeMapView and would return null for another kind.
    std::unique_ptr<FakeMapView::Installation> maps{FakeMapView::install()};
    FakePositionSource position;
    // Tests set the answers of these fakes before the step that asks for them: places or error
    // before a lookup starts, the picture before the photo button is clicked.
    FakeReverseGeocoder geocoder;
    FakeMediaPicker media;
    // Looked up afresh on each request, so inserting an entry between two actions changes the
    // later answer. A command without an entry is answered with a bare result 0.
    QHash<QString, QJsonObject> replies;
    // The stage does not delete the screen itself; the pointer turns null when the screen goes. It
    // is also null until open() has created the screen.
    QPointer<ReportDangerousViewController> screen;
    VehiclePtr vehicle = std::make_shared<Vehicle>();

    // The vehicle is filled in either way, but becomes the user's current one only when
    // withVehicle is true. mapRules() passes false to start without a selection.
    explicit Stage(bool withVehicle = true)
    {
        // The feed is one shared instance that outlives a stage. It is cleared here and again in
        // the destructor, so a phone position from one test cannot steer the map in the next.
        MapUserLocationFeed::instance().clear();
        SigninDetail sign;
        sign.userId = u"100238"_s;
        sign.realName = u"张三"_s;
        sign.mobile = u"13800138000"_s;
        user->setSignData(sign);
        vehicle->objId = u"V1"_s;
        vehicle->lpno = u"京A12345"_s;
        vehicle->policyNo = u"PN2025"_s;
        // These are float literals, so the widened value is about 39.9000015 and not 39.9.
        // Coordinate checks therefore compare with double(39.9f).
        vehicle->latitude = 39.9f;
        vehicle->longitude = 116.4f;
        if (withVehicle)
            user->setCurSelectedVechile(vehicle);
        replies.insert(u"vehicleDangerDetail"_s, stateReply(2));
        replies.insert(u"serviceObjsRealTrack"_s, trackReply(u"V1"_s, 39.91, 116.41));
        replies.insert(u"saveFile"_s, QJsonObject{{"result", 0}, {"detail", QJsonObject{{"fileUrl", "u"}}}});
        replies.insert(u"vehicleReportDanger"_s, QJsonObject{{"result", 0}});
        api.setHandler([this](const RecordedRequest &r) {
            QJsonObject reply = replies.value(r.cmd(), QJsonObject{{"result", 0}});
            // For saveFile the table only decides between success and failure. With result 0 the
            // reply is replaced by a numbered address, so three uploads in a row give 1.jpg, 2.jpg
            // and 3.jpg. With a non-zero result the entry is sent unchanged and no number is used
            // up.
            if (r.cmd() == u"saveFile"_s && reply.value("result").toInt() == 0)
                reply = QJsonObject{{"result", 0},
                                    {"detail", QJsonObject{{"fileUrl", u"http://files/%1.jpg"_s.arg(++uploads)}}}};
            return FakeReply::json(reply);
        });
    }
    ~Stage() { MapUserLocationFeed::instance().clear(); }
    int uploads = 0;

    // Shows the root, then pushes the report without animation. It returns without waiting for the
    // server's answers, so callers wait before they look at anything the answers fill in. False
    // means the root was not shown or the registry did not give the expected screen type.
    bool open()
    {
        if (!show(ScreenRegistry::create(u"ReportRoot"_s)))
            return false;
        screen = qobject_cast<ReportDangerousViewController *>(ScreenRegistry::create(u"ReportDangerousViewController"_s));
        if (!screen)
            return false;
        nav->pushViewController(screen, false);
        return true;
    }
    // Needs a successful open() first, as it goes through the screen pointer.
    FakeMapView *map() const { return qobject_cast<FakeMapView *>(screen->mapView()); }
    // Waits until no request is open.
    void settle() { QTest::qWaitFor([&] { return api.inFlight() == 0; }, 3000), QTest::qWait(60); }
    // The editable form after its two answers.
    bool openEditable()
    {
        if (!open())
            return false;
        // The result is dropped because the call is here for its wait. Without it, settle() could
        // find nothing in flight and return before the position request had gone out.
        sent(u"serviceObjsRealTrack"_s);
        settle();
        // Despite the name, this is already true on a fresh editable form, before a place has been
        // confirmed. storedReport() expects false, so it tells the two kinds of form apart.
        return screen->isChosedangerousAddress();
    }
    void confirmAt(MapCoordinate place)
    {
        // The map must be moved before the click, since the place that counts is the map's centre
        // at the moment of the click. The button exists on the editable form only; once a place is
        // confirmed, submissionAndPhotos() selects the pin before it confirms another.
        map()->simulateUserRegionChange(MapRegion(place.latitude, place.longitude, 0.01, 0.01));
        screen->choseDangerousAddressBtn()->click();
    }
    void addPhoto()
    {
        media.answer.image = QImage(80, 60, QImage::Format_RGB32);
        media.answer.image.fill(Qt::red);
        // There is one delete button per thumbnail, so one more button than before means the
        // upload succeeded and the strip has grown. A timeout is not reported here; it shows up in
        // the caller's own comparison. For an upload meant to fail, this helper would just wait
        // out its three seconds.
        const int before = int(screen->deleteButtons().size());
        screen->btnPhoto()->click();
        QTest::qWaitFor([&] { return screen->deleteButtons().size() > before; }, 3000);
    }
};

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data feeds the slot of the
// same name without that ending, which then runs once per row.
class TestAccidentReport : public QObject
{
    Q_OBJECT

private slots:
    // Status 2: the form prefilled from the login and the refreshed vehicle, the car pin at its
    // new position, both times at the current minute.
    void editableForm()
    {
        Stage stage;
        QVERIFY(stage.openEditable());
        QCOMPARE(stage.screen->title(), u"报 险"_s);
        QCOMPARE(stage.sent(u"vehicleDangerDetail"_s).value(0).params().value("vehicleId").toString(), u"V1"_s);
        QCOMPARE(stage.screen->nameField()->text(), u"张三"_s);
        QCOMPARE(stage.screen->phoneField()->text(), u"13800138000"_s);
        QCOMPARE(stage.screen->lpnoField()->text(), u"京A12345"_s);
        // PN2026 comes from the position answer, which proves that the vehicle was refreshed
        // before the form took its values.
        QCOMPARE(stage.screen->insureNumberField()->text(), u"PN2026"_s);
        // The telephone is a number pad.
        TextField *phone = stage.screen->phoneField();
        QVERIFY(phone->becomeFirstResponder());
        // Puts the cursor behind the text without selecting it, so the keys that follow append and
        // do not replace.
        phone->end(false);
        // Of the three keys only the 1 gets through, which makes the eleven digits twelve. The
        // hyphen and the letter are dropped.
        QTest::keyClicks(phone, u"-1x"_s);
        QCOMPARE(phone->text(), u"138001380001"_s);
        phone->resignFirstResponder();
        // Puts the valid number back after the typing experiment.
        phone->setText(u"13800138000"_s);
        // The description box brings its keyboard-hide bar along.
        QVERIFY(stage.screen->detailView()->becomeFirstResponder());
        QVERIFY(stage.screen->detailView()->inputAccessoryView());
        stage.screen->detailView()->resignFirstResponder();
        QVERIFY(stage.screen->myAnnotation());
        // The answer holds 39.91 as a double, but the position passes through a float on its way
        // to the pin, so the expected value takes the same detour.
        QCOMPARE(stage.screen->myAnnotation()->coordinate(), MapCoordinate(double(39.91f), double(116.41f)));
        const QString minute = stage.clock.now().toString(u"yyyy-MM-dd HH:mm"_s);
        QCOMPARE(stage.screen->happenTime()->text(), minute);
        QCOMPARE(stage.screen->reportTime()->text(), minute);
        QVERIFY(stage.screen->submitDangerrous());
        QVERIFY(!stage.screen->banner());
    }

    // Server refuses the state and the car position: the form is still set up for the vehicle
    // as last known (car pin, map on it, address looked up), and only the position's failure
    // is told.
    void serverRefusesStateAndPosition()
    {
        Stage stage;
        // Set before open(), because the address lookup starts while the screen is being set up.
        stage.geocoder.places = {Placemark{u""_s, u"中国"_s, u"北京市"_s, u"北京市"_s, u"朝阳区"_s, u"建国路"_s, u"8号"_s}};
        stage.replies.insert(u"vehicleDangerDetail"_s, QJsonObject{{"result", 9}, {"resultNote", "系统维护"}});
        // Both refusals carry a note, but with different texts, so the toasts show which of the
        // two was told to the user.
        stage.replies.insert(u"serviceObjsRealTrack"_s, QJsonObject{{"result", 3}, {"resultNote", "车辆不在线"}});
        QVERIFY(stage.open());
        stage.sent(u"serviceObjsRealTrack"_s);
        stage.settle();
        QTRY_VERIFY(stage.toasts().contains(u"车辆不在线"_s));
        QVERIFY(!stage.toasts().contains(u"系统维护"_s));
        QVERIFY(stage.screen->isChosedangerousAddress());
        QVERIFY(stage.screen->myAnnotation());
        // This is the position the vehicle had before the request. The refused answer must leave
        // it alone, and the pin is placed there.
        QCOMPARE(stage.screen->myAnnotation()->coordinate(), MapCoordinate(double(39.9f), double(116.4f)));
        // Exactly one pin: setting the form up after a failure must not add a second car.
        QCOMPARE(stage.map()->annotationsOfType<MyAnnotation>().size(), 1);
        // The expected text joins province, city, district, street and number and leaves the
        // country out. The first name appears twice because province and city are called the same
        // here.
        QTRY_COMPARE(stage.screen->dangerousAddressField()->text(), u"北京市北京市朝阳区建国路8号"_s);
        QVERIFY(stage.screen->choseDangerousAddressBtn());
        QVERIFY(stage.screen->submitDangerrous());
    }

    void storedReport_data()
    {
        // The two rows differ in status alone. Status 1 gives a banner that can be clicked, status
        // 0 one that cannot, and the sentence carries the 10:05 time from the reply, not the 10:00
        // of the accident.
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("survey vehicle dispatched")
            << 1 << true << u"您已于2026-12-01 10:05报险，目前查勘车辆正在前往报险地的途中。点击查看查勘车辆信息."_s;
        QTest::newRow("waiting") << 0 << false << u"您已于2026-12-01 10:05报险，目前查勘车辆未派出，请等待。"_s;
    }
    void storedReport()
    {
        QFETCH(int, status);
        QFETCH(bool, enabled);
        QFETCH(QString, sentence);
        Stage stage;
        stage.replies.insert(u"vehicleDangerDetail"_s, stateReply(status));
        QVERIFY(stage.open());
        // The banner is built once the state answer has arrived, so it is polled for; the plain
        // checks below rely on it being there.
        QTRY_VERIFY(stage.screen->banner());
        QVERIFY(!stage.screen->isChosedangerousAddress());
        QCOMPARE(stage.screen->vechicleStateTitle()->text(), sentence);
        QCOMPARE(stage.screen->banner()->isEnabled(), enabled);
        QCOMPARE(stage.screen->nameField()->text(), u"王五"_s);
        QVERIFY(!stage.screen->nameField()->isEnabled());
        QCOMPARE(stage.screen->happenTime()->text(), u"2026-12-01 10:00"_s);
        // isVisibleTo asks whether the button would show if the view did, so the check does not
        // depend on the window being on screen.
        QVERIFY(!stage.screen->btnPhoto()->isVisibleTo(stage.screen->view()));
        QVERIFY(stage.screen->photoImgBgView());
        // The reply holds two addresses in one string, joined by a semicolon; two image views show
        // that it was split.
        QCOMPARE(stage.screen->photoImgBgView()->findChildren<KZImageView *>().size(), 2);
        QCOMPARE(stage.map()->annotationsOfType<SOSAnnotation>().size(), 1);
        QVERIFY(!stage.screen->choseDangerousAddressBtn());
        if (enabled) {
            // Only the clickable row goes on to the vehicle details. The waiting row ends with the
            // check that its banner is disabled.
            stage.screen->banner()->click();
            QVERIFY(ScreenRegistry::isScreen(stage.nav->topViewController(), u"SOSVehicleDetailViewController"_s));
            // Read as a Qt property by name, so this file needs no header for the target screen.
            QCOMPARE(stage.nav->topViewController()->property("sosDataType").toInt(), 2);
        }
    }

    void pushBannerAndStoredStrip()
    {
        Stage stage;
        QVERIFY(stage.openEditable());
        // The posted text itself becomes the banner's title. The next line checks without polling,
        // so the screen has to react within the call to post().
        NotificationCenter::defaultCenter().post(NotificationName::sos_risk_sucess, u"您的报险已受理"_s);
        QVERIFY(stage.screen->banner() && stage.screen->banner()->isEnabled());
        QCOMPARE(stage.screen->vechicleStateTitle()->text(), u"您的报险已受理"_s);
        // A pushed message adds the banner but must not turn the form into a stored report.
        QVERIFY(stage.screen->isChosedangerousAddress());
        QStringList six;
        for (int i = 0; i < 6; ++i)
            six << u"http://127.0.0.1:1/%1.jpg"_s.arg(i);
        // Calls the strip builder directly with six pictures. The add button disappears at five,
        // as fiveAndDelete() shows, but a stored report must show what the server lists and not
        // stop at that number.
        stage.screen->createSOSImgView(six);
        QCOMPARE(stage.screen->photoImgBgView()->findChildren<KZImageView *>().size(), 6);
    }

    void checks_data()
    {
        // Each failing row spoils one thing and keeps the rest valid, so the toast can be traced
        // to a single rule. The plate rows show the boundary: six characters are refused, the
        // seven of the other rows pass.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("plate");
        QTest::addColumn<QString>("policy");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QString>("toast");
        QTest::newRow("no name") << "" << "京A12345" << "P1" << "13800138000" << true << "请输入姓名";
        QTest::newRow("space in name") << "张 三" << "京A12345" << "P1" << "13800138000" << true << "报案人内不能含特殊字符";
        QTest::newRow("middle dot in name") << "阿·杰" << "京A12345" << "P1" << "13800138000" << true << "报案人内不能含特殊字符";
        QTest::newRow("no plate") << "张三" << "" << "P1" << "13800138000" << true << "请输入车牌号";
        QTest::newRow("six-character plate") << "张三" << "京A1234" << "P1" << "13800138000" << true << "请输入正确的车牌号";
        QTest::newRow("no policy") << "张三" << "京A12345" << "" << "13800138000" << true << "请输入保单号";
        QTest::newRow("hyphen in policy") << "张三" << "京A12345" << "P-1" << "13800138000" << true << "保单号码为字母或数字";
        QTest::newRow("no phone") << "张三" << "京A12345" << "P1" << "" << true << "请输入电话号码";
        QTest::newRow("bad phone") << "张三" << "京A12345" << "P1" << "12800138000" << true << "请输入正确手机号码格式";
        QTest::newRow("place not confirmed") << "张三" << "京A12345" << "P1" << "13800138000" << false << "请点击地图图标，确定出险地点";
        QTest::newRow("all good") << "张三" << "京A12345" << "P1" << "13800138000" << true << "";
    }
    void checks()
    {
        QFETCH(QString, name);
        QFETCH(QString, plate);
        QFETCH(QString, policy);
        QFETCH(QString, phone);
        QFETCH(bool, confirm);
        QFETCH(QString, toast);
        Stage stage;
        QVERIFY(stage.openEditable());
        stage.screen->nameField()->setText(name);
        stage.screen->lpnoField()->setText(plate);
        stage.screen->insureNumberField()->setText(policy);
        stage.screen->phoneField()->setText(phone);
        // Skipped for one row, which leaves the place as the single thing missing.
        if (confirm)
            stage.confirmAt(MapCoordinate(39.9, 116.4));
        // checkForm() returns the message without sending anything. submit() is then run on the
        // same input, so both the verdict and its effect are tested.
        QCOMPARE(stage.screen->checkForm(), toast);
        stage.screen->submit();
        if (!toast.isEmpty()) {
            QVERIFY(stage.toasts().contains(toast));
            // The absence of a request cannot be polled for, so the event loop gets a short while
            // in which a wrongly sent one would be recorded.
            QTest::qWait(50);
            QVERIFY(stage.api.requestsForCmd(u"vehicleReportDanger"_s).isEmpty());
        } else {
            QCOMPARE(stage.sent(u"vehicleReportDanger"_s).size(), 1);
        }
    }

    // Photos in strip order; the confirmed place's coordinates; a failed upload or submission
    // keeps everything entered.
    void submissionAndPhotos()
    {
        Stage stage;
        QVERIFY(stage.openEditable());
        for (int i = 0; i < 3; ++i)
            stage.addPhoto();
        // The numbers come from the handler's upload counter, so this order also shows that the
        // strip follows the order of the uploads.
        QCOMPARE(stage.screen->photoUrls(),
                 (QStringList{u"http://files/1.jpg"_s, u"http://files/2.jpg"_s, u"http://files/3.jpg"_s}));
        const QJsonObject upload = stage.sent(u"saveFile"_s).value(0).params();
        QCOMPARE(upload.value("fileType").toString(), u"jpg"_s);
        QCOMPARE(upload.value("filePath").toString(), u"/upload/vovivir/"_s);
        const QString content = upload.value("fileContent").toString();
        // The content is base64 in its URL-safe alphabet, where - and _ take the place of + and /,
        // and it is not broken into lines. Decoding it as a JPEG on the next line shows that a
        // whole picture was sent.
        QVERIFY(!content.contains(u'+') && !content.contains(u'/') && !content.contains(u'\n'));
        QVERIFY(!QImage::fromData(QByteArray::fromBase64(content.toLatin1(), QByteArray::Base64UrlEncoding), "JPEG").isNull());
        // Delete buttons stand in strip order, so index 1 is the second photo. Its address has to
        // leave the list together with its thumbnail, or a deleted picture would still be
        // submitted.
        stage.screen->canclePhotoBtn(stage.screen->deleteButtons().at(1));
        QCOMPARE(stage.screen->photoUrls(), (QStringList{u"http://files/1.jpg"_s, u"http://files/3.jpg"_s}));
        // The former third photo must move up into slot 1, which the deleted one left. The
        // button's parent is the thumbnail itself, so its frame can be compared directly.
        QCOMPARE(stage.screen->scrollView()->contentFrame(stage.screen->deleteButtons().at(1)->parentWidget()),
                 QRectF(ReportDangerousViewController::thumbnailFrame(1)));

        stage.screen->insureNumberField()->setText(u"P1"_s);
        stage.screen->detailView()->setText(u"侧面刮擦"_s);
        stage.confirmAt(MapCoordinate(39.123456, 116.654321));
        // Moved after confirming: the confirmed place is still the one sent.
        stage.map()->simulateUserRegionChange(MapRegion(40.5, 117.5, 0.01, 0.01));
        // Refuses the first submission. The lines after submit() check that the policy number and
        // both photos survive it.
        stage.replies.insert(u"vehicleReportDanger"_s, QJsonObject{{"result", 5}, {"resultNote", "服务忙"}});
        stage.screen->submit();
        QJsonObject params = stage.sent(u"vehicleReportDanger"_s).value(0).params();
        QCOMPARE(params.value("photoUrls").toString(), u"http://files/1.jpg;http://files/3.jpg"_s);
        // Coordinates travel as text with six decimals, so 39.123456 keeps all its digits and 31.2
        // becomes 31.200000 further down.
        QCOMPARE(params.value("userLatitude").toString(), u"39.123456"_s);
        QCOMPARE(params.value("userLongitude").toString(), u"116.654321"_s);
        QCOMPARE(params.value("detail").toString(), u"侧面刮擦"_s);
        QTRY_VERIFY(stage.toasts().contains(u"服务忙"_s));
        QCOMPARE(stage.screen->insureNumberField()->text(), u"P1"_s);
        QCOMPARE(stage.screen->photoUrls().size(), 2);
        // This control exists on a fresh form, as editableForm() checks, and is gone once a place
        // has been confirmed.
        QVERIFY(!stage.screen->submitDangerrous());

        // A failed upload keeps everything too.
        stage.replies.insert(u"saveFile"_s, QJsonObject{{"result", 7}, {"resultNote", "上传失败"}});
        stage.media.answer.image = QImage(80, 60, QImage::Format_RGB32);
        // Clicked directly and not through addPhoto(), because no new delete button will appear.
        // The toast is the sign that the attempt is over.
        stage.screen->btnPhoto()->click();
        QTRY_VERIFY(stage.toasts().contains(u"上传失败"_s));
        QCOMPARE(stage.screen->photoUrls().size(), 2);
        QCOMPARE(stage.screen->detailView()->text(), u"侧面刮擦"_s);

        // Confirming again sends the new place.
        stage.replies.insert(u"saveFile"_s, QJsonObject{{"result", 0}});
        // Selecting the pin of the confirmed place takes the confirmation back and brings the
        // control checked below into view again, so a new place can be chosen.
        stage.map()->selectAnnotation(stage.map()->annotationsOfType<SOSAnnotation>().value(0));
        QVERIFY(stage.screen->submitDangerrous());
        stage.confirmAt(MapCoordinate(31.2, 121.5));
        stage.replies.insert(u"vehicleReportDanger"_s, QJsonObject{{"result", 0}});
        stage.screen->submit();
        // The refused submission was recorded as well, so the new one is the second request, at
        // index 1.
        params = stage.sent(u"vehicleReportDanger"_s, 2).value(1).params();
        QCOMPARE(params.value("userLatitude").toString(), u"31.200000"_s);
    }

    // A thumbnail's picture fades its full-screen preview in over 0.5 s; a tap on the preview once
    // it stands fades it out again, and it leaves the screen.
    void photoPreviewFades()
    {
        Stage stage;
        QVERIFY(stage.openEditable());
        stage.addPhoto();
        QWidget *thumbnail = stage.screen->deleteButtons().value(0)->parentWidget();
        // Direct children only, so that an image view nested deeper in the thumbnail is not taken
        // for the picture.
        ImageView *picture = thumbnail->findChildren<ImageView *>(Qt::FindDirectChildrenOnly).value(0);
        // The preview is searched for from the window and by object name. It already exists,
        // hidden, once the photo has been added.
        const QList<ImageView *> previews = stage.window.findChildren<ImageView *>(u"photoPreview"_s);
        QVERIFY(picture && previews.size() == 1);
        ImageView *preview = previews.first();
        QVERIFY(!preview->isVisible());

        QTest::mouseClick(picture, Qt::LeftButton);
        QVERIFY(preview->isVisible() && !preview->image().isNull());
        QCOMPARE(preview->geometry(), QRect(0, 64, stage.screen->view()->width(), stage.screen->view()->height()));
        stage.clock.advance(ReportDangerousViewController::kPreviewFadeMsec / 2);
        // The wide range accepts any reasonable easing curve; it only has to be clearly between
        // start and end at half time.
        QVERIFY2(preview->alpha() > 0.2 && preview->alpha() < 0.8, qPrintable(QString::number(preview->alpha())));
        QTest::mouseClick(preview, Qt::LeftButton); // not yet standing: the tap does nothing
        // Had the early tap started a fade-out, the second half would not end at full opacity.
        stage.clock.advance(ReportDangerousViewController::kPreviewFadeMsec / 2);
        QCOMPARE(preview->alpha(), 1.0);

        QTest::mouseClick(preview, Qt::LeftButton);
        stage.clock.advance(ReportDangerousViewController::kPreviewFadeMsec / 2);
        // The preview has to stay visible while it fades and is hidden only when the time is up;
        // hiding it at the tap would cut the animation off.
        QVERIFY(preview->isVisible());
        QVERIFY2(preview->alpha() > 0.2 && preview->alpha() < 0.8, qPrintable(QString::number(preview->alpha())));
        stage.clock.advance(ReportDangerousViewController::kPreviewFadeMsec / 2);
        QCOMPARE(preview->alpha(), 0.0);
        QVERIFY(!preview->isVisible());
    }

    void fiveAndDelete()
    {
        Stage stage;
        QVERIFY(stage.openEditable());
        for (int i = 0; i < 5; ++i)
            stage.addPhoto();
        QCOMPARE(stage.screen->deleteButtons().size(), 5);
        // The fifth photo hides the add button, and deleting any one must bring it back.
        QVERIFY(!stage.screen->btnPhoto()->isVisibleTo(stage.screen->view()));
        stage.screen->canclePhotoBtn(stage.screen->deleteButtons().at(2));
        QVERIFY(stage.screen->btnPhoto()->isVisibleTo(stage.screen->view()));
        // Four photos occupy slots 0 to 3, so the button belongs in slot 4, right behind the last
        // one.
        QCOMPARE(stage.screen->scrollView()->contentFrame(stage.screen->btnPhoto()),
                 QRectF(ReportDangerousViewController::addButtonFrame(4)));
        // Without a camera the click ends in an alert. The button is used here after a deletion,
        // so it is shown and can be pressed.
        stage.media.cameraAvailable = false;
        stage.screen->btnPhoto()->click();
        QVERIFY(stage.alert());
        QCOMPARE(stage.alert()->title(), u"您的设备不支持照相机"_s);
    }

    void scaling_data()
    {
        QTest::addColumn<QSize>("stored");
        QTest::addColumn<int>("tag");
        QTest::addColumn<int>("own"); // the picture's own orientation
        QTest::addColumn<QSizeF>("size");
        // In the tagged rows the longer side ends at 1024: 3264 x 2448 shrinks by 1024/3264 to
        // 1024 x 768, and tag 6 turns that into 768 x 1024. Smaller pictures are enlarged by the
        // same rule, so 500 x 400 grows by 2.048 to 1024 x 819.2.
        QTest::newRow("3264x2448 tag 6") << QSize(3264, 2448) << 6 << 6 << QSizeF(768, 1024);
        QTest::newRow("3264x2448 tag 1") << QSize(3264, 2448) << 1 << 1 << QSizeF(1024, 768);
        QTest::newRow("500x400 tag 1 enlarged") << QSize(500, 400) << 1 << 1 << QSizeF(1024, 819.2);
        QTest::newRow("square tag 3") << QSize(600, 600) << 3 << 3 << QSizeF(1024, 1024);
        QTest::newRow("mirrored tag 2") << QSize(800, 600) << 2 << 2 << QSizeF(1024, 768);
        QTest::newRow("mirrored tag 5 turns") << QSize(800, 600) << 5 << 5 << QSizeF(768, 1024);
        // Without a tag the stored width becomes 1024, whichever side is longer.
        QTest::newRow("no tag, portrait, up") << QSize(400, 500) << 0 << 1 << QSizeF(1024, 1280);
        QTest::newRow("no tag, landscape, down mirrored") << QSize(500, 400) << 0 << 4 << QSizeF(1024, 819.2);
        QTest::newRow("no tag, on its side") << QSize(800, 600) << 0 << 6 << QSizeF(768, 1024);
        // The scaling uses the stored width before the turn: 400 becomes 1024 by a factor of 2.56,
        // 500 becomes 1280, and lying on its side the result is 1280 x 1024.
        QTest::newRow("no tag, portrait on its side") << QSize(400, 500) << 0 << 8 << QSizeF(1280, 1024);
    }
    void scaling()
    {
        QFETCH(QSize, stored);
        QFETCH(int, tag);
        QFETCH(int, own);
        QFETCH(QSizeF, size);
        const QSizeF actual = ReportDangerousViewController::scaledSize(stored, tag, own);
        QVERIFY2(qAbs(actual.width() - size.width()) < 1e-3 && qAbs(actual.height() - size.height()) < 1e-3,
                 qPrintable(u"%1 x %2"_s.arg(actual.width()).arg(actual.height())));
        // A smaller picture of the same shape is drawn at that size, in whole pixels.
        QImage picture(stored / 2, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        // Halving keeps the shape, so the target stays the same. A height of 819.2 is rounded to
        // 819 pixels.
        QCOMPARE(ReportDangerousViewController::scaleImage(picture, tag, own).size(), size.toSize());
    }

    // Times in the future are refused; the typing limits refuse single characters only.
    void timesAndLimits()
    {
        Stage stage;
        QVERIFY(stage.openEditable());
        const QString before = stage.screen->happenTime()->text();
        // One minute ahead of the stage's clock is refused, and the refusal must leave the field
        // as it was.
        stage.screen->happenTimeSelected(stage.clock.now().addSecs(60));
        QVERIFY(stage.toasts().contains(u"设置的时间必须小于当前时间"_s));
        QCOMPARE(stage.screen->happenTime()->text(), before);
        stage.screen->reportTimeSelected(stage.clock.now().addSecs(120));
        QVERIFY(stage.toasts().contains(u"设置时间必须小于等于当前时间"_s));
        // The present moment itself is accepted as a report time; the limit includes it.
        stage.screen->reportTimeSelected(stage.clock.now());
        QCOMPARE(stage.screen->reportTime()->text(), stage.clock.now().toString(u"yyyy-MM-dd HH:mm"_s));

        // Typed as a user types: one character more is taken up to 32; a paste and a deletion
        // are taken beyond.
        TextField *name = stage.screen->nameField();
        name->setText(QString(31, u'a'));
        name->setCursorPosition(31);
        // The 32nd character is still taken, and the 33rd, typed next, is dropped without changing
        // the text.
        QTest::keyClick(name, Qt::Key_B);
        QCOMPARE(name->text(), QString(31, u'a') + u'b');
        QTest::keyClick(name, Qt::Key_C);
        QCOMPARE(name->text(), QString(31, u'a') + u'b');
        // Two characters arrive in one piece and pass the limit, which gives 34. Backspace must
        // still work from there, otherwise a text that is too long could not be shortened by hand.
        name->insert(u"李四"_s);
        QCOMPARE(name->text().size(), 34);
        QTest::keyClick(name, Qt::Key_Backspace);
        QCOMPARE(name->text().size(), 33);
        stage.screen->detailView()->setText(QString(256, u'a'));
        // Asks the handler directly about one more character behind 256, replacing nothing. The
        // description's limit is thus checked without typing.
        QVERIFY(!stage.screen->textViewShouldChangeTextInRangeReplacementText(stage.screen->detailView(), 256, 0, u"b"_s));
    }

    // Editing scrolls the form up over 0.3 s (a field less far than the description on the tall
    // screen); the keyboard going resizes the scroll view over 0.3 s.
    void keyboardScrolling()
    {
        Stage stage;
        QVERIFY(stage.openEditable());
        ScrollView *scroll = stage.screen->scrollView();
        QWidget *v = stage.screen->view();
        // The expected offsets depend on this screen size: 130 for a field and 350 for the
        // description when it matches, 160 and 430 otherwise.
        const bool tall = Fenwold::Screen::currentModePixels() == QSize(640, 1136);
        const qreal fieldY = tall ? 130 : 160;
        // The editing handlers are called directly, so the test needs neither focus nor a real
        // keyboard. The content size changes at once and only the offset is animated.
        stage.screen->textFieldDidBeginEditing(stage.screen->nameField());
        QCOMPARE(scroll->contentSize(), QSizeF(v->width(), 600));
        stage.clock.advance(ReportDangerousViewController::kKeyboardScrollMsec / 2);
        QVERIFY2(scroll->contentOffset().y() > 0 && scroll->contentOffset().y() < fieldY,
                 qPrintable(QString::number(scroll->contentOffset().y())));
        stage.clock.advance(ReportDangerousViewController::kKeyboardScrollMsec / 2);
        QCOMPARE(scroll->contentOffset().y(), fieldY);
        stage.screen->textViewDidBeginEditing(stage.screen->detailView());
        stage.clock.advance(ReportDangerousViewController::kKeyboardScrollMsec);
        QCOMPARE(scroll->contentOffset().y(), tall ? 350.0 : 430.0);

        const int before = scroll->height();
        stage.screen->keyboardWillHide();
        QCOMPARE(scroll->contentSize(), QSizeF(v->width(), v->height() + 340));
        stage.clock.advance(ReportDangerousViewController::kKeyboardScrollMsec / 2);
        // Taken halfway, the height must have left its old value without having reached the new
        // one; a jump to the end would fail here.
        QVERIFY2(scroll->height() > before && scroll->height() < v->height() + 44, qPrintable(QString::number(scroll->height())));
        stage.clock.advance(ReportDangerousViewController::kKeyboardScrollMsec / 2);
        QCOMPARE(scroll->geometry(), QRect(0, 0, v->width(), v->height() + 44));
    }

    // No vehicle and no phone position: the country view. A geocoder error writes its text; a
    // newer lookup cancels the older one.
    void mapRules()
    {
        {
            // The inner block ends this stage before the second one is built. Both use the shared
            // position feed, which a stage clears when it is destroyed, so they must not overlap.
            Stage stage(false);
            QVERIFY(stage.open());
            stage.settle();
            stage.screen->submitDangerousLocation(); // without a vehicle nothing happens
            // A vehicle with nothing filled in is now selected, so there is still no usable
            // position and the map falls back to a centre of 30, 105. Only the centre is compared,
            // not the span.
            stage.user->setCurSelectedVechile(std::make_shared<Vehicle>());
            stage.screen->submitDangerousLocation();
            const MapRegion region = stage.map()->lastRequestedRegion();
            QVERIFY(qAbs(region.center.latitude - 30.0) < 1e-9 && qAbs(region.center.longitude - 105.0) < 1e-9);
        }
        Stage stage;
        stage.geocoder.error = KZError(u"offline"_s, 1);
        QVERIFY(stage.openEditable());
        QTRY_COMPARE(stage.screen->dangerousAddressField()->text(), u"无法获得地址信息"_s);
        stage.geocoder.error = KZError();
        stage.geocoder.places = {Placemark{u""_s, u"中国"_s, u"北京市"_s, u"北京市"_s, u"海淀区"_s, u"中关村大街"_s, u"1号"_s}};
        // Opening the form starts lookups of its own, so cancellations are counted from here and
        // not from zero.
        const int before = int(stage.geocoder.cancelled.size());
        stage.screen->GeocoderLocation(MapCoordinate(39.9, 116.3));
        // Follows the first call without the event loop running in between, so the older lookup is
        // still open and must be cancelled.
        stage.screen->GeocoderLocation(MapCoordinate(39.8, 116.2));
        QCOMPARE(stage.geocoder.cancelled.size(), before + 1);
        QTRY_COMPARE(stage.screen->dangerousAddressField()->text(), u"北京市北京市海淀区中关村大街1号"_s);
        // Both lookups would return the same place, so the text alone cannot tell them apart. The
        // last recorded request shows that the newer coordinate was the one asked for.
        QCOMPARE(stage.geocoder.requests.last(), GeoCoordinate(39.8, 116.2));
    }
};

// The class with Q_OBJECT lives in this source file, so its generated moc code is included after
// it.
VELMOR_TEST_MAIN(TestAccidentReport)
#include "tst_accident_report.moc"
