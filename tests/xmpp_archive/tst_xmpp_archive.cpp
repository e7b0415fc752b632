// Chat message attributes, the local archive, the archiving rule and delivery receipts; the last
// tests against a real Prosody on 127.0.0.1 with two clients.
#include "AppSettings.h"
#include "ChatMessage.h"
#include "ChatPeer.h"
#include "FakeClock.h"
#include "FakeDevices.h"
#include "FakeKits.h"
#include "InteractionController.h"
#include "NavigationController.h"
#include "ProsodyFixture.h"
#include "Session.h"
#include "TestMain.h"
#include "TrackReplies.h"
#include "XmppCapabilities.h"
#include "XmppJid.h"
#include "XmppMessageArchiving.h"
#include "XmppMessageArchivingStorage.h"
#include "XmppMessageDeliveryReceipts.h"
#include "XmppRawElement.h"

#include <gloox/capabilities.h>
#include <gloox/disco.h>
#include <gloox/tag.h>

#include <QSignalSpy>

namespace {

// Both constants are bare addresses. The helpers append a resource where a message needs a full
// JID, while archive queries and contact records are keyed by the bare form.
const QString kOwn = QStringLiteral("alice@velmor.test");
const QString kPeer = QStringLiteral("bob@velmor.test");

gloox::JID jid(const QString &text)
{
    return gloox::JID(text.toStdString());
}

// A message as received from `from`.
ChatMessage incoming(const QString &from, const QString &body, const QString &id = QString())
{
    // Built with false, the message starts without an id. archiveCountsUnreadAndGivesIds depends
    // on that, because there the store has to supply one.
    ChatMessage message = ChatMessage::chatMessage(jid(kOwn + QStringLiteral("/Brasko")), body, false);
    message.setAttribute(QStringLiteral("from"), from + QStringLiteral("/Brasko"));
    if (!id.isEmpty())
        message.setElementID(id);
    return message;
}

// Goes through fromXml because a chat state is a child element in its own namespace, not an
// attribute. With "composing" the message gets a child named composing and no body, and the
// archive treats such a message differently from one with text.
ChatMessage withChatState(const QString &from, const char *state)
{
    ChatMessage message = ChatMessage::fromXml(
        QStringLiteral("<message type='chat' from='%1/Brasko' to='%2/Brasko'><%3 xmlns='http://jabber.org/protocol/chatstates'/></message>")
            .arg(from, kOwn, QLatin1String(state)));
    return message;
}

} // namespace

// The tests down to pagesContactsChangesAndSharedRecords use a store of their own in a temporary
// folder and need no network. The receipt tests call loginAlice, which starts the server on first
// use. From then on m_server is set, so init and cleanup also reset the settings, the login and
// the session around the tests that follow.
class TestXmppArchive : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void mimeTypeTables_data();
    void mimeTypeTables();
    void sendStatusDurationCoordinateAndTrip();
    void storedTextRoundTrip();

    void archiveCountsUnreadAndGivesIds();
    void composingRecordIsReplacedByTheMessage();
    void needSaveAndPreferenceRule_data();
    void needSaveAndPreferenceRule();
    void writesLandInScheduledOrder();
    void resentCopyIsArchivedOnce();

    void pagesContactsChangesAndSharedRecords();

    void receiptInTimeMeansNoResend();
    void withheldReceiptResendsOnce();
    void knownCapabilitiesWithoutReceiptsGetNoRequest();

private:
    std::unique_ptr<XmppMessageArchivingStorage> newStorage();
    void loginAlice();
    InteractionController &chat() { return InteractionController::sharedInteractionController(); }
    // The messages of alice's archive with bob, oldest first.
    QList<ArchivedMessagePtr> aliceArchiveWithBob();

    // Moved by hand with setNow and advance. The archive's time stamps and the resend delay follow
    // it, so the tests can pass long waits without spending real time.
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<FakeReachability> m_reachability;
    std::unique_ptr<FakePushService> m_push;
    // Null until the first loginAlice, and init and cleanup use that as the sign that no network
    // test has run yet.
    std::unique_ptr<ProsodyFixture> m_server;
    QTemporaryDir m_dir;
    // Number of stores made so far. newStorage uses it to name the next database file.
    int m_stores = 0;
};

// The fakes are made once and kept for the whole run. Clock changes therefore carry over from one
// test to the next, which is why tests work from m_clock->now() and do not assume a fixed start
// time.
void TestXmppArchive::initTestCase()
{
    m_clock = std::make_unique<FakeClock>();
    m_reachability = std::make_unique<FakeReachability>();
    m_push = std::make_unique<FakePushService>();
}

// Does nothing while there is no server. Afterwards the overrides are cleared first and the
// server's settings applied second; the other way round, clearing would drop any override the
// server had just put in.
void TestXmppArchive::init()
{
    if (m_server) {
        AppSettings::instance().clearOverrides();
        m_server->applySettings();
    }
}

// Logs out and forgets the user but keeps the server running for the next receipt test. For the
// first of them init found no server, yet this already sees one, because loginAlice created it in
// between.
void TestXmppArchive::cleanup()
{
    if (m_server) {
        chat().disconnect();
        Session::setCurrent(nullptr);
        // Runs the event loop briefly so that work queued by the disconnect is delivered before
        // the next test starts.
        QTest::qWait(20);
    }
}

