// The chat session against a real Prosody on 127.0.0.1.
#include "AppDelegate.h"
#include "AppSettings.h"
#include "AppWindow.h"
#include "FakeClock.h"
#include "FakeDevices.h"
#include "FakeKits.h"
#include "InteractionController.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "ProsodyFixture.h"
#include "RequestContext.h"
#include "ScreenTestHelpers.h"
#include "Session.h"
#include "TestMain.h"
#include "XmppCapabilities.h"
#include "XmppJid.h"
#include "XmppRosterStorage.h"
#include "XmppStream.h"

#include <gloox/capabilities.h>
#include <gloox/disco.h>
#include <gloox/presence.h>
#include <gloox/subscription.h>
#include <gloox/subscriptionhandler.h>
#include <gloox/tag.h>

#include <QSignalSpy>

namespace {

// Records what the controller tells the connection indicator.
class RecordingIndicator : public ConnectionIndicator
{
public:
    // Kept in call order. Tests count the "startConnect" entries to learn how many connection
    // attempts were made, so init() empties the list before each test.
    QStringList calls;
    void startConnect() override { calls << QStringLiteral("startConnect"); }
    void connectSuccess() override { calls << QStringLiteral("connectSuccess"); }
    void connectFailed() override { calls << QStringLiteral("connectFailed"); }
};

// A received presence as it stood on the wire (root attributes and the caps child).
class PresenceRoot : public gloox::StanzaExtension
{
public:
    // gloox finds extensions by this integer, and ids from ExtUser upward are left to
    // applications. record() looks the extension up by the same constant.
    static constexpr int kType = gloox::ExtUser + 900;
    // A null tag builds the prototype given to registerStanzaExtension(), with the fields left at
    // their defaults. Real instances come from newInstance() with the received tag.
    explicit PresenceRoot(const gloox::Tag *tag = nullptr)
        : gloox::StanzaExtension(kType)
    {
        if (!tag)
            return;
        type = QString::fromStdString(tag->findAttribute("type"));
        from = QString::fromStdString(tag->findAttribute("from"));
        appName = QString::fromStdString(tag->findAttribute("appName"));
        deviceToken = QString::fromStdString(tag->findAttribute("deviceToken"));
        hasToken = tag->hasAttribute("deviceToken");
        hasCaps = tag->findChild("c", "xmlns", "http://jabber.org/protocol/caps") != nullptr;
    }
    // gloox compares this path with each incoming stanza and calls newInstance() on a match. The
    // string is static because a reference to it is returned.
    const std::string &filterString() const override
    {
        static const std::string filter = "/presence";
        return filter;
    }
    gloox::StanzaExtension *newInstance(const gloox::Tag *tag) const override { return new PresenceRoot(tag); }
    // Nothing to serialise: the class is only used to read received presences.
    gloox::Tag *tag() const override { return nullptr; }
    gloox::StanzaExtension *clone() const override { return new PresenceRoot(*this); }

