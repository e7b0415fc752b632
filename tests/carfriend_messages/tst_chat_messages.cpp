// The chat message cell and the message list on a real archive store in the test's data root:
// kinds and layout, the send state with the 120-s rule, touches and links, pictures read off the
// main thread, paging, time rows, live inserts and the taps (screens, zoom, voice, proximity).
#include "AppWindow.h"
#include "ActivityIndicatorView.h"
#include "BaseWebViewController.h"
#include "Button.h"
#include "ChatAttachments.h"
#include "ChatMessage.h"
#include "ChatMessageCell.h"
#include "ChatMessageListView.h"
#include "DesktopInput.h"
#include "FakeClock.h"
#include "FakeDevices.h"
#include "FakeKits.h"
#include "FakeMediaSession.h"
#include "FakeWebView.h"
#include "FenwoldAnimation.h"
#include "ImageView.h"
#include "InteractionController.h"
#include "KZImageView.h"
#include "KZPath.h"
#include "NavigationController.h"
#include "ScreenRegistry.h"
#include "ScreenTestHelpers.h"
#include "Session.h"
#include "TestMain.h"
#include "TweenChecks.h"
#include "UserData.h"
#include "XmppJid.h"
#include "XmppStream.h"
#include "ZoomablePhotoView.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

using Attributes = QMap<QString, QString>;

// Base time for the archived messages. It carries no time zone argument, so it is local time, and
// the expected stamp "03-02 09:00" in layout() follows from it. The fake clock starts here, and
// cleanup() sets it back.
const QDateTime kStart(QDate(2026, 3, 2), QTime(9, 0));

InteractionController &chat()
{
    return InteractionController::sharedInteractionController();
}

// The archive belongs to the shared controller, so the tests of this program write to the same
// store. That is why cleanup() has to empty it.
XmppMessageArchivingStorage *store()
{
    return chat().xmppMessageArchivingStorage();
}

gloox::JID bob()
{
    return XmppJid::jidWithUnescapedUser(u"bob"_s, u"Brasko"_s);
}

gloox::JID carol()
{
    return XmppJid::jidWithUnescapedUser(u"carol"_s, u"Brasko"_s);
}

// Selects one conversation by the bare JIDs of both sides, so the resource plays no part in the
// match. Order and limit stay at their defaults; add() sets them on its own copy.
XmppMessageArchivingStorage::MessageQuery conversation(const gloox::JID &partner)
{
    XmppMessageArchivingStorage::MessageQuery query;
    query.streamBareJidStr = XmppJid::bare(chat().myJID());
    query.bareJidStr = XmppJid::bare(partner);
    return query;
}

// A picture of `size` in one colour in the attachments folder.
QString ownPicture(const QString &name, const QColor &color, const QSize &size = QSize(300, 150))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    // The picture has to lie under the attachments folder: foreignFilesAreNeverRead() shows that
    // files elsewhere are not loaded into a cell.
    const QString path = QDir(ChatAttachments::folder()).filePath(name);
    image.save(path, "PNG");
    return path;
}

// Writes 64 zero bytes under the given name. That is enough for the voice tests because the player
// is a fake, and it also serves as a file that cannot be decoded as a picture.
QString ownClip(const QString &name)
{
    const QString dir = QDir(KZPath::appCacheDir()).filePath(u"audio"_s);
    // QFile::open() does not create missing folders, so the audio folder is made first.
    QDir().mkpath(dir);
    const QString path = QDir(dir).filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(QByteArray(64, '\0'));
    return path;
}

} // namespace

// Qt Test runs the slots in the order they are declared, initTestCase() once and cleanup() after
// each test function and each data row. The window, the navigation stack, the fakes and the
// archive live as long as the object, so anything a test changes in them must be undone in
// cleanup() or it leaks into the next test.
class TestChatMessages : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void kindsAndHeights_data();
    void kindsAndHeights();
    void layout();
    void sendingTurnsFailedAfter120s_data();
    void sendingTurnsFailedAfter120s();
    void failedMessageResendsAndIncomingShowsNoState();
    void touches();
    void dragOnBubbleScrollsTheList();
    void dragOnLinkScrollsTheList();
    void links_data();
    void links();
    void picturesAreReadOffTheMainThread();
    void paging_data();
    void paging();
    void olderPagesByTheWheel();
    void timeRows();
    void liveInsertsAndReloads();
    void newMessageFadesInAndScrollsToIt();
    void tapsOpenScreensAndZoom();
    void voicePlaybackAndProximity();
    void foreignFilesAreNeverRead();
    void missingPictureZoomsBlack();

private:
    // Archives one message with Bob (or `partner`) at `at` and returns its record.
    ArchivedMessagePtr add(const QString &body, bool outgoing, const Attributes &attributes = {},
                           const QDateTime &at = kStart, const gloox::JID &partner = bob());
    // Archives `count` text messages `stepSecs` apart from kStart on, without waiting for each.
    void addMany(int count, int stepSecs);
    // The caller owns the list. As a local variable it is destroyed when the test returns, which
    // is before cleanup() empties the archive.
    std::unique_ptr<ChatMessageListView> makeList();
    // Returns a cell owned by m_cells, valid until cleanup(). A null record gives a blank cell,
    // for measuring or for setting the content later.
    ChatMessageCell *cellFor(const ArchivedMessagePtr &record, int width = 320);
    void fling(ChatMessageListView *list);

    // Declared before the other fakes and the window, so it is constructed before them and
    // destroyed after them.
    FakeClock m_clock{kStart};
    FakeAudioPlayer m_player;
    FakeAudioSession m_session;
    FakeProximitySensor m_sensor;
    FakeHandoff m_handoff;
    AppWindow m_window;
    // Null until initTestCase() creates it and makes it the root of m_window.
    NavigationController *m_nav = nullptr;
    // Keeps the cells alive while tests hold raw pointers to them. When the vector grows it moves
    // the unique_ptrs, not the cells, so pointers handed out earlier stay valid.
    std::vector<std::unique_ptr<ChatMessageCell>> m_cells;
};

// Sets up what the tests share. A failed check here makes Qt Test skip the test functions, so none
// of them runs without an open archive or an exposed window.
void TestChatMessages::initTestCase()
{
    auto user = std::make_shared<UserData>();
    user->setUserName(u"alice"_s);
    Session::setCurrent(user);
    QVERIFY(store() && store()->isOpen());
    m_nav = new NavigationController(new ViewController);
    m_window.resize(320, 568);
    m_window.setRootViewController(m_nav);
    m_window.makeKeyAndVisible();
    QVERIFY(QTest::qWaitForWindowExposed(&m_window));
    chat().setRootNavController(m_nav);
    // Links that open a web page get this fake view, so no real browser engine is started.
    BaseWebViewController::setWebViewFactory([]() { return new FakeWebView; });
    // The two map screens as stand-ins that keep their arguments.
    for (const QString &name : {u"ShowPositonViewController"_s, u"DrivingPathViewController"_s})
        ScreenRegistry::registerScreen(name, [name](const QVariantMap &arguments) {
            // The lambda holds its own copy of the name, because the loop's string is gone by the
            // time a tap opens the screen.
            return new PlaceholderViewController(name, arguments);
        });
}

