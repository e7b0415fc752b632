// The own car-friend profile, its field editor and the chat settings tab, with FakeMediaPicker,
// FakeClock and FakeApiServer as the chat file service.
#include "ActionSheet.h"
#include "AlertView.h"
#include "AppRig.h"
#include "AppSettings.h"
#include "AppWindow.h"
#include "BarButtonItem.h"
#include "Button.h"
#include "FakeClock.h"
#include "FakeDevices.h"
#include "InteractionController.h"
#include "NavigationController.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "ProfilesViewController.h"
#include "ProsodyFixture.h"
#include "ScreenRegistry.h"
#include "ScreenTestHelpers.h"
#include "Session.h"
#include "FenwoldImage.h"
#include "FenwoldLabel.h"
#include "FenwoldView.h"
#include "Label.h"
#include "TableView.h"
#include "SettingViewController.h"
#include "ShowAlbumViewController.h"
#include "TestMain.h"
#include "UserData.h"
#include "UserinfoChangeController.h"
#include "XmppvCardTempModule.h"

#include <gloox/client.h>
#include <gloox/loghandler.h>

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImageReader>
#include <QJsonDocument>

using namespace VelmorTest;

namespace {

// Builds a vCard with a fixed nickname, the default signature and as many photos and vehicles as
// asked, numbered from 0: ownvCard(2, 1) holds p0.jpg, p1.jpg and vehicle v0. The numbers let a
// test read an order back from the URLs and ids. Gender and subscribeAuth are not set here, so a
// test that depends on one sets it before calling arrive().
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
    // Emits the vCard module's own signal under the session's bare JID, so listeners take the same
    // path as for a real reply. The address comes from the session, which is why the tests call
    // this after loginAs().
    InteractionController &chat = InteractionController::sharedInteractionController();
    emit chat.xmppvCardTempModule()->vCardArrived(chat.myJID().bareJID(), vCard);
}

// A vCard without an album gives the same empty list as one whose album is empty, so an isEmpty()
// check on the result does not tell the two apart.
QStringList photoUrls(const XMPPvCardTemp &vCard)
{
    QStringList urls;
    for (const XMPPvCardPhoto &p : vCard.album().value_or(QList<XMPPvCardPhoto>()))
        urls << p.photoUrl();
    return urls;
}

// Looks through the key window's sheets for one whose panel is visible. A sheet can still be a
// child of the window while it is not shown, so finding the object is not enough. The result is
// null when no sheet is up, which the refusal tests rely on.
ActionSheet *shownSheet()
{
    for (ActionSheet *s : AppWindow::keyWindow()->findChildren<ActionSheet *>())
        if (s->isPanelVisible())
            return s;
    return nullptr;
}

// The app rig plus a media picker and the chat file service. Opening a screen needs a logged-in
// app, so a test calls loginAs() first and open() afterwards.
struct Rig : AppRig
{
    FakeMediaPicker picker;
    Rig()
    {
        // The base class is built first, so api already has its port here. With these two
        // overrides an album upload goes to the fake server on this machine.
        AppSettings::instance().setOverride(QStringLiteral("chat/host"), QStringLiteral("127.0.0.1"));
        AppSettings::instance().setOverride(QStringLiteral("chat/webPort"), int(api.port()));
    }
    ~Rig()
    {
        // The interaction controller is shared and lives on after the rig, so it lets go of the
        // navigation controller before app.reset() takes the app down. The other order would leave
        // it pointing at a controller that is going away.
        InteractionController::sharedInteractionController().setRootNavController(nullptr);
        app.reset();
    }
    // Logged in as "wanglei88" (the chat address's user part), then named `userName`.
    bool loginAs(const QString &userName)
    {
        // The name is changed only after the login, so the chat address keeps its user part
        // "wanglei88". This lets a test make the two differ, as with "demo" or "Wanglei88". False
        // means the login itself failed, and the name is then untouched.
        if (!loggedIn(Qt::ApplicationActive))
            return false;
        Session::current()->setUserName(userName);
        return true;
    }
    // Creates the screen by its registered name and pushes it without animation, then runs the
    // pending events so that the caller finds it laid out. If the name yields another type the
    // cast gives null, nothing is pushed and the caller gets the null.
    template <class Screen> Screen *open(const QString &name, const QVariantMap &arguments = {})
    {
        auto *screen = qobject_cast<Screen *>(ScreenRegistry::create(name, arguments));
        if (screen)
            app->homeNavController()->pushViewController(screen, false);
        QCoreApplication::processEvents();
        return screen;
    }
};

// Counts the own vCards the client publishes.
class vCardSets : public gloox::LogHandler
{
public:
    // Both texts must stand in the same outgoing stanza: a request for a vCard also carries
    // "vcard-temp" but is no set, and other sets do not carry "vcard-temp". The count starts when
    // the handler is registered, so anything published earlier is left out.
    void handleLog(gloox::LogLevel, gloox::LogArea area, const std::string &message) override
    {
        if (area == gloox::LogAreaXmlOutgoing && message.find("vcard-temp") != std::string::npos
            && message.find("type='set'") != std::string::npos)
            ++count;
    }
    int count = 0;
};

