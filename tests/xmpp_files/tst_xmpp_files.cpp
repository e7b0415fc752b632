// Chat files against a real Prosody with its SOCKS5 proxy on 127.0.0.1: offers and answers on the
// wire, transfers between two clients, the offline upload to a loopback HTTP server, resends.
#include "AmrCodec.h"
#include "AppSettings.h"
#include "ChatAttachments.h"
#include "ChatMessage.h"
#include "ChatPeer.h"
#include "FakeApiServer.h"
#include "FakeClock.h"
#include "FakeDevices.h"
#include "FakeKits.h"
#include "InteractionController.h"
#include "KZUploadRequestChat.h"
#include "ProsodyFixture.h"
#include "Session.h"
#include "TestMain.h"
#include "XMPPFileTransfer.h"
#include "XmppBytestreamSocket.h"
#include "XmppMessageArchivingStorage.h"
#include "XmppRawElement.h"

#include <gloox/client.h>
#include <gloox/error.h>
#include <gloox/iq.h>
#include <gloox/loghandler.h>
#include <gloox/tag.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <cmath>

namespace {

// Alice is the account of the controller under test. Bob runs a complete file-transfer module, and
// carol answers by script.
const QString kAlice = QStringLiteral("alice@velmor.test");
const QString kBob = QStringLiteral("bob@velmor.test");
const QString kCarol = QStringLiteral("carol@velmor.test");
using TagPtr = std::shared_ptr<gloox::Tag>;

// Half a second of a 440 Hz tone: 8000 Hz mono 16-bit PCM.
QByteArray tonePcm()
{
    QByteArray pcm;
    for (int i = 0; i < AmrCodec::kSampleRate / 2; ++i) {
        const qint16 sample = qint16(8000 * std::sin(2 * M_PI * 440 * i / AmrCodec::kSampleRate));
        pcm.append(reinterpret_cast<const char *>(&sample), 2);
    }
    return pcm;
}

// Creates missing folders and replaces an existing file. True means that every byte was accepted,
// so callers wrap it in QVERIFY.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// A missing file and an empty one both give an empty array. Callers compare with content that is
// not empty, so a missing file still fails the test.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every stanza a client reads or writes, parsed.
class WireLog : public gloox::LogHandler
{
public:
    void attach(gloox::Client *client)
    {
        // The client keeps a pointer to this object, so the log has to outlive the client's use of
        // it. A client made by a later login needs its own attach.
        client->logInstance().registerLogHandler(gloox::LogLevelDebug,
                                                 gloox::LogAreaXmlIncoming | gloox::LogAreaXmlOutgoing, this);
    }
    void handleLog(gloox::LogLevel, gloox::LogArea area, const std::string &message) override
    {
        // Text that does not parse as an element is skipped. The parsed tag is handed over to a
        // shared pointer, so results taken from the log survive a later clear().
        if (auto tag = XmppRawXml::parse(message))
            (area == gloox::LogAreaXmlIncoming ? in : out).push_back(TagPtr(tag.release()));
    }
    // The IQs of one direction with a child `child` in namespace `ns`.
    QList<TagPtr> iqs(bool incoming, const char *child, const char *ns) const
    {
        QList<TagPtr> found;
        // Both the child's name and its namespace must match. Answers are found as well as
        // requests if they carry the child, which includes an error that echoes the offer.
        for (const TagPtr &tag : incoming ? in : out)
            if (tag->name() == "iq" && tag->findChild(child, "xmlns", ns))
                found << tag;
        return found;
    }
    // The message elements written.
    QList<TagPtr> sentMessages() const
    {
        QList<TagPtr> found;
        for (const TagPtr &tag : out)
            if (tag->name() == "message")
                found << tag;
        return found;
    }
    void clear()
    {
        in.clear();
        out.clear();
    }
    std::vector<TagPtr> in, out;
};

// The file-transfer delegate of the test's own clients.
class Outcomes : public XMPPFileTransferDelegate
{
public:
    void receiveFileSuccessFileInfo(const XMPPFileInfoPtr &info, const QByteArray &data) override
    {
        received << std::make_pair(info, data);
    }
    void sendFileSuccessFileInfo(const XMPPFileInfoPtr &info) override { sent << info; }
    void sendFileFailedTo(const XMPPFileInfoPtr &info) override { failed << info; }
    void clear()
    {
        received.clear();
        sent.clear();
        failed.clear();
    }
    QList<std::pair<XMPPFileInfoPtr, QByteArray>> received;
    QList<XMPPFileInfoPtr> sent, failed;
};

// A peer whose client answers offers and bytestream requests as a test tells it.
class ScriptedPeer : public gloox::IqHandler
{
public:
    // Silent leaves an offer open. EchoError refuses it and sends the offer's element back. The
    // two Accept modes agree to the offer and differ in what becomes of the bytestream request
    // after it: one lets it be refused, the other takes it and says nothing.
    enum Mode { Silent, EchoError, AcceptNoStream, AcceptSwallowStream };

