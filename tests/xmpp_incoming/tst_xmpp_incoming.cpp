// Received chat messages against a real Prosody on 127.0.0.1: attachments fetched from a loopback
// HTTP server, voice converted to WAV, the tone, send states, the unread total and clearing.
#include "AmrCodec.h"
#include "AppSettings.h"
#include "ChatAttachments.h"
#include "ChatMessage.h"
#include "ChatPartnerScreen.h"
#include "ChatPeer.h"
#include "FakeApiServer.h"
#include "FakeClock.h"
#include "FakeDevices.h"
#include "FakeKits.h"
#include "InteractionController.h"
#include "NavigationController.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "ProsodyFixture.h"
#include "Session.h"
#include "TestMain.h"
#include "ViewController.h"
#include "XmppConversationResultsController.h"
#include "XmppJid.h"
#include "XmppMessageArchivingStorage.h"
#include "XmppRosterStorage.h"

#include <gloox/tag.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <algorithm>
#include <cmath>

namespace {

const QString kAlice = QStringLiteral("alice@velmor.test");
const QString kBob = QStringLiteral("bob@velmor.test");

// One second of a 440 Hz tone as AMR-NB.
QByteArray amrClip()
{
    QByteArray pcm;
    for (int i = 0; i < AmrCodec::kSampleRate; ++i) {
        const qint16 sample = qint16(8000 * std::sin(2 * M_PI * 440 * i / AmrCodec::kSampleRate));
        pcm.append(reinterpret_cast<const char *>(&sample), 2);
    }
    return AmrCodec::encodePcm(pcm);
}

// A chat screen with one partner on top of the chat navigation.
class PartnerScreen : public ViewController, public ChatPartnerScreen
{
public:
    explicit PartnerScreen(const gloox::JID &partner)
        : m_partner(partner)
    {
    }
    gloox::JID toJID() const override { return m_partner; }

private:
    gloox::JID m_partner;
};

} // namespace

class TestXmppIncoming : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void safeNames_data();
    void safeNames();
    void voiceAndImagesAreFetched();
    void notFetched();
    void timeoutOrderAndSize();
    void badVoiceGivesZeroDuration();
    void toneUnreadTotalAndSendStates();
    void clearingAndRoster();

private:
    // Bob sends Alice a chat message with these attributes; it arrives in Alice's archive.
    void bobSends(const QString &body, const QMap<QString, QString> &attributes);
    QList<ArchivedMessagePtr> archive();
    InteractionController &chat() { return InteractionController::sharedInteractionController(); }

    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<FakeReachability> m_reachability;
    std::unique_ptr<FakePushService> m_push;
    std::unique_ptr<FakeSystemSound> m_sound;
    std::unique_ptr<ProsodyFixture> m_server;
    std::unique_ptr<FakeApiServer> m_files;
    std::unique_ptr<ChatPeer> m_bob;
    QMap<QString, QByteArray> m_served;
    QList<int> m_totals;
    QObject m_observer;
};

void TestXmppIncoming::initTestCase()
{
    m_clock = std::make_unique<FakeClock>();
    m_reachability = std::make_unique<FakeReachability>();
    m_push = std::make_unique<FakePushService>();
    m_sound = std::make_unique<FakeSystemSound>();
    m_server = std::make_unique<ProsodyFixture>();
    QString why;
    QVERIFY2(m_server->start(&why), qPrintable(why));
    m_files = std::make_unique<FakeApiServer>();
    m_files->setHandler([this](const RecordedRequest &request) {
        if (request.path == QLatin1String("/slow.jpg"))
            return FakeReply::silent();
        if (!m_served.contains(request.path))
            return FakeReply::html(404);
        return FakeReply::raw(m_served.value(request.path), "application/octet-stream");
    });
    NotificationCenter::defaultCenter().addObserver(&m_observer, QString(NotificationName::interaction_unreadnum_changed),
                                                    [this](const Notification &n) { m_totals << n.object.toInt(); });
}