// Returns the shared state to its starting point. newMessageFadesInAndScrollsToIt() also calls it
// by hand, halfway through, so it must work in the middle of a test as well as after one.
void TestChatMessages::cleanup()
{
    // The cells go first, while the records they show still exist in the archive.
    m_cells.clear();
    // Popped without animation, since an animated pop would need the fake clock to move on.
    m_nav->popToRootViewController(false);
    for (const QString &entity : XmppMessageArchivingStorage::entityNames())
        store()->deleteAllObjectsWithEntityName(entity);
    // Deleting completes later, so wait until both conversations are empty. Otherwise the next
    // add() would take its starting count from a number that is still falling, and its wait for
    // one more message would go wrong.
    QTRY_COMPARE(store()->countMessages(conversation(bob())) + store()->countMessages(conversation(carol())), 0);
    m_clock.setNow(kStart);
    m_handoff.opened.clear();
    m_player.played.clear();
    m_player.stops = 0;
    // The fake's state is set directly instead of calling stop, so the counter of stops remains at
    // 0 for the next test.
    m_player.playing = false;
    m_session.calls.clear();
    m_sensor.monitoringCalls.clear();
    m_sensor.monitoring = false;
    // Runs the deletions that were deferred, for example of screens popped above, so that they do
    // not happen inside the next test.
    VelmorTest::flushDeletes();
}

// Builds the message, archives it at the fake time `at`, waits for it to arrive and reads it back
// as the newest of the conversation. Returns null if it has not arrived after 5 s. The clock is
// left at `at`, so a test about age has to move it on afterwards.
ArchivedMessagePtr TestChatMessages::add(const QString &body, bool outgoing, const Attributes &attributes,
                                         const QDateTime &at, const gloox::JID &partner)
{
    const gloox::JID own = chat().myJID();
    // The first argument is the receiver: the partner for an outgoing message, our own JID for an
    // incoming one. The sender is then set as the "from" attribute.
    ChatMessage message = ChatMessage::chatMessage(outgoing ? partner : own, body);
    message.setAttribute(u"from"_s, XmppJid::full(outgoing ? own : partner));
    // The extra attributes come after "from", so a caller could replace the sender by passing that
    // key.
    for (auto it = attributes.begin(); it != attributes.end(); ++it)
        message.setAttribute(it.key(), it.value());
    // The count is taken before archiving, as the wait below ends when it has grown by exactly
    // one.
    const int before = store()->countMessages(conversation(partner));
    m_clock.setNow(at);
    store()->archiveMessage(message, outgoing, own);
    if (!QTest::qWaitFor([&] { return store()->countMessages(conversation(partner)) == before + 1; }, 5000))
        return nullptr;
    auto query = conversation(partner);
    // Descending with a limit of 1 gives the latest message, which is the one just added only if
    // `at` is not earlier than what the conversation already holds. dragOnLinkScrollsTheList()
    // adds one in the middle of the history and therefore ignores the result.
    query.ascending = false;
    query.limit = 1;
    const QList<ArchivedMessagePtr> newest = store()->messages(query);
    return newest.isEmpty() ? nullptr : newest.first();
}

// Needs an empty conversation, because it waits for the total to equal `count`. The bodies are m0,
// m1 and so on from oldest to newest, all incoming; with 45 messages 10 s apart the last one is
// m44 at kStart + 440 s.
void TestChatMessages::addMany(int count, int stepSecs)
{
    const gloox::JID own = chat().myJID();
    for (int i = 0; i < count; ++i) {
        ChatMessage message = ChatMessage::chatMessage(own, u"m%1"_s.arg(i));
        message.setAttribute(u"from"_s, XmppJid::full(bob()));
        m_clock.setNow(kStart.addSecs(qint64(i) * stepSecs));
        store()->archiveMessage(message, false, own);
    }
    // A failure here returns from this helper only. The calling test is marked as failed but still
    // runs on with fewer messages.
    QTRY_COMPARE(store()->countMessages(conversation(bob())), count);
}

std::unique_ptr<ChatMessageListView> TestChatMessages::makeList()
{
    auto list = std::make_unique<ChatMessageListView>(bob());
    // At 400 high a page of 20 messages overflows the view, which the scrolling and paging tests
    // depend on.
    list->resize(320, 400);
    list->show();
    return list;
}

ChatMessageCell *TestChatMessages::cellFor(const ArchivedMessagePtr &record, int width)
{
    m_cells.push_back(std::make_unique<ChatMessageCell>());
    ChatMessageCell *cell = m_cells.back().get();
    // The width is set before the content, since the expected rectangles are worked out for it.
    // The 44 is only a starting height: setting a record changes it to the measured one.
    cell->resize(width, 44);
    if (record)
        cell->setcontentObject(record);
    return cell;
}

// Jumps to the oldest end, drags 120 past it and lets go, which makes the list load one older page
// if there is one. It drives the table directly, without mouse events.
void TestChatMessages::fling(ChatMessageListView *list)
{
    TableView *table = list->tableView();
    table->setContentOffset(table->minimumContentOffset());
    table->beginDragging();
    table->dragBy(QPointF(0, 120)); // past the oldest end
    table->endDragging();
}

// --- the cell --------------------------------------------------------------------------------

void TestChatMessages::kindsAndHeights_data()
{
    QTest::addColumn<Attributes>("attributes");
    // The kinds as the rows below use them: 0 text, 1 voice, 2 picture, 3 position, 4 trip.
    QTest::addColumn<int>("kind");
    // The heights are the 30 above the bubble plus the bubble itself, as in layout(): 30 + 40 = 70
    // for voice, 30 + 120 = 150 for a trip, and 30 + (text + 20) = text + 50 for text.
    QTest::addColumn<qreal>("height"); // 0: the text's height + 50

    const QString clip = ownClip(u"k.wav"_s);
    QTest::newRow("wav voice") << Attributes{{u"url"_s, clip}, {u"mime-type"_s, u"audio/wav"_s}} << 1 << 70.0;
    QTest::newRow("amr voice") << Attributes{{u"url"_s, clip}, {u"mime-type"_s, u"audio/amr"_s}} << 1 << 70.0;
    QTest::newRow("unknown type is a picture")
        << Attributes{{u"url"_s, clip}, {u"mime-type"_s, u"video/mp4"_s}} << 2 << 150.0;
    // A url of spaces counts as no url, so the audio type alone does not make the message a voice
    // message.
    QTest::newRow("blank url is text") << Attributes{{u"url"_s, u"  "_s}, {u"mime-type"_s, u"audio/wav"_s}} << 0 << 0.0;
    QTest::newRow("position")
        << Attributes{{u"latitude"_s, u"31.230000"_s}, {u"longitude"_s, u"121.470000"_s}} << 3 << 150.0;
    // (0, 0) stands for no position, so the vehicle id decides between trip and text. The
    // attribute key is spelled "vechileObjId", while the trip screen receives the id as
    // "vehicleObjId"; the two spellings must not be mixed up.
    QTest::newRow("(0, 0) with a vehicle is a trip")
        << Attributes{{u"latitude"_s, u"0"_s}, {u"longitude"_s, u"0"_s}, {u"vechileObjId"_s, u"V7"_s}} << 4 << 150.0;
    QTest::newRow("(0, 0) without a vehicle is text")
        << Attributes{{u"latitude"_s, u"0"_s}, {u"longitude"_s, u"0"_s}} << 0 << 0.0;
    // Latitude ends at 90, so 95 is no valid place and the message falls back to its text.
    QTest::newRow("invalid coordinate is text") << Attributes{{u"latitude"_s, u"95"_s}, {u"longitude"_s, u"10"_s}} << 0
                                                << 0.0;
}