// Reads the value label, found by its tag 1002 in the cell of section 0. The title label beside it
// has tag 1001. A row that has no cell at the moment reads as an empty string instead of failing
// here.
QString rowValue(ProfilesViewController *profile, int row)
{
    TableViewCell *cell = profile->tableView()->cellForRowAtIndexPath(IndexPath{0, row});
    return cell ? static_cast<Label *>(Fenwold::View::subViewWithTag(cell->contentView(), 1002))->text() : QString();
}

} // namespace

// Each slot builds its own rig and logs in again, so the slots can run alone or in any order.
// Where a screen waits on a timer, the slot creates a FakeClock before opening it and moves the
// time by hand.
class TestOwnProfile : public QObject
{
    Q_OBJECT
private slots:
    // Takes the field editor through its four modes on one vCard, each edit building on the one
    // saved before. Every doChange() posts one refresh notification, even when the value stays as
    // it was, so posted ends at 5 for the five editors opened here.
    void editorModes()
    {
        Rig rig;
        QVERIFY(rig.loginAs(QStringLiteral("wanglei88")));
        // Gender 0 stands for none chosen, which the gender step below needs; three vehicles are
        // the fewest that tell a move to the front from a swap.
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
        // Setting the text from code puts 30 characters in, and the delegate is then asked about
        // 30 more. It must refuse them, and afterwards the field holds 20, so the limit covers
        // text that is already there as well as the new text.
        nick->nickNameField()->setText(QString(30, QChar(u'车')));
        QVERIFY(!nick->textFieldShouldChangeCharactersInRangeReplacementString(nick->nickNameField(), 0, 0, QString(30, QChar(u'车'))));
        QCOMPARE(nick->nickNameField()->text().size(), 20);
        // The checks follow with no event loop turn in between, so doChange() has to store the
        // value, post and leave the screen before it returns. The popped editor is still read
        // afterwards and must not be deleted at once.
        nick->doChange();
        QCOMPARE(posted, 1);
        QCOMPARE(nick->vCardTemp().nickname(), QString(20, QChar(u'车')));
        QVERIFY(rig.app->homeNavController()->topViewController() != nick);

        auto *sign = rig.open<UserinfoChangeController>(QStringLiteral("UserinfoChangeController"), {{"changeType", "签名"}});
        // ownvCard() sets the default signature, and the editor shows that as an empty box. Saving
        // without typing therefore stores an empty signature, not the default text.
        QCOMPARE(sign->signatureView()->text(), QString());
        sign->doChange();
        QCOMPARE(sign->vCardTemp().signature(), QString());

        auto *gender = rig.open<UserinfoChangeController>(QStringLiteral("UserinfoChangeController"), {{"changeType", "性别"}});
        // With gender 0 no row is selected, which the editor expresses as -1, and neither row has
        // a mark. Saving in that state must keep 0 and write it out as text in the GENDER element,
        // not drop the element or turn -1 into a value.
        QCOMPARE(gender->genderTableViewSelectRow(), -1);
        for (int row = 0; row < 2; ++row)
            QCOMPARE(gender->tableViewCellForRowAtIndexPath(gender->genderTableView(), IndexPath{0, row})->accessoryType(),
                     TableViewCell::AccessoryType::None);
        gender->doChange();
        QCOMPARE(gender->vCardTemp().gender(), 0);
        QCOMPARE(gender->vCardTemp().tag()->findChild("GENDER")->cdata(), std::string("0"));

        // The id "none" matches none of v0, v1 and v2, so the selection falls back to row 0 and
        // saving leaves v0 in front.
        auto *unknown = rig.open<UserinfoChangeController>(QStringLiteral("UserinfoChangeController"),
                                                           {{"changeType", "车辆"}, {"vehicled", "none"}});
        QCOMPARE(unknown->vehcileTableViewSelectRow(), 0);
        unknown->doChange();
        QCOMPARE(unknown->vCardTemp().vehicles()->first().vehicleId(), QStringLiteral("v0"));

        auto *third = rig.open<UserinfoChangeController>(QStringLiteral("UserinfoChangeController"),
                                                         {{"changeType", "车辆"}, {"vehicled", "v1"}});
        QCOMPARE(third->vehcileTableViewSelectRow(), 1);
        // The table stands 9 points in from the left and is 302 wide, which leaves 9 on the right
        // of a 320-point page. It starts 20 points down and reaches the bottom of the view.
        QCOMPARE(third->vehcileTableView()->geometry(), QRect(9, 20, 302, third->view()->height() - 20));
        third->tableViewDidSelectRowAtIndexPath(third->vehcileTableView(), IndexPath{0, 2});
        // Saving moves the chosen vehicle to the front and keeps the others in order: from v0, v1,
        // v2 with row 2 chosen comes v2, v0, v1. A swap of the first and the chosen one would give
        // v2, v1, v0. The front place matters because the profile passes on the first vehicle's
        // id.
        third->doChange();
        QStringList order;
        const QList<XMPPvCardVehicle> vehicles = third->vCardTemp().vehicles().value_or(QList<XMPPvCardVehicle>());
        for (const XMPPvCardVehicle &v : vehicles)
            order << v.vehicleId();
        QCOMPARE(order, (QStringList{QStringLiteral("v2"), QStringLiteral("v0"), QStringLiteral("v1")}));
        QCOMPARE(posted, 5);
    }