void TestXmppArchive::cleanupTestCase()
{
    m_server.reset();
}

// Gives a1.sqlite, a2.sqlite and so on, a new file per call. Tests, and the rows of a data-driven
// test, therefore start from an empty archive and can compare exact counts.
std::unique_ptr<XmppMessageArchivingStorage> TestXmppArchive::newStorage()
{
    return std::make_unique<XmppMessageArchivingStorage>(m_dir.filePath(QStringLiteral("a%1.sqlite").arg(++m_stores)));
}

// --- the message format ------------------------------------------------------------------------

void TestXmppArchive::mimeTypeTables_data()
{
    QTest::addColumn<QString>("before"); // "-": no attribute
    QTest::addColumn<int>("write");      // 0: no write
    QTest::addColumn<QString>("after");  // "-": no attribute
    QTest::addColumn<int>("read");
    // Writing and reading are not inverse here: code 4098 is written as image/jpeg, and image/jpeg
    // reads back as 4099. The next row shows that the spelling image/jpg is what reads as 4098.
    QTest::newRow("4098 writes jpeg, reads 4099") << "-" << 4098 << "image/jpeg" << 4099;
    QTest::newRow("jpg reads 4098") << "image/jpg" << 0 << "image/jpg" << 4098;
    // A gif reads as 4102, the same code a message without the attribute gives two rows further
    // down. A caller that must tell the two apart has to look at the attribute itself.
    QTest::newRow("gif reads 4102") << "image/gif" << 0 << "image/gif" << 4102;
    // A code outside the table still writes the attribute, but with an empty value, and that value
    // reads as 4102.
    QTest::newRow("5000 writes empty") << "-" << 5000 << "" << 4102;
    QTest::newRow("4102 on bare writes nothing") << "-" << 4102 << "-" << 4102;
    QTest::newRow("amr") << "-" << 4096 << "audio/amr" << 4096;
    QTest::newRow("wav replaces amr") << "audio/amr" << 4097 << "audio/wav" << 4097;
    QTest::newRow("png") << "-" << 4100 << "image/png" << 4100;
    QTest::newRow("bmp") << "-" << 4101 << "image/bmp" << 4101;
}

void TestXmppArchive::mimeTypeTables()
{
    QFETCH(QString, before);
    QFETCH(int, write);
    QFETCH(QString, after);
    QFETCH(int, read);
    ChatMessage message = ChatMessage::chatMessage(jid(kPeer), QStringLiteral("x"));
    if (before != QLatin1String("-"))
        message.setAttribute(QStringLiteral("mime-type"), before);
    // Zero skips the write, so these rows test reading alone.
    if (write)
        message.setMimeType(write);
    // Presence is checked apart from the value, because the row for 5000 expects an attribute that
    // exists and is empty, which is not the same as a missing one.
    QCOMPARE(message.hasAttribute(QStringLiteral("mime-type")), after != QLatin1String("-"));
    if (after != QLatin1String("-"))
        QCOMPARE(message.attribute(QStringLiteral("mime-type")), after);
    QCOMPARE(message.mimeType(), read);
}