    explicit ScriptedPeer(ChatPeer *peer)
        : m_peer(peer)
    {
        // The extension types are registered so that offers and bytestream requests arrive as
        // XmppRawElement, and the handler is registered for both types because one script has to
        // cover both steps.
        gloox::Client *client = peer->stream.client();
        XmppFileNs::registerExtensions(client);
        client->registerIqHandler(this, XmppFileNs::siType());
        client->registerIqHandler(this, XmppFileNs::bytestreamsType());
    }
    bool handleIq(const gloox::IQ &iq) override
    {
        // Requests alone are of interest; results and errors are left to other handlers.
        if (iq.subtype() != gloox::IQ::Set)
            return false;
        const auto *si = iq.findExtension<XmppRawElement>(XmppFileNs::siType());
        // The handler is registered for two types, so a stanza without an offer element is a
        // bytestream request. Returning false leaves it unhandled, and gloox then answers with an
        // error. Returning true in AcceptSwallowStream claims it without an answer, so the sender
        // runs into its time limit.
        if (!si || !si->element()) // a bytestream request
            return mode == AcceptSwallowStream;
        // Claimed but not answered. Returning false would make gloox send an error, and the offer
        // would count as refused.
        if (mode == Silent)
            return true;
        // Uses the offer's id and goes back to its sender, which is how the other side matches the
        // answer to its offer.
        gloox::IQ answer(mode == EchoError ? gloox::IQ::Error : gloox::IQ::Result, iq.from(), iq.id());
        gloox::Tag reply("si");
        reply.setXmlns(XmppFileNs::kSi);
        // A refusal carries the offer's own element, an acceptance a bare one without a chosen
        // stream method.
        answer.addExtension(new XmppRawElement(XmppFileNs::siType(), std::string(),
                                               mode == EchoError ? si->element() : &reply));
        if (mode == EchoError)
            answer.addExtension(new gloox::Error(gloox::StanzaErrorTypeCancel, gloox::StanzaErrorForbidden));
        m_peer->stream.client()->send(answer);
        return true;
    }
    // Required by the interface. The script sends no requests whose answers it would have to
    // follow.
    void handleIqID(const gloox::IQ &, int) override {}

    // Set by offerOutcomes for each row. Until then carol leaves offers unanswered.
    Mode mode = Silent;

private:
    // Not owned. cleanupTestCase therefore drops the script before the peer.
    ChatPeer *m_peer;
};

// Accepts a null tag and a missing child and gives an empty string for both, so a comparison fails
// cleanly in either case.
QString childText(const gloox::Tag *tag, const char *child)
{
    const gloox::Tag *found = tag ? tag->findChild(child) : nullptr;
    return found ? QString::fromStdString(found->cdata()) : QString();
}

} // namespace

// The server, the upload server and the three clients live through all the tests, since logging in
// anew each time would be slow. Isolation comes from init, which empties the logs, the outcomes
// and the recorded requests, and from cleanup, which empties alice's archive. A test that
// disconnects alice has to bring her back or leave that to init.
class TestXmppFiles : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void receivedFilesAreSavedAndArchived();
    void sentFileOnTheWire();
    void voiceClipWhileDisconnected();
    void offerOutcomes_data();
    void offerOutcomes();
    void albumHeaders();
    void reSendMessage();
    void refusedOffersAndStreams_data();
    void refusedOffersAndStreams();

private:
    InteractionController &chat() { return InteractionController::sharedInteractionController(); }
    QList<ArchivedMessagePtr> archive(const QString &peer)
    {
        return chat().xmppMessageArchivingStorage()->messages({kAlice, peer});
    }
    // Bob offers Alice a raw offer; Alice's answer as Bob reads it.
    TagPtr bobOffers(const QString &sid, const QString &mime, const QString &name, const QString &size);
    QJsonObject uploadHeader(const RecordedRequest &request, QByteArray *fileBytes = nullptr);

    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<FakeReachability> m_reachability;
    std::unique_ptr<FakePushService> m_push;
    std::unique_ptr<FakeSystemSound> m_sound;
    std::unique_ptr<ProsodyFixture> m_server;
    std::unique_ptr<FakeApiServer> m_files;
    std::unique_ptr<ChatPeer> m_bob;
    std::unique_ptr<ChatPeer> m_carol;
    std::unique_ptr<XMPPFileTransfer> m_bobFiles;
    std::unique_ptr<ScriptedPeer> m_carolScript;
    Outcomes m_bobOutcomes;
    WireLog m_aliceWire, m_bobWire;
    // The upload server's handler reads this at each request, so a test changes the next reply by
    // assigning a new value.
    FakeReply m_uploadReply = FakeReply::json(QJsonObject{{QStringLiteral("fileUrl"), QStringLiteral("http://files.test/1.jpg")}});
    QTemporaryDir m_dir;
};

void TestXmppFiles::initTestCase()
{
    m_clock = std::make_unique<FakeClock>();
    m_reachability = std::make_unique<FakeReachability>();
    m_push = std::make_unique<FakePushService>();
    m_sound = std::make_unique<FakeSystemSound>();
    ProsodyFixture::Options options;
    // The script needs a third account that the server has to know before it starts.
    options.users << QStringLiteral("carol");
    m_server = std::make_unique<ProsodyFixture>(options);
    QString why;
    QVERIFY2(m_server->start(&why), qPrintable(why));
    m_files = std::make_unique<FakeApiServer>();
    // Captures the test object, not the reply, so later changes of m_uploadReply take effect.
    m_files->setHandler([this](const RecordedRequest &) { return m_uploadReply; });
}

