// The extended vCard, the vCard cache and friend requests; the last tests against a real Prosody
// on 127.0.0.1 with a second client.
#include "AlertView.h"
#include "AppDelegate.h"
#include "AppSettings.h"
#include "AppWindow.h"
#include "ChatPeer.h"
#include "FakeClock.h"
#include "FakeDevices.h"
#include "FakeKits.h"
#include "InteractionController.h"
#include "NavigationController.h"
#include "ProsodyFixture.h"
#include "ScreenTestHelpers.h"
#include "Session.h"
#include "TestMain.h"
#include "TextField.h"
#include "TextView.h"
#include "UserinfoChangeController.h"
#include "XMPPvCardMemoryCache.h"
#include "XMPPvCardTemp.h"
#include "XmppJid.h"
#include "XmppRawElement.h"
#include "XmppvCardTempModule.h"

#include <gloox/client.h>
#include <gloox/iq.h>
#include <gloox/presence.h>
#include <gloox/subscription.h>
#include <gloox/subscriptionhandler.h>
#include <gloox/tag.h>

#include <QPushButton>
#include <QSignalSpy>

namespace {

VehiclePtr vehicle(const QString &id, const QString &brand = QStringLiteral("B"), int bind = 1)
{
    auto v = std::make_shared<Vehicle>();
    v->objId = id;
    v->brandId = QStringLiteral("b") + id;
    v->brandName = brand;
    v->lpno = QStringLiteral("沪A") + id;
    v->isBind = bind;
    return v;
}

QStringList vehicleIds(const XMPPvCardTemp &vCard)
{
    QStringList ids;
    for (const XMPPvCardVehicle &v : vCard.vehicles().value_or(QList<XMPPvCardVehicle>()))
        ids << v.vehicleId();
    return ids;
}

QStringList childNames(const XMPPvCardTemp &vCard)
{
    QStringList names;
    for (const gloox::Tag *child : vCard.tag()->children())
        names << QString::fromStdString(child->name());
    return names;
}

// What a peer receives as presence (subscriptions too), with the root's attributes.
class PresenceLog : public QObject, public gloox::PresenceHandler, public gloox::SubscriptionHandler
{
public:
    struct Entry
    {
        QString type, from, authentication;
        bool hasPushAttributes = false;
        bool hasUpdate = false;
    };
    void handlePresence(const gloox::Presence &presence) override { record(presence); }
    void handleSubscription(const gloox::Subscription &subscription) override { record(subscription); }
    void record(const gloox::Stanza &stanza)
    {
        const auto *root = stanza.findExtension<XmppRawElement>(gloox::ExtUser + 901);
        if (!root || !root->element())
            return;
        const gloox::Tag *tag = root->element();
        entries << Entry{QString::fromStdString(tag->findAttribute("type")), QString::fromStdString(tag->findAttribute("from")),
                         QString::fromStdString(tag->findAttribute("authentication")),
                         tag->hasAttribute("deviceToken") || tag->hasAttribute("appName"),
                         tag->findChild("x", "xmlns", "vcard-temp:x:update") != nullptr};
    }
    QList<Entry> entries;
};

} // namespace

class TestXmppvCard : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void vehiclesFollowTheSession();
    void albumPositionAndOddShapes();
    void memoryCacheDropsTheOldest();

    void emptyOwnvCardIsReplacedByTheDefault();
    void profileEditorPublishes();
    void friendRequestWithNote();
    void addingOneselfOrAFriend();
    void accountSwitchForgetsOwnvCard();
    void phonePositionPublishedOnlyWhenItMoves();

private:
    void loginAlice();
    InteractionController &chat() { return InteractionController::sharedInteractionController(); }
    std::unique_ptr<ChatPeer> peer(const QString &user, PresenceLog *log);

    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<FakeReachability> m_reachability;
    std::unique_ptr<FakePushService> m_push;
    std::unique_ptr<AppWindow> m_window;
    std::unique_ptr<ProsodyFixture> m_server;
};