void TestChatMessages::kindsAndHeights()
{
    QFETCH(Attributes, attributes);
    QFETCH(int, kind);
    QFETCH(qreal, height);
    const ArchivedMessagePtr record = add(u"你好 hello"_s, false, attributes);
    QVERIFY(record);
    QCOMPARE(ChatMessageCell::cellTypeForObj(record), kind);
    ChatMessageCell *sample = cellFor(nullptr);
    // A blank cell measures the record without being given it as content. Comparing this with a
    // second cell that is really laid out checks that the two calculations agree; if they drifted
    // apart, rows would overlap or leave gaps.
    const qreal measured = sample->heightForContentObject(record);
    ChatMessageCell *cell = cellFor(record);
    QCOMPARE(cell->cellType(), kind);
    // The text's height depends on the font in use, so it is taken from the laid-out cell: a text
    // 20 high would give 70.
    if (height == 0)
        height = cell->messageContentView()->height() + 50;
    QCOMPARE(measured, height);
    QCOMPARE(qreal(cell->height()), height); // the laid-out cell agrees with the measure
}

void TestChatMessages::layout()
{
    // A one-letter text still gets a 50 pt bubble; avatars on their sides.
    const ArchivedMessagePtr in = add(u"a"_s, false);
    ChatMessageCell *incoming = cellFor(in);
    const int textHeight = incoming->messageContentView()->height();
    // The bubble starts 5 to the right of the avatar, 10 + 40 + 5 = 55. Its height is the text
    // plus 20 of padding.
    QCOMPARE(incoming->containerRect(), QRectF(55, 30, 50, textHeight + 20));
    QCOMPARE(incoming->userPhoto()->geometry(), QRect(10, 25, 40, 40));
    const ArchivedMessagePtr out = add(u"a"_s, true);
    ChatMessageCell *outgoing = cellFor(out);
    // The outgoing bubble starts at 320 - 78 - 30 = 212 and ends at 262, which leaves 8 before the
    // avatar at 270. The avatar mirrors the incoming one: 320 - 10 - 40 = 270.
    QCOMPARE(outgoing->containerRect(), QRectF(320 - 78 - 30, 30, 50, textHeight + 20));
    QCOMPARE(outgoing->userPhoto()->geometry(), QRect(270, 25, 40, 40));

    // Voice: 3.6 s shows as "4''", to the left of an outgoing icon.
    const ArchivedMessagePtr voice = add(u"[声音]"_s, true,
                                         {{u"url"_s, ownClip(u"v.wav"_s)}, {u"mime-type"_s, u"audio/wav"_s},
                                          {u"duration"_s, u"3.600000"_s}});
    ChatMessageCell *voiceCell = cellFor(voice);
    // The duration attribute is text in seconds, and the cell shows it rounded to whole seconds.
    QCOMPARE(voiceCell->audioDurationString(), u"4''"_s);
    QCOMPARE(voiceCell->voiceImageView()->geometry(), QRect(228, 39, 20, 20));
    // The duration ends at 196 + 30 = 226, 2 before the icon at 228.
    QCOMPARE(voiceCell->audioDurationRect(), QRectF(196, 39, 30, 20));
    QCOMPARE(voiceCell->containerRect().size(), QSizeF(70, 40));

    // An outgoing trip picture stands at x 149 whatever the width; a position names its place.
    const ArchivedMessagePtr trip = add(u"轨迹分享"_s, true, {{u"vechileObjId"_s, u"V1"_s}});
    for (int width : {320, 375}) {
        ChatMessageCell *cell = cellFor(trip, width);
        QCOMPARE(cell->contentImageRect(), QRectF(149, 38, 100, 100));
        // The bubble keeps its distance from the right edge: x is 142 at a width of 320 and 197 at
        // 375.
        QCOMPARE(cell->containerRect(), QRectF(width - 178, 30, 120, 120));
        // A trip has a body too, but only the position message below shows its body as a place
        // name.
        QVERIFY(cell->positionNameString().isEmpty());
    }
    const ArchivedMessagePtr place = add(u"人民广场"_s, true, {{u"latitude"_s, u"31.23"_s}, {u"longitude"_s, u"121.47"_s}});
    ChatMessageCell *placeCell = cellFor(place);
    QCOMPARE(placeCell->contentImageRect(), QRectF(157, 40, 90, 100));
    QCOMPARE(placeCell->positionNameString(), u"人民广场"_s);

    // The time stamp is drawn only when the flag is set.
    QVERIFY(placeCell->timeStampString().isEmpty());
    // The flag sits on the record, not on the cell. The cell reads it when asked, so the stamp
    // appears without setting the content again.
    place->setIsTimeStampShow(true);
    QCOMPARE(placeCell->timeStampString(), u"03-02 09:00"_s);
}

void TestChatMessages::sendingTurnsFailedAfter120s_data()
{
    QTest::addColumn<int>("ageSecs");
    QTest::addColumn<int>("status");
    // The two rows stand on either side of the limit: an age of exactly 120 s is still within it,
    // and one second more is not.
    QTest::newRow("120 s stays sending") << 120 << 1;
    QTest::newRow("121 s fails") << 121 << -1;
}

void TestChatMessages::sendingTurnsFailedAfter120s()
{
    QFETCH(int, ageSecs);
    QFETCH(int, status);
    const ArchivedMessagePtr record = add(u"hi"_s, true, {{u"sendStatus"_s, u"1"_s}});
    QVERIFY(record);
    // The clock is moved after archiving, so the message's age is exactly ageSecs when the cell
    // looks at it.
    m_clock.setNow(kStart.addSecs(ageSecs));
    // The spy has to exist before the cell, because giving the cell the record is what triggers
    // the update.
    QSignalSpy stored(store(), &XmppMessageArchivingStorage::changed);
    ChatMessageCell *cell = cellFor(record);
    // This holds in both rows. At 121 s the record already becomes failed, but the cell still
    // draws the sending state it found on entry.
    QVERIFY(cell->activityView()->isAnimating());
    QVERIFY(!cell->warningBtn()->isVisibleTo(cell));
    QCOMPARE(record->message().sendStatus(), status);
    if (status == -1) {
        // Read back from the file once the archive reports the update: the failed state was written.
        QTRY_VERIFY(std::any_of(stored.cbegin(), stored.cend(), [&](const QList<QVariant> &args) {
            return args.first().value<XmppArchiveChanges>().updatedMessages.contains(record->objectID());
        }));
        // XML allows either quote around an attribute, so both forms are accepted.
        QVERIFY(record->messageStr().contains(u"sendStatus=\"-1\""_s) || record->messageStr().contains(u"sendStatus='-1'"_s));
        // The cell shows it the next time the message is set.
        cell->setcontentObject(record);
        QVERIFY(cell->warningBtn()->isVisibleTo(cell));
    } else {
        // The archive may still report the message's own insert; nothing may update it.
        QTest::qWait(50);
        for (const QList<QVariant> &args : std::as_const(stored))
            QVERIFY(!args.first().value<XmppArchiveChanges>().updatedMessages.contains(record->objectID()));
        QCOMPARE(record->message().sendStatus(), status);
    }
}