// One message is carried through all the steps, so their order matters: the checks for absent
// attributes have to come before the lines that set them.
void TestXmppArchive::sendStatusDurationCoordinateAndTrip()
{
    ChatMessage message = ChatMessage::chatMessage(jid(kPeer), QStringLiteral("x"));
    // The full text is kept so that the comparison below would catch any trace left by writing
    // status 0, not just a sendStatus attribute.
    const QString bare = message.xml();

    // sendStatus: 0 on a message without it writes nothing; 1 twice writes once; junk reads 0.
    message.setSendStatus(0);
    QCOMPARE(message.xml(), bare);
    message.setSendStatus(1);
    const QString once = message.xml();
    message.setSendStatus(1);
    QCOMPARE(message.xml(), once);
    QCOMPARE(message.attribute(QStringLiteral("sendStatus")), QStringLiteral("1"));
    // The value -1 marks a failed send, 1 one still under way and 0 one that is done. The archive
    // and the resend code use the same three values.
    message.setSendStatus(-1);
    QCOMPARE(message.sendStatus(), -1);
    // Text that is not a number reads as 0, which is also what a sent message reads.
    message.setAttribute(QStringLiteral("sendStatus"), QStringLiteral("sent"));
    QCOMPARE(message.sendStatus(), 0);

    // duration: absent -1, not a number 0, written "%f".
    QCOMPARE(message.audioDuration(), -1.0);
    message.setAttribute(QStringLiteral("duration"), QStringLiteral("long"));
    QCOMPARE(message.audioDuration(), 0.0);
    message.setAudioDuration(2.5);
    // Six decimals are written whatever the value, so 2.5 becomes 2.500000. Text comparisons must
    // expect the zeros.
    QCOMPARE(message.attribute(QStringLiteral("duration")), QStringLiteral("2.500000"));

    // coordinate: an invalid one writes nothing, a valid one "%.6f"; junk reads 0.
    message.setCoordinate(GeoCoordinate(91, 121.5));
    QVERIFY(!message.hasAttribute(QStringLiteral("latitude")));
    QVERIFY(!message.hasAttribute(QStringLiteral("longitude")));
    message.setCoordinate(GeoCoordinate(31.2, 121.5));
    QCOMPARE(message.attribute(QStringLiteral("latitude")), QStringLiteral("31.200000"));
    QCOMPARE(message.attribute(QStringLiteral("longitude")), QStringLiteral("121.500000"));
    QCOMPARE(message.coordinate().latitude, 31.2);
    message.setAttribute(QStringLiteral("longitude"), QStringLiteral("east"));
    QCOMPARE(message.coordinate().longitude, 0.0);

    // url: set, unchanged, removed.
    message.setFileUrl(QStringLiteral("/docs/a.wav"));
    QCOMPARE(message.fileUrl(), QStringLiteral("/docs/a.wav"));
    // A null path removes the attribute; it does not leave an empty one behind.
    message.setFileUrl(QString());
    QVERIFY(!message.hasAttribute(QStringLiteral("url")));

    // A shared trip and the archive flag.
    message.setAttribute(QStringLiteral("startTime"), QStringLiteral("2026-01-01 08:00:00"));
    message.setAttribute(QStringLiteral("endTime"), QStringLiteral("2026-01-01 09:00:00"));
    message.setAttribute(QStringLiteral("recUid"), QStringLiteral("r1"));
    message.setAttribute(QStringLiteral("vechileObjId"), QStringLiteral("v9"));
    const Segment trip = message.tracksegment();
    QCOMPARE(trip.startTime, QStringLiteral("2026-01-01 08:00:00"));
    QCOMPARE(trip.endTime, QStringLiteral("2026-01-01 09:00:00"));
    QCOMPARE(trip.recUid, QStringLiteral("r1"));
    QCOMPARE(trip.vechileObjId, QStringLiteral("v9"));
    // The flag is stored as the text "false", the same value that needSaveAndPreferenceRule
    // expects to keep a message out of the archive.
    message.setNeedSave(false);
    QCOMPARE(message.attribute(QStringLiteral("needSaveToCoreData")), QStringLiteral("false"));

    // isOutgoing: by the bare form of "from"; none is not outgoing.
    QVERIFY(!message.isOutgoing(jid(kOwn + QStringLiteral("/Brasko"))));
    message.setAttribute(QStringLiteral("from"), kOwn + QStringLiteral("/Other"));
    // The resources differ, Other against Brasko, and the message still counts as outgoing. A
    // message sent from another device of the same account is therefore recognised as one's own.
    QVERIFY(message.isOutgoing(jid(kOwn + QStringLiteral("/Brasko"))));
    QVERIFY(!message.isOutgoing(jid(kPeer)));
}

void TestXmppArchive::storedTextRoundTrip()
{
    // The body mixes non-ASCII text with characters that XML must escape, so the round trip fails
    // if either encoding or escaping goes wrong on the way out or back.
    ChatMessage message = ChatMessage::chatMessage(jid(kPeer + QStringLiteral("/Brasko")), QStringLiteral("你好 <&> \"x\""));
    message.setMimeType(ChatFile::JPG);
    const ChatMessage back = ChatMessage::fromXml(message.xml());
    QVERIFY(!back.isNull());
    QCOMPARE(back.body(), message.body());
    QCOMPARE(back.elementID(), message.elementID());
    // Written as JPG and read as JPEG, since both share the mime type image/jpeg. A stored message
    // does not keep which of the two it was made with.
    QCOMPARE(back.mimeType(), ChatFile::JPEG);
    // Copies share one element; copy() does not.
    ChatMessage shared = message;
    // Setting the status on the copy changes the original too. Code that needs a changed version
    // of a message while the original stays as it is must call copy() first.
    shared.setSendStatus(1);
    QCOMPARE(message.sendStatus(), 1);
    ChatMessage own = message.copy();
    own.setSendStatus(0);
    QCOMPARE(message.sendStatus(), 1);
    // Not a message, not XML, or with a DTD: null.
    QVERIFY(ChatMessage::fromXml(QStringLiteral("<presence/>")).isNull());
    QVERIFY(ChatMessage::fromXml(QStringLiteral("<message")).isNull());
    // This text is well-formed and its root is a message, so the DTD alone is what makes fromXml
    // return null.
    QVERIFY(ChatMessage::fromXml(QStringLiteral("<!DOCTYPE m [<!ENTITY e 'x'>]><message>&e;</message>")).isNull());
}

// --- the archive ---------------------------------------------------------------------------------