    QString type, from, appName, deviceToken;
    bool hasToken = false;
    bool hasCaps = false;
};

// Another client on the server (a friend, or the same account elsewhere), on our own stream class.
class Peer : public QObject, public gloox::PresenceHandler, public gloox::SubscriptionHandler
{
public:
    // The gloox client does not exist until the stream creates it, so the handlers are attached
    // from clientCreated. That connection has to be made before connectWithUser(), or the signal
    // could be missed. The resource is the one the chat session uses, so a Peer for "alice" gets
    // the same full JID as Alice's own session.
    explicit Peer(const QString &user)
    {
        QObject::connect(&stream, &XmppStream::clientCreated, this, [this](gloox::Client *client) {
            client->registerStanzaExtension(new PresenceRoot());
            client->registerPresenceHandler(this);
            client->registerSubscriptionHandler(this);
        });
        stream.connectWithUser(user, user, InteractionController::resource());
    }
    // gloox delivers available and unavailable presences here, but subscribe, subscribed and the
    // like through handleSubscription(). Both go to record(), so received holds the two kinds in
    // one list.
    void handlePresence(const gloox::Presence &p) override { record(p); }
    void handleSubscription(const gloox::Subscription &s) override { record(s); }
    void send(const QString &type, const QString &to)
    {
        auto *tag = new gloox::Tag("presence");
        if (!type.isEmpty())
            tag->addAttribute("type", type.toStdString());
        if (!to.isEmpty())
            tag->addAttribute("to", to.toStdString());
        stream.sendElement(tag);
    }
    QList<PresenceRoot> received;
    // Declared after received and so destroyed before it: the list filled by the stream's
    // callbacks outlives the stream.
    XmppStream stream;

private:
    void record(const gloox::Stanza &s)
    {
        if (const auto *root = s.findExtension<PresenceRoot>(PresenceRoot::kType))
            received << *root;
    }
};

// A bare JID, without a resource. Tests append "/Brasko" where they need the full one.
QString alice()
{
    return QStringLiteral("alice@") + ProsodyFixture::domain();
}
QString bob()
{
    return QStringLiteral("bob@") + ProsodyFixture::domain();
}

// A second server for one test, with the [chat] settings pointing at it; null when it did not start.
std::unique_ptr<ProsodyFixture> startServer(const ProsodyFixture::Options &options)
{
    // The caller keeps the returned object for as long as its test needs the server. The next
    // init() points the settings back at the shared server.
    auto server = std::make_unique<ProsodyFixture>(options);
    QString why;
    if (!server->start(&why)) {
        qWarning().noquote() << why;
        return nullptr;
    }
    server->applySettings();
    return server;
}

// At namespace scope because a Qt message handler is a plain function pointer and cannot carry a
// list of its own.
QStringList g_log;
void recordMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_log << message;
}

} // namespace

// Qt Test runs the private slots in the order declared, with init() and cleanup() around each test
// and each data row. The server, the window, the fake clock and the shared controller live through
// the whole run, so whatever a test changes in them has to be undone between tests. Network
// traffic runs in real time and is waited for with QTRY macros; retry and keep-alive delays pass
// only when a test advances m_clock.
class TestXmppSession : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void logsInWithTheLowerCasedName_data();
    void logsInWithTheLowerCasedName();
    void guestAndNoUserNeverConnect();
    void doLoginWhileConnectingChangesNothing();
    void streamKeepsTheConfiguredHostAndPort();
    void unknownAccountIsRegisteredThenAuthenticated();
    void refusedRegistrationDisconnectsQuietly();
    void withoutRegistrationTheAlertShows();
    void keepAliveEvery120Seconds();
    void certificateChecks();
    void plainServerRefusedUnlessAllowed();
    void rosterPresenceAndToken();
    void networkLossAndReturn();
    void cutConnectionRetriesAfter2Then20Seconds();
    void loginElsewhereEndsTheSession();
    void jidEscaping_data();
    void jidEscaping();
    void capabilitiesVerification();

private:
    void loginAs(const QString &userName);
    // One controller serves all the tests, so its connection would carry over into the next test
    // if cleanup() did not disconnect it.
    InteractionController &chat() { return InteractionController::sharedInteractionController(); }

    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<FakeReachability> m_reachability;
    std::unique_ptr<FakePushService> m_push;
    std::unique_ptr<AppWindow> m_window;
    std::unique_ptr<ProsodyFixture> m_server;
    RecordingIndicator m_indicator;
};

void TestXmppSession::initTestCase()
{
    // The fakes and the window are in place before the first call to chat() below, so the tests
    // never reach the controller without them.
    m_clock = std::make_unique<FakeClock>();
    m_reachability = std::make_unique<FakeReachability>();
    m_push = std::make_unique<FakePushService>();
    m_window = std::make_unique<AppWindow>();
    m_window->makeKeyAndVisible();
    m_server = std::make_unique<ProsodyFixture>();
    QString why;
    QVERIFY2(m_server->start(&why), qPrintable(why));
    chat().setIndicator(&m_indicator);
}

void TestXmppSession::init()
{
    // The order matters: first the previous test's overrides go, such as chat/caFile or
    // chat/allowPlainStream, then the shared server's settings are applied.
    AppSettings::instance().clearOverrides();
    m_server->applySettings();
    m_reachability->setReachable(true);
    // Cleared last, so that a call set off directly by the reachability change above is not
    // counted in the test.
    m_indicator.calls.clear();
}

