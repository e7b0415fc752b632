/*
 * Starts the whole app against a fake server and fake device kits, logs in, waits for the home
 * screen and then picks a vehicle in the folder that its button opens. The server's replies are
 * registered before the delegate starts, because launch and login draw on them. The user object is
 * the state that links the steps: its current vehicle is checked after the list loads, after the
 * choice and after the folder's refresh.
 */
#include "AppDelegate.h"
#include "AppSettings.h"
#include "AppWindow.h"
#include "BaseViewController.h"
#include "FakeApiServer.h"
#include "FakeDevices.h"
#include "FakeKits.h"
#include "FakeLocation.h"
#include "FakeNavigation.h"
#include "FolderView.h"
#include "KZImageButton.h"
#include "KZPath.h"
#include "NavigationController.h"
#include "ObjectStore.h"
#include "ScreenTestHelpers.h"
#include "Session.h"
#include "TestMain.h"
#include "UserData.h"
#include "VehicleChoiceViewController.h"

#include <QFile>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// The whole road on the offscreen platform: a login makes the chooser, the login's refresh loads
// the list, and the home screen's vehicle button shows the chooser in its folder.
class TestVehicleChooserLogin : public QObject
{
    Q_OBJECT
private slots:
    void chooserInItsFolderAfterLogin()
    {
        ObjectStore::resetShared();
        // The store is reset first and its file removed before the delegate starts, so the run
        // does not begin with an earlier run's models.
        QFile::remove(QDir(KZPath::appDocumentDir()).filePath(u"Models.sqlite"_s));
        FakeApiServer api;
        FakePushService push;
        FakePositionSource position;
        FakeReverseGeocoder geocoder;
        FakeAnalytics analytics;
        FakeShareKit share;
        FakeNavigationKit navi;
        FakeCredentialStore credentials;
        api.useAsApi();
        AppSettings::instance().setOverride(u"violation/port"_s, 1);
        api.replyForCmd(u"init"_s, u"replies/SystemInit.json"_s);
        api.replyForCmd(u"signin"_s, u"replies/Signin.json"_s);
        api.replyForCmd(u"availableObjList"_s, u"replies/AvailableObjList.json"_s);

        auto app = std::make_unique<AppDelegate>();
        app->setQuitHandler([](int) {});
        app->applicationDidFinishLaunchingWithOptions();
        QVERIFY(QTest::qWaitFor([&] { return app->loginNavController() != nullptr; }, 5000));
        app->doLoginWith(u"wanglei88"_s, u"pw"_s, false);
        // The home controller can exist before it is the window's root, so the wait asks for both.
        // Waiting also runs the event loop, which lets the login's replies arrive.
        QVERIFY(QTest::qWaitFor([&] { return app->homeNavController()
                                           && app->window()->rootViewController() == app->homeNavController(); }, 5000));

        auto *chooser = qobject_cast<VehicleChoiceViewController *>(app->vehicleChoiceViewController());
        QVERIFY(chooser);
        QCOMPARE(Session::vehicleChoiceViewController(), chooser);
        // The login's provisional vehicle is replaced by the list's record of the same vehicle.
        QTRY_COMPARE(chooser->vehicleButtons().size(), 2);
        const UserDataPtr user = app->userData();
        // This compares pointers: the current vehicle must be the very object in the list, not an
        // equal copy.
        QCOMPARE(user->curSelectedVechile(), user->availableObjList()->detail.privates->at(0));
        QCOMPARE(user->curSelectedVechile()->objId, u"880013"_s);
        QCOMPARE(user->curSelectedVechile()->picture, u"car_blue.png"_s);

        auto *home = qobject_cast<BaseViewController *>(app->homeNavController()->topViewController());
        QVERIFY(home);
        Button *vehicleButton = home->vehicleChoiceBtn();
        QVERIFY(vehicleButton);
        QTRY_VERIFY(vehicleButton->isVisible());
        vehicleButton->click();

        FolderView *folder = FolderView::currentFolder(app->window());
        QVERIFY(folder);
        QCOMPARE(folder->content(), chooser);
        QCOMPARE(chooser->view()->parentWidget(), folder);
        QCOMPARE(chooser->view()->geometry(), QRect(0, 64, 320, 60));
        QVERIFY(chooser->view()->isVisible());
        const QList<KZImageButton *> buttons = chooser->vehicleButtons();
        QVERIFY(buttons[0]->isVisible());
        QVERIFY(buttons[0]->isSelected());
        QCOMPARE(buttons[1]->titleForState(Button::Normal), u"沪B66 88"_s);

        // A choice closes the folder; the folder's own refresh keeps the choice.
        buttons[1]->click();
        QVERIFY(!FolderView::currentFolder());
        // Holding the old record keeps it alive, so the inequality below proves a new object and
        // not a reused address.
        const VehiclePtr chosen = user->curSelectedVechile();
        QCOMPARE(chosen->objId, u"880015"_s);
        // The login's own request is in this count, so two means that the folder added one.
        QTRY_COMPARE(api.requestsForCmd(u"availableObjList"_s).size(), 2);
        QTRY_VERIFY(user->curSelectedVechile() != chosen);
        QCOMPARE(user->curSelectedVechile()->objId, u"880015"_s);
        QTRY_COMPARE(api.requestsForCmd(u"setDefaultServiceObj"_s).size(), 1);

        // The delegate goes while the fakes it works with still exist, and pending deletes run
        // next. The settings are a shared instance, so the port override is cleared by hand.
        app.reset();
        VelmorTest::flushDeletes();
        AppSettings::instance().clearOverrides();
    }
};

VELMOR_TEST_MAIN(TestVehicleChooserLogin)
#include "tst_vehicle_chooser_login.moc"