void TestChatMessages::failedMessageResendsAndIncomingShowsNoState()
{
    const ArchivedMessagePtr failed = add(u"x"_s, true, {{u"sendStatus"_s, u"-1"_s}});
    ChatMessageCell *cell = cellFor(failed);
    QVERIFY(cell->warningBtn()->isVisibleTo(cell));
    QVERIFY(!cell->activityView()->isVisibleTo(cell));
    // The session sends the same message again.
    QSignalSpy resent(chat().xmppStream(), &XmppStream::willSendMessage);
    cell->warningBtn()->click();
    QCOMPARE(resent.size(), 1);
    // The same element ID shows that the old message is sent again, not a new one with the same
    // text.
    QCOMPARE(resent.first().first().value<ChatMessage>().elementID(), failed->message().elementID());

    // Reused for a sent message: no state, and the old button action is gone.
    const ArchivedMessagePtr sent = add(u"y"_s, true, {{u"sendStatus"_s, u"0"_s}});
    cell->setcontentObject(sent);
    QVERIFY(!cell->warningBtn()->isVisibleTo(cell));
    QVERIFY(!cell->activityView()->isVisibleTo(cell));
    // The click goes straight to the hidden button. If reuse left the old handler connected, the
    // count would rise to 2.
    cell->warningBtn()->click();
    QCOMPARE(resent.size(), 1);

    const ArchivedMessagePtr incoming = add(u"z"_s, false, {{u"sendStatus"_s, u"1"_s}});
    // 600 s is far beyond the limit, yet the status stays 1: the rule applies to outgoing messages
    // only.
    m_clock.setNow(kStart.addSecs(600));
    cell->setcontentObject(incoming);
    QVERIFY(!cell->warningBtn()->isVisibleTo(cell));
    QVERIFY(!cell->activityView()->isVisibleTo(cell));
    QCOMPARE(incoming->message().sendStatus(), 1);
}

void TestChatMessages::touches()
{
    ChatMessageCell *cell = cellFor(add(u"press me"_s, false));
    cell->show();
    int taps = 0;
    cell->setTapBlock([&taps](ChatMessageCell *) { ++taps; });
    const QPointF inside = cell->containerRect().center();
    // Above the bubble, whose top is at y 30.
    const QPointF outside(300, 10);
    const StretchableImage normal = cell->containderBgImage();

    cell->touchesBegan(inside);
    QVERIFY(cell->isBubblePressed());
    cell->touchesEnded(outside);
    QCOMPARE(taps, 0);
    QVERIFY(!cell->isBubblePressed());
    // Equal cache keys mean the very same image data, so the normal background is back, without
    // comparing pixels.
    QCOMPARE(cell->containderBgImage().image().cacheKey(), normal.image().cacheKey());

    cell->touchesBegan(inside);
    // A cancelled touch clears the pressed look without a tap. The table depends on this when a
    // press turns into a drag.
    cell->touchesCancelled();
    QVERIFY(!cell->isBubblePressed());
    QCOMPARE(taps, 0);

    // A real click on the bubble.
    QTest::mouseClick(cell, Qt::LeftButton, {}, inside.toPoint());
    QCOMPARE(taps, 1);
    QVERIFY(!cell->isBubblePressed());
}

// Real mouse events through the window, as a user's: a press on a bubble that turns into a drag
// scrolls the list like a drag anywhere else and leaves the bubble untapped; a click, a long
// press and a press that barely moves still tap it.
void TestChatMessages::dragOnBubbleScrollsTheList()
{
    addMany(20, 10);
    auto list = makeList();
    QVERIFY(QTest::qWaitForWindowExposed(list.get()));
    TableView *table = list->tableView();
    // The drag below moves 80 towards the older messages, so there must be more than that left to
    // scroll.
    QVERIFY(table->contentOffset().y() > table->minimumContentOffset().y() + 100);
    // A bubble in the upper half of the list, so that the drag stays in the window.
    ChatMessageCell *cell = nullptr;
    QPoint bubble;
    for (int row = 0; row < list->hisDataArray().size() && !cell; ++row) {
        // A row without a cell gives null, and a cell may exist without being visible; neither can
        // be pressed with the mouse.
        ChatMessageCell *candidate = list->cellForRow(row);
        if (!candidate || !candidate->isVisible())
            continue;
        const QPoint centre = candidate->mapTo(list.get(), candidate->containerRect().center().toPoint());
        // A start above y 200 ends above 280 after the drag of 80, still inside the list's 400.
        if (centre.y() > 40 && centre.y() < 200) {
            cell = candidate;
            bubble = centre;
        }
    }
    QVERIFY(cell);
    int taps = 0;
    cell->setTapBlock([&taps](ChatMessageCell *) { ++taps; });
    // Events sent to the QWindow pass through Qt's normal delivery to the widget under the
    // pointer. Sent to the cell directly, they would not test who gets the drag.
    QWindow *window = list->windowHandle();

    const QPointF before = table->contentOffset();
    QTest::mousePress(window, Qt::LeftButton, {}, bubble);
    QVERIFY(cell->isBubblePressed());
    // Moved in steps of 10, as a hand would, so that the press first reaches the bubble and
    // becomes a drag on the way.
    for (int dy = 10; dy <= 80; dy += 10)
        QTest::mouseMove(window, bubble + QPoint(0, dy));
    QVERIFY(table->isDragging());
    QVERIFY(!cell->isBubblePressed()); // the touch was cancelled when the drag began
    QTest::mouseRelease(window, Qt::LeftButton, {}, bubble + QPoint(0, 80));
    QVERIFY(!table->isDragging());
    // The offset follows the whole 80, including the distance moved before the drag was
    // recognised.
    QCOMPARE(table->contentOffset(), before - QPointF(0, 80));
    QCOMPARE(taps, 0);
    QVERIFY(!cell->isBubblePressed());

    // The same cell, where it is now: a click, a long press and a press that moves less than a
    // drag tap it and leave the list where it is.
    const QPoint moved = cell->mapTo(list.get(), cell->containerRect().center().toPoint());
    const QPointF rest = table->contentOffset();
    QTest::mouseClick(window, Qt::LeftButton, {}, moved);
    QCOMPARE(taps, 1);
    QTest::mousePress(window, Qt::LeftButton, {}, moved);
    QTest::qWait(50);
    QVERIFY(cell->isBubblePressed());
    // The last argument holds the button for another 800 ms before the release, which makes this a
    // long press.
    QTest::mouseRelease(window, Qt::LeftButton, {}, moved, 800);
    QCOMPARE(taps, 2);
    QTest::mousePress(window, Qt::LeftButton, {}, moved, 800);
    // One pixel is less than a drag needs, so the touch stays with the bubble.
    QTest::mouseMove(window, moved + QPoint(0, 1));
    QVERIFY(cell->isBubblePressed());
    QTest::mouseRelease(window, Qt::LeftButton, {}, moved + QPoint(0, 1), 800);
    QCOMPARE(taps, 3);
    QCOMPARE(table->contentOffset(), rest);

    // A drag that starts on the row beside the bubble scrolls the list too.
    const QRectF box = cell->containerRect();
    // Takes the side of the row that the bubble does not occupy. For an incoming bubble on the
    // left of a 320 wide cell that is x = 305.
    const int besideX = box.center().x() < cell->width() / 2 ? cell->width() - 15 : 15;
    const QPoint beside = cell->mapTo(list.get(), QPoint(besideX, int(box.center().y())));
    QTest::mousePress(window, Qt::LeftButton, {}, beside, 800);
    for (int dy = 10; dy <= 40; dy += 10)
        QTest::mouseMove(window, beside + QPoint(0, dy));
    QTest::mouseRelease(window, Qt::LeftButton, {}, beside + QPoint(0, 40));
    QCOMPARE(table->contentOffset(), rest - QPointF(0, 40));
    QCOMPARE(taps, 3);
}

