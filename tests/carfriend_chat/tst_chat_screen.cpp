// The one-to-one chat screen against a real Prosody on 127.0.0.1 (Alice on the shared session, Bob
// as a second account): sending text, positions and trips on the stream, photos and voice to the
// session's file road, the refusals offline and for non-friends, photo scaling, the input's growth
// and faces, the panels, keyboard and pan, the silent tone and the unread count.
#include "AppSettings.h"
#include "AppWindow.h"
#include "BaseUINavigationController.h"
#include "Button.h"
#include "ChatMessageListView.h"
#include "ChatPeer.h"
#include "ChatScreenNotifications.h"
#include "ChatViewController.h"
#include "DesktopInput.h"
#include "FakeClock.h"
#include "FakeDevices.h"
#include "FakeKeyboard.h"
#include "FakeKits.h"
#include "FakeMediaSession.h"
#include "InteractionController.h"
#include "KZPath.h"
#include "KZPlaceHolderTextView.h"
#include "NotificationCenter.h"
#include "ProsodyFixture.h"
#include "RosterDetailViewController.h"
#include "ScreenRegistry.h"
#include "ScreenTestHelpers.h"
#include "Session.h"
#include "TableView.h"
#include "TestMain.h"
#include "TrackReplies.h"
#include "UserData.h"
#include "Vehicle.h"
#include "XmppJid.h"
#include "XmppMessageArchivingStorage.h"
#include "XmppRosterStorage.h"

#include <QPushButton>
#include <QWindow>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextLayout>

using namespace Qt::StringLiterals;

namespace {

InteractionController &chat()
{
    return InteractionController::sharedInteractionController();
}

gloox::JID jidOf(const QString &user)
{
    return XmppJid::jidWithUnescapedUser(user, u"Brasko"_s);
}

} // namespace

class TestChatScreen : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void textAndPositionReachThePartner();
    void textRules_data();
    void textRules();
    void trackMessage();
    void photoAndVoiceGoToTheFileRoad();
    void refusals_data();
    void refusals();
    void offlineTextIsStoredFailedAndPositionStillSent();
    void scaling_data();
    void scaling();
    void growthAndFaces();
    void inputMethodAndBackspaceResizeTheBar();
    void barGrowsWhenTheTextWraps_data();
    void barGrowsWhenTheTextWraps();
    void voiceModeAndHoldToTalk();
    void panelsKeyboardAndPan();
    void silentWhileOnTopAndUnreadClearedWhenGone();

private:
    // A chat screen with `partner` on top of the chat navigation.
    ChatViewController *open(const QString &partner = u"bob"_s);
    void makeFriend(const QString &user);
    void goOffline();
    QList<ChatMessage> sentOnStream() const;
    QString alertMessage();

    FakeClock m_clock;
    FakeReachability m_reachability;
    FakePushService m_push;
    FakeSystemSound m_sound;
    FakeMediaPicker m_picker;
    FakeAudioRecorder m_recorder;
    FakeAudioSession m_session;
    FakeProximitySensor m_sensor;
    FakeKeyboard m_keyboard;
    FakeAnalytics m_analytics;
    std::unique_ptr<ProsodyFixture> m_server;
    std::unique_ptr<ChatPeer> m_bob;
    AppWindow m_window;
    BaseUINavigationController *m_nav = nullptr;
    std::unique_ptr<QSignalSpy> m_willSend;
};

void TestChatScreen::initTestCase()
{
    m_server = std::make_unique<ProsodyFixture>();
    QString why;
    QVERIFY2(m_server->start(&why), qPrintable(why));
    m_nav = new BaseUINavigationController(new ViewController);
    m_window.resize(320, 568);
    m_window.setRootViewController(m_nav);
    m_window.makeKeyAndVisible();
    QVERIFY(QTest::qWaitForWindowActive(&m_window));
    chat().setRootNavController(m_nav);
}

void TestChatScreen::init()
{
    AppSettings::instance().clearOverrides();
    m_server->applySettings();
    m_reachability.setReachable(true);
    if (!chat().isConnected()) {
        auto user = std::make_shared<UserData>();
        user->setUserName(u"alice"_s);
        auto vehicle = std::make_shared<Vehicle>();
        vehicle->objId = u"V-ALICE"_s;
        user->setCurSelectedVechile(vehicle);
        Session::setCurrent(user);
        chat().doLogin();
        QTRY_VERIFY_WITH_TIMEOUT(chat().isConnected(), 10000);
    }
    if (!m_bob) {
        m_bob = std::make_unique<ChatPeer>(u"bob"_s);
        QTRY_VERIFY_WITH_TIMEOUT(m_bob->isAuthenticated(), 10000);
    }
    m_willSend = std::make_unique<QSignalSpy>(chat().xmppStream(), &XmppStream::willSendMessage);
}