void TestXmppvCard::initTestCase()
{
    m_clock = std::make_unique<FakeClock>();
    m_reachability = std::make_unique<FakeReachability>();
    m_push = std::make_unique<FakePushService>();
    m_window = std::make_unique<AppWindow>();
    m_window->makeKeyAndVisible();
}

void TestXmppvCard::cleanup()
{
    while (AlertView *alert = VelmorTest::visibleAlert(m_window.get()))
        alert->clickButtonAtIndex(0);
    VelmorTest::flushDeletes();
}

void TestXmppvCard::cleanupTestCase()
{
    chat().disconnect();
    m_server.reset();
}

// --- the format ----------------------------------------------------------------------------------

void TestXmppvCard::vehiclesFollowTheSession()
{
    XMPPvCardTemp vCard = XMPPvCardTemp::vCardTemp();
    vCard.setNickname(QStringLiteral("n"));
    vCard.setKvdaVehicles({vehicle("1"), vehicle("2"), vehicle("3")});
    vCard.setSignature(QStringLiteral("s"));
    QCOMPARE(vehicleIds(vCard), (QStringList{"1", "2", "3"}));
    // The current (first) vehicle stays first; VEHICLES moves to the end.
    vCard.setKvdaVehicles({vehicle("3"), vehicle("4"), vehicle("1")});
    QCOMPARE(vehicleIds(vCard), (QStringList{"1", "3", "4"}));
    QCOMPARE(childNames(vCard), (QStringList{"NICKNAME", "SIGNATURE", "VEHICLES"}));
    // A list without it starts with its own first.
    vCard.setKvdaVehicles({vehicle("4"), vehicle("3")});
    QCOMPARE(vehicleIds(vCard), (QStringList{"4", "3"}));

    // The same vehicles in another order compare unequal unless the built XML matches.
    QVERIFY(vCard.isVehiclesEqualsToVehicles({vehicle("4"), vehicle("3")}));
    QVERIFY(vCard.isVehiclesEqualsToVehicles({vehicle("3"), vehicle("4")})); // 4 kept first: same XML
    vCard.setKvdaVehicles({vehicle("5"), vehicle("3"), vehicle("4")});
    QVERIFY(!vCard.isVehiclesEqualsToVehicles({vehicle("3"), vehicle("5"), vehicle("4")}));
    QVERIFY(!vCard.isVehiclesEqualsToVehicles({vehicle("5"), vehicle("3")}));
    QVERIFY(!vCard.isVehiclesEqualsToVehicles({vehicle("5"), vehicle("3"), vehicle("4", QStringLiteral("X"))}));

    // The fields of one vehicle.
    const XMPPvCardVehicle plain = XMPPvCardVehicle::newVehicleForm(*vehicle("7", QString(), 0));
    QCOMPARE(plain.xml(), QStringLiteral("<V><V_ID>7</V_ID><B_ID>b7</B_ID><IS_B>false</IS_B><LPNO>沪A7</LPNO></V>"));
    QVERIFY(!plain.isBind());
    QVERIFY(plain.brandName().isNull());
}