void TestXmppIncoming::init()
{
    AppSettings::instance().clearOverrides();
    m_server->applySettings();
    m_reachability->setReachable(true);
    if (!chat().isConnected()) {
        auto user = std::make_shared<UserData>();
        user->setUserName(QStringLiteral("alice"));
        Session::setCurrent(user);
        chat().doLogin();
        QTRY_VERIFY_WITH_TIMEOUT(chat().isConnected(), 10000);
    }
    if (!m_bob) {
        m_bob = std::make_unique<ChatPeer>(QStringLiteral("bob"));
        // Bob's messages are not resent while the fake clock runs through a fetch's time-out.
        m_bob->receipts->setAutoSendMessageDeliveryRequests(false);
        QTRY_VERIFY_WITH_TIMEOUT(m_bob->isAuthenticated(), 10000);
    }
}

void TestXmppIncoming::cleanup()
{
    chat().clearAllMessageArchives();
    QTRY_VERIFY(archive().isEmpty());
    QTRY_VERIFY(chat().xmppMessageArchivingStorage()->contacts(kAlice).isEmpty());
    QTest::qWait(50);
}

void TestXmppIncoming::cleanupTestCase()
{
    m_bob.reset();
    chat().disconnect();
    m_server.reset();
}

QList<ArchivedMessagePtr> TestXmppIncoming::archive()
{
    return chat().xmppMessageArchivingStorage()->messages({kAlice, kBob});
}

void TestXmppIncoming::bobSends(const QString &body, const QMap<QString, QString> &attributes)
{
    ChatMessage message = ChatMessage::chatMessage(chat().myJID(), body);
    for (auto it = attributes.cbegin(); it != attributes.cend(); ++it)
        message.setAttribute(it.key(), it.value());
    QVERIFY(m_bob->stream.sendMessage(message));
}

void TestXmppIncoming::safeNames_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("expected"); // "*": a generated name
    QTest::newRow("plain") << "1.jpg" << "1.jpg";
    QTest::newRow("path") << "a/b/c.jpg" << "c.jpg";
    QTest::newRow("dot-dot") << ".." << "*";
    QTest::newRow("dot") << "." << "*";
    QTest::newRow("empty") << "" << "*";
    QTest::newRow("climb") << "a/../b" << "b";
    QTest::newRow("backslash") << "..\\..\\velmor.db" << "velmor.db";
    QTest::newRow("trailing slash") << "x/" << "*";
}