// A drag that starts on a link inside a bubble scrolls the list as well and opens nothing; a
// click on the link still opens it.
void TestChatMessages::dragOnLinkScrollsTheList()
{
    addMany(20, 10);
    // 95 s falls between m9 at 90 s and m10 at 100 s, so the link has messages on both sides and
    // the list has room to scroll.
    add(u"http://www.example.com/a"_s, false, {}, kStart.addSecs(95));
    auto list = makeList();
    QVERIFY(QTest::qWaitForWindowExposed(list.get()));
    TableView *table = list->tableView();
    int row = -1;
    for (int i = 0; i < list->hisDataArray().size(); ++i)
        if (list->hisDataArray().at(i).message->body().startsWith(u"http"_s))
            row = i;
    QVERIFY(row >= 0);
    table->scrollToRowAtIndexPath(IndexPath(0, row), TableView::ScrollPosition::Middle);
    ChatMessageCell *cell = list->cellForRow(row);
    QVERIFY(cell && cell->isVisible());
    // Links are Button children of the text view, so the press lands on a button and not on the
    // bubble itself.
    const QList<Button *> links = cell->messageContentView()->findChildren<Button *>();
    QVERIFY(!links.isEmpty());
    Button *link = links.first();
    QWindow *window = list->windowHandle();
    const QPoint at = link->mapTo(list.get(), link->rect().center());
    // Leaves at least 60 above and below, so the drag of 40 stays inside the list.
    QVERIFY(at.y() > 60 && at.y() < 340);
    ViewController *top = m_nav->topViewController();

    const QPointF before = table->contentOffset();
    QTest::mousePress(window, Qt::LeftButton, {}, at);
    for (int dy = 10; dy <= 40; dy += 10)
        QTest::mouseMove(window, at - QPoint(0, dy));
    QVERIFY(table->isDragging());
    QTest::mouseRelease(window, Qt::LeftButton, {}, at - QPoint(0, 40));
    // This drag goes upwards, so the offset grows by 40.
    QCOMPARE(table->contentOffset(), before + QPointF(0, 40));
    QCOMPARE(m_nav->topViewController(), top);

    // The position is worked out again because the drag has moved the link.
    QTest::mouseClick(window, Qt::LeftButton, {}, link->mapTo(list.get(), link->rect().center()));
    QVERIFY(qobject_cast<BaseWebViewController *>(m_nav->topViewController()));
}

void TestChatMessages::links_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("webPage");
    // An empty string means that nothing is handed to the system.
    QTest::addColumn<QString>("handedOff");
    QTest::newRow("web address") << u"http://www.example.com/a"_s << true << QString();
    QTest::newRow("mobile") << u"13812345678"_s << false << u"telprompt://13812345678"_s;
    QTest::newRow("phone with dash") << u"010-12345678"_s << false << u"telprompt://010-12345678"_s;
    // A number in brackets is recognised neither as a phone number nor as a web address, so the
    // click does nothing.
    QTest::newRow("phone with brackets") << u"(010)12345678"_s << false << QString();
    QTest::newRow("plain word") << u"hello"_s << false << QString();
}

void TestChatMessages::links()
{
    QFETCH(QString, link);
    QFETCH(bool, webPage);
    QFETCH(QString, handedOff);
    ChatMessageCell *cell = cellFor(add(link, false));
    // Calls the handler directly, so even text that would get no link button can be tried.
    cell->clickLink(link);
    auto *web = qobject_cast<BaseWebViewController *>(m_nav->topViewController());
    QCOMPARE(web != nullptr, webPage);
    if (web)
        QCOMPARE(web->title(), u"网页"_s);
    QCOMPARE(m_handoff.openedUrls(), handedOff.isEmpty() ? QStringList() : QStringList{handedOff});
}

void TestChatMessages::picturesAreReadOffTheMainThread()
{
    const QString red = ownPicture(u"red.png"_s, Qt::red);
    const QString blue = ownPicture(u"blue.png"_s, Qt::blue);
    // All three records are archived before the first is shown. add() runs the event loop while it
    // waits, so calling it between the reuses below would let the red picture arrive.
    const ArchivedMessagePtr first = add(u"[图片]"_s, false, {{u"url"_s, red}, {u"mime-type"_s, u"image/png"_s}});
    const ArchivedMessagePtr text = add(u"text"_s, false);
    const ArchivedMessagePtr second = add(u"[图片]"_s, true, {{u"url"_s, blue}, {u"mime-type"_s, u"image/png"_s}});

    // The cell starts blank so that the spy is connected before any picture is requested.
    ChatMessageCell *cell = cellFor(nullptr);
    QSignalSpy loaded(cell, &ChatMessageCell::contentImageLoaded);
    cell->setcontentObject(first);
    QCOMPARE(cell->contentImageRect(), QRectF(68, 38, 100, 100));
    // Reused before the first picture arrives: that one is dropped.
    cell->setcontentObject(text);
    cell->setcontentObject(second);
    QCOMPARE(cell->contentImageRect(), QRectF(157, 40, 90, 100));
    QTRY_COMPARE(loaded.size(), 1);
    // A dropped picture that still reported itself would come late, so wait a little and count
    // again.
    QTest::qWait(50);
    QCOMPARE(loaded.size(), 1);
    // The 300 x 150 source has become a 200 x 200 picture. Its blue centre shows that it belongs
    // to the second message and not to the first.
    QCOMPARE(cell->contentImage().size(), QSize(200, 200));
    QCOMPARE(cell->contentImage().pixelColor(100, 100), QColor(Qt::blue));

    // A file that cannot be read leaves the area empty.
    const ArchivedMessagePtr broken =
        add(u"[图片]"_s, false, {{u"url"_s, ownClip(u"not-a-picture.png"_s)}, {u"mime-type"_s, u"image/png"_s}});
    cell->setcontentObject(broken);
    // The signal also comes after a failed read, which gives the test something to wait for. The
    // blue picture must be gone by then, not left over from the last use.
    QTRY_COMPARE(loaded.size(), 2);
    QVERIFY(cell->contentImage().isNull());
}

// --- the list --------------------------------------------------------------------------------

void TestChatMessages::paging_data()
{
    QTest::addColumn<int>("count");
    // The first number is the row count right after the list is made, before any fling. With pages
    // of 20, 45 messages give 20, 40 and 45, and the fourth number shows that a further fling adds
    // nothing.
    QTest::addColumn<QList<int>>("rowsAfterEachFling");
    QTest::newRow("45") << 45 << QList<int>{20, 40, 45, 45};
    // Two full pages do not reveal the end; it is found by asking for a third, which is empty.
    // That is why the page number ends at 3 here as well as for 45.
    QTest::newRow("exactly 40") << 40 << QList<int>{20, 40, 40, 40};
    QTest::newRow("empty") << 0 << QList<int>{0, 0};
}