void TestXmppvCard::albumPositionAndOddShapes()
{
    XMPPvCardTemp vCard = XMPPvCardTemp::vCardTemp();
    QVERIFY(vCard.isEmpty());
    QVERIFY(XMPPvCardTemp::vCardTempFromXml(QStringLiteral("<vCard xmlns='vcard-temp'></vCard>")).isEmpty());
    QVERIFY(!vCard.album());
    for (int i = 0; i < 3; ++i)
        vCard.addPhoto(XMPPvCardPhoto::newPhotoWith(QStringLiteral("u%1").arg(i), QStringLiteral("t%1").arg(i)));
    QVERIFY(!vCard.brinPhotoToFirstAtIndex(0));
    QVERIFY(!vCard.brinPhotoToFirstAtIndex(3));
    QVERIFY(vCard.brinPhotoToFirstAtIndex(2));
    QCOMPARE(vCard.album()->at(0).photoUrl(), QStringLiteral("u2"));
    QCOMPARE(vCard.album()->at(1).thumbnailUrl(), QStringLiteral("t0"));
    const XMPPvCardPhoto second = vCard.album()->at(1);
    vCard.removePhoto(second);
    QCOMPARE(vCard.album()->size(), 2);
    QCOMPARE(second.photoUrl(), QStringLiteral("u0")); // still readable
    vCard.removePhoto(XMPPvCardPhoto::newPhotoWith(QStringLiteral("u1"), QStringLiteral("t1"))); // not a child
    QCOMPARE(vCard.album()->size(), 2);
    // The album set to its own photos keeps them, and handles to the replaced ones stay readable.
    const auto photos = vCard.album();
    vCard.setAlbum(photos);
    QCOMPARE(vCard.album()->size(), 2);
    QCOMPARE(vCard.album()->at(0).photoUrl(), QStringLiteral("u2"));
    QCOMPARE(vCard.album()->at(1).photoUrl(), QStringLiteral("u1"));
    QCOMPARE(photos->at(1).thumbnailUrl(), QStringLiteral("t1"));
    vCard.clearAlbum();
    QVERIFY(!vCard.album());
    QCOMPARE(photos->at(0).photoUrl(), QStringLiteral("u2"));

    // Position: GEO with LAT, LON, TS; what is read back is the six-decimal text.
    vCard.setLocation(GeoCoordinate(31.23456789, 121.5));
    QCOMPARE(vCard.location()->latitude, 31.234568);
    QCOMPARE(vCard.locationStamp(), QDateTime(QDate(2026, 1, 1), QTime(8, 0)));
    QVERIFY(vCard.xml().contains(QStringLiteral("<GEO><LAT>31.234568</LAT><LON>121.500000</LON><TS>2026-01-01 08:00:00</TS></GEO>")));
    // The same position at any finer precision is the one held; a move in the sixth decimal is not.
    QVERIFY(vCard.isLocationEqualTo(GeoCoordinate(31.23456789, 121.5)));
    QVERIFY(vCard.isLocationEqualTo(GeoCoordinate(31.2345681, 121.50000001)));
    QVERIFY(!vCard.isLocationEqualTo(GeoCoordinate(31.234569, 121.5)));
    QVERIFY(!vCard.isLocationEqualTo(GeoCoordinate(31.234568, 121.499999)));
    vCard.setLocation(std::nullopt);
    QVERIFY(!vCard.location());
    QVERIFY(!vCard.isLocationEqualTo(GeoCoordinate(31.23456789, 121.5)));

    // Defaults and odd shapes read as absent.
    const XMPPvCardTemp made = XMPPvCardTemp::newDefaultvCardTempWith(QStringLiteral("alice"), GeoCoordinate(1, 2));
    QCOMPARE(childNames(made), (QStringList{"NICKNAME", "GENDER", "SIGNATURE", "GEO", "SUBSCRIBEAUTH"}));
    QCOMPARE(made.genderDes(), QStringLiteral("女"));
    QVERIFY(made.subscribeAuth());
    const XMPPvCardTemp odd = XMPPvCardTemp::vCardTempFromXml(QStringLiteral(
        "<vCard xmlns='vcard-temp'><GENDER>x</GENDER><GEO><LAT>n</LAT></GEO><SUBSCRIBEAUTH/><VEHICLES>t</VEHICLES></vCard>"));
    QVERIFY(!odd.isNull());
    QCOMPARE(odd.gender(), 0);
    QCOMPARE(odd.genderDes(), QStringLiteral("未知"));
    QVERIFY(!odd.location());
    QVERIFY(!odd.subscribeAuth());
    QVERIFY(odd.vehicles()->isEmpty());
    // A DTD with an internal entity is not read at all.
    QVERIFY(XMPPvCardTemp::vCardTempFromXml(QStringLiteral(
        "<!DOCTYPE v [<!ENTITY e 'expanded'>]><vCard xmlns='vcard-temp'><NICKNAME>&e;</NICKNAME></vCard>")).isNull());
}