// Runs before each test and each data row. The logins are done when they are missing, the logs and
// replies are reset every time.
void TestXmppFiles::init()
{
    AppSettings::instance().clearOverrides();
    m_server->applySettings();
    // Has to follow clearOverrides, which would remove it again. It points the offline upload at
    // the loopback server.
    AppSettings::instance().setOverride(QStringLiteral("chat/webPort"), m_files->port());
    m_reachability->setReachable(true);
    if (!chat().isConnected()) {
        auto user = std::make_shared<UserData>();
        user->setUserName(QStringLiteral("alice"));
        Session::setCurrent(user);
        chat().doLogin();
        QTRY_VERIFY_WITH_TIMEOUT(chat().isConnected(), 10000);
        // Done along with the login, because the log belongs to the client in use at that moment.
        m_aliceWire.attach(chat().xmppStream()->client());
    }
    // Bob and carol are created once. Bob's transfer module is wired by hand, with an Outcomes
    // object as its delegate in place of an application.
    if (!m_bob) {
        m_bob = std::make_unique<ChatPeer>(QStringLiteral("bob"));
        m_bobFiles = std::make_unique<XMPPFileTransfer>();
        m_bobFiles->addDelegate(&m_bob->stream);
        m_bobFiles->setDelegate(&m_bobOutcomes);
        m_bobFiles->activate(m_bob->stream.client());
        m_bobWire.attach(m_bob->stream.client());
        m_carol = std::make_unique<ChatPeer>(QStringLiteral("carol"));
        m_carolScript = std::make_unique<ScriptedPeer>(m_carol.get());
        QTRY_VERIFY_WITH_TIMEOUT(m_bob->isAuthenticated() && m_carol->isAuthenticated(), 10000);
    }
    // Cleared after the logins, so the logs start with the test's own stanzas and checks on exact
    // counts hold.
    m_aliceWire.clear();
    m_bobWire.clear();
    m_bobOutcomes.clear();
    m_files->clearRequests();
    // A row of offerOutcomes may have left a failing reply behind, so the good one is put back.
    m_uploadReply = FakeReply::json(QJsonObject{{QStringLiteral("fileUrl"), QStringLiteral("http://files.test/1.jpg")}});
}

void TestXmppFiles::cleanup()
{
    chat().clearAllMessageArchives();
    // Clearing is not finished when the call returns. Without this wait a late removal could hit
    // the next test's records, or its counts could include old ones.
    QTRY_VERIFY(chat().xmppMessageArchivingStorage()->contacts(kAlice).isEmpty());
    QTest::qWait(50);
}

// The script and bob's module go before the peers they use, and alice disconnects before the
// server stops.
void TestXmppFiles::cleanupTestCase()
{
    m_carolScript.reset();
    m_bobFiles.reset();
    m_bob.reset();
    m_carol.reset();
    chat().disconnect();
    m_server.reset();
}

// Writes the offer tag by tag, so a test can send sizes, names and ids that need not make sense.
// Returns the first answer, or null if sending fails or none comes within ten seconds.
TagPtr TestXmppFiles::bobOffers(const QString &sid, const QString &mime, const QString &name, const QString &size)
{
    auto *iq = new gloox::Tag("iq");
    iq->addAttribute("type", "set");
    // The stanza needs an id of its own so that an answer can come back even when the offer inside
    // has an empty one, which is the case the "no id" row tests.
    iq->addAttribute("id", sid.isEmpty() ? std::string("no-sid") : sid.toStdString());
    iq->addAttribute("to", chat().myJID().full());
    auto *si = new gloox::Tag(iq, "si");
    si->setXmlns(XmppFileNs::kSi);
    si->addAttribute("id", sid.toStdString());
    si->addAttribute("mime-type", mime.toStdString());
    si->addAttribute("profile", XmppFileNs::kFileTransfer);
    auto *file = new gloox::Tag(si, "file");
    file->setXmlns(XmppFileNs::kFileTransfer);
    file->addAttribute("name", name.toStdString());
    file->addAttribute("size", size.toStdString());
    // Older answers must go first, since the function returns the first one it finds in the log.
    m_bobWire.clear();
    if (!m_bob->send(iq))
        return nullptr;
    // The outcome of the wait is not looked at here; a timeout shows as an empty list just below.
    QTest::qWaitFor([&]() { return !m_bobWire.iqs(true, "si", XmppFileNs::kSi).isEmpty(); }, 10000);
    const QList<TagPtr> answers = m_bobWire.iqs(true, "si", XmppFileNs::kSi);
    return answers.isEmpty() ? nullptr : answers.first();
}

// The body is a two-byte length with the high byte first, a JSON header of that length, then the
// file. With the length bytes 1 and 44 the header has 256 + 44 = 300 bytes and the file starts at
// offset 302. A body too short for the length gives an empty object.
QJsonObject TestXmppFiles::uploadHeader(const RecordedRequest &request, QByteArray *fileBytes)
{
    const QByteArray &body = request.body;
    if (body.size() < 2)
        return {};
    // The casts matter where char is signed: a length byte of 128 or more would turn negative and
    // spoil the sum.
    const int length = (quint8(body.at(0)) << 8) | quint8(body.at(1));
    if (fileBytes)
        *fileBytes = body.mid(2 + length);
    return QJsonDocument::fromJson(body.mid(2, length)).object();
}

