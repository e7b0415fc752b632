// The own car-friend profile, its field editor and the chat settings tab, with FakeMediaPicker,
// FakeClock and FakeApiServer as the chat file service.
#include "ActionSheet.h"
#include "AlertView.h"
#include "AppRig.h"
#include "AppSettings.h"
#include "AppWindow.h"
#include "Button.h"
#include "FakeClock.h"
#include "FakeDevices.h"
#include "InteractionController.h"
#include "NavigationController.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "ProfilesViewController.h"
#include "ScreenRegistry.h"
#include "ScreenTestHelpers.h"
#include "Session.h"
#include "SettingViewController.h"
#include "ShowAlbumViewController.h"
#include "TestMain.h"
#include "UserData.h"
#include "UserinfoChangeController.h"
#include "XmppvCardTempModule.h"

#include <QBuffer>
#include <QImageReader>
#include <QJsonDocument>

using namespace VelmorTest;

namespace {

XMPPvCardTemp ownvCard(int photos, int vehicles)
{
    XMPPvCardTemp vCard = XMPPvCardTemp::vCardTemp();
    vCard.setNickname(QStringLiteral("老司机"));
    vCard.setSignature(XMPPvCardTemp::defaultSignature());
    for (int i = 0; i < photos; ++i)
        vCard.addPhoto(XMPPvCardPhoto::newPhotoWith(QStringLiteral("http://127.0.0.1/p%1.jpg").arg(i),
                                                   QStringLiteral("http://127.0.0.1/t%1.jpg").arg(i)));
    for (int i = 0; i < vehicles; ++i) {
        XMPPvCardVehicle v = XMPPvCardVehicle::newVehicle();
        v.setVehicleId(QStringLiteral("v%1").arg(i));
        v.setLpno(QStringLiteral("京A%1").arg(i));
        vCard.addVehicle(v);
    }
    return vCard;
}

// Makes `vCard` the session's own vCard, as if it had come from the server.
void arrive(const XMPPvCardTemp &vCard)
{
    InteractionController &chat = InteractionController::sharedInteractionController();
    emit chat.xmppvCardTempModule()->vCardArrived(chat.myJID().bareJID(), vCard);
}

QStringList photoUrls(const XMPPvCardTemp &vCard)
{
    QStringList urls;
    for (const XMPPvCardPhoto &p : vCard.album().value_or(QList<XMPPvCardPhoto>()))
        urls << p.photoUrl();
    return urls;
}

ActionSheet *shownSheet()
{
    for (ActionSheet *s : AppWindow::keyWindow()->findChildren<ActionSheet *>())
        if (s->isPanelVisible())
            return s;
    return nullptr;
}

struct Rig : AppRig
{
    FakeMediaPicker picker;
    Rig()
    {
        AppSettings::instance().setOverride(QStringLiteral("chat/host"), QStringLiteral("127.0.0.1"));
        AppSettings::instance().setOverride(QStringLiteral("chat/webPort"), int(api.port()));
    }
    ~Rig()
    {
        InteractionController::sharedInteractionController().setRootNavController(nullptr);
        app.reset();
    }
    // Logged in as "wanglei88" (the chat address's user part), then named `userName`.
    bool loginAs(const QString &userName)
    {
        if (!loggedIn(Qt::ApplicationActive))
            return false;
        Session::current()->setUserName(userName);
        return true;
    }
    template <class Screen> Screen *open(const QString &name, const QVariantMap &arguments = {})
    {
        auto *screen = qobject_cast<Screen *>(ScreenRegistry::create(name, arguments));
        if (screen)
            app->homeNavController()->pushViewController(screen, false);
        QCoreApplication::processEvents();
        return screen;
    }
};

} // namespace