    // What the user pastes is cut to the field's limit.
    void editorPasteLimits_data()
    {
        // The type is handed to the editor as its changeType and also decides which box the test
        // reads, so a new row needs a mode with one of the two text boxes.
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("limit");
        QTest::newRow("nickname") << "昵称" << 20;
        QTest::newRow("signature") << "签名" << 140;
    }
    void editorPasteLimits()
    {
        QFETCH(QString, type);
        QFETCH(int, limit);
        Rig rig;
        QVERIFY(rig.loginAs(QStringLiteral("wanglei88")));
        XMPPvCardTemp vCard = ownvCard(0, 0);
        // Both texts are emptied so that the box starts blank and what it shows after the paste
        // comes from the clipboard alone.
        vCard.setNickname(QString());
        vCard.setSignature(QString());
        arrive(vCard);
        auto *editor = rig.open<UserinfoChangeController>(QStringLiteral("UserinfoChangeController"), {{"changeType", type}});
        // The nickname and signature boxes are different widget classes, so they are handled as
        // plain widgets for the focus and the key press.
        QWidget *box = type == QStringLiteral("昵称") ? static_cast<QWidget *>(editor->nickNameField())
                                                      : static_cast<QWidget *>(editor->signatureView());
        // Ten characters more than the limit, running through the alphabet so that each part can
        // be told from the next. For the nickname the 30 letters must come out as a to t; keeping
        // the last 20 instead would give k to d.
        QString pasted;
        for (int i = 0; i < limit + 10; ++i)
            pasted += QChar(u'a' + i % 26);
        QGuiApplication::clipboard()->setText(pasted);
        box->setFocus();
        // The paste goes through the widget's own key handling, unlike editorModes(), which calls
        // the delegate itself. The box needs the focus and the clipboard its text before this.
        QTest::keySequence(box, QKeySequence::Paste);
        const QString shown = type == QStringLiteral("昵称") ? editor->nickNameField()->text() : editor->signatureView()->text();
        QCOMPARE(shown, pasted.left(limit));
        editor->doChange();
        QCOMPARE(type == QStringLiteral("昵称") ? editor->vCardTemp().nickname() : editor->vCardTemp().signature(),
                 pasted.left(limit));
    }

    // The rows stand for the stored values 1 and 2: a vCard with gender 1 opens with row 0 marked,
    // and saving row 1 stores 2.
    void editorGenderChoice()
    {
        Rig rig;
        QVERIFY(rig.loginAs(QStringLiteral("wanglei88")));
        XMPPvCardTemp vCard = ownvCard(0, 0);
        vCard.setGender(1);
        arrive(vCard);
        auto *gender = rig.open<UserinfoChangeController>(QStringLiteral("UserinfoChangeController"), {{"changeType", "性别"}});
        TableView *list = gender->genderTableView();
        // Asks the controller for both cells anew at each call, so the answer reflects its present
        // selection and not a cell drawn earlier. Exactly one true is expected after a choice.
        auto marks = [gender, list] {
            QList<bool> out;
            for (int row = 0; row < 2; ++row)
                out << (gender->tableViewCellForRowAtIndexPath(list, IndexPath{0, row})->accessoryType()
                        == TableViewCell::AccessoryType::Checkmark);
            return out;
        };
        QCOMPARE(marks(), (QList<bool>{true, false}));
        TableViewCell *female = gender->tableViewCellForRowAtIndexPath(list, IndexPath{0, 1});
        auto *label = static_cast<Label *>(Fenwold::View::subViewWithTag(female->contentView(), 1001));
        QCOMPARE(label->text(), QStringLiteral("女"));
        QCOMPARE(label->textColor(), QColor(Qt::black));
        gender->tableViewDidSelectRowAtIndexPath(list, IndexPath{0, 1});
        QCOMPARE(marks(), (QList<bool>{false, true}));
        gender->tableViewDidSelectRowAtIndexPath(list, IndexPath{0, 1}); // the marked row: nothing changes
        QCOMPARE(marks(), (QList<bool>{false, true}));
        gender->doChange();
        QCOMPARE(gender->vCardTemp().gender(), 2);
    }