void TestXmppFiles::receivedFilesAreSavedAndArchived()
{
    // Through Bob's own module: an AMR clip.
    const QByteArray amr = AmrCodec::encodePcm(tonePcm());
    QVERIFY(writeFile(m_dir.filePath(QStringLiteral("x.amr")), amr));
    m_bobFiles->sendFile(&m_bob->stream, XMPPFileInfo::fileForSendTo(chat().myJID(), m_dir.path(), QStringLiteral("x.amr"),
                                                                     ChatFile::AMR));
    QTRY_COMPARE_WITH_TIMEOUT(m_bobOutcomes.sent.size(), 1, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(archive(kBob).size(), 1, 10000);
    // Both sides must have let go of the transfer once it is done, including the socket on alice's
    // side.
    QVERIFY(m_bobFiles->sendFiles().isEmpty());
    QVERIFY(chat().xmppFileTransfer()->receiveFiles().isEmpty());
    QVERIFY(chat().xmppFileTransfer()->turnSockets().isEmpty());

    const QString folder = ChatAttachments::folder();
    ArchivedMessagePtr record = archive(kBob).first();
    ChatMessage voice = record->message();
    QVERIFY(!record->isOutgoing());
    QVERIFY(!record->uuid().isEmpty());
    // The clip came as AMR but is archived as WAV. The AMR file is kept in the same folder under
    // its own name, as the checks below show.
    QCOMPARE(voice.attribute(QStringLiteral("mime-type")), QStringLiteral("audio/wav"));
    QCOMPARE(voice.body(), QStringLiteral("[声音]"));
    QCOMPARE(voice.fileUrl(), QDir(folder).filePath(QStringLiteral("x.wav")));
    QCOMPARE(readFile(QDir(folder).filePath(QStringLiteral("x.amr"))), amr);
    // Half a second was encoded; the tolerance of 0.05 s leaves room for small differences from
    // coding and decoding.
    QVERIFY(qAbs(voice.audioDuration() - 0.5) < 0.05);
    QCOMPARE(voice.fromStr(), QString::fromStdString(m_bob->jid().full()));
    // The record has a uuid although its stored text has no id, so the id was given on archiving
    // and not by the sender.
    QVERIFY(!voice.hasAttribute(QStringLiteral("id")));
    QTRY_COMPARE(chat().xmppMessageArchivingStorage()->contactWithJid(kBob, kAlice)->unreadMessages(), 1);

    // A raw offer of "image/jpg" under a path, carried by a bytestream of Bob's own making.
    const QByteArray picture(3000, 'p');
    // Occupies the name on purpose, so that the incoming picture has to find another one.
    QVERIFY(writeFile(QDir(folder).filePath(QStringLiteral("c.jpg")), "an older c.jpg"));
    // The name carries folders to show that just its last part is used for saving. The size is the
    // true one, 3000.
    const TagPtr answer = bobOffers(QStringLiteral("sid-jpg"), QStringLiteral("image/jpg"), QStringLiteral("a/b/c.jpg"),
                                    QString::number(picture.size()));
    QVERIFY(answer);
    QCOMPARE(answer->findAttribute("type"), std::string("result"));
    const XMPPFileInfoPtr pending = XMPPFileTransfer::findFile(chat().xmppFileTransfer()->receiveFiles(), "sid-jpg");
    QVERIFY(pending);
    // The offer said image/jpg, which reads as JPG, while the archived message further down says
    // image/jpeg.
    QCOMPARE(pending->fileType(), ChatFile::JPG);
    // The pending entry keeps the name as offered, folders included; they are dropped when the
    // file is saved.
    QCOMPARE(pending->fileName(), QStringLiteral("a/b/c.jpg"));
    QVERIFY(!pending->isSend());

    // The offer's id serves as both the request's id and the stream's sid. Alice accepts a stream
    // for an offer she has agreed to, and this is how the two are matched.
    XmppBytestreamSocket stream(&m_bob->stream, chat().myJID(), QStringLiteral("sid-jpg"), QStringLiteral("sid-jpg"));
    QTcpSocket *tcp = nullptr;
    connect(&stream, &XmppBytestreamSocket::succeeded, this, [&](QTcpSocket *socket) { tcp = socket; });
    stream.start();
    QTRY_VERIFY_WITH_TIMEOUT(tcp, 20000);
    tcp->write(picture);
    // The socket is still open at this point, so the file is taken as complete by the 3000 bytes
    // the offer announced and not by the end of the connection.
    QTRY_COMPARE_WITH_TIMEOUT(archive(kBob).size(), 2, 10000);
    const ChatMessage image = archive(kBob).last()->message();
    QCOMPARE(image.attribute(QStringLiteral("mime-type")), QStringLiteral("image/jpeg"));
    QCOMPARE(image.body(), QStringLiteral("[图片]"));
    // An earlier file of that name (another message's) is kept; the new one goes beside it.
    QCOMPARE(image.fileUrl(), QDir(folder).filePath(QStringLiteral("c-2.jpg")));
    QCOMPARE(readFile(image.fileUrl()), picture);
    QCOMPARE(readFile(QDir(folder).filePath(QStringLiteral("c.jpg"))), QByteArray("an older c.jpg"));
    // No folder "a" was made from the offered path.
    QVERIFY(!QFileInfo::exists(QDir(folder).filePath(QStringLiteral("a"))));
    QTRY_COMPARE(chat().xmppMessageArchivingStorage()->contactWithJid(kBob, kAlice)->unreadMessages(), 2);
    // The succeeded signal handed the open socket to the test, which closes it by deleting it
    // after the last check.
    delete tcp;
}

void TestXmppFiles::sentFileOnTheWire()
{
    const QByteArray photo(5000, 'j');
    QVERIFY(writeFile(m_dir.filePath(QStringLiteral("p.jpg")), photo));
    chat().sendFileWithfileInfo(XMPPFileInfo::fileForSendTo(m_bob->jid(), m_dir.path(), QStringLiteral("p.jpg"),
                                                            ChatFile::JPG));
    // The message is archived when the sending starts, so it can be seen before the file has
    // arrived.
    QTRY_COMPARE(archive(kBob).size(), 1);
    const ChatMessage archived = archive(kBob).first()->message();
    // Sending, or already sent when the transfer was quick; never failed.
    QVERIFY2(archived.sendStatus() == 1 || archived.sendStatus() == 0, qPrintable(QString::number(archived.sendStatus())));
    QCOMPARE(archived.fileUrl(), m_dir.filePath(QStringLiteral("p.jpg")));
    QCOMPARE(archived.body(), QStringLiteral("[图片]"));
    QTRY_COMPARE_WITH_TIMEOUT(m_bobOutcomes.received.size(), 1, 20000);
    QCOMPARE(m_bobOutcomes.received.first().second, photo);
    QTRY_COMPARE_WITH_TIMEOUT(archive(kBob).first()->message().sendStatus(), 0, 10000);
    QVERIFY(chat().xmppFileTransfer()->sendFiles().isEmpty());
    // The direct transfer worked, so the upload for unreachable peers must not have been used.
    QVERIFY(m_files->requests().isEmpty());

    // The offer as Bob read it.
    const QList<TagPtr> offers = m_bobWire.iqs(true, "si", XmppFileNs::kSi);
    QCOMPARE(offers.size(), 1);
    const TagPtr offer = offers.first();
    const std::string sid = offer->findAttribute("id");
    QVERIFY(!sid.empty());
    QCOMPARE(offer->findAttribute("type"), std::string("set"));
    QCOMPARE(offer->findAttribute("to"), m_bob->jid().full());
    const gloox::Tag *si = offer->findChild("si");
    // The stanza and the offer inside it share one id, which later also names the bytestream.
    QCOMPARE(si->findAttribute("id"), sid);
    // Sent as type JPG, yet the wire says image/jpeg, as in the table of the message format.
    QCOMPARE(si->findAttribute("mime-type"), std::string("image/jpeg"));
    QCOMPARE(si->findAttribute("profile"), std::string(XmppFileNs::kFileTransfer));
    const gloox::Tag *file = si->findChild("file", "xmlns", XmppFileNs::kFileTransfer);
    QVERIFY(file);
    QCOMPARE(file->findAttribute("name"), std::string("p.jpg"));
    // The size travels as plain decimal text. The receiver refuses an offer where it is not a
    // positive number, as refusedOffersAndStreams shows.
    QCOMPARE(file->findAttribute("size"), std::string("5000"));
    QCOMPARE(childText(file, "desc"), QStringLiteral("logs"));
    const gloox::Tag *form = si->findChild("feature", "xmlns", XmppFileNs::kFeatureNeg)->findChild("x", "xmlns", XmppFileNs::kData);
    QCOMPARE(form->findAttribute("type"), std::string("from"));
    const gloox::Tag *field = form->findChild("field");
    QCOMPARE(field->findAttribute("var"), std::string("stream-method"));
    QCOMPARE(field->findAttribute("type"), std::string("list-multi"));
    QStringList options;
    for (const gloox::Tag *option : field->findChildren("option"))
        options << childText(option, "value");
    // Two stream methods are offered, in this order, and the receiver picks one in its answer.
    QCOMPARE(options, (QStringList{XmppFileNs::kBytestreams, XmppFileNs::kIbb}));

    // The bytestream request carries the offer's id twice.
    const QList<TagPtr> requests = m_bobWire.iqs(true, "query", XmppFileNs::kBytestreams);
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.first()->findAttribute("id"), sid);
    QCOMPARE(requests.first()->findChild("query")->findAttribute("sid"), sid);
    QCOMPARE(requests.first()->findChild("query")->findAttribute("mode"), std::string("tcp"));
    // One proxy is named and no direct address of the sender.
    QCOMPARE(requests.first()->findChild("query")->findChildren("streamhost").size(), size_t(1));
    // Bob's module answered naming SOCKS5 only.
    const QList<TagPtr> answers = m_aliceWire.iqs(true, "si", XmppFileNs::kSi);
    QCOMPARE(answers.size(), 1);
    QCOMPARE(answers.first()->findAttribute("type"), std::string("result"));
    QCOMPARE(answers.first()->findAttribute("id"), sid);
    const gloox::Tag *submit = answers.first()->findChild("si")->findChild("feature")->findChild("x");
    QCOMPARE(submit->findAttribute("type"), std::string("submit"));
    QCOMPARE(submit->findChild("field")->findAttribute("var"), std::string("stream-method"));
    QCOMPARE(childText(submit->findChild("field"), "value"), QString(XmppFileNs::kBytestreams));
}