void TestXmppArchive::archiveCountsUnreadAndGivesIds()
{
    auto store = newStorage();
    QSignalSpy changed(store.get(), &XmppMessageArchivingStorage::changed);
    const gloox::JID own = jid(kOwn + QStringLiteral("/Brasko"));

    ChatMessage first = incoming(kPeer, QStringLiteral("one"));
    store->archiveMessage(first, false, own);
    // The id is given at once, in the held object.
    QVERIFY(!first.elementID().isEmpty());
    store->archiveMessage(incoming(kPeer, QStringLiteral("two"), QStringLiteral("m2")), false, own);
    // A chat state without a body that is not "composing" leaves no record. The count of four
    // below covers one, two, three and last.
    store->archiveMessage(withChatState(kPeer, "active"), false, own);
    ChatMessage sent = ChatMessage::chatMessage(jid(kPeer + QStringLiteral("/Brasko")), QStringLiteral("three"));
    store->archiveMessage(sent, true, own);
    // Writes land in order: once a last message is there, every earlier one is too.
    store->archiveMessage(ChatMessage::chatMessage(jid(kPeer + QStringLiteral("/Brasko")), QStringLiteral("last")), true, own);
    // The emptiness test comes first because last() must not be called on an empty list, and the
    // first polls can run before any write has landed.
    QTRY_VERIFY(!store->messages({kOwn, kPeer}).isEmpty()
                && store->messages({kOwn, kPeer}).last()->message().body() == QStringLiteral("last"));
    QCOMPARE(store->countMessages({kOwn, kPeer}), 4);

    const ArchivedContactPtr contact = store->contactWithJid(kPeer, kOwn);
    QVERIFY(contact);
    // The two incoming texts count as unread. The chat state adds nothing, and the two outgoing
    // messages neither raise nor clear the number.
    QCOMPARE(contact->unreadMessages(), 2);
    QCOMPARE(contact->mostRecentMessageBody(), QStringLiteral("last"));
    QVERIFY(contact->mostRecentMessageOutgoing());

    const auto records = store->messages({kOwn, kPeer});
    QCOMPARE(records[0]->uuid(), first.elementID());
    // The stored text was taken before the id was added.
    QVERIFY(!records[0]->message().hasAttribute(QStringLiteral("id")));
    QCOMPARE(records[1]->uuid(), QStringLiteral("m2"));
    QCOMPARE(records[2]->uuid(), sent.elementID());
    QVERIFY(records[2]->isOutgoing());
    // For an outgoing record the bare JID is still the other side, not the sender. Both directions
    // of a conversation thus share one key and come back from one query.
    QCOMPARE(records[2]->bareJidStr(), kPeer);
    QCOMPARE(records[2]->streamBareJidStr(), kOwn);
}

void TestXmppArchive::composingRecordIsReplacedByTheMessage()
{
    auto store = newStorage();
    const gloox::JID own = jid(kOwn + QStringLiteral("/Brasko"));
    store->archiveMessage(withChatState(kPeer, "composing"), false, own);
    QTRY_COMPARE(store->countMessages({kOwn, kPeer}), 1);
    QVERIFY(store->messages({kOwn, kPeer})[0]->isComposing());
    // A composing record alone makes no contact, so someone who starts typing and sends nothing
    // does not appear in the contact list.
    QVERIFY(!store->contactWithJid(kPeer, kOwn));
    // The message itself takes the composing record's place.
    store->archiveMessage(incoming(kPeer, QStringLiteral("done")), false, own);
    QTRY_COMPARE(store->messages({kOwn, kPeer})[0]->body(), QStringLiteral("done"));
    // Still one record: the message replaced the composing one. Adding it beside the old record
    // would give two.
    QCOMPARE(store->countMessages({kOwn, kPeer}), 1);
    QVERIFY(!store->messages({kOwn, kPeer})[0]->isComposing());
    // Composing again, then paused: the composing record goes.
    store->archiveMessage(withChatState(kPeer, "composing"), false, own);
    QTRY_COMPARE(store->countMessages({kOwn, kPeer}), 2);
    // The paused state removes the composing record and is not stored itself, so the count falls
    // from 2 to 1 and the text message stays.
    store->archiveMessage(withChatState(kPeer, "paused"), false, own);
    QTRY_COMPARE(store->countMessages({kOwn, kPeer}), 1);
}

void TestXmppArchive::needSaveAndPreferenceRule_data()
{
    QTest::addColumn<QString>("needSave"); // "-": no attribute
    QTest::addColumn<QString>("pref");     // "" : the defaults
    QTest::addColumn<bool>("archived");
    QTest::newRow("no attribute") << "-" << "" << true;
    // The word false counts in any letter case, as this row and the next two show. Other values,
    // such as "no" below, do not stop archiving.
    QTest::newRow("false") << "false" << "" << false;
    QTest::newRow("FALSE") << "FALSE" << "" << false;
    QTest::newRow("False") << "False" << "" << false;
    QTest::newRow("true") << "true" << "" << true;
    QTest::newRow("other value") << "no" << "" << true;
    // The placeholder takes the items of a row. The default of save='body' would archive the
    // message, so a false result in those rows comes from the item or the session.
    const QString prefs = QStringLiteral("<pref xmlns='urn:xmpp:archive'><default save='body'/>%1</pref>");
    QTest::newRow("item for the peer off")
        << "-" << prefs.arg(QStringLiteral("<item jid='bob@velmor.test' save='false'/>")) << false;
    // The item for the full peer address must win over the one for its domain, although the domain
    // item comes first in the list.
    QTest::newRow("domain off, peer on")
        << "-"
        << prefs.arg(QStringLiteral("<item jid='velmor.test' save='false'/><item jid='bob@velmor.test' save='body'/>"))
        << true;
    // An item for someone else does not match, and the decision falls back to the default, which
    // archives.
    QTest::newRow("other peer off") << "-" << prefs.arg(QStringLiteral("<item jid='carol@velmor.test' save='false'/>"))
                                    << true;
    // Matches through the thread child that the test adds to its message: both carry t1.
    QTest::newRow("session off") << "-" << prefs.arg(QStringLiteral("<session thread='t1' save='false'/>")) << false;
    QTest::newRow("default off") << "-" << QStringLiteral("<pref xmlns='urn:xmpp:archive'><default save='false'/></pref>")
                                 << false;
}