void TestChatMessages::paging()
{
    QFETCH(int, count);
    QFETCH(QList<int>, rowsAfterEachFling);
    addMany(count, 10);
    auto list = makeList();
    QCOMPARE(list->curPage(), 1);
    QCOMPARE(list->hisDataArray().size(), rowsAfterEachFling.first());
    // The list's time is that of its newest message: kStart + 440 s for 45 messages.
    if (count)
        QCOMPARE(list->timeStamp(), kStart.addSecs(qint64(count - 1) * 10));
    // Newest first; the newest row is drawn at the bottom.
    for (int i = 1; i < rowsAfterEachFling.size(); ++i) {
        fling(list.get());
        QCOMPARE(list->hisDataArray().size(), rowsAfterEachFling.at(i));
    }
    // Checks order and completeness at once: a message repeated or lost at a page border would
    // shift the numbers after it.
    for (int i = 0; i < list->hisDataArray().size(); ++i)
        QCOMPARE(list->hisDataArray().at(i).message->body(), u"m%1"_s.arg(count - 1 - i));
    QVERIFY(!list->hasMore());
    if (count) {
        // The table counts from the oldest at the top, so table row = size - 1 - index in
        // hisDataArray(). The other tests use the same conversion when they scroll to a row.
        const IndexPath newest(0, list->hisDataArray().size() - 1);
        TableView *table = list->tableView();
        QVERIFY(table->rectForRowAtIndexPath(newest).bottom() > table->rectForRowAtIndexPath(IndexPath(0, 0)).bottom());
    }
    // Paging stopped: no page number was used up after the end.
    QCOMPARE(list->curPage(), count ? 3 : 1);
}

// A desktop user reaches the oldest end with the wheel or the touchpad: each arrival there loads
// one older page, as a fling does.
void TestChatMessages::olderPagesByTheWheel()
{
    addMany(45, 10);
    auto list = makeList();
    TableView *table = list->tableView();
    QCOMPARE(list->hisDataArray().size(), 20);
    auto atTop = [table] { return table->contentOffset().y() <= table->minimumContentOffset().y(); };
    int notches = 0;
    // The limit of 200 notches ends the loop if no page is ever loaded.
    for (; notches < 200 && list->hisDataArray().size() == 20; ++notches) {
        // Before each notch the list must still be short of the top, so a page that loads does so
        // on arrival and needs no extra turn there.
        QVERIFY(!atTop());
        VelmorTest::wheelNotches(table, QPoint(0, -1));
    }
    QVERIFY(notches > 1);
    QCOMPARE(list->hisDataArray().size(), 40);
    QCOMPARE(list->curPage(), 2);
    // The rows in view stayed: the top is further on now. Turns short of it load nothing.
    QVERIFY(!atTop());
    VelmorTest::wheelNotches(table, QPoint(0, -1));
    QCOMPARE(list->hisDataArray().size(), 40);
    // A touchpad swipe far enough up, in one gesture.
    VelmorTest::touchpadSwipe(table, QPoint(0, -(int(table->contentOffset().y()) + 200)), 20);
    QCOMPARE(list->hisDataArray().size(), 45);
    QVERIFY(!list->hasMore());
}

void TestChatMessages::timeRows()
{
    // Ages from the newest (row 0) to the oldest; 25 messages give a page of 20 and one of 5.
    QList<int> gaps(24, 10);
    gaps[2] = 121; // row 2 stands 121 s after row 3: row 2 shows its time
    gaps[5] = 120; // row 5 stands 120 s after row 6: no time
    const gloox::JID own = chat().myJID();
    QDateTime at = kStart;
    QList<QDateTime> stamps{at};
    // Starts from the oldest message and puts each later time in front, so stamps[0] ends up as
    // the newest and the indices match the list's rows.
    for (int i = gaps.size() - 1; i >= 0; --i) {
        at = at.addSecs(gaps.at(i));
        stamps.prepend(at);
    }
    // Archived from oldest to newest, as real messages would arrive; t0 is the newest.
    for (int i = stamps.size() - 1; i >= 0; --i) {
        ChatMessage message = ChatMessage::chatMessage(own, u"t%1"_s.arg(i));
        message.setAttribute(u"from"_s, XmppJid::full(bob()));
        m_clock.setNow(stamps.at(i));
        store()->archiveMessage(message, false, own);
    }
    QTRY_COMPARE(store()->countMessages(conversation(bob())), 25);
    auto list = makeList();
    // One fling is enough: it brings in the second page with the remaining 5.
    fling(list.get());
    QCOMPARE(list->hisDataArray().size(), 25);
    QList<int> shown;
    for (int i = 0; i < 25; ++i)
        if (list->hisDataArray().at(i).message->getIsTimeStampShow().toBool())
            shown << i;
    // 121 s apart, and the oldest of each page (rows 19 and 24).
    QCOMPARE(shown, (QList<int>{2, 19, 24}));
    // Row 2 of the data is table row 25 - 1 - 2 = 22. It is scrolled into view so that the table
    // has a cell for it.
    list->tableView()->scrollToRowAtIndexPath(IndexPath(0, 25 - 1 - 2), TableView::ScrollPosition::Middle);
    ChatMessageCell *cell = list->cellForRow(2);
    QVERIFY(cell);
    QCOMPARE(cell->timeStampString(), stamps.at(2).toString(u"MM-dd HH:mm"_s));
}

void TestChatMessages::liveInsertsAndReloads()
{
    auto list = makeList();
    QVERIFY(list->hisDataArray().isEmpty());
    QVERIFY(!list->hasMore());

    // Into an empty list: shown with its time.
    add(u"first"_s, false, {}, kStart);
    // The list learns of the message through the archive's report, which may come after add() has
    // returned.
    QTRY_COMPARE(list->hisDataArray().size(), 1);
    QVERIFY(list->hisDataArray().first().message->getIsTimeStampShow().toBool());
    // Lets the insert animation run to its end, so that the next insert starts from a list at
    // rest.
    m_clock.advance(TableView::rowAnimationMsec);

    // 30 s later: newest row, no time row; the list shows the newest.
    const ArchivedMessagePtr second = add(u"second"_s, true, {{u"sendStatus"_s, u"1"_s}}, kStart.addSecs(30));
    QTRY_COMPARE(list->hisDataArray().size(), 2);
    QCOMPARE(list->hisDataArray().first().message->body(), u"second"_s);
    QVERIFY(!list->hisDataArray().first().message->getIsTimeStampShow().toBool());
    m_clock.advance(TableView::rowAnimationMsec);
    ChatMessageCell *cell = list->cellForRow(0);
    QVERIFY(cell);
    QVERIFY(cell->activityView()->isVisibleTo(cell));

    // Another conversation adds no row but still brings the newest into view.
    TableView *table = list->tableView();
    // Six short messages make the content taller than the view; without that there would be no
    // scrolling to observe below.
    for (int i = 0; i < 6; ++i)
        add(u"more %1"_s.arg(i), false, {}, kStart.addSecs(40 + i));
    QTRY_COMPARE(list->hisDataArray().size(), 8);
    // Goes to the oldest end, so that bringing the newest into view is a visible movement.
    table->setContentOffset(table->minimumContentOffset());
    add(u"elsewhere"_s, false, {}, kStart.addSecs(60), carol());
    QTRY_VERIFY(table->isScrollAnimating());
    m_clock.advance(ScrollView::scrollAnimationMsec);
    QCOMPARE(table->contentOffset(), table->maximumContentOffset());
    QCOMPARE(list->hisDataArray().size(), 8);

    // A changed message reloads its row.
    ChatMessage failed = second->message().copy();
    failed.setSendStatus(-1);
    store()->setMessageWithObj(second, failed);
    // Six newer messages have moved "second" from row 0 to row 6, which is table row 8 - 1 - 6 =
    // 1.
    table->scrollToRowAtIndexPath(IndexPath(0, 8 - 1 - 6), TableView::ScrollPosition::Middle);
    QTRY_VERIFY(list->cellForRow(6) && list->cellForRow(6)->warningBtn()->isVisibleTo(list->cellForRow(6)));

    // Reports from anything but the session's archive are ignored.
    XmppArchiveChanges foreign;
    // The report names a message that really exists, so only its sender, this test object, can be
    // the reason for ignoring it.
    foreign.insertedMessages << second->objectID();
    list->onMessageObjectsChanged(foreign, this);
    QCOMPARE(list->hisDataArray().size(), 8);
}