void TestXmppSession::cleanup()
{
    // The connection is closed while the user is still set, and the short wait then lets queued
    // events run before alerts and toasts are removed.
    chat().disconnect();
    Session::setCurrent(nullptr);
    QTest::qWait(20);
    // Several alerts may be waiting, so each is dismissed until none is visible. The loop relies
    // on a click on button 0 taking the alert off the window.
    while (AlertView *alert = VelmorTest::visibleAlert(m_window.get()))
        alert->clickButtonAtIndex(0);
    // Toasts go on the fake clock, which a test may leave standing.
    for (Toast *toast : Toast::visibleToasts(m_window.get()))
        toast->deleteLater();
    // deleteLater() only queues the deletion. Flushing it here keeps old toasts out of the next
    // test's toastTexts().
    VelmorTest::flushDeletes();
}

void TestXmppSession::cleanupTestCase()
{
    m_server.reset();
}

// The name is passed on exactly as given, so any lower-casing is the controller's work. doLogin()
// returns before the login is complete; callers wait for isConnected() or for didDisconnect.
void TestXmppSession::loginAs(const QString &userName)
{
    auto user = std::make_shared<UserData>();
    user->setUserName(userName);
    Session::setCurrent(user);
    chat().doLogin();
}

void TestXmppSession::logsInWithTheLowerCasedName_data()
{
    QTest::addColumn<QString>("userName");
    QTest::newRow("mixed case") << QStringLiteral("Alice");
    QTest::newRow("upper case") << QStringLiteral("ALICE");
}

void TestXmppSession::logsInWithTheLowerCasedName()
{
    QFETCH(QString, userName);
    QList<QVariant> posted;
    QObject receiver;
    NotificationCenter::defaultCenter().addObserver(&receiver, QString(NotificationName::interaction_LoginSuccessed),
                                                    [&](const Notification &n) { posted << n.object; });
    loginAs(userName);
    QTRY_VERIFY_WITH_TIMEOUT(chat().isConnected(), 10000);
    // Both rows must end at the same JID: "Alice" and "ALICE" each become alice@ plus the domain,
    // with the resource Brasko.
    QCOMPARE(XmppJid::full(chat().myJID()), alice() + QStringLiteral("/Brasko"));
    QVERIFY(chat().xmppStream()->isSecure());
    // Comparing the whole list also proves that there was one attempt and no connectFailed on the
    // way.
    QCOMPARE(m_indicator.calls, (QStringList{QStringLiteral("startConnect"), QStringLiteral("connectSuccess")}));
    QCOMPARE(posted.size(), 1);
    QCOMPARE(posted[0].value<QObject *>(), static_cast<QObject *>(chat().xmppStream()));
    QCOMPARE(m_push->registrations, 1);
    // init() does not reset this counter. Without this line the second row would start from 1 and
    // find 2 registrations instead of 1.
    m_push->registrations = 0;
}

void TestXmppSession::guestAndNoUserNeverConnect()
{
    // No user: a network change starts nothing.
    m_reachability->setReachable(false);
    m_reachability->setReachable(true);
    // Nothing is expected to happen, so there is no condition to wait for. The pause gives a
    // wrongly queued attempt time to show itself.
    QTest::qWait(50);
    QVERIFY(chat().xmppStream()->isDisconnected());
    QVERIFY(m_indicator.calls.isEmpty());
    QVERIFY(VelmorTest::toastTexts(m_window.get()).isEmpty());

    auto guest = std::make_shared<UserData>();
    guest->setUserName(QStringLiteral("demo"));
    Session::setCurrent(guest);
    // For the guest name "demo", connect() itself reports false. The calls after it try the other
    // ways a connection could start: login, the network coming back, and the return to the
    // foreground.
    QVERIFY(!chat().connect());
    chat().doLogin();
    m_reachability->setReachable(false);
    m_reachability->setReachable(true);
    chat().applicationWillEnterForeground();
    QTest::qWait(100);
    QVERIFY(chat().xmppStream()->isDisconnected());
    QVERIFY(m_indicator.calls.isEmpty());
    QVERIFY(VelmorTest::toastTexts(m_window.get()).isEmpty());
}