class TestOwnProfile : public QObject
{
    Q_OBJECT
private slots:
    void editorModes()
    {
        Rig rig;
        QVERIFY(rig.loginAs(QStringLiteral("wanglei88")));
        XMPPvCardTemp vCard = ownvCard(0, 3);
        vCard.setGender(0);
        arrive(vCard);
        int posted = 0;
        QObject observer;
        NotificationCenter::defaultCenter().addObserver(&observer, QString(NotificationName::refreshInteractionUserinfo),
                                                        [&posted](const Notification &) { ++posted; });

        auto *nick = rig.open<UserinfoChangeController>(QStringLiteral("UserinfoChangeController"), {{"changeType", "昵称"}});
        QCOMPARE(nick->title(), QStringLiteral("修改昵称"));
        QCOMPARE(nick->nickNameField()->text(), QStringLiteral("老司机"));
        nick->nickNameField()->setText(QString(30, QChar(u'车')));
        QVERIFY(!nick->textFieldShouldChangeCharactersInRangeReplacementString(nick->nickNameField(), 0, 0, QString(30, QChar(u'车'))));
        QCOMPARE(nick->nickNameField()->text().size(), 20);
        nick->doChange();
        QCOMPARE(posted, 1);
        QCOMPARE(nick->vCardTemp().nickname(), QString(20, QChar(u'车')));
        QVERIFY(rig.app->homeNavController()->topViewController() != nick);

        auto *sign = rig.open<UserinfoChangeController>(QStringLiteral("UserinfoChangeController"), {{"changeType", "签名"}});
        QCOMPARE(sign->signatureView()->text(), QString());
        sign->doChange();
        QCOMPARE(sign->vCardTemp().signature(), QString());

        auto *gender = rig.open<UserinfoChangeController>(QStringLiteral("UserinfoChangeController"), {{"changeType", "性别"}});
        QCOMPARE(gender->genderTableViewSelectRow(), -1);
        for (int row = 0; row < 2; ++row)
            QCOMPARE(gender->tableViewCellForRowAtIndexPath(gender->genderTableView(), IndexPath{0, row})->accessoryType(),
                     TableViewCell::AccessoryType::None);
        gender->doChange();
        QCOMPARE(gender->vCardTemp().gender(), 0);
        QCOMPARE(gender->vCardTemp().tag()->findChild("GENDER")->cdata(), std::string("0"));

        auto *unknown = rig.open<UserinfoChangeController>(QStringLiteral("UserinfoChangeController"),
                                                           {{"changeType", "车辆"}, {"vehicled", "none"}});
        QCOMPARE(unknown->vehcileTableViewSelectRow(), 0);
        unknown->doChange();
        QCOMPARE(unknown->vCardTemp().vehicles()->first().vehicleId(), QStringLiteral("v0"));

        auto *third = rig.open<UserinfoChangeController>(QStringLiteral("UserinfoChangeController"),
                                                         {{"changeType", "车辆"}, {"vehicled", "v1"}});
        QCOMPARE(third->vehcileTableViewSelectRow(), 1);
        third->tableViewDidSelectRowAtIndexPath(third->vehcileTableView(), IndexPath{0, 2});
        third->doChange();
        QStringList order;
        const QList<XMPPvCardVehicle> vehicles = third->vCardTemp().vehicles().value_or(QList<XMPPvCardVehicle>());
        for (const XMPPvCardVehicle &v : vehicles)
            order << v.vehicleId();
        QCOMPARE(order, (QStringList{QStringLiteral("v2"), QStringLiteral("v0"), QStringLiteral("v1")}));
        QCOMPARE(posted, 5);
    }