// A new message fades in at the bottom while the list scrolls to it; in a list shorter than its
// view the rows above slide up to make room.
void TestChatMessages::newMessageFadesInAndScrollsToIt()
{
    // The list is made once the archive has reported every message it holds, so that no late
    // report adds one again.
    int reported = 0;
    // Serves as the connection's context: when it is destroyed, the connection ends. It is
    // declared after the counter and so destroyed before it, which keeps the lambda from writing
    // to a dead variable.
    QObject listening;
    connect(store(), &XmppMessageArchivingStorage::changed, &listening,
            [&reported](const XmppArchiveChanges &changes) { reported += int(changes.insertedMessages.size()); });
    addMany(12, 10);
    QTRY_COMPARE(reported, 12);
    auto list = makeList();
    TableView *table = list->tableView();
    table->setContentOffset(table->maximumContentOffset());
    const qreal start = table->contentOffset().y();
    QVERIFY(start > 0);

    add(u"new"_s, false, {}, kStart.addSecs(200));
    QTRY_COMPARE(list->hisDataArray().size(), 13);
    ChatMessageCell *cell = list->cellForRow(0);
    QVERIFY(cell);
    QCOMPARE(cell->messageObj()->body(), u"new"_s);
    const qreal end = table->maximumContentOffset().y();
    QVERIFY(end > start);
    // Nothing has moved yet, as the animation follows the fake clock, which is still where add()
    // left it.
    QCOMPARE(Fenwold::Animation::widgetOpacity(cell), 0.0);
    QCOMPARE(table->contentOffset().y(), start);
    // The clock advances by exactly half the duration, so the middle of the animation can be
    // checked without depending on the machine's speed.
    m_clock.advance(TableView::rowAnimationMsec / 2);
    QVERIFY(isHalfway(Fenwold::Animation::widgetOpacity(cell), 0, 1));
    QVERIFY(isHalfway(table->contentOffset().y(), start, end));
    m_clock.advance(TableView::rowAnimationMsec / 2);
    QCOMPARE(Fenwold::Animation::widgetOpacity(cell), 1.0);
    QCOMPARE(table->contentOffset().y(), end);
    QVERIFY(list->cellForRow(1));

    // A short list.
    list.reset();
    cleanup();
    // The counter keeps running across both parts of the test, so the second part counts from
    // here.
    const int reportedBefore = reported;
    add(u"first"_s, false, {}, kStart);
    QTRY_COMPARE(reported, reportedBefore + 1);
    list = makeList();
    table = list->tableView();
    ChatMessageCell *first = list->cellForRow(0);
    QVERIFY(first);
    // The place of the cell within the view: its top in the content minus the scroll offset. It
    // shows movement whether the row moves or the table scrolls.
    const auto shownTop = [&] { return table->contentFrame(first).top() - table->contentOffset().y(); };
    const qreal firstTop = shownTop();
    add(u"second"_s, false, {}, kStart.addSecs(10));
    QTRY_COMPARE(list->hisDataArray().size(), 2);
    // The older row has to rise by the height of the new one.
    const qreal rise = list->hisDataArray().first().height;
    QCOMPARE(shownTop(), firstTop);
    m_clock.advance(TableView::rowAnimationMsec / 2);
    QVERIFY(isHalfway(shownTop(), firstTop, firstTop - rise));
    m_clock.advance(TableView::rowAnimationMsec / 2);
    QCOMPARE(shownTop(), firstTop - rise);
    // The row keeps its cell object while it moves; the insert does not build a new one.
    QCOMPARE(list->cellForRow(1), first);
}

void TestChatMessages::tapsOpenScreensAndZoom()
{
    const QString picture = ownPicture(u"zoom.png"_s, Qt::green);
    add(u"人民广场"_s, false, {{u"latitude"_s, u"31.230000"_s}, {u"longitude"_s, u"121.470000"_s}}, kStart);
    add(u"轨迹分享"_s, true,
        {{u"latitude"_s, u"0"_s}, {u"longitude"_s, u"0"_s}, {u"vechileObjId"_s, u"V9"_s}, {u"recUid"_s, u"R1"_s},
         {u"startTime"_s, u"2026-03-01 08:00:00"_s}, {u"endTime"_s, u"2026-03-01 09:00:00"_s}},
        kStart.addSecs(1));
    add(u"[图片]"_s, false, {{u"url"_s, picture}, {u"mime-type"_s, u"image/jpeg"_s}}, kStart.addSecs(2));
    // The file is the same readable picture as above; only the type differs, and a tap on this row
    // opens nothing.
    add(u"[图片]"_s, false, {{u"url"_s, picture}, {u"mime-type"_s, u"image/webp"_s}}, kStart.addSecs(3));
    add(u"[声音]"_s, false, {{u"url"_s, ownClip(u"a.amr"_s)}, {u"mime-type"_s, u"audio/amr"_s}}, kStart.addSecs(4));
    auto list = makeList();
    QCOMPARE(list->hisDataArray().size(), 5);
    // Takes a row of the data, where 0 is the newest, and scrolls it into view so that its cell
    // exists. A failed check inside the lambda leaves only the lambda, so the test goes on to the
    // checks after the call.
    auto tap = [&](int row) {
        list->tableView()->scrollToRowAtIndexPath(IndexPath(0, 4 - row), TableView::ScrollPosition::Middle);
        ChatMessageCell *cell = list->cellForRow(row);
        QVERIFY(cell);
        cell->touchesBegan(cell->containerRect().center());
        cell->touchesEnded(cell->containerRect().center());
    };

    tap(4); // position
    QVERIFY(ScreenRegistry::isScreen(m_nav->topViewController(), u"ShowPositonViewController"_s));
    auto *position = qobject_cast<PlaceholderViewController *>(m_nav->topViewController());
    QCOMPARE(position->arguments().value(u"name"_s).toString(), u"人民广场"_s);
    QCOMPARE(position->arguments().value(u"latitude"_s).toDouble(), 31.23);
    QCOMPARE(position->arguments().value(u"longitude"_s).toDouble(), 121.47);
    m_nav->popToRootViewController(false);

    tap(3); // trip at (0, 0)
    auto *trip = qobject_cast<PlaceholderViewController *>(m_nav->topViewController());
    QVERIFY(trip && trip->screenName() == u"DrivingPathViewController"_s);
    QCOMPARE(trip->arguments().value(u"vehicleObjId"_s).toString(), u"V9"_s);
    // The trip's details travel as one JSON object in the "seg" argument.
    const QJsonObject seg = ScreenRegistry::objectArgument(trip->arguments().value(u"seg"_s));
    QCOMPARE(seg.value(u"recUid"_s).toString(), u"R1"_s);
    QCOMPARE(seg.value(u"startTime"_s).toString(), u"2026-03-01 08:00:00"_s);
    m_nav->popToRootViewController(false);

    // 4102 and AMR do nothing.
    tap(1);
    tap(0);
    QVERIFY(!list->zoomView());
    QVERIFY(m_player.played.isEmpty());
    // Only the root is on the stack, so neither tap opened a screen.
    QCOMPARE(m_nav->viewControllers().size(), 1);

    // A picture zooms to the window in 0.5 s; a tap on it closes it in 0.5 s.
    tap(2);
    // QPointer turns null when the view is deleted, which the last check of this test relies on.
    QPointer<ImageView> zoom = list->zoomView();
    QVERIFY(zoom);
    // The zoom view is a child of the window, not of the list, so it can cover the whole window.
    QCOMPARE(zoom->parentWidget(), &m_window);
    QCOMPARE(zoom->alpha(), 0.0);
    m_clock.advance(ChatMessageListView::kZoomMsec);
    QCOMPARE(zoom->geometry(), m_window.rect());
    QCOMPARE(zoom->alpha(), 1.0);
    QVERIFY(list->photoView() && list->photoView()->isVisibleTo(zoom));
    QCOMPARE(list->photoView()->image().pixelColor(0, 0), QColor(Qt::green));
    emit list->photoView()->tapped();
    // The photo view is let go at once, while the zoom view around it stays until the closing
    // animation is over.
    QVERIFY(!list->photoView());
    m_clock.advance(ChatMessageListView::kZoomMsec);
    // The zoom view is deleted through a deferred delete, which has to be run before the pointer
    // can turn null.
    VelmorTest::flushDeletes();
    QVERIFY(!zoom);
}