void TestXmppSession::doLoginWhileConnectingChangesNothing()
{
    loginAs(QStringLiteral("alice"));
    QVERIFY(!chat().xmppStream()->isDisconnected());
    XmppStream *stream = chat().xmppStream();
    // The pointer stands for the running attempt. It has to stay the same after the repeated calls
    // made while connecting, and again after those made once logged in.
    gloox::Client *client = stream->client();
    chat().doLogin();
    // True although no new attempt is started: a connection already under way counts as success.
    QVERIFY(chat().connect());
    QCOMPARE(stream->client(), client);
    QTRY_VERIFY_WITH_TIMEOUT(chat().isConnected(), 10000);
    chat().doLogin();
    chat().applicationWillEnterForeground();
    QCOMPARE(stream->client(), client);
    QCOMPARE(m_indicator.calls.count(QStringLiteral("startConnect")), 1);
}

void TestXmppSession::streamKeepsTheConfiguredHostAndPort()
{
    XmppStream *stream = chat().xmppStream();
    stream->setHostName(QStringLiteral("chat.example.com"));
    stream->setHostPort(443);
    QCOMPARE(stream->hostName(), QStringLiteral("127.0.0.1"));
    // The cast is needed because QCOMPARE wants the same type on both sides.
    QCOMPARE(stream->hostPort(), int(m_server->port()));
    QCOMPARE(XmppStream::getHostDomain(), ProsodyFixture::domain());
}

void TestXmppSession::unknownAccountIsRegisteredThenAuthenticated()
{
    // The login has to end connected under the lower-cased name, with no alert left on screen,
    // although the account is new to the server.
    loginAs(QStringLiteral("Carol"));
    QTRY_VERIFY_WITH_TIMEOUT(chat().isConnected(), 10000);
    QCOMPARE(XmppJid::full(chat().myJID()), QStringLiteral("carol@") + ProsodyFixture::domain() + QStringLiteral("/Brasko"));
    QVERIFY(!VelmorTest::visibleAlert(m_window.get()));
    QVERIFY(m_server->logText().contains(QStringLiteral("carol")));
}

void TestXmppSession::refusedRegistrationDisconnectsQuietly()
{
    // The account exists with another password: registration is refused, and nothing is shown.
    QString why;
    QVERIFY2(m_server->registerUser(QStringLiteral("erin"), QStringLiteral("not-erin"), &why), qPrintable(why));
    QSignalSpy ended(chat().xmppStream(), &XmppStream::didDisconnect);
    loginAs(QStringLiteral("erin"));
    QTRY_VERIFY_WITH_TIMEOUT(!ended.isEmpty(), 10000);
    // The first argument of didDisconnect is the gloox ConnectionError, and ended[0] is the first
    // time the signal was emitted.
    QCOMPARE(ended[0][0].toInt(), int(gloox::ConnAuthenticationFailed));
    // Real time for a late alert or a second didDisconnect to turn up; both are ruled out below.
    QTest::qWait(500);
    QVERIFY(chat().xmppStream()->isDisconnected());
    QVERIFY(!VelmorTest::visibleAlert(m_window.get()));
    QCOMPARE(ended.size(), 1);
    // A minute is longer than both retry delays, 2 and 20 seconds, so a count still at 1 means
    // that no retry was scheduled.
    m_clock->advance(60000);
    QCOMPARE(m_indicator.calls.count(QStringLiteral("startConnect")), 1);
}

void TestXmppSession::keepAliveEvery120Seconds()
{
    loginAs(QStringLiteral("alice"));
    QTRY_VERIFY_WITH_TIMEOUT(chat().isConnected(), 10000);
    gloox::Client *client = chat().xmppStream()->client();
    const long before = client->getStatistics().totalBytesSent;
    // Stops one millisecond short of the interval, where nothing may have been sent yet. The next
    // single millisecond has to trigger the send, which pins the period exactly.
    m_clock->advance(InteractionController::kKeepAliveMsec - 1);
    QCOMPARE(client->getStatistics().totalBytesSent, before);
    m_clock->advance(1);
    QCOMPARE(client->getStatistics().totalBytesSent, before + 1); // one space
    QVERIFY(chat().isConnected());
}