void TestXmppArchive::needSaveAndPreferenceRule()
{
    QFETCH(QString, needSave);
    QFETCH(QString, pref);
    QFETCH(bool, archived);
    auto store = newStorage();
    // The stream is not connected and nothing is written. The test asks shouldArchiveMessage for
    // its decision and leaves the store empty.
    XmppStream stream;
    XmppMessageArchiving archiving(store.get(), &stream);
    if (!pref.isEmpty()) {
        const auto tag = XmppRawXml::parse(pref.toStdString());
        QVERIFY(tag);
        QVERIFY(archiving.setPreferences(*tag));
    }
    ChatMessage message = incoming(kPeer, QStringLiteral("hi"));
    // Constructing the tag with a parent attaches it to the message, which then owns it, so it
    // must not be deleted here. The thread is present in every row but matters for the one with a
    // session item.
    auto *thread = new gloox::Tag(message.tag(), "thread", "t1");
    Q_UNUSED(thread)
    if (needSave != QLatin1String("-"))
        message.setAttribute(QStringLiteral("needSaveToCoreData"), needSave);
    QCOMPARE(archiving.shouldArchiveMessage(message, false), archived);
}

// Queues a message, an update of it, two incoming texts, an unread reset and a third text without
// waiting in between. The final state comes out right only if the store carries them out in that
// order.
void TestXmppArchive::writesLandInScheduledOrder()
{
    auto store = newStorage();
    const gloox::JID own = jid(kOwn + QStringLiteral("/Brasko"));
    ChatMessage sent = ChatMessage::chatMessage(jid(kPeer + QStringLiteral("/Brasko")), QStringLiteral("photo"));
    sent.setSendStatus(1);
    store->archiveMessage(sent, true, own);
    // A plain copy would share the element, and setting the status would change the message
    // already given to the store. With copy(), the status 0 checked below can only have come
    // through the update.
    ChatMessage done = sent.copy();
    done.setSendStatus(0);
    store->setMessageObjWithXMPPMessageHasUUID(done);
    store->archiveMessage(incoming(kPeer, QStringLiteral("a")), false, own);
    store->archiveMessage(incoming(kPeer, QStringLiteral("b")), false, own);
    // Placed between b and c on purpose. In order, the unread count goes 1, 2, 0, 1. A reset
    // carried out too late would leave 0, and one carried out too early would leave 3.
    store->setContactWithJidStreamJidUnreadMessage(jid(kPeer), own, 0);
    // Gives c a later time stamp than the others, so it is the record that last() returns further
    // down.
    m_clock->setNow(m_clock->now().addSecs(5));
    store->archiveMessage(incoming(kPeer, QStringLiteral("c")), false, own);
    QTRY_COMPARE(store->countMessages({kOwn, kPeer}), 4);
    QTRY_COMPARE(store->contactWithJid(kPeer, kOwn)->unreadMessages(), 1);
    QCOMPARE(store->messages({kOwn, kPeer})[0]->message().sendStatus(), 0);

    // Updates of nothing do nothing; a time-stamp update finds its record. Writes land in order,
    // so once the matching update is reported every update before it has been too.
    QSignalSpy changed(store.get(), &XmppMessageArchivingStorage::changed);
    // This message has a new id that no record carries, so the update must change nothing.
    store->setMessageObjWithXMPPMessageHasUUID(ChatMessage::chatMessage(jid(kPeer), QStringLiteral("x")));
    const ArchivedMessagePtr last = store->messages({kOwn, kPeer}).last();
    // Copied so that the held record keeps its old text until the store itself refreshes it.
    ChatMessage changedLast = last->message().copy();
    changedLast.setAttribute(QStringLiteral("hasDownload"), QStringLiteral("false"));
    // One second beside the record's time stamp is already no match; the time has to be the stored
    // one.
    store->setMessageWithJidStreamJidTimeStampMessage(jid(kPeer), own, last->timestamp().addSecs(1), changedLast);
    store->setMessageWithBareJidStreamBareJidTimeStampMessage(kPeer, QString(), QDateTime(), changedLast);
    store->setMessageWithBareJidStreamBareJidTimeStampMessage(kPeer, kOwn, last->timestamp(), changedLast);
    // Counts how often the held record is named as updated over all signals so far, so it does not
    // matter how the store groups its changes into signals.
    const auto updatesOfLast = [&changed, &last]() {
        int n = 0;
        for (const QList<QVariant> &args : std::as_const(changed))
            n += int(args[0].value<XmppArchiveChanges>().updatedMessages.count(last->objectID()));
        return n;
    };
    // Exactly one. Had one of the two non-matching updates touched this record, it would have been
    // reported earlier and the count would be higher.
    QTRY_COMPARE(updatesOfLast(), 1);
    // Read from the object fetched before the update, which shows that held records are refreshed
    // in place.
    QCOMPARE(last->message().attribute(QStringLiteral("hasDownload")), QStringLiteral("false"));
}