void TestXmppvCard::memoryCacheDropsTheOldest()
{
    XMPPvCardMemoryCache &cache = XMPPvCardMemoryCache::sharedXMPPvCardMemoryCache();
    const XMPPvCardTemp vCard = XMPPvCardTemp::vCardTemp();
    auto jid = [](int i) { return gloox::JID(QStringLiteral("u%1@velmor.test").arg(i).toStdString()); };
    for (int i = 0; i < 300; ++i)
        cache.updateCacheWithJID(jid(i), vCard);
    // Below the bound a re-stored user moves to the newest place.
    cache.updateCacheWithJID(jid(0), vCard);
    QCOMPARE(cache.cacheDict().size(), 300);
    QCOMPARE(cache.userOperateHis().last(), QStringLiteral("u0"));
    for (int i = 300; i < 512; ++i)
        cache.updateCacheWithJID(jid(i), vCard);
    QCOMPARE(cache.cacheDict().size(), 512);
    // One more for a recent user: the 204 oldest go first.
    cache.updateCacheWithJID(jid(511), vCard);
    QCOMPARE(cache.cacheDict().size(), 308);
    QVERIFY(!cache.cacheDict().contains(QStringLiteral("u1")));
    QVERIFY(cache.cacheDict().contains(QStringLiteral("u0")));
    QCOMPARE(cache.userOperateHis().size(), 308);
}

// --- against the server ------------------------------------------------------------------------

void TestXmppvCard::loginAlice()
{
    if (!m_server) {
        ProsodyFixture::Options options;
        options.users << QStringLiteral("carol") << QStringLiteral("dave");
        m_server = std::make_unique<ProsodyFixture>(options);
        QString why;
        QVERIFY2(m_server->start(&why), qPrintable(why));
    }
    AppSettings::instance().clearOverrides();
    m_server->applySettings();
    m_reachability->setReachable(true);
    if (chat().isConnected())
        return;
    auto user = std::make_shared<UserData>();
    user->setUserName(QStringLiteral("alice"));
    Session::setCurrent(user);
    chat().doLogin();
    QTRY_VERIFY_WITH_TIMEOUT(chat().isConnected(), 10000);
}

std::unique_ptr<ChatPeer> TestXmppvCard::peer(const QString &user, PresenceLog *log)
{
    auto made = std::make_unique<ChatPeer>(user);
    if (log) {
        // The peer's client exists once the stream started connecting.
        made->stream.client()->registerStanzaExtension(new XmppRawElement(gloox::ExtUser + 901, "/presence"));
        made->stream.client()->registerPresenceHandler(log);
        made->stream.client()->registerSubscriptionHandler(log);
    }
    return made;
}