void TestChatMessages::voicePlaybackAndProximity()
{
    const QString one = ownClip(u"one.wav"_s);
    const QString two = ownClip(u"two.wav"_s);
    add(u"[声音]"_s, false, {{u"url"_s, one}, {u"mime-type"_s, u"audio/wav"_s}, {u"duration"_s, u"2"_s}}, kStart);
    add(u"[声音]"_s, true, {{u"url"_s, two}, {u"mime-type"_s, u"audio/wav"_s}, {u"duration"_s, u"3"_s}},
        kStart.addSecs(1));
    auto list = makeList();
    // Row 1 is the older message, so this is the cell for one.wav.
    ChatMessageCell *first = list->cellForRow(1);
    ChatMessageCell *second = list->cellForRow(0);
    QVERIFY(first && second);

    first->touchesBegan(first->containerRect().center());
    first->touchesEnded(first->containerRect().center());
    QCOMPARE(m_player.played, QStringList{one});
    // The proximity sensor is watched only while a clip plays, and it is off again once the clip
    // ends.
    QVERIFY(m_sensor.monitoring);
    QCOMPARE(m_session.current, AudioSession::Category::Playback);
    QVERIFY(m_session.active);
    QVERIFY(first->voiceImageView()->isAnimating());
    QCOMPARE(first->voiceImageView()->animationImages().size(), 3);

    // At the ear: the earpiece; away: the loudspeaker.
    m_sensor.setNear(true);
    QCOMPARE(m_session.current, AudioSession::Category::PlayAndRecord);
    m_sensor.setNear(false);
    QCOMPARE(m_session.current, AudioSession::Category::Playback);

    // A second clip stops the first's sound and icon.
    second->touchesBegan(second->containerRect().center());
    second->touchesEnded(second->containerRect().center());
    QCOMPARE(m_player.stops, 1);
    QCOMPARE(m_player.played, (QStringList{one, two}));
    QVERIFY(!first->voiceImageView()->isAnimating());
    // The frames are removed as well, which returns the first icon to its still picture.
    QVERIFY(first->voiceImageView()->animationImages().isEmpty());
    QVERIFY(second->voiceImageView()->isAnimating());

    // The end of the clip: icon still, sensor off.
    m_player.finishPlaying();
    QVERIFY(!second->voiceImageView()->isAnimating());
    QVERIFY(!m_sensor.monitoring);

    // Leaving the screen stops a clip under way.
    second->touchesEnded(second->containerRect().center());
    QVERIFY(m_player.playing);
    list->stopPlaying();
    QVERIFY(!m_player.playing);
    QVERIFY(!second->voiceImageView()->isAnimating());
}

void TestChatMessages::foreignFilesAreNeverRead()
{
    // The address in a message comes from its sender, so it may name any file on the machine.
    // /etc/hosts exists on Unix systems, which means a refusal there is not just a missing file.
    add(u"[图片]"_s, false, {{u"url"_s, u"/etc/hosts"_s}, {u"mime-type"_s, u"image/png"_s}}, kStart);
    add(u"[声音]"_s, false, {{u"url"_s, u"/etc/hosts"_s}, {u"mime-type"_s, u"audio/wav"_s}}, kStart.addSecs(1));
    // A path that climbs out of the attachments folder is foreign too.
    const QString climbing = ChatAttachments::folder() + u"/../../../../etc/hosts"_s;
    add(u"[图片]"_s, false, {{u"url"_s, climbing}, {u"mime-type"_s, u"image/png"_s}}, kStart.addSecs(2));
    auto list = makeList();
    for (int row = 0; row < 3; ++row) {
        ChatMessageCell *cell = list->cellForRow(row);
        QVERIFY(cell);
        QVERIFY(cell->contentImage().isNull());
        // The tap is tried as well, as it is a second way to the file: a picture would be zoomed
        // and a voice clip played.
        cell->touchesBegan(cell->containerRect().center());
        cell->touchesEnded(cell->containerRect().center());
    }
    QVERIFY(!list->zoomView());
    QVERIFY(m_player.played.isEmpty());
    QVERIFY(!ChatAttachments::isOwnFile(climbing));
    QVERIFY(ChatAttachments::isOwnFile(ownClip(u"own.wav"_s)));
}

// A picture whose file is gone from the app's folder zooms an empty black view; a tap closes it.
void TestChatMessages::missingPictureZoomsBlack()
{
    const QString gone = ChatAttachments::folder() + u"/gone.png"_s;
    // The test only makes sense while the file is really missing.
    QVERIFY(!QFile::exists(gone));
    add(u"[图片]"_s, false, {{u"url"_s, gone}, {u"mime-type"_s, u"image/png"_s}}, kStart);
    auto list = makeList();
    ChatMessageCell *cell = list->cellForRow(0);
    QVERIFY(cell);
    cell->touchesBegan(cell->containerRect().center());
    cell->touchesEnded(cell->containerRect().center());
    QPointer<ImageView> zoom = list->zoomView();
    // Unlike a file outside the app's folders, a path inside them still opens the zoom view when
    // its file is gone.
    QVERIFY(zoom);
    m_clock.advance(ChatMessageListView::kZoomMsec);
    QCOMPARE(zoom->geometry(), m_window.rect());
    QCOMPARE(zoom->backgroundColor(), QColor(Qt::black));
    // The photo view exists with a null image, so there is still something to tap to close the
    // zoom.
    QVERIFY(list->photoView() && list->photoView()->image().isNull());
    emit list->photoView()->tapped();
    m_clock.advance(ChatMessageListView::kZoomMsec);
    VelmorTest::flushDeletes();
    QVERIFY(!zoom);
}

// The class with Q_OBJECT is defined in this .cpp, so the moc output has to be included below for
// its signals and slots to be compiled.
VELMOR_TEST_MAIN(TestChatMessages)
#include "tst_chat_messages.moc"