void TestXmppSession::withoutRegistrationTheAlertShows()
{
    ProsodyFixture::Options options;
    // "dave" has no account, and this server will not create one, so the login cannot succeed by
    // either route.
    options.registration = false;
    const auto closed = startServer(options);
    QVERIFY(closed);
    loginAs(QStringLiteral("dave"));
    AlertView *alert = nullptr;
    // The assignment is part of the condition: it is evaluated again on each poll, and alert holds
    // the pointer once it is not null.
    QTRY_VERIFY_WITH_TIMEOUT((alert = VelmorTest::visibleAlert(m_window.get())), 10000);
    QCOMPARE(alert->title(), QStringLiteral("警告"));
    QCOMPARE(alert->message(), QStringLiteral("无法启用车友交互功能，请联系Velmor客服！"));
    QCOMPARE(alert->buttonTitleAtIndex(0), QStringLiteral("确定"));
    QVERIFY(chat().xmppStream()->isDisconnected());
    QVERIFY(!chat().isConnected());
    alert->clickButtonAtIndex(0);
}

void TestXmppSession::certificateChecks()
{
    // A CA that signed nothing here: the server's certificate is refused.
    QString why;
    const QString other = m_server->otherCaFile(&why);
    QVERIFY2(!other.isEmpty(), qPrintable(why));
    // Set after init() has applied the server's settings, so it replaces the CA file for this
    // login.
    AppSettings::instance().setOverride(QStringLiteral("chat/caFile"), other);
    QSignalSpy ended(chat().xmppStream(), &XmppStream::didDisconnect);
    loginAs(QStringLiteral("alice"));
    QTRY_VERIFY_WITH_TIMEOUT(!ended.isEmpty(), 10000);
    QCOMPARE(ended[0][0].toInt(), int(gloox::ConnTlsFailed));
    QVERIFY(!chat().isConnected());
    // No reconnection loop for a refused certificate.
    m_clock->advance(60000);
    QTest::qWait(50);
    QCOMPARE(m_indicator.calls.count(QStringLiteral("startConnect")), 1);

    // A certificate of the trusted CA that does not name the host: refused too.
    ProsodyFixture::Options options;
    // The certificate names chat.example.com, while the client connects to the fixture's own host,
    // so the name check has to fail.
    options.certificateNames = {QStringLiteral("chat.example.com")};
    const auto misnamed = startServer(options);
    QVERIFY(misnamed);
    // Emptied so that ended[0] below is the second failure and not the one already checked.
    ended.clear();
    QVERIFY(chat().connect());
    QTRY_VERIFY_WITH_TIMEOUT(!ended.isEmpty(), 10000);
    QCOMPARE(ended[0][0].toInt(), int(gloox::ConnTlsFailed));
    QVERIFY(!chat().isConnected());
    // Shows that the client did reach this server, so the failure came from the handshake and not
    // from a connection that was never made.
    QVERIFY(misnamed->logText().contains(QStringLiteral("Client connected")));
}

void TestXmppSession::plainServerRefusedUnlessAllowed()
{
    ProsodyFixture::Options options;
    options.tls = false;
    const auto plain = startServer(options);
    QVERIFY(plain);
    QSignalSpy ended(chat().xmppStream(), &XmppStream::didDisconnect);
    loginAs(QStringLiteral("alice"));
    QTRY_VERIFY_WITH_TIMEOUT(!ended.isEmpty(), 10000);
    QCOMPARE(ended[0][0].toInt(), int(gloox::ConnTlsNotAvailable));
    QVERIFY(!chat().isConnected());

    // Takes effect on the next connect(), for the same user and server. The login then succeeds,
    // and isSecure() still reports the stream as unencrypted.
    AppSettings::instance().setOverride(QStringLiteral("chat/allowPlainStream"), true);
    QVERIFY(chat().connect());
    QTRY_VERIFY_WITH_TIMEOUT(chat().isConnected(), 10000);
    QVERIFY(!chat().xmppStream()->isSecure());
}