    void testAccountAndIdentity()
    {
        Rig rig;
        QVERIFY(rig.loginAs(QStringLiteral("demo")));
        arrive(ownvCard(2, 1));
        auto *profile = rig.open<ProfilesViewController>(QStringLiteral("ProfilesViewController"));
        QCOMPARE(profile->title(), QStringLiteral("个人档案"));
        QCOMPARE(profile->nickNameLab()->text(), QStringLiteral("demo"));
        profile->nickNameButton()->click();
        QCOMPARE(rig.toasts(), QStringList{QStringLiteral("此账号为测试账号，无此功能")});
        QCOMPARE(rig.app->homeNavController()->topViewController(), profile);

        Rig other;
        QVERIFY(other.loginAs(QStringLiteral("Wanglei88"))); // the chat address says "wanglei88"
        arrive(ownvCard(2, 1));
        FakeClock clock;
        auto *alice = other.open<ProfilesViewController>(QStringLiteral("ProfilesViewController"));
        clock.advance(ProfilesViewController::kAlbumDelayMsec);
        QCOMPARE(alice->nickNameLab()->text(), QStringLiteral("--"));
        QCOMPARE(alice->albumSlots().size(), 1);
        const QString refusal = QStringLiteral("很抱歉，您暂时无法使用此功能，请稍后再试");
        alice->nickNameButton()->click();
        QCOMPARE(other.toasts(), QStringList{refusal});
        QVERIFY(!alice->switchBtn()->isOn());
        alice->switchBtn()->click();
        QVERIFY(!alice->switchBtn()->isOn()); // a refused flip does not stay on the switch
        alice->albumSlots().last()->click();
        QCOMPARE(other.toasts().count(refusal), 3);
        alice->tableViewDidSelectRowAtIndexPath(alice->tableView(), IndexPath{0, 0});
        QVERIFY(!shownSheet());
        QTest::mouseClick(alice->photo(), Qt::LeftButton); // no album shown: the avatar does not react
        QCOMPARE(other.app->homeNavController()->topViewController(), alice);
    }

    void album()
    {
        Rig rig;
        QVERIFY(rig.loginAs(QStringLiteral("wanglei88")));
        FakeClock clock;
        arrive(ownvCard(10, 0));
        auto *profile = rig.open<ProfilesViewController>(QStringLiteral("ProfilesViewController"));
        clock.advance(ProfilesViewController::kAlbumDelayMsec);
        QList<Button *> slots10 = profile->albumSlots();
        QCOMPARE(slots10.size(), 11);
        QVERIFY(slots10.last()->isHidden());
        QCOMPARE(profile->headView()->height(), 140);
        // A tap on the avatar pages through the album from its first photo.
        QTest::mouseClick(profile->photo(), Qt::LeftButton);
        auto *pager = qobject_cast<ShowAlbumViewController *>(rig.app->homeNavController()->topViewController());
        QVERIFY(pager);
        QVERIFY(pager->isVCardMode());
        QCOMPARE(pager->albumNumber(), 10);
        QCOMPARE(pager->curNumber(), 0);
        rig.app->homeNavController()->popViewController(false);
        QCOMPARE(rig.app->homeNavController()->topViewController(), profile);

        arrive(ownvCard(9, 0));
        profile->refreshUserinfo();
        QList<Button *> slots9 = profile->albumSlots();
        QCOMPARE(slots9.size(), 10);
        QVERIFY(!slots9.last()->isHidden());
        QCOMPARE(slots9.last()->geometry().topLeft(), QPoint(4 * ((320 - 30) / 5), 75));

        const QStringList before = photoUrls(profile->vCardTemp());
        slots9.at(0)->click();
        QCOMPARE(photoUrls(profile->vCardTemp()), before);
        profile->albumSlots().at(3)->click();
        QCOMPARE(photoUrls(profile->vCardTemp()).first(), QStringLiteral("http://127.0.0.1/p3.jpg"));

        // Deleting asks first.
        arrive(ownvCard(1, 0));
        profile->refreshUserinfo();
        profile->deleteImage(0);
        AlertView *alert = visibleAlert(rig.app->window());
        QVERIFY(alert);
        QCOMPARE(alert->message(), QStringLiteral("您是否要删除选中的图片"));
        alert->clickButtonAtIndex(1);
        QVERIFY(photoUrls(profile->vCardTemp()).isEmpty());
        QCOMPARE(profile->albumSlots().size(), 1);
    }