void TestXmppFiles::voiceClipWhileDisconnected()
{
    // Ends with a slash because the paths below are made by putting the file name directly behind
    // it.
    const QString folder = m_dir.filePath(QStringLiteral("voice")) + QLatin1Char('/');
    QVERIFY(writeFile(folder + QStringLiteral("v.wav"), WavFile::wrap(tonePcm(), 8000, 1)));
    chat().disconnect();
    // The stream has to be down before the clip is sent, otherwise the offer could still go out.
    QTRY_VERIFY(chat().xmppStream()->isDisconnected());
    chat().sendFileWithfileInfo(XMPPFileInfo::fileForSendTo(m_bob->jid(), folder, QStringLiteral("v.wav"), ChatFile::WAV));
    QTRY_COMPARE(archive(kBob).size(), 1);
    const ChatMessage archived = archive(kBob).first()->message();
    // Without a connection the message is still archived, at once as failed, so it can be sent
    // again later with reSendMessage.
    QCOMPARE(archived.attribute(QStringLiteral("sendStatus")), QStringLiteral("-1"));
    // The archive points to the WAV file for playing; the AMR version for sending is made beside
    // it even though nothing could be sent.
    QCOMPARE(archived.fileUrl(), folder + QStringLiteral("v.wav"));
    QCOMPARE(archived.attribute(QStringLiteral("mime-type")), QStringLiteral("audio/wav"));
    QVERIFY(qAbs(archived.audioDuration() - 0.5) < 0.05);
    QVERIFY(AmrCodec::decodeToPcm(readFile(folder + QStringLiteral("v.amr"))).has_value());
    QTest::qWait(300);
    // Being disconnected must not lead to an upload. The fallback is meant for a peer who refuses
    // or does not complete the transfer.
    QVERIFY(m_files->requests().isEmpty());
    QCOMPARE(archive(kBob).first()->message().sendStatus(), -1);

    // Logs in again here and attaches the log, because init does both together and would skip them
    // on finding alice connected.
    chat().doLogin();
    QTRY_VERIFY_WITH_TIMEOUT(chat().isConnected(), 10000);
    m_aliceWire.attach(chat().xmppStream()->client());
}