void TestChatScreen::cleanup()
{
    m_nav->popToRootViewController(false);
    VelmorTest::flushDeletes();
    if (AlertView *alert = VelmorTest::visibleAlert(&m_window))
        alert->dismissWithClickedButtonIndex(0, false);
    m_picker.requests.clear();
    m_recorder.paths.clear();
    m_sound.sounds.clear();
    m_bob->received.clear();
    m_willSend.reset();
}

void TestChatScreen::cleanupTestCase()
{
    chat().disconnect();
    m_bob.reset();
}

ChatViewController *TestChatScreen::open(const QString &partner)
{
    auto *screen = qobject_cast<ChatViewController *>(
        ScreenRegistry::create(u"ChatViewController"_s, {{u"jid"_s, XmppJid::full(jidOf(partner))}}));
    if (!screen)
        return nullptr;
    m_nav->pushViewController(screen, false);
    m_clock.advance(ChatViewController::kMoveMsec);
    return screen;
}

void TestChatScreen::makeFriend(const QString &user)
{
    XmppRosterStorage::User friendship;
    friendship.jid = XmppJid::bare(jidOf(user));
    friendship.subscription = u"both"_s;
    chat().xmppRosterStorage()->putUser(XmppJid::bare(chat().myJID()), friendship);
    QVERIFY(chat().isUserInMyRoster(jidOf(user)));
}

void TestChatScreen::goOffline()
{
    chat().disconnect();
    QTRY_VERIFY(!chat().isConnected());
    AppSettings::instance().setOverride(u"chat/host"_s, QString());
    QVERIFY(!chat().connect());
}

QList<ChatMessage> TestChatScreen::sentOnStream() const
{
    QList<ChatMessage> sent;
    for (const QList<QVariant> &args : std::as_const(*m_willSend))
        sent << args.first().value<ChatMessage>();
    return sent;
}

QString TestChatScreen::alertMessage()
{
    AlertView *alert = VelmorTest::visibleAlert(&m_window);
    return alert ? alert->title() + u"|"_s + alert->message() : QString();
}

// --- sending ----------------------------------------------------------------------------------

void TestChatScreen::textAndPositionReachThePartner()
{
    ChatViewController *screen = open();
    QVERIFY(screen);
    QCOMPARE(screen->toJID().bare(), jidOf(u"bob"_s).bare());
    QCOMPARE(screen->title(), u"bob"_s);
    screen->messageInput()->setText(u"你好[微笑]"_s);
    screen->sendMessage();
    QVERIFY(screen->messageInput()->text().isEmpty());
    screen->sendPosition(u"人民广场"_s, 31.2304, 121.4737);

    QTRY_COMPARE_WITH_TIMEOUT(m_bob->bodies().size(), 2, 10000);
    const ChatMessage text = m_bob->bodies().at(0);
    QCOMPARE(text.body(), u"你好[微笑]"_s);
    QCOMPARE(text.type(), u"chat"_s);
    QVERIFY(!text.elementID().isEmpty());
    const ChatMessage place = m_bob->bodies().at(1);
    QCOMPARE(place.body(), u"人民广场"_s);
    QCOMPARE(place.attribute(u"latitude"_s), u"31.230400"_s);
    QCOMPARE(place.attribute(u"longitude"_s), u"121.473700"_s);
    QVERIFY(text.elementID() != place.elementID());

    // The friend detail opens on the chat navigation, told it comes from the chat.
    screen->showUserInfo();
    QVERIFY(ScreenRegistry::isScreen(m_nav->topViewController(), u"RosterDetailViewController"_s));
    auto *detail = qobject_cast<RosterDetailViewController *>(m_nav->topViewController());
    QVERIFY(detail);
    QCOMPARE(XmppJid::full(detail->userjid()), XmppJid::full(jidOf(u"bob"_s)));
    QVERIFY(detail->isFromChatView());
}