void TestXmppIncoming::safeNames()
{
    QFETCH(QString, given);
    QFETCH(QString, expected);
    const QString name = ChatAttachments::safeFileName(given);
    QVERIFY(!name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')));
    QVERIFY(name != QLatin1String(".") && name != QLatin1String("..") && !name.isEmpty());
    if (expected != QLatin1String("*"))
        QCOMPARE(name, expected);
    const QString path = ChatAttachments::uniquePath(name);
    QCOMPARE(QFileInfo(path).absolutePath(), QDir(ChatAttachments::folder()).absolutePath());
}

void TestXmppIncoming::voiceAndImagesAreFetched()
{
    m_served.insert(QStringLiteral("/v.amr"), amrClip());
    m_served.insert(QStringLiteral("/1.jpg"), QByteArrayLiteral("first picture"));
    const QString base = m_files->baseUrl().toString();
    bobSends(QStringLiteral("[声音]"), {{QStringLiteral("mime-type"), QStringLiteral("audio/amr")},
                                       {QStringLiteral("url"), base + QStringLiteral("/v.amr")}});
    bobSends(QStringLiteral("[图片]"), {{QStringLiteral("mime-type"), QStringLiteral("image/jpeg")},
                                       {QStringLiteral("url"), base + QStringLiteral("/1.jpg")}});
    QTRY_COMPARE_WITH_TIMEOUT(archive().size(), 2, 10000);
    // A second picture of the same name keeps the first.
    m_served.insert(QStringLiteral("/dir/1.jpg"), QByteArrayLiteral("second picture"));
    bobSends(QStringLiteral("[图片]"), {{QStringLiteral("mime-type"), QStringLiteral("image/jpeg")},
                                       {QStringLiteral("url"), base + QStringLiteral("/dir/1.jpg")}});
    QTRY_COMPARE_WITH_TIMEOUT(archive().size(), 3, 10000);

    const QList<ArchivedMessagePtr> records = archive();
    const ChatMessage voice = records[0]->message();
    QCOMPARE(voice.attribute(QStringLiteral("mime-type")), QStringLiteral("audio/wav"));
    QCOMPARE(voice.mimeType(), ChatFile::WAV);
    QVERIFY(voice.fileUrl().endsWith(QLatin1String("/v.wav")));
    QVERIFY(voice.fileUrl().startsWith(ChatAttachments::folder()));
    QVERIFY(QFileInfo::exists(voice.fileUrl()));
    QVERIFY(QFileInfo::exists(ChatAttachments::folder() + QStringLiteral("/v.amr")));
    QVERIFY(qAbs(voice.audioDuration() - 1.0) < 0.05);
    QCOMPARE(voice.attribute(QStringLiteral("needSaveToCoreData")), QStringLiteral("true"));

    const ChatMessage first = records[1]->message();
    const ChatMessage second = records[2]->message();
    QCOMPARE(first.mimeType(), ChatFile::JPEG);
    QVERIFY(first.fileUrl() != second.fileUrl());
    QFile a(first.fileUrl()), b(second.fileUrl());
    QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    QCOMPARE(a.readAll(), QByteArrayLiteral("first picture"));
    QCOMPARE(b.readAll(), QByteArrayLiteral("second picture"));
    QVERIFY(second.fileUrl().endsWith(QLatin1String("/1-2.jpg")));
}

void TestXmppIncoming::notFetched()
{
    m_files->clearRequests();
    bobSends(QStringLiteral("[图片]"), {{QStringLiteral("mime-type"), QStringLiteral("image/jpeg")},
                                       {QStringLiteral("url"), QStringLiteral("https://127.0.0.1:1/x.jpg")}});
    bobSends(QStringLiteral("link"), {{QStringLiteral("url"), m_files->baseUrl().toString() + QStringLiteral("/1.jpg")}});
    QTRY_COMPARE_WITH_TIMEOUT(archive().size(), 2, 10000);
    QVERIFY(m_files->requests().isEmpty());
    QCOMPARE(archive()[0]->message().fileUrl(), QStringLiteral("https://127.0.0.1:1/x.jpg"));
    QVERIFY(!archive()[0]->message().hasAttribute(QStringLiteral("hasDownload")));
}

void TestXmppIncoming::timeoutOrderAndSize()
{
    const QString base = m_files->baseUrl().toString();
    m_served.insert(QStringLiteral("/big.jpg"), QByteArray(4000, 'x'));
    AppSettings::instance().setOverride(QStringLiteral("chat/maxFileBytes"), 1000);
    m_files->clearRequests();
    bobSends(QStringLiteral("slow"), {{QStringLiteral("mime-type"), QStringLiteral("image/jpeg")},
                                     {QStringLiteral("url"), base + QStringLiteral("/slow.jpg")}});
    bobSends(QStringLiteral("after"), {});
    QVERIFY(m_files->waitForRequests(1, 10000));
    // The message behind the fetch waits for it.
    QTest::qWait(300);
    QVERIFY(archive().isEmpty());
    m_clock->advance(30 * 1000);
    QTRY_COMPARE_WITH_TIMEOUT(archive().size(), 2, 10000);
    QCOMPARE(archive()[0]->body(), QStringLiteral("slow"));
    QCOMPARE(archive()[1]->body(), QStringLiteral("after"));
    const ChatMessage slow = archive()[0]->message();
    QCOMPARE(slow.attribute(QStringLiteral("hasDownload")), QStringLiteral("false"));
    QCOMPARE(slow.fileUrl(), base + QStringLiteral("/slow.jpg"));

    // Over the size bound: failed.
    bobSends(QStringLiteral("big"), {{QStringLiteral("mime-type"), QStringLiteral("image/jpeg")},
                                    {QStringLiteral("url"), base + QStringLiteral("/big.jpg")}});
    QTRY_COMPARE_WITH_TIMEOUT(archive().size(), 3, 10000);
    QCOMPARE(archive()[2]->message().attribute(QStringLiteral("hasDownload")), QStringLiteral("false"));
    QVERIFY(!QFileInfo::exists(ChatAttachments::folder() + QStringLiteral("/big.jpg")));
}

void TestXmppIncoming::badVoiceGivesZeroDuration()
{
    const QString base = m_files->baseUrl().toString();
    m_served.insert(QStringLiteral("/cut.amr"), amrClip().left(100));
    m_served.insert(QStringLiteral("/junk.amr"), QByteArrayLiteral("not amr at all"));
    for (const QString &name : {QStringLiteral("cut"), QStringLiteral("junk")})
        bobSends(QStringLiteral("[声音]"), {{QStringLiteral("mime-type"), QStringLiteral("audio/amr")},
                                           {QStringLiteral("url"), base + QStringLiteral("/%1.amr").arg(name)}});
    QTRY_COMPARE_WITH_TIMEOUT(archive().size(), 2, 10000);
    for (const ArchivedMessagePtr &record : archive()) {
        const ChatMessage message = record->message();
        QCOMPARE(message.audioDuration(), 0.0);
        QCOMPARE(message.mimeType(), ChatFile::WAV);
        QVERIFY(message.fileUrl().endsWith(QLatin1String(".wav")));
        QVERIFY(!QFileInfo::exists(message.fileUrl()));
    }
}

void TestXmppIncoming::toneUnreadTotalAndSendStates()
{
    QTRY_VERIFY(chat().conversationResultsController()->fetchedObjects().isEmpty());
    // A new login posts the total at once: 0 without conversations.
    m_totals.clear();
    chat().disconnect();
    chat().doLogin();
    QTRY_VERIFY_WITH_TIMEOUT(chat().isConnected(), 10000);
    QTRY_COMPARE(m_totals, QList<int>{0});

    m_sound->sounds.clear();
    m_sound->vibrations = 0;
    bobSends(QStringLiteral("one"), {});
    QTRY_COMPARE_WITH_TIMEOUT(m_totals.last(), 1, 10000);
    QCOMPARE(m_sound->sounds, QStringList{QStringLiteral("msg.caf")});
    QCOMPARE(m_sound->vibrations, 1);

    // Bob's chat screen on top: silent, still counted. A chat state: silent, not counted.
    NavigationController navigation;
    auto *screen = new PartnerScreen(XmppJid::jidWithUnescapedUser(QStringLiteral("bob"), QStringLiteral("Other")));
    navigation.pushViewController(screen, false);
    chat().setRootNavController(&navigation);
    bobSends(QStringLiteral("two"), {});
    auto *state = new gloox::Tag("message");
    state->addAttribute("type", "chat");
    state->addAttribute("to", chat().myJID().full());
    (new gloox::Tag(state, "composing"))->setXmlns("http://jabber.org/protocol/chatstates");
    QVERIFY(m_bob->send(state));
    QTRY_COMPARE_WITH_TIMEOUT(m_totals.last(), 2, 10000);
    QTRY_COMPARE(archive().size(), 3);
    QCOMPARE(m_sound->sounds.size(), 1);
    chat().setRootNavController(nullptr);

    // An outgoing message adds nothing; its sending state reaches the archive, failures too.
    QSignalSpy changed(chat().xmppMessageArchivingStorage(), &XmppMessageArchivingStorage::changed);
    const auto reportedUpdate = [&changed] {
        return std::any_of(changed.cbegin(), changed.cend(), [](const QList<QVariant> &args) {
            return !args[0].value<XmppArchiveChanges>().updatedMessages.isEmpty();
        });
    };
    ChatMessage sent = ChatMessage::chatMessage(m_bob->jid(), QStringLiteral("out"));
    sent.setSendStatus(1);
    QVERIFY(chat().xmppStream()->sendMessage(sent));
    QCOMPARE(sent.sendStatus(), 0);
    QTRY_COMPARE(archive().size(), 4);
    QTRY_COMPARE(archive().last()->message().sendStatus(), 0);
    QCOMPARE(m_totals.last(), 2);
    // The archive hears of each state change once: a state already 0 is not written again. The
    // report of the change to 0 may follow its committed state: wait for it before listening again.
    QTRY_VERIFY(reportedUpdate());
    changed.clear();
    sent.setNeedSave(false);
    QVERIFY(chat().xmppStream()->sendMessage(sent));
    QTest::qWait(200);
    QVERIFY(changed.isEmpty());

    chat().disconnect();
    QTRY_VERIFY(chat().xmppStream()->isDisconnected());
    ChatMessage failed = ChatMessage::chatMessage(m_bob->jid(), QStringLiteral("lost"));
    failed.setSendStatus(1);
    chat().xmppMessageArchivingStorage()->archiveMessage(failed, true, chat().myJID());
    QVERIFY(!chat().xmppStream()->sendMessage(failed));
    QCOMPARE(failed.sendStatus(), -1);
    QTRY_COMPARE(archive().size(), 5);
    QTRY_COMPARE(archive().last()->message().sendStatus(), -1);
    // Its report may follow the committed state: wait for it before listening again.
    QTRY_VERIFY(reportedUpdate());
    changed.clear();
    QVERIFY(!chat().xmppStream()->sendMessage(failed));
    QTest::qWait(200);
    QVERIFY(changed.isEmpty());
    chat().doLogin();
    QTRY_VERIFY_WITH_TIMEOUT(chat().isConnected(), 10000);
}

void TestXmppIncoming::clearingAndRoster()
{
    XmppMessageArchivingStorage *store = chat().xmppMessageArchivingStorage();
    const gloox::JID own = chat().myJID();
    ChatMessage fromCarol = ChatMessage::chatMessage(own, QStringLiteral("hi"), false);
    fromCarol.setAttribute(QStringLiteral("from"), QStringLiteral("carol@velmor.test/Brasko"));
    store->archiveMessage(fromCarol, false, own);
    bobSends(QStringLiteral("b1"), {});
    bobSends(QStringLiteral("b2"), {});
    QTRY_COMPARE_WITH_TIMEOUT(m_totals.last(), 3, 10000);

    // A blank JID deletes nothing; one partner goes with its messages; the total falls.
    chat().clearMessageArchivesWithUser(gloox::JID());
    chat().clearMessageArchivesWithUser(gloox::JID(" "));
    chat().clearMessageArchivesWithUser(gloox::JID(kBob.toStdString()));
    QTRY_COMPARE(m_totals.last(), 1);
    QCOMPARE(archive().size(), 0);
    QCOMPARE(store->contacts(kAlice).size(), 1);
    QCOMPARE(store->countMessages({kAlice, QStringLiteral("carol@velmor.test")}), 1);
    chat().clearAllMessageArchives();
    QTRY_COMPARE(m_totals.last(), 0);
    QTRY_VERIFY(store->contacts(kAlice).isEmpty());
    QCOMPARE(store->countMessages({kAlice, QStringLiteral("carol@velmor.test")}), 0);

    // In the roster only with "both".
    XmppRosterStorage *roster = chat().xmppRosterStorage();
    for (const char *subscription : {"none", "to", "from", "both"}) {
        roster->putUser(kAlice, {QStringLiteral("dave@velmor.test"), QString(), QString(), QString::fromLatin1(subscription)});
        QCOMPARE(chat().isUserInMyRoster(gloox::JID("dave@velmor.test/Brasko")), QByteArray(subscription) == "both");
    }
    QVERIFY(chat().userForJID(gloox::JID("dave@velmor.test")).has_value());
    QVERIFY(!chat().userForJID(gloox::JID("erin@velmor.test")).has_value());
}

VELMOR_TEST_MAIN(TestXmppIncoming)
#include "tst_xmpp_incoming.moc"