void TestXmppFiles::offerOutcomes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("upload"); // 0 none expected, 1 fileUrl, 2 no fileUrl, 3 HTTP 500
    QTest::addColumn<int>("advanceMsec");
    QTest::addColumn<int>("status");
    // Without an answer the message stays at "sending" and nothing is uploaded.
    QTest::newRow("never answers") << int(ScriptedPeer::Silent) << 0 << 0 << 1;
    QTest::newRow("refused, uploaded") << int(ScriptedPeer::EchoError) << 1 << 0 << 0;
    // The upload succeeds as a request but its reply names no file address, so there is nothing to
    // send to the peer and the message counts as failed.
    QTest::newRow("refused, no fileUrl") << int(ScriptedPeer::EchoError) << 2 << 0 << -1;
    QTest::newRow("refused, upload fails") << int(ScriptedPeer::EchoError) << 3 << 0 << -1;
    // Carol accepts the offer and then refuses the bytestream, which must lead to the upload just
    // like a refused offer.
    QTest::newRow("bytestream refused") << int(ScriptedPeer::AcceptNoStream) << 1 << 0 << 0;
    QTest::newRow("bytestream unanswered 80 s") << int(ScriptedPeer::AcceptSwallowStream) << 1
                                                << XmppBytestreamSocket::kTotalMsec << 0;
}

void TestXmppFiles::offerOutcomes()
{
    QFETCH(int, mode);
    QFETCH(int, upload);
    QFETCH(int, advanceMsec);
    QFETCH(int, status);
    m_carolScript->mode = ScriptedPeer::Mode(mode);
    if (upload == 2)
        m_uploadReply = FakeReply::json(QJsonObject{{QStringLiteral("thumbnailUrl"), QStringLiteral("http://x/t.jpg")}});
    else if (upload == 3)
        m_uploadReply = FakeReply::html(500);
    m_carol->received.clear();
    // The row that is never answered leaves its file in the list. Later rows therefore compare
    // with the count at their own start: after that row they begin and end with one more than
    // before, not with zero.
    const int pending = chat().xmppFileTransfer()->sendFiles().size();

    const QByteArray photo(700, 'c');
    QVERIFY(writeFile(m_dir.filePath(QStringLiteral("c1.jpg")), photo));
    chat().sendFileWithfileInfo(XMPPFileInfo::fileForSendTo(m_carol->jid(), m_dir.path(), QStringLiteral("c1.jpg"),
                                                            ChatFile::JPG));
    QTRY_COMPARE(archive(kCarol).size(), 1);
    if (advanceMsec) {
        // The bytestream request has gone out: only the whole negotiation's limit is left.
        QTRY_VERIFY_WITH_TIMEOUT(!m_aliceWire.iqs(false, "query", XmppFileNs::kBytestreams).isEmpty()
                                     && m_aliceWire.iqs(false, "query", XmppFileNs::kBytestreams).last()->findAttribute("type") == "set",
                                 10000);
        QCOMPARE(chat().xmppFileTransfer()->turnSockets().size(), 1);
        // Stops one second short of the limit. With 80 s that is 79000 ms, and no upload may have
        // begun; the 1000 ms that follow reach the limit.
        m_clock->advance(advanceMsec - 1000);
        QTest::qWait(200);
        QVERIFY(m_files->requests().isEmpty());
        m_clock->advance(1000);
    }
    if (!upload) {
        // There is no event to wait for in this row, so a second of real time must show that
        // nothing happens.
        QTest::qWait(1000);
        QVERIFY(m_files->requests().isEmpty());
        QCOMPARE(archive(kCarol).first()->message().sendStatus(), 1);
        QCOMPARE(chat().xmppFileTransfer()->sendFiles().size(), pending + 1);
        return;
    }
    QVERIFY(m_files->waitForRequests(1, 20000));
    const RecordedRequest request = m_files->requests().first();
    QCOMPARE(request.path, QStringLiteral("/XMPPWebService/OfflineFileService"));
    QByteArray bytes;
    const QJsonObject header = uploadHeader(request, &bytes);
    // For a chat file the header names the file, its mime type, both full JIDs and the size. The
    // album mark must be missing, as it would make this an album upload.
    QCOMPARE(header.value("name").toString(), QStringLiteral("c1.jpg"));
    QCOMPARE(header.value("type").toString(), QStringLiteral("image/jpeg"));
    QCOMPARE(header.value("from").toString(), QString::fromStdString(chat().myJID().full()));
    QCOMPARE(header.value("to").toString(), QString::fromStdString(m_carol->jid().full()));
    QCOMPARE(header.value("size").toInt(), photo.size());
    QVERIFY(!header.contains("isAlbumPhoto"));
    QCOMPARE(bytes, photo);

    QTRY_COMPARE_WITH_TIMEOUT(archive(kCarol).first()->message().sendStatus(), status, 10000);
    // Finished requests must leave the controller's list, whether they succeeded or not.
    QTRY_VERIFY(chat().uploadRequestArray().isEmpty());
    QCOMPARE(chat().xmppFileTransfer()->sendFiles().size(), pending);
    QVERIFY(chat().xmppFileTransfer()->turnSockets().isEmpty());
    if (status == 0) {
        QTRY_COMPARE_WITH_TIMEOUT(m_carol->bodies().size(), 1, 10000);
        const ChatMessage message = m_carol->bodies().first();
        // After a good upload the peer gets an ordinary chat message that carries the address from
        // the reply in place of a local path.
        QCOMPARE(message.fileUrl(), QStringLiteral("http://files.test/1.jpg"));
        QCOMPARE(message.attribute(QStringLiteral("mime-type")), QStringLiteral("image/jpeg"));
        QCOMPARE(message.body(), QStringLiteral("[图片]"));
        // What went out on the wire (the test peer marks what it receives for its own archive).
        const QList<TagPtr> written = m_aliceWire.sentMessages();
        QCOMPARE(written.size(), 1);
        QCOMPARE(written.first()->findAttribute("to"), m_carol->jid().full());
        QCOMPARE(written.first()->findAttribute("type"), std::string("chat"));
        // The message was archived when the sending started. Marked false, the one that goes out
        // does not add a second record.
        QCOMPARE(written.first()->findAttribute("needSaveToCoreData"), std::string("false"));
        QVERIFY(!written.first()->hasAttribute("id"));
        QVERIFY(!written.first()->hasAttribute("duration"));
    } else {
        // For a failed upload no message may go out, so the test waits a moment before it looks.
        QTest::qWait(300);
        QVERIFY(m_carol->bodies().isEmpty());
    }
}