    void upload()
    {
        Rig rig;
        QVERIFY(rig.loginAs(QStringLiteral("wanglei88")));
        arrive(ownvCard(1, 0));
        auto *profile = rig.open<ProfilesViewController>(QStringLiteral("ProfilesViewController"));
        QImage picked(300, 200, QImage::Format_RGB32);
        picked.fill(Qt::red);
        rig.picker.answer.image = picked;
        rig.api.enqueue(FakeReply::json(QJsonObject{{"fileUrl", "http://127.0.0.1/new.jpg"}, {"thumbnailUrl", "http://127.0.0.1/new_s.jpg"}}));
        profile->addAlbumPhoto();
        ActionSheet *sheet = shownSheet();
        QVERIFY(sheet);
        QCOMPARE(sheet->title(), QStringLiteral("上传头像"));
        sheet->clickButtonAtIndex(0);
        QVERIFY(rig.api.waitForRequests(1));
        const RecordedRequest request = rig.api.requests().last();
        QCOMPARE(request.path, QStringLiteral("/XMPPWebService/OfflineFileService"));
        const int headerLength = (quint8(request.body.at(0)) << 8) | quint8(request.body.at(1));
        const QJsonObject header = QJsonDocument::fromJson(request.body.mid(2, headerLength)).object();
        QCOMPARE(header.value("name").toString(), QStringLiteral("wanglei88.jpg"));
        QCOMPARE(header.value("isAlbumPhoto").toString(), QStringLiteral("true"));
        QImage sent;
        QVERIFY(sent.loadFromData(request.body.mid(2 + headerLength), "JPEG"));
        QCOMPARE(sent.size(), QSize(1024, 1024));
        InteractionController &chat = InteractionController::sharedInteractionController();
        QTRY_COMPARE(photoUrls(chat.myvCardTemp()).size(), 2);
        QCOMPARE(photoUrls(chat.myvCardTemp()).last(), QStringLiteral("http://127.0.0.1/new.jpg"));

        // A reply without fileUrl: "上传失败", the vCard unchanged.
        rig.api.enqueue(FakeReply::json(QJsonObject{{"result", 1}}));
        profile->uploadPicture(picked);
        QTRY_VERIFY(rig.toasts().contains(QStringLiteral("上传失败")) || toastTexts(profile->view()).contains(QStringLiteral("上传失败")));
        QCOMPARE(photoUrls(chat.myvCardTemp()).size(), 2);

        // An upload that ends after the profile closed still adds the photo.
        rig.api.enqueue(FakeReply::json(QJsonObject{{"fileUrl", "http://127.0.0.1/late.jpg"}, {"thumbnailUrl", "t"}}).delayed(200));
        profile->uploadPicture(picked);
        delete profile;
        QTRY_COMPARE(photoUrls(chat.myvCardTemp()).size(), 3);
    }

    void settingsTab()
    {
        Rig rig;
        QVERIFY(rig.loginAs(QStringLiteral("wanglei88")));
        InteractionController::sharedInteractionController().setRootNavController(rig.app->homeNavController());
        auto *settings = rig.open<SettingViewController>(QStringLiteral("SettingViewController"));
        QCOMPARE(settings->tabBarItem().title, QStringLiteral("设置"));
        QCOMPARE(settings->tabBarItem().tag, 10001);
        QCOMPARE(settings->numberOfSectionsInTableView(settings->tableView()), 2);
        settings->tableViewDidSelectRowAtIndexPath(settings->tableView(), IndexPath{0, 0});
        settings->tableViewDidSelectRowAtIndexPath(settings->tableView(), IndexPath{1, 0});
        QCOMPARE(rig.app->homeNavController()->topViewController(), settings); // offline: nothing
    }

    void screensFromRegistry_data()
    {
        QTest::addColumn<QString>("name");
        for (const char *name : {"UserinfoChangeController", "SettingViewController", "ProfilesViewController"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void screensFromRegistry()
    {
        QFETCH(QString, name);
        Rig rig;
        QVERIFY(rig.loginAs(QStringLiteral("wanglei88")));
        ViewController *screen = ScreenRegistry::create(name, {{"changeType", "签名"}});
        QVERIFY(!qobject_cast<PlaceholderViewController *>(screen));
        rig.app->homeNavController()->pushViewController(screen, false);
        QCoreApplication::processEvents();
        QVERIFY(screen->view()->isVisible());
    }
};

VELMOR_TEST_MAIN(TestOwnProfile)
#include "tst_own_profile.moc"