void TestChatScreen::textRules_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("byReturnKey");
    QTest::addColumn<bool>("sent");
    QTest::newRow("blanks are sent") << u"   "_s << false << true;
    QTest::newRow("empty is not") << QString() << false << false;
    QTest::newRow("return key sends") << u"hi"_s << true << true;
    QTest::newRow("return key on empty") << QString() << true << false;
}

void TestChatScreen::textRules()
{
    QFETCH(QString, text);
    QFETCH(bool, byReturnKey);
    QFETCH(bool, sent);
    ChatViewController *screen = open();
    KZPlaceHolderTextView *input = screen->messageInput();
    input->setText(text);
    if (byReturnKey)
        QVERIFY(!screen->textViewShouldChangeTextInRangeReplacementText(input, int(text.size()), 0, u"\n"_s));
    else
        screen->sendMessage();
    const QList<ChatMessage> out = sentOnStream();
    QCOMPARE(out.size(), sent ? 1 : 0);
    if (sent) {
        QCOMPARE(out.first().body(), text);
        QCOMPARE(out.first().toStr(), XmppJid::full(jidOf(u"bob"_s)));
        QVERIFY(input->text().isEmpty());
        QCOMPARE(screen->functionView()->geometry(), QRect(0, 0, 320, 40));
    }
}

void TestChatScreen::trackMessage()
{
    ChatViewController *screen = open();
    Segment segment;
    segment.startTime = u"2026-03-01 08:00:00"_s;
    segment.endTime = u"2026-03-01 08:40:00"_s;
    segment.recUid = u"R17"_s;
    segment.vechileObjId = u"NOT-THIS-ONE"_s;
    screen->sendTrack(segment);
    const QList<ChatMessage> out = sentOnStream();
    QCOMPARE(out.size(), 1);
    const ChatMessage trip = out.first();
    QCOMPARE(trip.body(), u"轨迹分享"_s);
    QCOMPARE(trip.attribute(u"startTime"_s), segment.startTime);
    QCOMPARE(trip.attribute(u"endTime"_s), segment.endTime);
    QCOMPARE(trip.attribute(u"recUid"_s), u"R17"_s);
    QCOMPARE(trip.attribute(u"vechileObjId"_s), u"V-ALICE"_s); // the current vehicle's
}

void TestChatScreen::photoAndVoiceGoToTheFileRoad()
{
    makeFriend(u"bob"_s);
    ChatViewController *screen = open();
    XmppMessageArchivingStorage *store = chat().xmppMessageArchivingStorage();
    XmppMessageArchivingStorage::MessageQuery query;
    query.streamBareJidStr = XmppJid::bare(chat().myJID());
    query.bareJidStr = XmppJid::bare(jidOf(u"bob"_s));
    query.ascending = false;
    query.limit = 1;
    // The session archives the file message it sends.
    auto newest = [&]() -> ChatMessage {
        const QList<ArchivedMessagePtr> found = store->messages(query);
        return found.isEmpty() ? ChatMessage() : found.first()->message();
    };

    QImage photo(1280, 960, QImage::Format_RGB32);
    photo.fill(Qt::darkCyan);
    m_picker.answer = {};
    m_picker.answer.image = photo;
    screen->selectPhoto();
    QTRY_VERIFY(!newest().isNull() && newest().body() == u"[图片]"_s);
    const ChatMessage sent = newest();
    // Sent as 4098, which the message writes as "image/jpeg".
    QCOMPARE(sent.attribute(u"mime-type"_s), u"image/jpeg"_s);
    QCOMPARE(sent.toStr(), XmppJid::bare(jidOf(u"bob"_s)) + u"/Brasko"_s);
    const QFileInfo file(sent.fileUrl());
    QCOMPARE(file.absolutePath(), QFileInfo(KZPath::appDocumentDir()).absoluteFilePath());
    const QString ownBare = XmppJid::bare(chat().myJID());
    QVERIFY2(QRegularExpression(u"^%1_\\d{17}\\.jpg$"_s.arg(QRegularExpression::escape(ownBare)))
                 .match(file.fileName()).hasMatch(),
             qPrintable(file.fileName()));
    QCOMPARE(QImage(file.absoluteFilePath()).size(), QSize(1024, 768));
    QVERIFY(!screen->isSendImage());

    // A picture whose orientation gives no size writes and sends nothing.
    const int before = store->countMessages(query);
    m_picker.answer.metadataOrientation = 9;
    screen->takePhoto();
    QTRY_COMPARE(m_picker.requests.size(), 2);
    QTest::qWait(50);
    QCOMPARE(store->countMessages(query), before);

    // A finished recording goes as WAV from its own folder.
    const QString clip = VoiceRecordViewController::pathWithFileNameType(u"clip7"_s, u"wav"_s);
    m_recorder.recordedSeconds = 2;
    m_recorder.record(clip);
    m_recorder.stop();
    screen->VoiceRecordFinishFileName(clip, u"clip7"_s);
    QTRY_VERIFY(!newest().isNull() && newest().body() == u"[声音]"_s);
    QCOMPARE(newest().mimeType(), 4097);
    QCOMPARE(newest().fileUrl(), QDir::cleanPath(clip));
    QCOMPARE(newest().toStr(), XmppJid::bare(jidOf(u"bob"_s)) + u"/Brasko"_s);
    QVERIFY(qAbs(newest().audioDuration() - 2) < 0.01);
}