void TestXmppArchive::resentCopyIsArchivedOnce()
{
    auto store = newStorage();
    const gloox::JID own = jid(kOwn + QStringLiteral("/Brasko"));
    store->archiveMessage(incoming(kPeer, QStringLiteral("hello"), QStringLiteral("r1")), false, own);
    ChatMessage again = incoming(kPeer, QStringLiteral("hello"), QStringLiteral("r1"));
    // The mark that the delivery receipts put on a resent message, as withheldReceiptResendsOnce
    // shows. Together with an id that is already stored it makes the store drop the copy.
    again.setAttribute(QStringLiteral("isOffline"), QStringLiteral("true"));
    store->archiveMessage(again, false, own);
    // The same id without isOffline is another message (peers may reuse ids).
    store->archiveMessage(incoming(kPeer, QStringLiteral("hello again"), QStringLiteral("r1")), false, own);
    // A resend with an id never seen is archived.
    ChatMessage fresh = incoming(kPeer, QStringLiteral("late"), QStringLiteral("r2"));
    fresh.setAttribute(QStringLiteral("isOffline"), QStringLiteral("true"));
    store->archiveMessage(fresh, false, own);
    // Writes land in order: once a last message is there, every earlier one is too.
    store->archiveMessage(incoming(kPeer, QStringLiteral("last"), QStringLiteral("r3")), false, own);
    QTRY_VERIFY(!store->messages({kOwn, kPeer}).isEmpty()
                && store->messages({kOwn, kPeer}).last()->uuid() == QStringLiteral("r3"));
    // Five messages went in and four stay: hello, hello again, late and last. The resent hello is
    // the one dropped.
    QCOMPARE(store->countMessages({kOwn, kPeer}), 4);
    // A dropped copy must not raise the unread count either.
    QCOMPARE(store->contactWithJid(kPeer, kOwn)->unreadMessages(), 4);
}

// --- reading -------------------------------------------------------------------------------------

void TestXmppArchive::pagesContactsChangesAndSharedRecords()
{
    auto store = newStorage();
    QSignalSpy written(store.get(), &XmppMessageArchivingStorage::changed);
    const gloox::JID own = jid(kOwn + QStringLiteral("/Brasko"));
    const QDateTime start = m_clock->now();
    // Forty-five messages one second apart with the bodies 0 to 44, so a body also tells the
    // position in time.
    for (int i = 0; i < 45; ++i) {
        m_clock->setNow(start.addSecs(i));
        store->archiveMessage(incoming(kPeer, QString::number(i)), false, own);
    }
    // Another peer later, and a conversation of another own account latest.
    m_clock->setNow(start.addSecs(100));
    store->archiveMessage(incoming(QStringLiteral("carol@velmor.test"), QStringLiteral("c")), false, own);
    m_clock->setNow(start.addSecs(200));
    // Same peer, but archived for zed. It must show up neither in alice's pages nor in her
    // contact's unread count or position.
    store->archiveMessage(incoming(kPeer, QStringLiteral("other account")), false,
                          jid(QStringLiteral("zed@velmor.test/Brasko")));
    // Every write reported before the change spy below listens.
    auto inserted = [&written]() {
        qsizetype n = 0;
        for (const QList<QVariant> &args : std::as_const(written))
            n += args[0].value<XmppArchiveChanges>().insertedMessages.size();
        return n;
    };
    // That is 45 from bob, one from carol and one for zed. Waiting for all of them keeps late
    // signals out of the spy that later expects exactly one.
    QTRY_COMPARE(inserted(), 47);
    QCOMPARE(store->contacts(kOwn).size(), 2);

    // Pages of 20 from the newest, anchored at the first page's newest time stamp.
    XmppMessageArchivingStorage::MessageQuery query{kOwn, kPeer};
    query.ascending = false;
    query.limit = 20;
    const QList<ArchivedMessagePtr> first = store->messages(query);
    // Fixes the upper end of the paging. Without it, a message arriving between two fetches would
    // shift the offsets and repeat a record on the next page.
    query.timestampAtMost = first.first()->timestamp();
    QList<int> sizes;
    for (int offset = 0; offset < 60; offset += 20) {
        query.offset = offset;
        sizes << store->messages(query).size();
    }
    // Offsets 0, 20 and 40 over 45 records give two full pages and a rest of 5.
    QCOMPARE(sizes, (QList<int>{20, 20, 5}));
    QCOMPARE(first.first()->body(), QStringLiteral("44"));
    query.offset = 40;
    // The last page holds the bodies 4 down to 0, so its final entry is the oldest message.
    QCOMPARE(store->messages(query).last()->body(), QStringLiteral("0"));

    // Contacts: newest first, own account only.
    const auto contacts = store->contacts(kOwn);
    // Carol wrote at 100 seconds and bob's last message to alice came at 44. Bob's message at 200
    // seconds belongs to zed and must not move him to the front.
    QCOMPARE(contacts[0]->bareJidStr(), QStringLiteral("carol@velmor.test"));
    QCOMPARE(contacts[1]->bareJidStr(), kPeer);
    QCOMPARE(contacts[1]->unreadMessages(), 45);

    // One change signal naming the new record's id.
    QSignalSpy changed(store.get(), &XmppMessageArchivingStorage::changed);
    m_clock->setNow(start.addSecs(300));
    store->archiveMessage(incoming(kPeer, QStringLiteral("new")), false, own);
    QTRY_COMPARE(changed.size(), 1);
    // Leaves time for a surplus second signal to arrive, so the repeated check shows that there
    // was just one.
    QTest::qWait(50);
    QCOMPARE(changed.size(), 1);
    const auto changes = changed[0][0].value<XmppArchiveChanges>();
    QCOMPARE(changes.insertedMessages.size(), 1);
    QCOMPARE(changes.updatedContacts, (QList<qint64>{contacts[1]->objectID()}));
    // The held contact record was refreshed in place.
    QVERIFY(changes.refreshedContacts.contains(contacts[1]->objectID()));
    // The list was fetched before the new message, and its record still shows 46 in place of 45.
    QCOMPARE(contacts[1]->unreadMessages(), 46);

    // The same id gives the same object while it is held, with its flag.
    ArchivedMessagePtr record = store->messageWithID(changes.insertedMessages[0]);
    QVERIFY(record);
    // The flag is a variant, so "not set yet" can be told from both true and false.
    QVERIFY(!record->getIsTimeStampShow().isValid());
    record->setIsTimeStampShow(true);
    // Assigning a fresh query also resets the offset and the time limit. With the old limit, set
    // at 44 seconds, the record made at 300 seconds would not be found.
    query = {kOwn, kPeer};
    query.ascending = false;
    query.limit = 1;
    ArchivedMessagePtr again = store->messages(query).first();
    QCOMPARE(again.get(), record.get());
    QVERIFY(again->getIsTimeStampShow().toBool());
    // Once let go, a new fetch starts without the flag.
    const qint64 id = record->objectID();
    record.reset();
    // Both pointers name the same object, so both must go. While either is held, the store hands
    // out that object again, flag included.
    again.reset();
    QVERIFY(!store->messageWithID(id)->getIsTimeStampShow().isValid());
}