    // Connected to a chat server: the settings tab opens its screens, and the profile publishes a
    // gender chosen (even the same again) and a switch flip that changes the stored value.
    void connectedSettingsAndProfile()
    {
        // The server is declared before the rig and so is destroyed after it, which keeps it there
        // while the app shuts down. Its one user has the name that the login uses for the chat
        // address.
        ProsodyFixture::Options options;
        options.users = {QStringLiteral("wanglei88")};
        ProsodyFixture server(options);
        QString why;
        QVERIFY2(server.start(&why), qPrintable(why));
        Rig rig;
        // The rig's constructor writes chat overrides of its own, so the server's settings are
        // applied after it and before the login that uses them.
        server.applySettings();
        QVERIFY(rig.loginAs(QStringLiteral("wanglei88")));
        InteractionController &chat = InteractionController::sharedInteractionController();
        // Any connection begun by the login is dropped, and a new one is made with the server's
        // settings in place.
        chat.disconnect();
        chat.doLogin();
        QTRY_VERIFY_WITH_TIMEOUT(chat.isConnected(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!chat.myvCardTemp().isNull(), 10000);
        QTest::qWait(300); // the default vCard made for the new account is published first
        // A known starting point for the steps below: gender 1 makes the first choice of 2 a real
        // change, and subscribeAuth false makes the first flip of the switch one. It has to come
        // after the default vCard, which would otherwise replace it.
        XMPPvCardTemp vCard = ownvCard(0, 0);
        vCard.setGender(1);
        vCard.setSubscribeAuth(false);
        arrive(vCard);

        NavigationController *nav = rig.app->homeNavController();
        chat.setRootNavController(nav);
        auto *settings = rig.open<SettingViewController>(QStringLiteral("SettingViewController"));
        // Section 0 opens the screen for adding a friend and section 1 the own profile. The first
        // is compared by its class name as text, so the test needs nothing else from that class.
        settings->tableViewDidSelectRowAtIndexPath(settings->tableView(), IndexPath{0, 0});
        QCOMPARE(QString::fromLatin1(nav->topViewController()->metaObject()->className()),
                 QStringLiteral("AddBuddyViewController"));
        nav->popViewController(false);
        QCOMPARE(nav->topViewController(), settings);
        settings->tableViewDidSelectRowAtIndexPath(settings->tableView(), IndexPath{1, 0});
        auto *profile = qobject_cast<ProfilesViewController *>(nav->topViewController());
        QVERIFY(profile);
        QTRY_VERIFY(profile->isVisible());

        vCardSets sets;
        // Registered only now, so the default vCard published after the login is not counted and
        // the first choice below is number 1.
        chat.xmppStream()->client()->logInstance().registerLogHandler(gloox::LogLevelDebug, gloox::LogAreaXmlOutgoing, &sets);
        QCOMPARE(rowValue(profile, 0), QStringLiteral("男"));
        // The first round changes the gender from 1 to 2, and the second picks 2 again. The count
        // must equal the round both times, so choosing the stored gender still publishes. Each
        // round ends by waiting for the sheet to close, or the next one could find the old sheet.
        for (int round = 1; round <= 2; ++round) {
            profile->tableViewDidSelectRowAtIndexPath(profile->tableView(), IndexPath{0, 0});
            ActionSheet *sheet = shownSheet();
            QVERIFY(sheet);
            QCOMPARE(sheet->title(), QString());
            QCOMPARE(sheet->buttonTitleAtIndex(0), QStringLiteral("男"));
            QCOMPARE(sheet->buttonTitleAtIndex(1), QStringLiteral("女"));
            sheet->clickButtonAtIndex(1);
            QTRY_COMPARE(sets.count, round);
            QCOMPARE(profile->vCardTemp().gender(), 2);
            QCOMPARE(rowValue(profile, 0), QStringLiteral("女"));
            QTRY_VERIFY(!shownSheet());
        }

        QVERIFY(!profile->switchBtn()->isOn());
        profile->switchBtn()->click();
        QTRY_COMPARE(sets.count, 3);
        QVERIFY(profile->vCardTemp().subscribeAuth());
        profile->btnAction(ProfilesViewController::kSwitch); // already stored: nothing to publish
        // Nothing signals that no stanza was sent, so the test gives an unwanted one 300 ms to
        // turn up before it compares the count with the old 3.
        QTest::qWait(300);
        QCOMPARE(sets.count, 3);

        // A nickname saved in the editor is published and shown on the profile.
        profile->nickNameButton()->click();
        auto *editor = qobject_cast<UserinfoChangeController *>(nav->topViewController());
        QVERIFY(editor);
        // The save button is the custom view of the last item on the right, so it is taken from
        // there and clicked like any button. The spaces round its caption are part of the title.
        QVERIFY(!editor->rightBarButtonItems().isEmpty());
        auto *save = qobject_cast<Button *>(editor->rightBarButtonItems().last()->customView());
        QVERIFY(save);
        QCOMPARE(save->titleForState(Button::Normal), QStringLiteral("  保存  "));
        editor->nickNameField()->setText(QStringLiteral("新名字"));
        save->click();
        QTRY_COMPARE(sets.count, 4);
        QTRY_COMPARE(nav->topViewController(), profile);
        QCOMPARE(profile->nickNameLab()->text(), QStringLiteral("新名字"));
        // The client keeps only a pointer to the handler, and sets lives on this function's stack.
        // It is removed before the disconnect and before the function returns, so no later log
        // line reaches a dead object.
        chat.xmppStream()->client()->logInstance().removeLogHandler(&sets);
        chat.disconnect();
    }

    // Two ways in which the own profile refuses edits, each with its own message: the user name
    // "demo", and a user name that does not equal the user part of the chat address.
    void testAccountAndIdentity()
    {
        Rig rig;
        QVERIFY(rig.loginAs(QStringLiteral("demo")));
        arrive(ownvCard(2, 1));
        auto *profile = rig.open<ProfilesViewController>(QStringLiteral("ProfilesViewController"));
        QCOMPARE(profile->title(), QStringLiteral("个人档案"));
        // For this account the label shows the user name, not the nickname that the arrived vCard
        // carries.
        QCOMPARE(profile->nickNameLab()->text(), QStringLiteral("demo"));
        profile->nickNameButton()->click();
        QCOMPARE(rig.toasts(), QStringList{QStringLiteral("此账号为测试账号，无此功能")});
        QCOMPARE(rig.app->homeNavController()->topViewController(), profile);
        // Every other edit is refused the same way.
        profile->refreshPhotoAlbum();
        // The vCard holds two photos, yet the one slot here is the add slot. The album is
        // refreshed by a direct call, so this part needs no fake clock to get past the delay.
        QCOMPARE(profile->albumSlots().size(), 1);
        profile->albumSlots().last()->click();
        profile->switchBtn()->click();
        profile->tableViewDidSelectRowAtIndexPath(profile->tableView(), IndexPath{0, 0});
        profile->tableViewDidSelectRowAtIndexPath(profile->tableView(), IndexPath{0, 1});
        // One message from each attempt: the nickname button, the add slot, the switch and the two
        // table rows make 1 + 1 + 1 + 2 = 5.
        QCOMPARE(rig.toasts().count(QStringLiteral("此账号为测试账号，无此功能")), 5);
        QVERIFY(!shownSheet());
        QCOMPARE(rig.app->homeNavController()->topViewController(), profile);

        Rig other;
        QVERIFY(other.loginAs(QStringLiteral("Wanglei88"))); // the chat address says "wanglei88"
        arrive(ownvCard(2, 1));
        // The fake clock has to exist before the profile opens, because the album is filled only
        // after a delay. Advancing by exactly that delay brings the slots without any real
        // waiting.
        FakeClock clock;
        auto *alice = other.open<ProfilesViewController>(QStringLiteral("ProfilesViewController"));
        clock.advance(ProfilesViewController::kAlbumDelayMsec);
        // The names differ only in the case of one letter, and that already counts as another
        // person: the label shows dashes and the album leaves out both photos.
        QCOMPARE(alice->nickNameLab()->text(), QStringLiteral("--"));
        QCOMPARE(alice->albumSlots().size(), 1);
        const QString refusal = QStringLiteral("很抱歉，您暂时无法使用此功能，请稍后再试");
        alice->nickNameButton()->click();
        QCOMPARE(other.toasts(), QStringList{refusal});
        QVERIFY(!alice->switchBtn()->isOn());
        alice->switchBtn()->click();
        QVERIFY(!alice->switchBtn()->isOn()); // a refused flip does not stay on the switch
        alice->albumSlots().last()->click();
        // The nickname button, the switch and the add slot give one refusal each. The gender row
        // tapped next is checked only for not opening a sheet.
        QCOMPARE(other.toasts().count(refusal), 3);
        alice->tableViewDidSelectRowAtIndexPath(alice->tableView(), IndexPath{0, 0});
        QVERIFY(!shownSheet());
        QTest::mouseClick(alice->photo(), Qt::LeftButton); // no album shown: the avatar does not react
        QCOMPARE(other.app->homeNavController()->topViewController(), alice);
    }

    void album()
    {
        // One profile stays open while the vCard under it is replaced by ones with 10, 9 and then
        // 1 photo. After each later arrive() the test calls refreshUserinfo() itself, so the page
        // is up to date before it is read.
        Rig rig;
        QVERIFY(rig.loginAs(QStringLiteral("wanglei88")));
        FakeClock clock;
        arrive(ownvCard(10, 0));
        auto *profile = rig.open<ProfilesViewController>(QStringLiteral("ProfilesViewController"));
        clock.advance(ProfilesViewController::kAlbumDelayMsec);
        // The basic-information table on the page's grey, its titles in dark text over grey values.
        QCOMPARE(profile->tableView()->backgroundColor(), QColor(0xF5, 0xF5, 0xF5));
        TableViewCell *genderRow = profile->tableView()->cellForRowAtIndexPath(IndexPath{0, 0});
        QVERIFY(genderRow);
        QCOMPARE(static_cast<Label *>(Fenwold::View::subViewWithTag(genderRow->contentView(), 1001))->textColor(),
                 QColor(Qt::black));
        QCOMPARE(static_cast<Label *>(Fenwold::View::subViewWithTag(genderRow->contentView(), 1002))->textColor(),
                 QColor(0x55, 0x55, 0x55));
        // The nickname and the signature row open the field editor with the current vehicle.
        QCOMPARE(profile->nickNameLab()->text(), QStringLiteral("老司机"));
        NavigationController *nav = rig.app->homeNavController();
        // This vCard has no vehicles, so the id given to the editor must come from the session's
        // selected vehicle. The check for an empty id matters: two empty strings would compare
        // equal and prove nothing.
        const VehiclePtr current = Session::current()->curSelectedVechile();
        QVERIFY(current && !current->objId.isEmpty());
        profile->nickNameButton()->click();
        auto *editor = qobject_cast<UserinfoChangeController *>(nav->topViewController());
        QVERIFY(editor);
        QCOMPARE(editor->changeType(), QStringLiteral("昵称"));
        QCOMPARE(editor->vehicled(), current->objId);
        nav->popViewController(false);
        profile->tableViewDidSelectRowAtIndexPath(profile->tableView(), IndexPath{0, 1});
        editor = qobject_cast<UserinfoChangeController *>(nav->topViewController());
        QVERIFY(editor);
        QCOMPARE(editor->changeType(), QStringLiteral("签名"));
        QCOMPARE(editor->vehicled(), current->objId);
        nav->popViewController(false);
        QCOMPARE(nav->topViewController(), profile);

        QList<Button *> slots10 = profile->albumSlots();
        // Ten photos and the add slot make 11 buttons. At ten the album is full, so the add slot
        // stays in the list but is hidden; with nine, further down, it shows again.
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

        arrive(ownvCard(9, 2));
        profile->refreshUserinfo();
        QCOMPARE(profile->selectVehicled(), QStringLiteral("v0")); // the vCard's first vehicle goes to the editor
        QList<Button *> slots9 = profile->albumSlots();
        QCOMPARE(slots9.size(), 10);
        QVERIFY(!slots9.last()->isHidden());
        // Slot 9 is the fifth in the second row. A column is (320 - 30) / 5 = 58 points wide, so
        // its left edge lies at 4 * 58 = 232, and the second row starts at 75.
        QCOMPARE(slots9.last()->geometry().topLeft(), QPoint(4 * ((320 - 30) / 5), 75));

        const QStringList before = photoUrls(profile->vCardTemp());
        // A long press asks about deleting; letting go then is no tap.
        Button *pressed = slots9.at(2);
        // The button is held down while the clock passes the long-press time, so the question
        // appears before the release. Were the release taken as a tap, p2 would move to the front,
        // and the comparison with the earlier order would show it. Button 0 cancels, and the extra
        // second lets anything still pending run.
        QTest::mousePress(pressed, Qt::LeftButton);
        clock.advance(ProfilesViewController::kLongPressMsec);
        AlertView *asked = visibleAlert(rig.app->window());
        QVERIFY(asked);
        QCOMPARE(asked->message(), QStringLiteral("您是否要删除选中的图片"));
        QTest::mouseRelease(pressed, Qt::LeftButton);
        asked->clickButtonAtIndex(0);
        clock.advance(1000);
        QCOMPARE(photoUrls(profile->vCardTemp()), before);
        // A tap moves its photo to the front. Slot 0 is there already, so nothing changes, while
        // slot 3 brings p3.jpg to the first place.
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
        // Button 1 confirms. With the last photo gone only the add slot is left, and the avatar
        // falls back to the default picture. Both images are converted to the same format first,
        // because images in different formats do not compare as equal.
        alert->clickButtonAtIndex(1);
        QVERIFY(photoUrls(profile->vCardTemp()).isEmpty());
        QCOMPARE(profile->albumSlots().size(), 1);
        const QImage avatar = profile->photo()->image().toImage().convertToFormat(QImage::Format_ARGB32);
        QVERIFY(!avatar.isNull());
        QCOMPARE(avatar, Fenwold::Image::imageNamed(QStringLiteral("male_default_head_img")).convertToFormat(QImage::Format_ARGB32));
    }

    // The nickname label leaves room for the 20-point pencil, which shows whole after a long
    // name; the fifth album column is drawn whole, the add slot's dashed right edge included.
    void nicknameAndAlbumDrawnWhole()
    {
        Rig rig;
        QVERIFY(rig.loginAs(QStringLiteral("wanglei88")));
        FakeClock clock;
        XMPPvCardTemp vCard = ownvCard(4, 0);
        QString name = QStringLiteral("车");
        const QFont bold = Fenwold::Label::defaultFont(3, true);
        // Adds one character at a time until the name is wider than 260 points, and the next check
        // makes sure that it stays under 290. It then nearly fills the 300-point label without
        // being cut, which puts the pencil right at the label's edge.
        while (QFontMetrics(bold).horizontalAdvance(name) <= 260)
            name += QStringLiteral("车");
        QVERIFY(QFontMetrics(bold).horizontalAdvance(name) < 290);
        vCard.setNickname(name);
        arrive(vCard);
        auto *profile = rig.open<ProfilesViewController>(QStringLiteral("ProfilesViewController"));
        clock.advance(ProfilesViewController::kAlbumDelayMsec);
        QWidget *page = profile->view();
        QCOMPARE(profile->nickNameLab()->width(), 320 - 20);
        QCOMPARE(profile->nickNameLab()->text(), name);

        const QColor grey(0xF5, 0xF5, 0xF5);
        const QImage shot = page->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The picture must have one pixel for each point of the page, because the positions below
        // are used directly as pixel positions.
        QCOMPARE(shot.size(), page->size());
        // Some of the pencil's ink lies 12 to 16 points into its frame, past the label's edge.
        QWidget *pencil = nullptr;
        for (QWidget *w : page->findChildren<QWidget *>())
            if (Fenwold::View::tag(w) == ProfilesViewController::kPencil)
                pencil = w;
        QVERIFY(pencil);
        const QPoint at = pencil->mapTo(page, QPoint(0, 0));
        // The columns looked at start to the right of the label, the part of the pencil that a
        // page drawn too narrowly would lose. Five columns over the pencil's full height are
        // searched for pixels that differ from the page's grey.
        QVERIFY(at.x() + 12 > profile->nickNameLab()->geometry().right());
        int ink = 0;
        for (int x = at.x() + 12; x <= at.x() + 16; ++x)
            for (int y = at.y(); y < at.y() + pencil->height(); ++y)
                ink += QColor(shot.pixel(x, y)) != grey;
        QVERIFY2(ink > 5, qPrintable(QString::number(ink)));

        // The add slot in the fifth column: its right edge's dashes show on the white panel.
        const QList<Button *> slots5 = profile->albumSlots();
        QCOMPARE(slots5.size(), 5);
        Button *add = slots5.last();
        const QPoint slotAt = add->mapTo(page, QPoint(0, 0));
        // Four photos put the add slot in column 4, so it starts at 10 + 10 + 4 * 58 = 252. Its
        // right edge is pixel column 252 + 49 = 301, the last of its 50.
        QCOMPARE(slotAt.x(), 10 + 10 + 4 * 58);
        // The edge is dashed, so only some of its 50 pixels are dark. More than 10 below a
        // lightness of 235 are enough, while a missing edge would leave white and count near 0.
        int dashes = 0;
        for (int y = slotAt.y(); y < slotAt.y() + 50; ++y)
            dashes += QColor(shot.pixel(slotAt.x() + 49, y)).lightness() < 235;
        QVERIFY2(dashes > 10, qPrintable(QString::number(dashes)));
    }

    void upload()
    {
        Rig rig;
        QVERIFY(rig.loginAs(QStringLiteral("wanglei88")));
        arrive(ownvCard(1, 0));
        auto *profile = rig.open<ProfilesViewController>(QStringLiteral("ProfilesViewController"));
        QImage picked(300, 200, QImage::Format_RGB32);
        picked.fill(Qt::red);
        // The picker's answer and the server's reply are both laid ready before the sheet is
        // clicked, since that click starts the whole chain from picking to upload.
        rig.picker.answer.image = picked;
        rig.api.enqueue(FakeReply::json(QJsonObject{{"fileUrl", "http://127.0.0.1/new.jpg"}, {"thumbnailUrl", "http://127.0.0.1/new_s.jpg"}}));
        profile->addAlbumPhoto();
        ActionSheet *sheet = shownSheet();
        QVERIFY(sheet);
        QCOMPARE(sheet->title(), QStringLiteral("上传头像"));
        sheet->clickButtonAtIndex(0);
        QCOMPARE(rig.picker.requests, QList<MediaPicker::Source>{MediaPicker::Source::PhotoLibrary});
        QVERIFY(rig.api.waitForRequests(1));
        const RecordedRequest request = rig.api.requests().last();
        QCOMPARE(request.path, QStringLiteral("/XMPPWebService/OfflineFileService"));
        // The body starts with the header's length in two bytes, high byte first, then the JSON
        // header, then the JPEG. Bytes 1 and 44 would mean 256 + 44 = 300, with the picture
        // starting at 302. The casts keep a byte above 127 from being read as negative.
        const int headerLength = (quint8(request.body.at(0)) << 8) | quint8(request.body.at(1));
        const QJsonObject header = QJsonDocument::fromJson(request.body.mid(2, headerLength)).object();
        QCOMPARE(header.value("name").toString(), QStringLiteral("wanglei88.jpg"));
        // The flag travels as the text "true". Were it a JSON boolean, toString() would give an
        // empty string and the comparison would fail.
        QCOMPARE(header.value("isAlbumPhoto").toString(), QStringLiteral("true"));
        QImage sent;
        QVERIFY(sent.loadFromData(request.body.mid(2 + headerLength), "JPEG"));
        // The picked image is 300 by 200, but what is sent is always expected as a square of 1024
        // by 1024.
        QCOMPARE(sent.size(), QSize(1024, 1024));
        InteractionController &chat = InteractionController::sharedInteractionController();
        // The reply arrives through the event loop, so the new photo is waited for. It is added
        // behind the one already there, which makes two with the new URL last.
        QTRY_COMPARE(photoUrls(chat.myvCardTemp()).size(), 2);
        QCOMPARE(photoUrls(chat.myvCardTemp()).last(), QStringLiteral("http://127.0.0.1/new.jpg"));

        // Without a camera "现拍一个" says so on the screen and opens nothing.
        rig.picker.cameraAvailable = false;
        profile->addAlbumPhoto();
        sheet = shownSheet();
        QVERIFY(sheet);
        QCOMPARE(sheet->buttonTitleAtIndex(1), QStringLiteral("现拍一个"));
        sheet->clickButtonAtIndex(1);
        QCOMPARE(toastTexts(profile->view()), QStringList{QStringLiteral("当前设备不支持")});
        // Still the one request from the first upload: without a camera the picker is not asked at
        // all.
        QCOMPARE(rig.picker.requests.size(), 1);

        // A reply without fileUrl: "上传失败", the vCard unchanged.
        rig.api.enqueue(FakeReply::json(QJsonObject{{"result", 1}}));
        profile->uploadPicture(picked);
        // The message may come up on the app's window or on the profile's own view, so both places
        // are accepted.
        QTRY_VERIFY(rig.toasts().contains(QStringLiteral("上传失败")) || toastTexts(profile->view()).contains(QStringLiteral("上传失败")));
        QCOMPARE(photoUrls(chat.myvCardTemp()).size(), 2);

        // An upload that ends after the profile closed still adds the photo.
        rig.api.enqueue(FakeReply::json(QJsonObject{{"fileUrl", "http://127.0.0.1/late.jpg"}, {"thumbnailUrl", "t"}}).delayed(200));
        profile->uploadPicture(picked);
        // The reply is held back 200 ms, so the profile is gone when it arrives. The upload must
        // therefore finish through the session and not through the screen; the third photo is read
        // from the shared controller, as the profile can no longer be used.
        delete profile;
        QTRY_COMPARE(photoUrls(chat.myvCardTemp()).size(), 3);
    }

    void settingsTab()
    {
        Rig rig;
        QVERIFY(rig.loginAs(QStringLiteral("wanglei88")));
        // The navigation controller is set although the test stays offline. Otherwise a tap could
        // fail to open a screen merely for want of a stack to push it on.
        InteractionController::sharedInteractionController().setRootNavController(rig.app->homeNavController());
        auto *settings = rig.open<SettingViewController>(QStringLiteral("SettingViewController"));
        QCOMPARE(settings->tabBarItem().title, QStringLiteral("设置"));
        QCOMPARE(settings->tabBarItem().tag, 10001);
        QCOMPARE(settings->numberOfSectionsInTableView(settings->tableView()), 2);
        QCOMPARE(settings->tableViewNumberOfRowsInSection(settings->tableView(), 1), 1);
        for (int section = 0; section < 2; ++section)
            QCOMPARE(settings->tableViewCellForRowAtIndexPath(settings->tableView(), IndexPath{section, 0})->textLabel()->text(),
                     section == 0 ? QStringLiteral("添加车友") : QStringLiteral("个人档案"));
        settings->tableViewDidSelectRowAtIndexPath(settings->tableView(), IndexPath{0, 0});
        settings->tableViewDidSelectRowAtIndexPath(settings->tableView(), IndexPath{1, 0});
        QCOMPARE(rig.app->homeNavController()->topViewController(), settings); // offline: nothing
    }

    void screensFromRegistry_data()
    {
        QTest::addColumn<QString>("name");
        // The name serves both as the row's label and as the key looked up in the registry.
        for (const char *name : {"UserinfoChangeController", "SettingViewController", "ProfilesViewController"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void screensFromRegistry()
    {
        QFETCH(QString, name);
        Rig rig;
        QVERIFY(rig.loginAs(QStringLiteral("wanglei88")));
        ViewController *screen = ScreenRegistry::create(name, {{"changeType", "签名"}});
        // A name counts as registered when the registry returns something other than the
        // placeholder screen. All three get the same argument, which the editor needs to choose
        // its mode.
        QVERIFY(!qobject_cast<PlaceholderViewController *>(screen));
        rig.app->homeNavController()->pushViewController(screen, false);
        QCoreApplication::processEvents();
        QVERIFY(screen->view()->isVisible());
    }
};

// The test class is declared in this source file and has Q_OBJECT, so its moc output has to be
// included after it, or the test would not link.
VELMOR_TEST_MAIN(TestOwnProfile)
#include "tst_own_profile.moc"