void TestChatScreen::refusals_data()
{
    QTest::addColumn<bool>("offline");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("alert");
    QTest::newRow("voice, not a friend") << false << u"voice"_s << u"|您未添加对方为车友，无法发送！"_s;
    QTest::newRow("album, not a friend") << false << u"album"_s << u"|您未添加对方为车友，无法发送图片！"_s;
    QTest::newRow("camera, not a friend") << false << u"camera"_s << u"|您未添加对方为车友，无法发送图片！"_s;
    QTest::newRow("voice, offline") << true << u"voice"_s << u"|您已断线，无法发送语音，请查看网络设置！"_s;
    QTest::newRow("album, offline") << true << u"album"_s << u"|您已断线，无法发送图片，请查看网络设置！"_s;
    QTest::newRow("camera, offline") << true << u"camera"_s << u"|您已断线，无法发送图片，请查看网络设置！"_s;
    QTest::newRow("no camera") << false << u"no camera"_s << u"您的设备不支持照相机|"_s;
}

void TestChatScreen::refusals()
{
    QFETCH(bool, offline);
    QFETCH(QString, action);
    QFETCH(QString, alert);
    // Carol is no friend; Bob is, so only the connection or the camera can refuse.
    makeFriend(u"bob"_s);
    ChatViewController *screen = open(offline || action == u"no camera"_s ? u"bob"_s : u"carol"_s);
    if (offline)
        goOffline();
    m_picker.cameraAvailable = action != u"no camera"_s;
    if (action == u"voice"_s)
        screen->recordAndInputChange();
    else if (action == u"album"_s)
        screen->selectPhoto();
    else
        screen->takePhoto();
    QCOMPARE(alertMessage(), alert);
    QVERIFY(!screen->isVoiceMode());
    QTest::qWait(20);
    QVERIFY(m_picker.requests.isEmpty());
    m_picker.cameraAvailable = true;
}

void TestChatScreen::offlineTextIsStoredFailedAndPositionStillSent()
{
    makeFriend(u"bob"_s);
    ChatViewController *screen = open();
    // In voice mode while online; offline the toggle refuses and the mode stays.
    screen->recordAndInputChange();
    QVERIFY(screen->isVoiceMode());
    goOffline();
    screen->recordAndInputChange();
    QCOMPARE(alertMessage(), u"|您已断线，无法发送语音，请查看网络设置！"_s);
    QVERIFY(screen->isVoiceMode());
    VelmorTest::visibleAlert(&m_window)->dismissWithClickedButtonIndex(0, false);

    screen->messageInput()->setText(u"offline words"_s);
    screen->sendMessage();
    XmppMessageArchivingStorage::MessageQuery query;
    query.streamBareJidStr = XmppJid::bare(chat().myJID());
    query.bareJidStr = XmppJid::bare(jidOf(u"bob"_s));
    query.ascending = false;
    query.limit = 1;
    QTRY_VERIFY(!chat().xmppMessageArchivingStorage()->messages(query).isEmpty()
                && chat().xmppMessageArchivingStorage()->messages(query).first()->body() == u"offline words"_s);
    const ArchivedMessagePtr stored = chat().xmppMessageArchivingStorage()->messages(query).first();
    QVERIFY(stored->isOutgoing());
    QCOMPARE(stored->message().sendStatus(), -1);
    // It shows in the list as a failed message.
    QTRY_VERIFY(!screen->messageList()->hisDataArray().isEmpty()
                && screen->messageList()->hisDataArray().first().message->objectID() == stored->objectID());

    m_willSend->clear();
    screen->sendPosition(u"路口"_s, 30.5, 114.25);
    QCOMPARE(sentOnStream().size(), 1);
    QCOMPARE(sentOnStream().first().attribute(u"latitude"_s), u"30.500000"_s);
    QVERIFY(!VelmorTest::visibleAlert(&m_window));
    // Not lost: it is kept as a failed outgoing message, like the text.
    QTRY_VERIFY(chat().xmppMessageArchivingStorage()->messages(query).first()->body() == u"路口"_s);
    const ArchivedMessagePtr position = chat().xmppMessageArchivingStorage()->messages(query).first();
    QVERIFY(position->isOutgoing());
    QCOMPARE(position->message().sendStatus(), -1);
    QCOMPARE(position->message().attribute(u"longitude"_s), u"114.250000"_s);
}