void TestXmppvCard::emptyOwnvCardIsReplacedByTheDefault()
{
    loginAlice();
    QTRY_VERIFY_WITH_TIMEOUT(!chat().myvCardTemp().isNull() && !chat().myvCardTemp().isEmpty(), 10000);
    const XMPPvCardTemp own = chat().myvCardTemp();
    QCOMPARE(own.nickname(), QStringLiteral("alice"));
    QCOMPARE(own.gender(), 2);
    QCOMPARE(own.signature(), XMPPvCardTemp::defaultSignature());
    QVERIFY(own.subscribeAuth());
    QCOMPARE(childNames(own).last(), QStringLiteral("VEHICLES"));

    // Read back from the server by another user, every element is there.
    auto bob = peer(QStringLiteral("bob"), nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(bob->isAuthenticated(), 10000);
    XmppvCardStorage store(bob->folder.filePath(QStringLiteral("v.sqlite")));
    XmppvCardTempModule module(&store, &bob->stream);
    module.activate(bob->stream.client());
    QSignalSpy arrived(&module, &XmppvCardTempModule::vCardArrived);
    module.fetchvCardTempForJID(gloox::JID("alice@velmor.test"));
    QTRY_COMPARE_WITH_TIMEOUT(arrived.size(), 1, 10000);
    const XMPPvCardTemp read = arrived[0][1].value<XMPPvCardTemp>();
    QCOMPARE(childNames(read), childNames(own));
    QCOMPARE(read.signature(), XMPPvCardTemp::defaultSignature());
    QCOMPARE(module.vCardTempForJID(gloox::JID("alice@velmor.test"), false).xml(), read.xml());
}

// The profile's field editor publishes the own vCard: another user reads the new signature, and an
// emptied one, from the server.
void TestXmppvCard::profileEditorPublishes()
{
    loginAlice();
    QTRY_VERIFY_WITH_TIMEOUT(!chat().myvCardTemp().isNull() && !chat().myvCardTemp().isEmpty(), 10000);
    auto bob = peer(QStringLiteral("bob"), nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(bob->isAuthenticated(), 10000);
    XmppvCardStorage store(bob->folder.filePath(QStringLiteral("v.sqlite")));
    XmppvCardTempModule module(&store, &bob->stream);
    module.activate(bob->stream.client());
    QSignalSpy arrived(&module, &XmppvCardTempModule::vCardArrived);
    const auto signatureOnServer = [&]() {
        arrived.clear();
        module.fetchvCardTempForJID(gloox::JID("alice@velmor.test"));
        if (!QTest::qWaitFor([&] { return !arrived.isEmpty(); }, 5000))
            return QStringLiteral("(no answer)");
        return arrived[0][1].value<XMPPvCardTemp>().signature();
    };

    for (const QString &signature : {QStringLiteral("周末去郊游"), QString()}) {
        UserinfoChangeController editor(QStringLiteral("签名"));
        QVERIFY(editor.view());
        editor.signatureView()->setText(signature);
        editor.doChange();
        QTRY_COMPARE_WITH_TIMEOUT(signatureOnServer(), signature, 10000);
        QCOMPARE(chat().myvCardTemp().signature(), signature);
    }
}

void TestXmppvCard::friendRequestWithNote()
{
    loginAlice();
    QTRY_VERIFY_WITH_TIMEOUT(!chat().myvCardTemp().isEmpty(), 10000);
    // Logging in again while the stream is up (the app coming to the foreground) keeps the card,
    // so the requests below are still answered.
    chat().doLogin();
    QVERIFY(chat().isConnected());
    QVERIFY(!chat().myvCardTemp().isEmpty());
    // Alice asks Dave with a note: it arrives as the authentication attribute. (Dave is in her
    // roster from now on, so his own requests would be accepted without asking.)
    PresenceLog daveLog;
    auto dave = peer(QStringLiteral("dave"), &daveLog);
    QTRY_VERIFY_WITH_TIMEOUT(dave->isAuthenticated(), 10000);
    chat().subscribePresenceToUserWithAuthDes(dave->jid(), QStringLiteral("hi"));
    QTRY_VERIFY_WITH_TIMEOUT(std::any_of(daveLog.entries.cbegin(), daveLog.entries.cend(),
                                         [](const PresenceLog::Entry &e) {
                                             return e.type == QLatin1String("subscribe") && e.authentication == QLatin1String("hi");
                                         }),
                             10000);

    // Bob, not in her roster, asks Alice with a note; her vCard wants approval: the alert, then "添加".
    PresenceLog bobLog;
    auto bob = peer(QStringLiteral("bob"), &bobLog);
    QTRY_VERIFY_WITH_TIMEOUT(bob->isAuthenticated(), 10000);
    auto *request = new gloox::Tag("presence");
    request->addAttribute("type", "subscribe");
    request->addAttribute("to", "alice@velmor.test");
    request->addAttribute("authentication", "hi");
    QVERIFY(bob->send(request));
    QTRY_VERIFY_WITH_TIMEOUT(VelmorTest::visibleAlert(m_window.get()), 10000);
    AlertView *alert = VelmorTest::visibleAlert(m_window.get());
    QCOMPARE(alert->title(), QStringLiteral("车友请求"));
    QCOMPARE(alert->message(), QStringLiteral(" bob 请求添加您为车友！ \n备注:hi"));
    alert->clickButtonAtIndex(1);
    QTRY_VERIFY_WITH_TIMEOUT(std::any_of(bobLog.entries.cbegin(), bobLog.entries.cend(),
                                         [](const PresenceLog::Entry &e) { return e.type == QLatin1String("subscribed"); }),
                             10000);

    // Alice publishes her vCard: Bob, now subscribed, gets the update presence without push attributes.
    bobLog.entries.clear();
    chat().updateMyvCardIfNeed(chat().myvCardTemp());
    QTRY_VERIFY_WITH_TIMEOUT(std::any_of(bobLog.entries.cbegin(), bobLog.entries.cend(),
                                         [](const PresenceLog::Entry &e) { return e.hasUpdate; }),
                             10000);
    for (const PresenceLog::Entry &e : bobLog.entries)
        if (e.hasUpdate)
            QVERIFY(!e.hasPushAttributes);

    // With approval off, Carol's request is accepted at once.
    XMPPvCardTemp own = chat().myvCardTemp();
    own.setSubscribeAuth(false);
    PresenceLog carolLog;
    auto carol = peer(QStringLiteral("carol"), &carolLog);
    QTRY_VERIFY_WITH_TIMEOUT(carol->isAuthenticated(), 10000);
    auto *ask = new gloox::Tag("presence");
    ask->addAttribute("type", "subscribe");
    ask->addAttribute("to", "alice@velmor.test");
    QVERIFY(carol->send(ask));
    QTRY_VERIFY_WITH_TIMEOUT(std::any_of(carolLog.entries.cbegin(), carolLog.entries.cend(),
                                         [](const PresenceLog::Entry &e) { return e.type == QLatin1String("subscribed"); }),
                             10000);
    QVERIFY(!VelmorTest::visibleAlert(m_window.get()));
    own.setSubscribeAuth(true);
}

void TestXmppvCard::addingOneselfOrAFriend()
{
    loginAlice();
    chat().addBuddyWithUserName(QStringLiteral("alice"), chat().myvCardTemp());
    QTRY_VERIFY(VelmorTest::toastTexts(m_window.get()).contains(QStringLiteral("别尼玛瞎点,😡介是你自己！")));
    QVERIFY(!VelmorTest::visibleAlert(m_window.get()));
    chat().xmppRosterStorage()->putUser(QStringLiteral("alice@velmor.test"),
                                        {QStringLiteral("erin@velmor.test"), QString(), QString(), QStringLiteral("both")});
    chat().addBuddyWithUserName(QStringLiteral("erin"), XMPPvCardTemp::vCardTemp());
    QTRY_VERIFY(VelmorTest::toastTexts(m_window.get()).contains(QStringLiteral("该用户已经是您的车友了！😜")));
    QVERIFY(!VelmorTest::visibleAlert(m_window.get()));

    // A user whose vCard wants a note: the note alert keeps 31 characters.
    XMPPvCardTemp theirs = XMPPvCardTemp::newDefaultvCardTempWith(QStringLiteral("dave"), std::nullopt);
    chat().addBuddyWithUserName(QStringLiteral("dave"), theirs);
    AlertView *alert = VelmorTest::visibleAlert(m_window.get());
    QVERIFY(alert);
    QCOMPARE(alert->tag(), InteractionController::kFriendNoteAlertTag);
    TextField *field = alert->textFieldAtIndex(0);
    QVERIFY(!alert->buttonAt(1)->isEnabled());
    field->setText(QString(40, QLatin1Char('x')));
    QCOMPARE(field->text().size(), 31);
    QVERIFY(alert->buttonAt(1)->isEnabled());
    field->setText(QStringLiteral("   "));
    QVERIFY(!alert->buttonAt(1)->isEnabled());
}

// A logout forgets the own vCard: the next account publishes nothing of it (a vehicle-list change
// before its own vCard is read sends nothing) and then goes by its own.
void TestXmppvCard::accountSwitchForgetsOwnvCard()
{
    loginAlice();
    QTRY_VERIFY_WITH_TIMEOUT(!chat().myvCardTemp().isNull() && !chat().myvCardTemp().isEmpty(), 10000);
    QCOMPARE(chat().myvCardTemp().nickname(), QStringLiteral("alice"));
    chat().disconnect();
    QVERIFY(!chat().hasMyvCard());
    QVERIFY(chat().myvCardTemp().isNull());
    QTRY_VERIFY_WITH_TIMEOUT(chat().xmppStream()->isDisconnected(), 10000);

    auto carol = std::make_shared<UserData>();
    carol->setUserName(QStringLiteral("carol"));
    Session::setCurrent(carol);
    chat().doLogin();
    QTRY_VERIFY_WITH_TIMEOUT(chat().isConnected(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!chat().myvCardTemp().isNull() && !chat().myvCardTemp().isEmpty(), 10000);
    QCOMPARE(chat().myvCardTemp().nickname(), QStringLiteral("carol"));
    chat().disconnect();
}

// The phone's position goes into the own vCard and is published when it moved, judged at the
// vCard's own precision: a fix repeating the position (finer digits than the vCard keeps) sends no
// new vCard.
void TestXmppvCard::phonePositionPublishedOnlyWhenItMoves()
{
    loginAlice();
    QTRY_VERIFY_WITH_TIMEOUT(!chat().myvCardTemp().isNull() && !chat().myvCardTemp().isEmpty(), 10000);
    const gloox::JID alice("alice@velmor.test");
    XmppvCardStorage *stored = chat().xmppvCardStorage();
    AppDelegate app;

    const GeoCoordinate here(31.23456789, 121.47312345);
    app.phoneLocationUpdated(QStringLiteral("上海市"), here);
    QCOMPARE(stored->vCardTempForJID(alice).location()->latitude, 31.234568);
    QCOMPARE(stored->vCardTempForJID(alice).location()->longitude, 121.473123);
    QCOMPARE(app.lastPhoneLocationCity(), QStringLiteral("上海市"));

    // Every publication stores the own vCard: a marked copy in the store shows whether one followed.
    XMPPvCardTemp marked = XMPPvCardTemp::vCardTempFromXml(stored->vCardTempForJID(alice).xml());
    marked.setNickname(QStringLiteral("marker"));
    stored->setvCardTemp(marked, alice);
    app.phoneLocationUpdated(QStringLiteral("上海市"), here);
    app.phoneLocationUpdated(QStringLiteral("上海市"), GeoCoordinate(31.2345681, 121.4731229));
    QCOMPARE(stored->vCardTempForJID(alice).nickname(), QStringLiteral("marker"));

    app.phoneLocationUpdated(QStringLiteral("上海市"), GeoCoordinate(31.2346, 121.47312345));
    QCOMPARE(stored->vCardTempForJID(alice).nickname(), chat().myvCardTemp().nickname());
    QVERIFY(chat().myvCardTemp().nickname() != QStringLiteral("marker"));
    QCOMPARE(stored->vCardTempForJID(alice).location()->latitude, 31.2346);
}

VELMOR_TEST_MAIN(TestXmppvCard)
#include "tst_xmpp_vcard.moc"