// --- receipts against the server ---------------------------------------------------------------

void TestXmppArchive::loginAlice()
{
    if (!m_server) {
        m_server = std::make_unique<ProsodyFixture>();
        QString why;
        QVERIFY2(m_server->start(&why), qPrintable(why));
        // Needed here as well, because init ran before the server existed and could not apply its
        // settings.
        m_server->applySettings();
    }
    auto user = std::make_shared<UserData>();
    user->setUserName(QStringLiteral("alice"));
    // The user has to be current before doLogin, which is given no account of its own.
    Session::setCurrent(user);
    chat().doLogin();
    QTRY_VERIFY_WITH_TIMEOUT(chat().isConnected(), 10000);
}

QList<ArchivedMessagePtr> TestXmppArchive::aliceArchiveWithBob()
{
    return chat().xmppMessageArchivingStorage()->messages({kOwn, kPeer});
}

void TestXmppArchive::receiptInTimeMeansNoResend()
{
    loginAlice();
    ChatPeer bob(QStringLiteral("bob"));
    // The message goes to bob's full JID, so his session has to be up before it is sent.
    QTRY_VERIFY_WITH_TIMEOUT(bob.isAuthenticated(), 10000);
    XmppMessageDeliveryReceipts *receipts = chat().xmppMessageDeliveryReceipts();

    ChatMessage message = ChatMessage::chatMessage(bob.jid(), QStringLiteral("answered"));
    QVERIFY(chat().xmppStream()->sendMessage(message));
    // Sending adds the request to the element the caller holds, so the test can read it from its
    // own message.
    QVERIFY(message.hasReceiptRequest());
    // The id stays listed until the receipt arrives, and while it is listed the message is due to
    // be sent again.
    QCOMPARE(receipts->receiptsMessageIds(), QStringList{message.elementID()});
    QTRY_COMPARE_WITH_TIMEOUT(bob.bodies().size(), 1, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(receipts->receiptsMessageIds().isEmpty(), 10000);
    // Passes the resend delay by one second on the fake clock. The wait in real time after it
    // gives a wrongly sent copy the chance to arrive before the bodies are counted.
    m_clock->advance(XmppMessageDeliveryReceipts::kResendMsec + 1000);
    QTest::qWait(300);
    QCOMPARE(bob.bodies().size(), 1);
    QTRY_COMPARE(aliceArchiveWithBob().size(), 1);
    QCOMPARE(aliceArchiveWithBob()[0]->uuid(), message.elementID());
}

void TestXmppArchive::withheldReceiptResendsOnce()
{
    loginAlice();
    ChatPeer bob(QStringLiteral("bob"));
    // Bob gets the request but leaves it unanswered, which is what makes the resend due.
    bob.receipts->setAutoSendMessageDeliveryReceipts(false);
    QTRY_VERIFY_WITH_TIMEOUT(bob.isAuthenticated(), 10000);
    // The same account's archive may already hold messages from the test before, so the later
    // check compares with this count and not with a fixed number.
    const int before = aliceArchiveWithBob().size();

    ChatMessage message = ChatMessage::chatMessage(bob.jid(), QStringLiteral("withheld"));
    message.setSendStatus(1);
    QVERIFY(chat().xmppStream()->sendMessage(message));
    QTRY_COMPARE_WITH_TIMEOUT(bob.bodies().size(), 1, 10000);
    // The first copy has arrived, so this advance can only bring the second one, which is due
    // after exactly this delay.
    m_clock->advance(XmppMessageDeliveryReceipts::kResendMsec);
    QTRY_COMPARE_WITH_TIMEOUT(bob.bodies().size(), 2, 10000);
    const ChatMessage resent = bob.bodies()[1];
    // The resend keeps the id, so the receiver can recognise it, and carries isOffline as the mark
    // of a repeat. The needSaveToCoreData value of false keeps it from being archived a second
    // time on the sending side.
    QCOMPARE(resent.elementID(), message.elementID());
    QCOMPARE(resent.attribute(QStringLiteral("isOffline")), QStringLiteral("true"));
    QCOMPARE(resent.attribute(QStringLiteral("needSaveToCoreData")), QStringLiteral("false"));
    QVERIFY(resent.hasReceiptRequest());
    // The resent copy asks for a receipt but is not listed again. That is what limits a message to
    // one resend, and tripling the delay below brings no third copy.
    QVERIFY(chat().xmppMessageDeliveryReceipts()->receiptsMessageIds().isEmpty());
    m_clock->advance(3 * XmppMessageDeliveryReceipts::kResendMsec);
    QTest::qWait(300);
    QCOMPARE(bob.bodies().size(), 2);

    // The receiver keeps it once; the sender too, its copy marked sent by the stream's report.
    QTRY_COMPARE(bob.storage->countMessages({kPeer, kOwn}), 1);
    QCOMPARE(bob.storage->contactWithJid(kOwn, kPeer)->unreadMessages(), 1);
    QTRY_COMPARE(aliceArchiveWithBob().size(), before + 1);
    // The status was archived as 1 and becomes 0 once the stream reports the message as sent. No
    // receipt is needed for that.
    QTRY_COMPARE(aliceArchiveWithBob().last()->message().sendStatus(), 0);
}

void TestXmppArchive::knownCapabilitiesWithoutReceiptsGetNoRequest()
{
    loginAlice();
    ChatPeer bob(QStringLiteral("bob"));
    QTRY_VERIFY_WITH_TIMEOUT(bob.isAuthenticated(), 10000);
    // Bob's client offers no receipts: a directed presence tells Alice his capabilities.
    bob.stream.client()->disco()->removeFeature("urn:xmpp:receipts");
    gloox::Capabilities caps(bob.stream.client()->disco());
    caps.setNode("https://peer.example/caps");
    auto *presence = new gloox::Tag("presence");
    presence->addAttribute("to", chat().myJID().full());
    presence->addChild(caps.tag());
    QVERIFY(bob.send(presence));
    const QString bobFull = XmppJid::full(bob.jid());
    // Waits until the features are known. Checking for receipts earlier could pass merely because
    // nothing had been learned yet.
    QTRY_VERIFY_WITH_TIMEOUT(!chat().xmppCapabilities()->featuresForJID(bobFull).isEmpty(), 10000);
    QVERIFY(!chat().xmppCapabilities()->hasFeature(bobFull, QStringLiteral("urn:xmpp:receipts")));

    ChatMessage toFull = ChatMessage::chatMessage(bob.jid(), QStringLiteral("no request"));
    QVERIFY(chat().xmppStream()->sendMessage(toFull));
    QVERIFY(!toFull.hasReceiptRequest());
    // A bare JID still gets one.
    ChatMessage toBare = ChatMessage::chatMessage(gloox::JID(bob.jid().bare()), QStringLiteral("bare"));
    QVERIFY(chat().xmppStream()->sendMessage(toBare));
    QVERIFY(toBare.hasReceiptRequest());
    // The message without a request is not listed, so it will not be sent again either.
    QCOMPARE(chat().xmppMessageDeliveryReceipts()->receiptsMessageIds(), QStringList{toBare.elementID()});
    QTRY_COMPARE_WITH_TIMEOUT(bob.bodies().size(), 2, 10000);
    // Bob's receipt for the bare message comes back; after it nothing is sent again.
    QTRY_VERIFY_WITH_TIMEOUT(chat().xmppMessageDeliveryReceipts()->receiptsMessageIds().isEmpty(), 10000);
    m_clock->advance(XmppMessageDeliveryReceipts::kResendMsec);
    QTest::qWait(300);
    QCOMPARE(bob.bodies().size(), 2);
}

// The moc include that follows is needed because the Q_OBJECT class is defined in this source file
// and not in a header.
VELMOR_TEST_MAIN(TestXmppArchive)
#include "tst_xmpp_archive.moc"