// --- photo scaling -----------------------------------------------------------------------------

void TestChatScreen::scaling_data()
{
    QTest::addColumn<QSize>("bitmap");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("own");
    QTest::addColumn<QSizeF>("size");
    QTest::newRow("camera portrait (6)") << QSize(1280, 960) << 6 << 1 << QSizeF(768, 1024);
    QTest::newRow("8, tall bitmap") << QSize(960, 1280) << 8 << 1 << QSizeF(1024, 768);
    QTest::newRow("1, wide") << QSize(1280, 960) << 1 << 1 << QSizeF(1024, 768);
    QTest::newRow("3, tall") << QSize(960, 1280) << 3 << 1 << QSizeF(768, 1024);
    QTest::newRow("no metadata, up") << QSize(960, 1280) << 0 << 1 << QSizeF(1024, 1024.0 * 4 / 3);
    QTest::newRow("no metadata, left") << QSize(1280, 960) << 0 << 6 << QSizeF(768, 1024);
    QTest::newRow("2 as 1") << QSize(1280, 960) << 2 << 1 << QSizeF(1024, 768);
    QTest::newRow("5 as 6") << QSize(1280, 960) << 5 << 1 << QSizeF(768, 1024);
    QTest::newRow("7 as 8") << QSize(1280, 960) << 7 << 1 << QSizeF(768, 1024);
    QTest::newRow("unknown") << QSize(1280, 960) << 9 << 1 << QSizeF();
}

void TestChatScreen::scaling()
{
    QFETCH(QSize, bitmap);
    QFETCH(int, orientation);
    QFETCH(int, own);
    QFETCH(QSizeF, size);
    const QSizeF got = ChatViewController::scaledSize(bitmap, orientation, own);
    QCOMPARE(got.width(), size.width());
    QVERIFY(qAbs(got.height() - size.height()) < 0.01);
    ChatViewController screen(jidOf(u"bob"_s), XMPPvCardTemp());
    screen.setPhotoOrientation(orientation);
    QImage image(bitmap, QImage::Format_RGB32);
    image.fill(Qt::white);
    const QImage scaled = screen.scaleImage(image, own);
    QCOMPARE(scaled.isNull(), size.isEmpty());
}

// --- input ------------------------------------------------------------------------------------

void TestChatScreen::growthAndFaces()
{
    QCOMPARE(ChatViewController::growthForHeight(108), 90);
    QCOMPARE(ChatViewController::growthForHeight(150), 90);
    QCOMPARE(ChatViewController::growthForHeight(17), 0);
    QCOMPARE(ChatViewController::growthForHeight(50.7), 32);

    ChatViewController *screen = open();
    KZPlaceHolderTextView *input = screen->messageInput();
    input->setText(u"abcd"_s);
    QTextCursor cursor = input->textCursor();
    cursor.setPosition(2);
    input->setTextCursor(cursor);
    screen->selectedFacialView(u"微笑"_s);
    QCOMPARE(input->text(), u"abcd[微笑]"_s);
    QCOMPARE(input->textCursor().position(), int(input->text().size()));

    // A long text grows the bar upward, never past 90; the input follows the bar.
    const QString longText = QString(u"很长的一段话"_s).repeated(30);
    QVERIFY(screen->textViewShouldChangeTextInRangeReplacementText(input, int(input->text().size()), 0, longText));
    QCOMPARE(screen->textViewHeight(), 90);
    QCOMPARE(screen->functionView()->geometry(), QRect(0, -90, 320, 130));
    const int containerY = screen->messageSenderContanier()->y();
    QCOMPARE(input->geometry(), QRect(90, containerY + 5 - 90, input->width(), 115));
    screen->sendMessage();
    QCOMPARE(screen->textViewHeight(), 0);
    QCOMPARE(input->geometry(), QRect(90, containerY + 5, input->width(), 25));
}