void TestXmppSession::rosterPresenceAndToken()
{
    // Qt's log is captured for the whole exchange, so the loop at the end can check everything
    // logged meanwhile. The steps between build on each other: Bob must be in the roster before he
    // subscribes, and the subscription must be mutual before his capabilities can arrive.
    const QtMessageHandler previous = qInstallMessageHandler(recordMessage);
    g_log.clear();
    loginAs(QStringLiteral("alice"));
    QTRY_VERIFY_WITH_TIMEOUT(chat().isConnected(), 10000);
    XmppRosterStorage *store = chat().xmppRosterStorage();
    QSignalSpy changed(store, &XmppRosterStorage::rosterChanged);

    // Alice adds Bob: the server's roster push reaches the store.
    chat().addUser(XmppJid::jidWithUnescapedUser(QStringLiteral("bob")), QString());
    QTRY_VERIFY_WITH_TIMEOUT(store->userForJID(alice(), bob()).has_value(), 10000);
    QVERIFY(chat().userForJID(XmppJid::jidWithUnescapedUser(QStringLiteral("bob"))).has_value());

    // Bob, now in Alice's roster, asks to subscribe: answered "subscribed" at once.
    Peer peer(QStringLiteral("bob"));
    QTRY_VERIFY_WITH_TIMEOUT(peer.stream.isAuthenticated(), 10000);
    // Bob becomes available first, because a server delivers presence only to resources that have
    // announced themselves.
    peer.send(QString(), QString());
    peer.send(QStringLiteral("subscribe"), alice());
    QTRY_VERIFY_WITH_TIMEOUT(std::any_of(peer.received.cbegin(), peer.received.cend(),
                                         [](const PresenceRoot &p) { return p.type == QStringLiteral("subscribed"); }),
                             10000);

    // A remark set on the server reaches the store and its change signal.
    changed.clear();
    chat().setNickname(XmppJid::jidWithUnescapedUser(QStringLiteral("bob")), QStringLiteral("老王"));
    // The entry can be dereferenced because the test has already waited for Bob to appear in the
    // store.
    QTRY_COMPARE_WITH_TIMEOUT(store->userForJID(alice(), bob())->displayName, QStringLiteral("老王"), 10000);
    QVERIFY(!changed.isEmpty());
    QCOMPARE(changed.last()[0].toString(), alice());

    // A token given before the login is on the first available presence; the callback sends another.
    chat().disconnect();
    QTRY_VERIFY(chat().xmppStream()->isDisconnected());
    peer.received.clear();
    chat().didRegisterForRemoteNotificationsWithDeviceToken(QByteArray::fromHex("00aa11bb22cc33dd"));
    // The eight bytes become sixteen hex digits, written in groups of eight with a space between:
    // 00aa11bb22cc33dd gives "00aa11bb 22cc33dd".
    const QString token = QStringLiteral("00aa11bb 22cc33dd");
    QCOMPARE(chat().deviceToken(), token);
    chat().doLogin();
    // An available presence has no type, so "unavailable" and subscription answers drop out. The
    // sender is compared by prefix because it is a full JID, and this also leaves out presences
    // from Bob himself.
    auto available = [&peer]() {
        QList<PresenceRoot> out;
        for (const PresenceRoot &p : peer.received)
            if (p.type.isEmpty() && p.from.startsWith(alice()))
                out << p;
        return out;
    };
    QTRY_COMPARE_WITH_TIMEOUT(available().size(), 1, 10000);
    QCOMPARE(available()[0].deviceToken, token);
    QCOMPARE(available()[0].appName, RequestContext::current().appName());
    QVERIFY(available()[0].hasCaps);
    chat().didRegisterForRemoteNotificationsWithDeviceToken(QByteArray::fromHex("00aa11bb22cc33de"));
    QTRY_COMPARE_WITH_TIMEOUT(available().size(), 2, 10000);
    QCOMPARE(available()[1].deviceToken, QStringLiteral("00aa11bb 22cc33de"));

    // Bob approves Alice and announces hashed capabilities: Alice's session asks Bob for them,
    // checks the hash and keeps them for Bob's full JID.
    peer.send(QStringLiteral("subscribed"), alice());
    // Alice accepted Bob's request earlier, so his approval completes the pair. The wait is
    // needed: a broadcast goes only to approved subscribers, and announcing sooner might not reach
    // Alice.
    QTRY_COMPARE_WITH_TIMEOUT(store->userForJID(alice(), bob())->subscription, QStringLiteral("both"), 10000);
    // Added before the caps tag is built, since gloox computes the hash from the features disco
    // holds at that moment. The hash and Bob's later disco answer then agree.
    peer.stream.client()->disco()->addFeature("urn:xmpp:receipts");
    gloox::Capabilities caps(peer.stream.client()->disco());
    caps.setNode("https://peer.example/caps");
    auto *announce = new gloox::Tag("presence");
    announce->addChild(caps.tag());
    peer.stream.sendElement(announce);
    const QString bobFull = bob() + QStringLiteral("/Brasko");
    QTRY_VERIFY_WITH_TIMEOUT(chat().xmppCapabilities()->hasFeature(bobFull, QStringLiteral("urn:xmpp:receipts")), 10000);
    QVERIFY(!chat().xmppCapabilities()->hasFeature(bob() + QStringLiteral("/Other"), QStringLiteral("urn:xmpp:receipts")));

    // The earlier handler is put back before the checks, so their own output is not recorded.
    qInstallMessageHandler(previous);
    for (const QString &line : std::as_const(g_log)) {
        // Both tokens begin with 00aa11bb, so one search covers the two of them.
        QVERIFY2(!line.contains(QStringLiteral("00aa11bb")), qPrintable(line));
        QVERIFY2(!line.contains(QStringLiteral("alice")), qPrintable(line));
    }
}