void TestXmppFiles::albumHeaders()
{
    // Eleven bytes, which is the first size expected below; the second upload has four.
    QVERIFY(writeFile(m_dir.filePath(QStringLiteral("album/a1.jpg")), "album bytes"));
    m_uploadReply = FakeReply::json(QJsonObject{{QStringLiteral("fileUrl"), QStringLiteral("http://x/a1.jpg")},
                                                {QStringLiteral("thumbnailUrl"), QStringLiteral("http://x/a1_t.jpg")}});
    QList<QJsonValue> replies;
    auto block = [&](KZUploadRequest *, const KZError &error, const QJsonValue &reply) {
        QVERIFY(error.isNull());
        replies << reply;
    };
    // With no data given, the bytes are read from the path, and the header gets just the last part
    // of it as the name.
    auto fromPath = KZUploadRequestChat::uploadAlbumPhoto(m_dir.filePath(QStringLiteral("album/a1.jpg")), {}, block);
    // Waiting for the first reply before starting the second keeps the recorded requests in the
    // order of the expected names.
    QTRY_COMPARE_WITH_TIMEOUT(replies.size(), 1, 10000);
    // No file a2.jpg exists. With data given, the first argument serves as a name and nothing is
    // read from disk.
    auto fromData = KZUploadRequestChat::uploadAlbumPhoto(QStringLiteral("a2.jpg"), QByteArray("more"), {}, block);
    QTRY_COMPARE_WITH_TIMEOUT(replies.size(), 2, 10000);
    QCOMPARE(replies.first().toObject().value("thumbnailUrl").toString(), QStringLiteral("http://x/a1_t.jpg"));

    const QStringList names{QStringLiteral("a1.jpg"), QStringLiteral("a2.jpg")};
    const QList<int> sizes{11, 4};
    QCOMPARE(m_files->requests().size(), 2);
    for (int i = 0; i < 2; ++i) {
        const QJsonObject header = uploadHeader(m_files->requests().at(i));
        QCOMPARE(header.value("name").toString(), names.at(i));
        // The mark is the text "true", not a JSON boolean.
        QCOMPARE(header.value("isAlbumPhoto").toString(), QStringLiteral("true"));
        for (const char *key : {"type", "from", "to"}) {
            // Checked apart from the value, because toString gives an empty string for a missing
            // key too. An album upload has to send these keys, with empty text.
            QVERIFY(header.value(key).isString());
            QCOMPARE(header.value(key).toString(), QString());
        }
        QCOMPARE(header.value("size").toInt(), sizes.at(i));
    }
}