// Chinese arrives through an input method and leaves by Backspace: the bar follows both.
void TestChatScreen::inputMethodAndBackspaceResizeTheBar()
{
    ChatViewController *screen = open();
    KZPlaceHolderTextView *input = screen->messageInput();
    QVERIFY(input->becomeFirstResponder());
    VelmorTest::commitInputMethod(input, QString(u"输入法打出的中文"_s).repeated(4));
    QCOMPARE(input->text().size(), 32);
    const int grown = screen->textViewHeight();
    QVERIFY2(grown > 0, qPrintable(QString::number(grown)));
    QCOMPARE(screen->functionView()->geometry(), QRect(0, -grown, 320, grown + 40));
    QCOMPARE(input->height(), grown + 25);

    QTest::keyClick(input, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(input, Qt::Key_Backspace);
    QCOMPARE(input->text(), QString());
    QCOMPARE(screen->textViewHeight(), 0);
    QCOMPARE(screen->functionView()->geometry(), QRect(0, 0, 320, 40));
    QCOMPARE(input->height(), 25);
}

void TestChatScreen::barGrowsWhenTheTextWraps_data()
{
    QTest::addColumn<QString>("unit");
    QTest::newRow("汉字") << u"汉"_s;
    QTest::newRow("words") << u"ab "_s;
    QTest::newRow("one long word") << u"m"_s;
}

// Typed piece by piece, the text grows the bar by a line exactly when the input breaks it onto a
// second line, not before.
void TestChatScreen::barGrowsWhenTheTextWraps()
{
    QFETCH(QString, unit);
    ChatViewController *screen = open();
    KZPlaceHolderTextView *input = screen->messageInput();
    QVERIFY(input->becomeFirstResponder());
    const auto lines = [input] { return input->document()->firstBlock().layout()->lineCount(); };
    int typed = 0;
    while (lines() < 2 && typed < 200) {
        VelmorTest::commitInputMethod(input, unit);
        ++typed;
        QCOMPARE(input->text().size(), typed * unit.size());
        QVERIFY2((screen->textViewHeight() > 0) == (lines() > 1),
                 qPrintable(u"%1 typed, %2 lines, growth %3"_s.arg(input->text()).arg(lines()).arg(screen->textViewHeight())));
    }
    QCOMPARE(lines(), 2);
    QVERIFY(typed > 3);
}

void TestChatScreen::voiceModeAndHoldToTalk()
{
    makeFriend(u"bob"_s);
    ChatViewController *screen = open();
    screen->recordAndInputChange();
    QVERIFY(screen->isVoiceMode());
    QVERIFY(screen->messageInput()->isHidden());

    // A press of 0.3 s starts a recording named after the own JID and the time.
    QList<int> states;
    QObject observer;
    NotificationCenter::defaultCenter().addObserver(&observer, NotificationName::VoiceRecordTouch,
                                                    [&states](const Notification &n) {
                                                        states << n.object.toMap().value(u"state"_s).toInt();
                                                    });
    Button *hold = screen->recordButton();
    QTest::mousePress(hold, Qt::LeftButton, {}, hold->rect().center());
    m_clock.advance(ChatViewController::kLongPressMsec - 1);
    QVERIFY(!screen->voiceRecordController());
    m_clock.advance(1);
    QVERIFY(screen->voiceRecordController());
    QVERIFY(hold->isSelected());
    QCOMPARE(m_recorder.paths.size(), 1);
    QVERIFY(QFileInfo(m_recorder.paths.first()).fileName().startsWith(XmppJid::bare(chat().myJID()) + u"_"_s));
    QTest::mouseRelease(hold, Qt::LeftButton, {}, hold->rect().center());
    QVERIFY(!hold->isSelected());
    QCOMPARE(states, (QList<int>{1, 3}));

    screen->recordAndInputChange();
    QVERIFY(!screen->isVoiceMode());
    QVERIFY(!screen->messageInput()->isHidden());
}

void TestChatScreen::panelsKeyboardAndPan()
{
    ChatViewController *screen = open();
    const int rest = screen->tableOriginHeight();
    QCOMPARE(screen->messageSenderContanier()->geometry(), QRect(0, rest, 320, 300));
    QCOMPARE(screen->messageList()->geometry(), QRect(0, 0, 320, rest));
    QVERIFY(!screen->functionButtons().last()->isEnabled()); // no own vehicles in the vCard

    // The panel button twice: the panel, then the keyboard.
    screen->picViewBtnAction();
    m_clock.advance(ChatViewController::kMoveMsec);
    QVERIFY(screen->picViewBtn()->isSelected());
    QVERIFY(screen->picView()->isVisibleTo(screen->messageSenderContanier()));
    QCOMPARE(screen->messageSenderContanier()->y(), rest - ChatViewController::kPanelHeight);
    QCOMPARE(screen->messageList()->y(), -ChatViewController::kPanelHeight);
    screen->picViewBtnAction();
    QVERIFY(!screen->picViewBtn()->isSelected());
    QTRY_VERIFY(screen->messageInput()->hasFocus());

    // The keyboard moves list and bar, in the panel's place; a pan of 20 pt keeps it, 30 pt closes it.
    m_keyboard.show(250);
    m_clock.advance(ChatViewController::kMoveMsec);
    QCOMPARE(screen->messageSenderContanier()->y(), rest - 250);
    QVERIFY(!screen->picView()->isVisibleTo(screen->messageSenderContanier()));
    QVERIFY(screen->panShouldReceiveTouch());
    screen->panGesture(1, QPointF(160, 300));
    screen->panGesture(2, QPointF(160, 320));
    QVERIFY(screen->messageInput()->hasFocus());
    screen->panGesture(2, QPointF(160, 330));
    QVERIFY(!screen->messageInput()->hasFocus());
    m_clock.advance(ChatViewController::kMoveMsec);
    QCOMPARE(screen->messageSenderContanier()->y(), rest);
    QVERIFY(!screen->panShouldReceiveTouch());
    m_keyboard.hide();

    // A drag down that starts on a row (which takes its own press, as a bubble does) closes the
    // panel too.
    screen->picViewBtnAction();
    m_clock.advance(ChatViewController::kMoveMsec);
    QCOMPARE(screen->messageSenderContanier()->y(), rest - ChatViewController::kPanelHeight);
    TableView *table = screen->messageList()->tableView();
    auto *row = new QPushButton(table);
    row->setGeometry(0, table->height() - 100, 320, 60); // in sight above the raised bar
    row->show();
    QWindow *window = screen->view()->window()->windowHandle();
    QVERIFY(window);
    const QPoint start = row->mapTo(screen->view()->window(), QPoint(160, 30));
    QTest::mousePress(window, Qt::LeftButton, {}, start);
    for (int dy = 10; dy <= 40; dy += 10)
        QTest::mouseMove(window, start + QPoint(0, dy));
    QTest::mouseRelease(window, Qt::LeftButton, {}, start + QPoint(0, 40));
    m_clock.advance(ChatViewController::kMoveMsec);
    QCOMPARE(screen->messageSenderContanier()->y(), rest);
    delete row;
}

// --- the session around the screen ----------------------------------------------------------------

void TestChatScreen::silentWhileOnTopAndUnreadClearedWhenGone()
{
    open();
    const QString own = XmppJid::bare(chat().myJID());
    const QString bob = XmppJid::bare(jidOf(u"bob"_s));
    ChatMessage hello = ChatMessage::chatMessage(chat().myJID(), u"are you there"_s);
    m_bob->stream.sendMessage(hello);
    QTRY_VERIFY_WITH_TIMEOUT(chat().xmppMessageArchivingStorage()->contactWithJid(bob, own)
                                 && chat().xmppMessageArchivingStorage()->contactWithJid(bob, own)->unreadMessages() > 0,
                             10000);
    QVERIFY(m_sound.sounds.isEmpty());

    m_nav->popToRootViewController(false);
    VelmorTest::flushDeletes();
    QTRY_COMPARE(chat().xmppMessageArchivingStorage()->contactWithJid(bob, own)->unreadMessages(), 0);

    // Without the screen the tone sounds again.
    m_bob->stream.sendMessage(ChatMessage::chatMessage(chat().myJID(), u"hello?"_s));
    QTRY_VERIFY_WITH_TIMEOUT(!m_sound.sounds.isEmpty(), 10000);
}

VELMOR_TEST_MAIN(TestChatScreen)
#include "tst_chat_screen.moc"