void TestXmppSession::networkLossAndReturn()
{
    loginAs(QStringLiteral("alice"));
    QTRY_VERIFY_WITH_TIMEOUT(chat().isConnected(), 10000);
    // The server keeps running; the loss of reachability alone has to close the stream.
    m_reachability->setReachable(false);
    QTRY_VERIFY(chat().xmppStream()->isDisconnected());
    QCOMPARE(VelmorTest::toastTexts(m_window.get()), QStringList{QStringLiteral("貌似网络断了...😥")});
    QCOMPARE(m_indicator.calls.last(), QStringLiteral("connectFailed"));
    // Carries the fake clock past the 2-second retry delay while the network is still away. After
    // that, the return of the network has to bring the login back without another doLogin().
    m_clock->advance(2500);
    m_reachability->setReachable(true);
    QTRY_VERIFY_WITH_TIMEOUT(chat().isConnected(), 10000);
}

void TestXmppSession::cutConnectionRetriesAfter2Then20Seconds()
{
    loginAs(QStringLiteral("alice"));
    QTRY_VERIFY_WITH_TIMEOUT(chat().isConnected(), 10000);
    QVERIFY(m_server->stop());
    QTRY_VERIFY_WITH_TIMEOUT(chat().xmppStream()->isDisconnected(), 10000);
    // The expected count over fake time: 1 from the login, 2 at 2,000 ms, 3 at 22,000 ms and 4 at
    // 42,000 ms. Each delay is tested one millisecond early and then on time, except the last.
    auto attempts = [this]() { return m_indicator.calls.count(QStringLiteral("startConnect")); };
    QCOMPARE(attempts(), 1);
    m_clock->advance(1999);
    QCOMPARE(attempts(), 1);
    m_clock->advance(1);
    QCOMPARE(attempts(), 2);
    // The refusal comes from the real network, which the fake clock does not drive, so it is
    // waited for before time moves on.
    QTRY_VERIFY(chat().xmppStream()->isDisconnected()); // refused: nobody listens
    m_clock->advance(19999);
    QCOMPARE(attempts(), 2);
    m_clock->advance(1);
    QCOMPARE(attempts(), 3);
    QTRY_VERIFY(chat().xmppStream()->isDisconnected());

    // The server is back: the next attempt logs in, with the certificate checked again.
    QString why;
    // The settings are not applied again, so the server has to come back at the address and port
    // they already name. Later tests also need the shared server running.
    QVERIFY2(m_server->start(&why), qPrintable(why));
    m_clock->advance(20000);
    QTRY_VERIFY_WITH_TIMEOUT(chat().isConnected(), 10000);
    QVERIFY(chat().xmppStream()->isSecure());
    QCOMPARE(attempts(), 4);
}