void TestXmppFiles::reSendMessage()
{
    XmppMessageArchivingStorage *store = chat().xmppMessageArchivingStorage();
    const gloox::JID own = chat().myJID();
    // An incoming record and a failed outgoing text.
    ChatMessage incoming = ChatMessage::chatMessage(own, QStringLiteral("hello"), false);
    incoming.setAttribute(QStringLiteral("from"), QString::fromStdString(m_bob->jid().full()));
    // Marked as failed on purpose, so that its direction, not its status, is what keeps it from
    // being sent again.
    incoming.setSendStatus(-1);
    store->archiveMessage(incoming, false, own);
    ChatMessage text = ChatMessage::chatMessage(m_bob->jid(), QStringLiteral("again"));
    text.setSendStatus(-1);
    store->archiveMessage(text, true, own);
    QTRY_COMPARE(archive(kBob).size(), 2);
    // Bob's list still holds messages from earlier tests, so it is emptied before counting.
    m_bob->received.clear();

    chat().reSendMessage(archive(kBob).at(0));
    QTest::qWait(300);
    QVERIFY(m_bob->bodies().isEmpty());
    // The record must be left as it was, still marked failed.
    QCOMPARE(archive(kBob).at(0)->message().sendStatus(), -1);

    chat().reSendMessage(archive(kBob).at(1));
    QTRY_COMPARE_WITH_TIMEOUT(m_bob->bodies().size(), 1, 10000);
    const ChatMessage resent = m_bob->bodies().first();
    QCOMPARE(resent.body(), QStringLiteral("again"));
    QCOMPARE(resent.attribute(QStringLiteral("sendStatus")), QStringLiteral("1"));
    // Checked on alice's own wire. The message is in her archive already, and the false value
    // prevents a second record.
    QCOMPARE(m_aliceWire.sentMessages().last()->findAttribute("needSaveToCoreData"), std::string("false"));
    // The existing record changes from -1 to 0 in place. The count of three further down confirms
    // that resending added none.
    QTRY_COMPARE(archive(kBob).at(1)->message().sendStatus(), 0);

    // A failed voice clip, archived as WAV: its AMR is made again and offered.
    const QString folder = m_dir.filePath(QStringLiteral("again"));
    // Just the WAV file exists, so the AMR data that bob receives must have been made during the
    // resend.
    QVERIFY(writeFile(folder + QStringLiteral("/r.wav"), WavFile::wrap(tonePcm(), 8000, 1)));
    ChatMessage voice = ChatMessage::chatMessage(m_bob->jid(), QStringLiteral("[声音]"));
    voice.setMimeType(ChatFile::WAV);
    voice.setFileUrl(folder + QStringLiteral("/r.wav"));
    voice.setSendStatus(-1);
    store->archiveMessage(voice, true, own);
    QTRY_COMPARE(archive(kBob).size(), 3);
    chat().reSendMessage(archive(kBob).at(2));
    // Marked as sending (1), or already sent (0) when the transfer beats the poll.
    QTRY_VERIFY(archive(kBob).at(2)->message().sendStatus() != -1);
    QTRY_COMPARE_WITH_TIMEOUT(m_bobOutcomes.received.size(), 1, 20000);
    const auto &[info, data] = m_bobOutcomes.received.first();
    QCOMPARE(info->fileName(), QStringLiteral("r.amr"));
    QCOMPARE(info->fileType(), ChatFile::AMR);
    // The new AMR file lies next to the WAV file, and what bob received is exactly its content.
    QCOMPARE(data, readFile(folder + QStringLiteral("/r.amr")));
    QVERIFY(AmrCodec::decodeToPcm(data).has_value());
    QTRY_COMPARE_WITH_TIMEOUT(archive(kBob).at(2)->message().sendStatus(), 0, 10000);
    // The record keeps pointing to the WAV file although the AMR file was the one sent.
    QCOMPARE(archive(kBob).at(2)->message().fileUrl(), folder + QStringLiteral("/r.wav"));
}

void TestXmppFiles::refusedOffersAndStreams_data()
{
    QTest::addColumn<QString>("sid");
    QTest::addColumn<QString>("size");
    QTest::newRow("zero") << "s-zero" << "0";
    QTest::newRow("negative") << "s-neg" << "-5";
    // Begins with digits, so a reader that stops at the first letter would take it as 12. The
    // whole text has to be a number.
    QTest::newRow("not a number") << "s-nan" << "12kB";
    // One byte more than the limit of 1000 that the test sets.
    QTest::newRow("over the bound") << "s-big" << "1001";
    // The size is fine here, so the missing id is the sole reason for the refusal.
    QTest::newRow("no id") << "" << "10";
}

void TestXmppFiles::refusedOffersAndStreams()
{
    QFETCH(QString, sid);
    QFETCH(QString, size);
    // Holds for this row; init clears it before the next one. It is set before the offer because
    // alice checks the size when the offer arrives.
    AppSettings::instance().setOverride(QStringLiteral("chat/maxFileBytes"), 1000);
    const TagPtr answer = bobOffers(sid, QStringLiteral("image/jpeg"), QStringLiteral("x.jpg"), size);
    QVERIFY(answer);
    QCOMPARE(answer->findAttribute("type"), std::string("error"));
    QVERIFY(answer->findChild("si", "xmlns", XmppFileNs::kSi)); // echoed: the sender falls back
    // A refused offer must leave no entry behind, or a bytestream with its id could still be
    // matched to it.
    QVERIFY(chat().xmppFileTransfer()->receiveFiles().isEmpty());

    // The rest does not depend on the row's offer, so it runs once, in the row that belongs to the
    // size limit.
    if (QByteArray(QTest::currentDataTag()) != "over the bound")
        return;
    // Bob's own module takes the refusal as a failed send.
    QVERIFY(writeFile(m_dir.filePath(QStringLiteral("big.jpg")), QByteArray(1001, 'b')));
    m_bobFiles->sendFile(&m_bob->stream, XMPPFileInfo::fileForSendTo(chat().myJID(), m_dir.path(), QStringLiteral("big.jpg"),
                                                                     ChatFile::JPG));
    QTRY_COMPARE_WITH_TIMEOUT(m_bobOutcomes.failed.size(), 1, 10000);
    QVERIFY(m_bobFiles->sendFiles().isEmpty());

    // A bytestream for no accepted offer is refused and carries nothing.
    m_bobWire.clear();
    QTcpSocket *tcp = nullptr;
    bool failed = false;
    // No offer ever used this id, so alice has nothing to match the stream to.
    XmppBytestreamSocket stream(&m_bob->stream, chat().myJID(), QStringLiteral("unknown"), QStringLiteral("unknown"));
    connect(&stream, &XmppBytestreamSocket::succeeded, this, [&](QTcpSocket *socket) { tcp = socket; });
    connect(&stream, &XmppBytestreamSocket::failed, this, [&]() { failed = true; });
    stream.start();
    QTRY_VERIFY_WITH_TIMEOUT(failed, 20000);
    // A refusal must not hand out a socket as well, and the checks below make sure that alice kept
    // no stream and archived no message.
    QVERIFY(!tcp);
    QVERIFY(chat().xmppFileTransfer()->turnSockets().isEmpty());
    QVERIFY(archive(kBob).isEmpty());
}

VELMOR_TEST_MAIN(TestXmppFiles)
#include "tst_xmpp_files.moc"