void TestXmppSession::loginElsewhereEndsTheSession()
{
    AppDelegate app;
    auto user = std::make_shared<UserData>();
    user->setUserName(QStringLiteral("alice"));
    // The user is set through the app delegate here instead of loginAs(), because the test ends by
    // checking that the delegate's login state was cleared.
    app.setUserData(user);
    app.setIsLogin(true);
    chat().doLogin();
    QTRY_VERIFY_WITH_TIMEOUT(chat().isConnected(), 10000);

    // Same account and same resource, hence the same full JID: the server gives it to the newcomer
    // and ends the older stream.
    Peer elsewhere(QStringLiteral("alice"));
    AlertView *alert = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((alert = VelmorTest::visibleAlert(m_window.get())), 10000);
    QCOMPARE(alert->title(), QStringLiteral("警告"));
    QCOMPARE(alert->message(), QStringLiteral("您的账号在其他客户端登录，若非您本人操作，您的密码有可能已经泄漏，请及时修改！"));
    QCOMPARE(alert->buttonTitleAtIndex(0), QStringLiteral("确定"));
    QVERIFY(chat().xmppStream()->isDisconnected());
    // Any retry would throw the other client out in its turn, and the two would keep replacing
    // each other. The count must therefore stand still for a minute of fake time.
    const int attempts = int(m_indicator.calls.count(QStringLiteral("startConnect")));
    m_clock->advance(60000);
    QTest::qWait(50);
    QCOMPARE(m_indicator.calls.count(QStringLiteral("startConnect")), attempts);

    // Logging out is tied to the button: the click has to clear the user and the session and make
    // the login screen the pending root.
    alert->clickButtonAtIndex(0);
    QVERIFY(!app.isLogin());
    QVERIFY(!app.userData());
    QVERIFY(!Session::current());
    QVERIFY(app.loginNavController());
    QCOMPARE(app.pendingRoot(), static_cast<ViewController *>(app.loginNavController()));
    QVERIFY(elsewhere.stream.isAuthenticated());
}

void TestXmppSession::jidEscaping_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("escaped");
    QTest::newRow("space") << QStringLiteral("li lei") << QStringLiteral("li\\20lei");
    QTest::newRow("at") << QStringLiteral("a@b") << QStringLiteral("a\\40b");
    QTest::newRow("slash") << QStringLiteral("a/b") << QStringLiteral("a\\2fb");
    // A lone backslash stays as it is because "\b" does not begin an escape code. In the next row
    // "\20" does, so its backslash becomes \5c; otherwise unescaping would turn the name into "a
    // b".
    QTest::newRow("backslash") << QStringLiteral("a\\b") << QStringLiteral("a\\b");
    QTest::newRow("backslash before a code") << QStringLiteral("a\\20b") << QStringLiteral("a\\5c20b");
    QTest::newRow("plain") << QStringLiteral("wanglei88") << QStringLiteral("wanglei88");
}

void TestXmppSession::jidEscaping()
{
    QFETCH(QString, name);
    QFETCH(QString, escaped);
    QCOMPARE(XmppJid::escapeJidNode(name), escaped);
    // The way back must restore the name exactly, or two different users could be shown under one
    // name.
    QCOMPARE(XmppJid::unescapeJidNode(escaped), name);
    const gloox::JID jid = XmppJid::jidWithUnescapedUser(name, InteractionController::resource());
    QCOMPARE(XmppJid::unescapedUser(jid), name);
    // The server part has to be the configured domain even for "a@b": the @ is escaped into the
    // node and does not split the JID.
    QCOMPARE(QString::fromStdString(jid.server()), ProsodyFixture::domain());
}

void TestXmppSession::capabilitiesVerification()
{
    // The example of XEP-0115 §5.2.
    const QString ver = XmppCapabilities::verificationString(
        {QStringLiteral("client/pc//Exodus 0.9.1")},
        {QStringLiteral("http://jabber.org/protocol/caps"), QStringLiteral("http://jabber.org/protocol/disco#info"),
         QStringLiteral("http://jabber.org/protocol/disco#items"), QStringLiteral("http://jabber.org/protocol/muc")});
    // The Base64 form of a 20-byte SHA-1 digest, hence 28 characters with one "=" of padding. A
    // change in the separators, the order or the inputs gives a different string.
    QCOMPARE(ver, QStringLiteral("QgayPKawpkPSDYmwT/WM94uAlu0="));
}

VELMOR_TEST_MAIN(TestXmppSession)
#include "tst_xmpp_session.moc"
