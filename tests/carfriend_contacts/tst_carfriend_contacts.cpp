// The conversations and contacts pages of the chat tab bar on the chat session's own stores (in
// the test's data root): rows, badges, taps with and without a connection, deleting, an account
// change, the marquee footer against a loopback API, and the contacts' visibility and reloads.
#include "AppSettings.h"
#include "BadgeView.h"
#include "ChatMessage.h"
#include "ContactViewController.h"
#include "FakeDevices.h"
#include "ProsodyFixture.h"
#include "RosterDetailViewController.h"
#include "KZImageButton.h"
#include "ImageView.h"
#include "ConversationViewController.h"
#include "InteractionController.h"
#include "Label.h"
#include "NotificationNames.h"
#include "ScreenRegistry.h"
#include "ScreenStage.h"
#include "Session.h"
#include "Button.h"
#include "FenwoldImage.h"
#include "TestMain.h"
#include "Toast.h"
#include "XmppConversationResultsController.h"
#include "XmppJid.h"
#include "XmppRosterStorage.h"
#include "XmppvCardTempModule.h"
#include "XMPPvCardMemoryCache.h"

#include <gloox/client.h>
#include <gloox/loghandler.h>
#include <gloox/rostermanager.h>

#include <QLabel>
#include <QTest>

using namespace VelmorTest;

namespace {

// One controller serves the whole run, so its connection, archives and roster outlive a single
// test and have to be emptied in cleanup().
InteractionController &chat()
{
    return InteractionController::sharedInteractionController();
}

// The bare JID is the key for the archive and roster calls here. It is read anew on each call,
// because some tests switch the account halfway.
QString own()
{
    return XmppJid::bare(chat().myJID().bareJID());
}

// The name is read as Latin-1, so keep it to plain ASCII.
gloox::JID peer(const char *user)
{
    return XmppJid::jidWithUnescapedUser(QString::fromLatin1(user), InteractionController::resource());
}

} // namespace

// Each test gets a new stage and new fakes, but the chat controller and its stores are shared.
// Whatever a test puts into them must be removed by the test or by cleanup(), or the next one
// starts with foreign rows.
class TestCarfriendContacts : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void conversationsNewestFirstWithBadges();
    void tapAndSwipeNeedAConnection();
    void anotherAccountListsItsOwn();
    void marqueeDurations_data();
    void marqueeDurations();
    void marqueeTapShareAndFailure();
    void contactsShowOnlyMutualFriends();
    void detailAlbumStrip_data();
    void detailAlbumStrip();
    void detailWithoutvCard();
    void detailVehicles();
    void detailButtons();
    void detailRemarkOnTheServer();
    void screensFromTheRegistry_data();
    void screensFromTheRegistry();

private:
    // A message from (or, outgoing, to) `partner` archived for the own account, a minute later
    // than the previous one.
    void archive(const gloox::JID &partner, const QString &body, bool outgoing = false);
    // Returns null when the stage cannot show the screen, so callers check the result before using
    // it.
    ConversationViewController *showConversations();

    std::unique_ptr<ScreenStage> m_stage;
    std::unique_ptr<FakeHandoff> m_handoff;
    std::unique_ptr<FakeShareKit> m_share;
    // The arguments of every chat screen asked for since init(), in order; an empty list proves
    // that a tap opened nothing.
    QList<QVariantMap> m_chatScreens;
};

// The session user is set before the test body runs, so messages and roster entries are filed
// under the stage's account from the start.
void TestCarfriendContacts::init()
{
    m_stage = std::make_unique<ScreenStage>();
    m_handoff = std::make_unique<FakeHandoff>();
    m_share = std::make_unique<FakeShareKit>();
    Session::setCurrent(m_stage->user);
    m_chatScreens.clear();
    // A bare ViewController takes the chat screen's place, so the tap tests can read the arguments
    // and count the pushed controllers without the real screen's behaviour.
    ScreenRegistry::registerScreen(QStringLiteral("ChatViewController"), [this](const QVariantMap &arguments) {
        m_chatScreens << arguments;
        return new ViewController;
    });
}

// The chat controller outlives the stage, so its navigation pointer is cleared first, while the
// stage still exists. The stores are emptied next and the fakes go last.
void TestCarfriendContacts::cleanup()
{
    chat().setRootNavController(nullptr);
    chat().disconnect();
    chat().clearAllMessageArchives();
    chat().xmppRosterStorage()->replaceRoster(own(), {});
    // The contact list empties with a delay. Without the wait, the next test could still find this
    // one's conversations.
    QTRY_VERIFY(chat().xmppMessageArchivingStorage()->contacts(own()).isEmpty());
    // The fakes go in the reverse order of their creation in init(), with the stage last.
    m_share.reset();
    m_handoff.reset();
    m_stage.reset();
    // The overrides sit in a singleton, so a chat host or port set by one test would otherwise
    // decide whether the next one can connect.
    AppSettings::instance().clearOverrides();
}

// Writes straight to the store and needs no connection. Moving the clock first gives successive
// messages rising times, which the newest-first order of the list depends on.
void TestCarfriendContacts::archive(const gloox::JID &partner, const QString &body, bool outgoing)
{
    m_stage->clock.advance(60 * 1000);
    // An incoming message is addressed to the own account and names the partner as sender below;
    // an outgoing one is addressed to the partner and gets no sender here.
    ChatMessage message = ChatMessage::chatMessage(outgoing ? partner : chat().myJID(), body, false);
    if (!outgoing)
        message.setAttribute(QStringLiteral("from"), XmppJid::full(partner));
    chat().xmppMessageArchivingStorage()->archiveMessage(message, outgoing, chat().myJID());
}

// The navigation is handed over only after the screen is shown; taps push the chat screen on it.
// It belongs to the stage, which is why cleanup() takes it back.
ConversationViewController *TestCarfriendContacts::showConversations()
{
    auto *screen = new ConversationViewController;
    if (!m_stage->show(screen))
        return nullptr;
    chat().setRootNavController(m_stage->nav);
    return screen;
}

// Three messages make two rows. Bob's two incoming ones count as unread, while the outgoing one to
// Carol does not, so her row starts without a badge.
void TestCarfriendContacts::conversationsNewestFirstWithBadges()
{
    archive(peer("bob"), QStringLiteral("b1"));
    archive(peer("carol"), QStringLiteral("[图片]"), true);
    archive(peer("bob"), QStringLiteral("b2"));
    ConversationViewController *screen = showConversations();
    QVERIFY(screen);
    // The list follows the archive with a delay, hence the polling instead of a plain comparison.
    QTRY_COMPARE(screen->tableView()->numberOfRowsInSection(0), 2);
    const QRect list = screen->tableView()->geometry();
    QCOMPARE(list.y(), 0); // the view already lies under the navigation bar
    // The marquee footer, once a notice has arrived, takes its height off the list.
    const auto *footer = screen->view()->findChild<QWidget *>(QStringLiteral("marqueeFooter"));
    QVERIFY(footer);
    QCOMPARE(list.height(), screen->view()->height() - 40 - (footer->isVisible() ? footer->height() : 0));

    // Fetches the cell anew on each call, since a reload may replace it; a cell kept from before
    // could show old texts. Gives the non-empty label texts and the badge text.
    auto rowTexts = [&](int row) {
        TableViewCell *cell = screen->tableView()->cellForRowAtIndexPath(IndexPath(0, row));
        QStringList texts;
        for (const Label *label : cell->findChildren<Label *>())
            if (!label->text().isEmpty())
                texts << label->text();
        return std::make_pair(texts, cell->findChild<BadgeView *>()->text());
    };
    // The head picture: round, filled keeping its aspect.
    const auto *head = screen->tableView()->cellForRowAtIndexPath(IndexPath(0, 0))->findChild<ImageView *>(
        QStringLiteral("conversationHead"));
    QVERIFY(head);
    QCOMPARE(head->geometry(), QRect(10, 10, 46, 46));
    // Half of the 46-point side, which turns the square into a circle.
    QCOMPARE(head->cornerRadius(), 23.0);
    QCOMPARE(head->contentMode(), ImageView::ContentMode::ScaleAspectFill);

    // Bob wrote last: first row, badge 2; Carol's row has no badge.
    QTRY_COMPARE(rowTexts(0).second, QStringLiteral("2"));
    QVERIFY(rowTexts(0).first.contains(QStringLiteral("b2")));
    QVERIFY(rowTexts(0).first.contains(QStringLiteral("bob")));
    QVERIFY(rowTexts(1).first.contains(QStringLiteral("[图片]")));
    QCOMPARE(rowTexts(1).second, QString());

    // A new message reloads the list.
    archive(peer("carol"), QStringLiteral("c2"));
    // Carol's incoming message is now the newest and moves her to row 0. Her badge is 1, not 2, as
    // the earlier outgoing message does not count.
    QTRY_VERIFY(rowTexts(0).first.contains(QStringLiteral("c2")));
    QTRY_COMPARE(rowTexts(0).second, QStringLiteral("1"));
}

// Runs the same tap and swipe twice: first with an empty host, where no connection can start and
// the data must stay as it is, then with a host and port, where starting the attempt is enough.
void TestCarfriendContacts::tapAndSwipeNeedAConnection()
{
    archive(peer("bob"), QStringLiteral("b1"));
    archive(peer("bob"), QStringLiteral("b2"));
    ConversationViewController *screen = showConversations();
    QVERIFY(screen);
    QTRY_COMPARE(screen->tableView()->numberOfRowsInSection(0), 1);
    QTRY_COMPARE(chat().xmppMessageArchivingStorage()->contacts(own()).first()->unreadMessages(), 2);

    // No connection can start: the toast at the bottom for 3 s, nothing else.
    AppSettings::instance().setOverride(QStringLiteral("chat/host"), QString());
    // The delegate methods are called directly, so the test covers what a tap or swipe does, not
    // how the table recognises it.
    screen->tableViewDidSelectRowAtIndexPath(screen->tableView(), IndexPath(0, 0));
    QCOMPARE(toastTexts(screen->view()), QStringList{QStringLiteral("连接中...")});
    Toast *toast = Toast::visibleToasts(screen->view()).first();
    QVERIFY(toast->isAtBottom());
    // QRect::bottom() is y + height - 1, so the 1 is added back to get the true lower edge.
    QCOMPARE(toast->geometry().bottom() + 1, screen->view()->height() - Toast::bottomMargin);
    screen->tableViewCommitEditingStyleForRowAtIndexPath(screen->tableView(), TableViewCell::EditingStyle::Delete,
                                                        IndexPath(0, 0));
    QVERIFY(m_chatScreens.isEmpty());
    // Neither the tap nor the swipe may touch the store: the conversation is still there with both
    // messages unread.
    QCOMPARE(chat().xmppMessageArchivingStorage()->contacts(own()).first()->unreadMessages(), 2);
    // Tap and swipe each left a toast at the same clock time. Both are there after 2.9 s and gone
    // after 3.1 s, on either side of the 3 s limit.
    m_stage->clock.advance(2900);
    QCOMPARE(toastTexts(screen->view()).size(), 2);
    m_stage->clock.advance(200);
    QTRY_COMPARE(toastTexts(screen->view()).size(), 0);

    // A connection can start: unread 0, the chat screen pushed on the chat navigation.
    AppSettings::instance().setOverride(QStringLiteral("chat/host"), QStringLiteral("127.0.0.1"));
    // Nothing has to answer on this port. The screen only asks whether a connection can be
    // started, so the tap goes through without a server.
    AppSettings::instance().setOverride(QStringLiteral("chat/port"), 1);
    screen->tableViewDidSelectRowAtIndexPath(screen->tableView(), IndexPath(0, 0));
    QCOMPARE(m_chatScreens.size(), 1);
    QCOMPARE(m_chatScreens.first().value(QStringLiteral("jid")).toString(), XmppJid::bare(peer("bob").bareJID()));
    // The conversation list and the chat screen pushed on top of it.
    QCOMPARE(m_stage->nav->viewControllers().size(), 2);
    QTRY_COMPARE(chat().xmppMessageArchivingStorage()->contacts(own()).first()->unreadMessages(), 0);

    // The swipe deletes the conversation; a later message starts a new row.
    screen->tableViewCommitEditingStyleForRowAtIndexPath(screen->tableView(), TableViewCell::EditingStyle::Delete,
                                                        IndexPath(0, 0));
    QTRY_COMPARE(screen->tableView()->numberOfRowsInSection(0), 0);
    // The swipe must remove the stored messages too, not just the row; otherwise the later message
    // would bring the old ones back with it.
    QCOMPARE(chat().xmppMessageArchivingStorage()->countMessages({own(), XmppJid::bare(peer("bob").bareJID())}), 0);
    archive(peer("bob"), QStringLiteral("b3"));
    QTRY_COMPARE(screen->tableView()->numberOfRowsInSection(0), 1);
}

// Switches the account under a screen that is already open. It has to drop the first account's
// rows and then follow the archive of the second.
void TestCarfriendContacts::anotherAccountListsItsOwn()
{
    archive(peer("bob"), QStringLiteral("to wanglei88"));
    ConversationViewController *screen = showConversations();
    QVERIFY(screen);
    QTRY_COMPARE(screen->tableView()->numberOfRowsInSection(0), 1);
    // Kept to prove that the screen's own JID changes, not just the one the chat controller
    // reports.
    const QString first = screen->bareJID();

    auto other = std::make_shared<UserData>();
    other->setUserName(QStringLiteral("zhangsan"));
    Session::setCurrent(other);
    // The stream now stands for the other account (its connection need not succeed).
    AppSettings::instance().setOverride(QStringLiteral("chat/host"), QStringLiteral("127.0.0.1"));
    AppSettings::instance().setOverride(QStringLiteral("chat/port"), 1);
    chat().disconnect();
    // True means only that the attempt has begun, so the login notification is posted by hand on
    // the next line.
    QVERIFY(chat().connect());
    NotificationCenter::defaultCenter().post(QString(NotificationName::interaction_LoginSuccessed));
    QVERIFY(screen->bareJID() != first);
    QCOMPARE(screen->bareJID(), own());
    // Compared without polling: the old row must be gone as soon as the notification has been
    // handled. Bob's message is filed under the first account and must not show here.
    QCOMPARE(screen->tableView()->numberOfRowsInSection(0), 0);
    archive(peer("carol"), QStringLiteral("to zhangsan"));
    QTRY_COMPARE(screen->tableView()->numberOfRowsInSection(0), 1);
    // Puts the stage's user back and restarts the stream, so that own() in cleanup() names the
    // usual account again and not the second one.
    chat().clearAllMessageArchives();
    Session::setCurrent(m_stage->user);
    chat().disconnect();
    QVERIFY(chat().connect());
}

// The expected values fit whole-number division of the text length, taken as at least 35, by the
// frequency without its decimals: 40 / 4 = 10, 35 / 4 = 8, 35 / 10 = 3. With 4.5 the result stays
// 10, where a true division would give 8.9.
void TestCarfriendContacts::marqueeDurations_data()
{
    QTest::addColumn<int>("characters");
    QTest::addColumn<QString>("frequency");
    QTest::addColumn<int>("seconds");
    QTest::newRow("40 at 4") << 40 << "4" << 10;
    QTest::newRow("40 at 4.0") << 40 << "4.0" << 10;
    QTest::newRow("40 at 4.5") << 40 << "4.5" << 10;
    QTest::newRow("20 at 4") << 20 << "4" << 8;
    QTest::newRow("20 at 10") << 20 << "10" << 3;
    // 35 / 100 gives 0 in whole numbers, which would leave the marquee no time to run; 5 seconds
    // are expected instead.
    QTest::newRow("zero result") << 20 << "100" << 5;
    // A frequency of 0 cannot divide. Here and in the row without a frequency the result is 35, as
    // if the frequency were 1.
    QTest::newRow("20 at 0") << 20 << "0" << 35;
    QTest::newRow("20, none") << 20 << "" << 35;
}

void TestCarfriendContacts::marqueeDurations()
{
    QFETCH(int, characters);
    QFETCH(QString, frequency);
    QFETCH(int, seconds);
    QJsonObject detail{{QStringLiteral("marqueeContent"), QString(characters, QLatin1Char('x'))},
                       {QStringLiteral("marqueeUrl"), QStringLiteral("https://notice.test/a")},
                       {QStringLiteral("marqueeId"), QStringLiteral("77")}};
    // An empty frequency leaves the key out, so the last row covers a notice without the field
    // rather than one with an empty value.
    if (!frequency.isEmpty())
        detail.insert(QStringLiteral("marqueeFrequency"), frequency);
    // The reply has to be in place before the screen is shown, because showing it already asks for
    // the notice.
    m_stage->api.replyForCmd(QStringLiteral("marqueeInfo"),
                             FakeReply::json(QJsonObject{{QStringLiteral("result"), 0}, {QStringLiteral("detail"), detail}}));
    ConversationViewController *screen = showConversations();
    QVERIFY(screen);
    QCOMPARE(screen->view()->width(), 320);
    // The footer appears only once the reply has arrived, and the duration belongs to that notice,
    // so wait for it before reading any number.
    QTRY_VERIFY(screen->backgroundView()->isVisible());
    QCOMPARE(screen->marqueeDurationSeconds(), seconds);
    QCOMPARE(screen->tableView()->height(), screen->view()->height() - 40 - 30);
    // The footer starts right below the list, without gap or overlap; the 1 makes up for
    // QRect::bottom() naming the last row inside.
    QCOMPARE(screen->backgroundView()->geometry(), QRect(0, screen->tableView()->geometry().bottom() + 1, 320, 30));
}

// The notice carries a javascript: address. A tap must still be reported to the API but must not
// hand the address to the system, while sharing passes it on as plain text.
void TestCarfriendContacts::marqueeTapShareAndFailure()
{
    const QJsonObject detail{{QStringLiteral("marqueeContent"), QStringLiteral("通知")},
                             {QStringLiteral("marqueeUrl"), QStringLiteral("javascript:alert(1)")},
                             {QStringLiteral("marqueeFrequency"), QStringLiteral("4")},
                             {QStringLiteral("marqueeId"), QStringLiteral("m9")}};
    m_stage->api.replyForCmd(QStringLiteral("marqueeInfo"),
                             FakeReply::json(QJsonObject{{QStringLiteral("result"), 0}, {QStringLiteral("detail"), detail}}));
    ConversationViewController *screen = showConversations();
    QVERIFY(screen);
    QTRY_VERIFY(screen->backgroundView()->isVisible());
    QCOMPARE(screen->labelShow()->text(), QStringLiteral("通知"));

    screen->singleTapAction();
    // The notice request is the first and the click report the second. Waiting for both matters,
    // as first() on the next line needs a non-empty list.
    QVERIFY(m_stage->api.waitForRequests(2, 5000));
    const QJsonObject params = m_stage->api.requestsForCmd(QStringLiteral("clickStatistics")).first().params();
    QCOMPARE(params.value("cmdName").toString(), QStringLiteral("marqueeInfo"));
    // The id comes from the notice's marqueeId, which ties the click to the notice that was on
    // show.
    QCOMPARE(params.value("uniqueId").toString(), QStringLiteral("m9"));
    QCOMPARE(params.value("userId").toString(), QStringLiteral("100238"));
    QVERIFY(m_handoff->openedUrls().isEmpty());

    screen->share();
    QCOMPARE(m_share->sheets.size(), 1);
    // One item holding text and address on two lines, not two separate items.
    QCOMPARE(m_share->sheets.first(), QVariantList{QStringLiteral("通知\njavascript:alert(1)")});

    // A failed notice request takes the footer away and gives the list its full height.
    m_stage->api.replyForCmd(QStringLiteral("marqueeInfo"), FakeReply::html(500));
    // Asks again on the open screen, with the footer already visible, so the check below proves
    // that a failure hides it and not merely that it never appeared.
    screen->getData();
    QTRY_VERIFY(!screen->backgroundView()->isVisible());
    QCOMPARE(screen->tableView()->height(), screen->view()->height() - 40);
}

// The three entries are stored out of order and come back as Amy, pat@x, zoe@x. Row numbers in the
// rest of the test rely on that order.
void TestCarfriendContacts::contactsShowOnlyMutualFriends()
{
    XmppRosterStorage *roster = chat().xmppRosterStorage();
    roster->putUser(own(), {QStringLiteral("zoe@x"), QString(), QStringLiteral("zoe@x"), QStringLiteral("both")});
    roster->putUser(own(), {QStringLiteral("amy@x"), QStringLiteral("Amy"), QStringLiteral("Amy"), QStringLiteral("both")});
    roster->putUser(own(), {QStringLiteral("pat@x"), QString(), QStringLiteral("pat@x"), QStringLiteral("to")});
    auto *screen = new ContactViewController;
    QVERIFY(m_stage->show(screen));
    chat().setRootNavController(m_stage->nav);
    TableView *table = screen->tableView();
    QCOMPARE(table->geometry(), QRect(0, 0, 320, screen->view()->height() - 40));
    // The one-sided entry is still counted as a row and is hidden by a height of 0 further down.
    // Row indexes therefore match the fetched list, including its hidden entries.
    QCOMPARE(table->numberOfRowsInSection(0), 3);
    QCOMPARE(screen->fetchedObjects().first().displayName, QStringLiteral("Amy"));
    QList<qreal> heights;
    for (int row = 0; row < 3; ++row)
        heights << table->rectForRowAtIndexPath(IndexPath(0, row)).height();
    QCOMPARE(heights, (QList<qreal>{66, 0, 66}));
    // The default head fills the 46-point circle as the button's background.
    auto *head = table->cellForRowAtIndexPath(IndexPath(0, 0))->findChild<Button *>(QStringLiteral("contactHead"));
    QVERIFY(head);
    QCOMPARE(head->backgroundImageForState(Button::Normal).toImage(),
             Fenwold::Image::pixmapNamed(QStringLiteral("male_default_head_img")).toImage());
    QVERIFY(head->imageForState(Button::Normal).isNull());

    // A roster change reloads; so does a friend's vCard.
    roster->putUser(own(), {QStringLiteral("pat@x"), QString(), QStringLiteral("pat@x"), QStringLiteral("both")});
    // The same JID is replaced, not added, so Pat stays in row 1 and only the height changes from
    // 0 to 66.
    QCOMPARE(table->rectForRowAtIndexPath(IndexPath(0, 1)).height(), 66.0);
    // Looks the cell up on each call, so that it reads the row as it is after a reload.
    auto signatureOf = [&](int row) {
        TableViewCell *cell = table->cellForRowAtIndexPath(IndexPath(0, row));
        QStringList texts;
        for (const Label *label : cell->findChildren<Label *>())
            texts << label->text();
        return texts;
    };
    XMPPvCardTemp vCard = XMPPvCardTemp::vCardTemp();
    vCard.setSignature(QStringLiteral("hi from zoe"));
    // Filling the cache alone must not change the row. It is the arrival signal, sent by hand
    // below, that makes the list read the new signature.
    XMPPvCardMemoryCache::sharedXMPPvCardMemoryCache().updateCacheWithJID(gloox::JID("zoe@x"), vCard);
    QVERIFY(!signatureOf(2).contains(QStringLiteral("hi from zoe")));
    emit chat().xmppvCardTempModule()->vCardArrived(gloox::JID("zoe@x"), vCard);
    QVERIFY(signatureOf(2).contains(QStringLiteral("hi from zoe")));

    // A row opens the chat screen.
    screen->tableViewDidSelectRowAtIndexPath(table, IndexPath(0, 0));
    QCOMPARE(m_chatScreens.size(), 1);
    // Amy has a nickname, yet the chat screen is given her JID; the name is for display only.
    QCOMPARE(m_chatScreens.first().value(QStringLiteral("jid")).toString(), QStringLiteral("amy@x"));
}

namespace {

// Gender 2 is the value the detail page shows as 女. The addresses point at the loopback host, so
// no picture is fetched from outside. The signature goes into the XML unescaped, so it must not
// contain markup characters.
XMPPvCardTemp vCardWith(int photos, int vehicles, const QString &signature = QString())
{
    QString xml = QStringLiteral("<vCard xmlns='vcard-temp'><NICKNAME>Amy</NICKNAME><GENDER>2</GENDER>");
    // The element is left out when there is no signature, instead of being written empty.
    if (!signature.isEmpty())
        xml += QStringLiteral("<SIGNATURE>%1</SIGNATURE>").arg(signature);
    xml += QStringLiteral("<ALBUM>");
    // A single arg() call fills both %1 marks, so a picture and its thumbnail carry the same
    // number.
    for (int i = 0; i < photos; ++i)
        xml += QStringLiteral("<PHOTO><URL>http://127.0.0.1:1/%1.jpg</URL><THUMBNAIL>http://127.0.0.1:1/t%1.jpg</THUMBNAIL></PHOTO>").arg(i);
    xml += QStringLiteral("</ALBUM><VEHICLES>");
    for (int i = 0; i < vehicles; ++i)
        xml += QStringLiteral("<V><LPNO>沪A0000%1</LPNO><L_P>/logo%1.png</L_P></V>").arg(i);
    xml += QStringLiteral("</VEHICLES></vCard>");
    return XMPPvCardTemp::vCardTempFromXml(xml);
}

// Reads the four detail rows in order: nickname, gender, signature, vehicles. The first label of a
// cell is its title and the second its value; a cell with just a title gives an empty string, so
// the result has four entries either way.
QStringList rowValues(TableView *table)
{
    QStringList values;
    for (int row = 0; row < 4; ++row) {
        const QList<Label *> labels = table->cellForRowAtIndexPath(IndexPath(0, row))->findChildren<Label *>();
        values << (labels.size() > 1 ? labels.at(1)->text() : QString());
    }
    return values;
}

} // namespace

// Five thumbnails fit in a row, so the sixth raises the strip from 62 to 118. Two rows are the
// limit: of eleven pictures ten are shown. Without pictures one row remains for the default head.
void TestCarfriendContacts::detailAlbumStrip_data()
{
    QTest::addColumn<int>("photos");
    QTest::addColumn<int>("strip");
    QTest::addColumn<int>("thumbs");
    QTest::newRow("none") << 0 << 62 << 0;
    QTest::newRow("five") << 5 << 62 << 5;
    QTest::newRow("six") << 6 << 118 << 6;
    QTest::newRow("eleven") << 11 << 118 << 10;
}

void TestCarfriendContacts::detailAlbumStrip()
{
    QFETCH(int, photos);
    QFETCH(int, strip);
    QFETCH(int, thumbs);
    auto *screen = new RosterDetailViewController(peer("amy"), vCardWith(photos, 0));
    QVERIFY(m_stage->show(screen));
    // The height is already right before the delay has run out, so the page does not jump when the
    // thumbnails appear.
    QCOMPARE(screen->headView()->height(), strip);
    // The thumbnails are built by a timer on the stage's clock; without this step there would be
    // no buttons to find.
    m_stage->clock.advance(RosterDetailViewController::kPhotoDelayMsec);
    const QList<KZImageButton *> buttons = screen->headView()->findChildren<KZImageButton *>();
    QCOMPARE(buttons.size(), thumbs);
    QCOMPARE(screen->headView()->findChild<ImageView *>(QStringLiteral("defaultHead")) != nullptr, photos == 0);
    if (thumbs >= 6) {
        // Index 5 opens the second row: back at x = 5, with y = 5 + 50 + 5 = 60. Index 4 ends the
        // first row at x = 5 + 4 * 60 = 245.
        QCOMPARE(buttons.at(5)->geometry(), QRect(5, 60, 50, 50));
        QCOMPARE(buttons.at(4)->geometry(), QRect(245, 5, 50, 50));
    }
    // A thumbnail fills its 50-point button keeping its aspect: a wide picture is cropped to its
    // middle (red here, green and blue at its ends), a small one is enlarged.
    if (thumbs > 0) {
        // At 100 x 50 the picture already has the button's height, so filling crops 25 columns on
        // either side, exactly the green and blue ones. Squeezing it in would leave those colours
        // at the edges.
        QImage wide(100, 50, QImage::Format_RGB32);
        wide.fill(Qt::red);
        for (int y = 0; y < 50; ++y) {
            for (int x = 0; x < 25; ++x) {
                wide.setPixelColor(x, y, Qt::green);
                wide.setPixelColor(99 - x, y, Qt::blue);
            }
        }
        // Filling enlarges it ten times to 100 x 50. Drawn at its own size it would miss the
        // sampled points.
        QImage small(10, 5, QImage::Format_RGB32);
        small.fill(Qt::red);
        for (const QImage &picture : {wide, small}) {
            const QSize size = picture.size();
            buttons.at(0)->setImage(QPixmap::fromImage(picture), Button::Normal);
            const QImage shot = buttons.at(0)->grab().toImage();
            // One point close to the middle of each edge: left and right reveal a wrong crop, top
            // and bottom reveal empty bars.
            for (const QPoint at : {QPoint(2, 25), QPoint(47, 25), QPoint(25, 2), QPoint(25, 47)}) {
                // The grab is in device pixels, so the points are scaled up on a high-density
                // screen.
                const QColor c = shot.pixelColor(at * shot.devicePixelRatio());
                // The limits leave room for slight colour shifts from scaling while still telling
                // red from green, blue and a light background.
                QVERIFY2(c.red() > 200 && c.green() < 60 && c.blue() < 60,
                         qPrintable(QStringLiteral("%1x%2 at (%3, %4): %5").arg(size.width()).arg(size.height())
                                        .arg(at.x()).arg(at.y()).arg(c.name())));
            }
        }
    }
    // a click on a thumbnail where it shows opens the album at that picture
    if (thumbs > 0) {
        QVERIFY(tapWhereItIs(&m_stage->window, buttons.at(0)));
        QCOMPARE(m_stage->topName(), QStringLiteral("ShowAlbumViewController"));
    }
}

// With no vCard the title falls back to the user part of the JID, gender and vehicles show fixed
// texts, and nickname and signature stay empty.
void TestCarfriendContacts::detailWithoutvCard()
{
    auto *screen = new RosterDetailViewController(peer("nobody"));
    QVERIFY(m_stage->show(screen));
    QCOMPARE(screen->title(), QStringLiteral("nobody"));
    QCOMPARE(rowValues(screen->tableView()),
             (QStringList{QString(), QStringLiteral("未知"), QString(), QStringLiteral("该用户没有车辆")}));
    QCOMPARE(screen->signatureHight(), 44);
    QCOMPARE(screen->headView()->height(), 62);
    m_stage->clock.advance(RosterDetailViewController::kPhotoDelayMsec);
    QVERIFY(screen->headView()->findChild<ImageView *>(QStringLiteral("defaultHead")));
}

// One vehicle fits into the row itself, so there is no arrow and a tap does nothing. From two on,
// the row gets the arrow and a tap opens the list.
void TestCarfriendContacts::detailVehicles()
{
    auto *one = new RosterDetailViewController(peer("amy"), vCardWith(0, 1, QStringLiteral("一行签名")));
    QVERIFY(m_stage->show(one));
    chat().setRootNavController(m_stage->nav);
    QCOMPARE(rowValues(one->tableView()), (QStringList{QStringLiteral("Amy"), QStringLiteral("女"),
                                                       QStringLiteral("一行签名"), QStringLiteral("沪A00000")}));
    TableViewCell *row = one->tableView()->cellForRowAtIndexPath(IndexPath(0, 3));
    QCOMPARE(row->accessoryType(), TableViewCell::AccessoryType::None);
    one->tableViewDidSelectRowAtIndexPath(one->tableView(), IndexPath(0, 3));
    // Still just the detail page: the tap pushed nothing.
    QCOMPARE(m_stage->nav->viewControllers().size(), 1);

    auto *two = new RosterDetailViewController(peer("amy"), vCardWith(0, 2));
    m_stage->nav->pushViewController(two, false);
    // The view is built after the push, so wait for the table before asking it for a cell.
    QTRY_VERIFY(two->tableView());
    row = two->tableView()->cellForRowAtIndexPath(IndexPath(0, 3));
    QCOMPARE(row->accessoryType(), TableViewCell::AccessoryType::DisclosureIndicator);
    two->tableViewDidSelectRowAtIndexPath(two->tableView(), IndexPath(0, 3));
    // The two detail pages and the vehicle list on top.
    QTRY_COMPARE(m_stage->nav->viewControllers().size(), 3);
    auto *list = qobject_cast<ShowUserVehcilesViewController *>(m_stage->nav->viewControllers().last());
    QVERIFY(list);
    QTRY_VERIFY(list->vehcileTableView());
    QCOMPARE(list->vehcileTableView()->numberOfRowsInSection(0), 2);
}

void TestCarfriendContacts::detailButtons()
{
    // A car friend opened from the chat: no send button, the friend button 20 under the table.
    chat().xmppRosterStorage()->putUser(own(), {XmppJid::bare(peer("amy").bareJID()), QStringLiteral("小A"),
                                                QStringLiteral("小A"), QStringLiteral("both")});
    auto *screen = new RosterDetailViewController(peer("amy"), vCardWith(0, 0));
    // Set before the page is pushed, as the buttons depend on where the page was opened from.
    screen->setIsFromChatView(true);
    // A page beneath the detail is needed, so that deleting the friend has something to go back
    // to.
    auto *root = new ViewController;
    QVERIFY(m_stage->show(root));
    m_stage->nav->pushViewController(screen, false);
    QTRY_VERIFY(screen->friendlyButton());
    // The roster's name wins over the vCard's nickname, which is Amy.
    QCOMPARE(screen->title(), QStringLiteral("小A"));
    QVERIFY(screen->nickNameTextField());
    QCOMPARE(screen->nickNameTextField()->text(), QStringLiteral("小A"));
    QCOMPARE(screen->nickNameTextField()->textColor(), QColor(0x55, 0x55, 0x55));
    // A click on the remark strip's caption puts the cursor into the field.
    auto *remark = screen->view()->findChild<ImageView *>(QStringLiteral("remarkPanel"));
    QVERIFY(remark);
    // The field must start without focus, or the check after the click would prove nothing.
    QVERIFY(!screen->nickNameTextField()->hasFocus());
    // The clear button shows while editing only.
    QVERIFY(!screen->nickNameTextField()->isClearButtonEnabled());
    QTest::mouseClick(remark, Qt::LeftButton, {}, QPoint(20, 22));
    QTRY_VERIFY(screen->nickNameTextField()->hasFocus());
    QVERIFY(screen->nickNameTextField()->isClearButtonEnabled());
    // Rows: centred titles on their frame stretched between caps of 100 and 20.
    for (int row = 0; row < 4; ++row) {
        TableViewCell *cell = screen->tableView()->cellForRowAtIndexPath(IndexPath(0, row));
        QVERIFY(cell);
        auto *frame = cell->contentView()->findChild<ImageView *>(QStringLiteral("rowBackground"));
        QVERIFY(frame);
        QVERIFY(frame->stretchable().isStretchable());
        QCOMPARE(frame->stretchable().capInsets().left, 100.0);
        QCOMPARE(frame->stretchable().capInsets().top, 20.0);
        // Only direct children count, so that the first label found is the row's title and not one
        // nested in another view.
        const QList<Label *> labels = cell->contentView()->findChildren<Label *>(Qt::FindDirectChildrenOnly);
        QVERIFY(!labels.isEmpty());
        QCOMPARE(labels.first()->textAlignment(), Qt::Alignment(Qt::AlignHCenter));
    }
    // a click into the remark field where it shows puts the cursor there
    QVERIFY(tapWhereItIs(&m_stage->window, screen->nickNameTextField()));
    QTRY_VERIFY(screen->nickNameTextField()->hasFocus());
    // Opened from the chat the button exists but is hidden; on the own detail further down it is
    // not created at all.
    QVERIFY(!screen->sendMessageButton()->isVisible());
    // Both frames are taken in the scroll view's content coordinates. QRectF::bottom() is the true
    // lower edge, so here no 1 is added.
    const QRectF table = screen->scrollView()->contentFrame(screen->tableView());
    QCOMPARE(screen->scrollView()->contentFrame(screen->friendlyButton()).y(), table.bottom() + 20);
    QCOMPARE(screen->friendlyButton()->titleForState(0), QStringLiteral("删除车友"));

    // "删除" after "确定删除 小A ？" closes the screen.
    screen->cancelFriend();
    AlertView *alert = visibleAlert(&m_stage->window);
    QVERIFY(alert);
    QCOMPARE(alert->message(), QStringLiteral("确定删除 小A ？"));
    QCOMPARE(alert->buttonTitleAtIndex(1), QStringLiteral("删除"));
    // Confirming returns to the empty root page, which leaves one controller on the stack.
    alert->clickButtonAtIndex(1);
    QTRY_COMPARE(m_stage->nav->viewControllers().size(), 1);

    // The own detail has no buttons.
    auto *self = new RosterDetailViewController(chat().myJID(), vCardWith(0, 0));
    m_stage->nav->pushViewController(self, false);
    QTRY_VERIFY(self->tableView());
    QVERIFY(!self->sendMessageButton() && !self->friendlyButton());
    QVERIFY(self->scrollView()->contentSize().height() >= self->view()->height());
}

namespace {

// Counts the roster sets a client writes.
class RosterSets : public gloox::LogHandler
{
public:
    void handleLog(gloox::LogLevel, gloox::LogArea area, const std::string &message) override
    {
        // Matches on the raw stanza text, with the attribute in single quotes as gloox writes it.
        // Both parts must be in the same message, so roster queries and other sets are not
        // counted.
        if (area == gloox::LogAreaXmlOutgoing && message.find("jabber:iq:roster") != std::string::npos
            && message.find("type='set'") != std::string::npos)
            ++count;
    }
    int count = 0;
};

} // namespace

// Runs against a real Prosody server, so logins and roster changes are awaited in real time. The
// title retry still runs on the stage's clock, which is why the wait for the new title moves that
// clock at each poll.
void TestCarfriendContacts::detailRemarkOnTheServer()
{
    ProsodyFixture server;
    QString why;
    // If the server cannot start, the test fails here with the reason instead of running into the
    // login timeout.
    QVERIFY2(server.start(&why), qPrintable(why));
    server.applySettings();
    FakeReachability reachability;
    reachability.setReachable(true);
    FakePushService push;
    auto alice = std::make_shared<UserData>();
    alice->setUserName(QStringLiteral("alice"));
    // The session changes before the stream is closed and reopened, so that the new login is made
    // as alice.
    Session::setCurrent(alice);
    chat().disconnect();
    chat().doLogin();
    QTRY_VERIFY_WITH_TIMEOUT(chat().isConnected(), 10000);
    const gloox::JID bob = XmppJid::jidWithUnescapedUser(QStringLiteral("bob"));
    chat().addUser(bob, QString());
    // The item must exist before the rename: the checks below read its name through the returned
    // pointer.
    QTRY_VERIFY_WITH_TIMEOUT(chat().xmppRoster()->getRosterItem(bob.bareJID()), 10000);
    // Bob counts as a car friend here.
    chat().xmppRosterStorage()->putUser(own(), {XmppJid::bare(bob), QString(), XmppJid::bare(bob), QStringLiteral("both")});
    // Registered only after Bob was added, so the roster set from adding him is not counted and
    // the first one seen is the rename.
    RosterSets sets;
    chat().xmppStream()->client()->logInstance().registerLogHandler(gloox::LogLevelDebug, gloox::LogAreaXmlOutgoing, &sets);

    auto *screen = new RosterDetailViewController(bob, vCardWith(0, 0));
    QVERIFY(m_stage->show(screen));
    QCOMPARE(screen->title(), QStringLiteral("Amy")); // the vCard's nickname
    // The blanks and the line break around the name must be trimmed before it is sent.
    screen->nickNameTextField()->setText(QStringLiteral("  小B \n"));
    // Ending the edit is what saves the remark; setting the text alone sends nothing.
    screen->textFieldDidEndEditing(screen->nickNameTextField());
    QTRY_COMPARE_WITH_TIMEOUT(QString::fromStdString(chat().xmppRoster()->getRosterItem(bob.bareJID())->name()),
                              QStringLiteral("小B"), 10000);
    QCOMPARE(sets.count, 1);
    // The title follows once the roster has the remark.
    QTRY_VERIFY_WITH_TIMEOUT((m_stage->clock.advance(RosterDetailViewController::kTitleRetryMsec),
                              screen->title() == QStringLiteral("小B")),
                             10000);
    // The saved remark becomes the value that the next edit is compared with.
    QCOMPARE(screen->oldTitle(), QStringLiteral("小B"));

    // Ending the edit unchanged sends nothing.
    screen->nickNameTextField()->setText(QStringLiteral("小B "));
    // Once trimmed, the text equals the saved remark, so no further set may go out.
    screen->textFieldDidEndEditing(screen->nickNameTextField());
    // That nothing is sent cannot be polled for, so the test gives an unwanted set 300 ms to show
    // up.
    QTest::qWait(300);
    QCOMPARE(sets.count, 1);
    chat().removeUser(bob);
    // The removal needs the connection, so wait until the item has gone before closing the stream.
    QTRY_VERIFY_WITH_TIMEOUT(!chat().xmppRoster()->getRosterItem(bob.bareJID()), 10000);
    chat().disconnect();
}

void TestCarfriendContacts::screensFromTheRegistry_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("conversations") << "ConversationViewController";
    QTest::newRow("contacts") << "ContactViewController";
    QTest::newRow("detail") << "RosterDetailViewController";
    QTest::newRow("vehicles") << "ShowUserVehcilesViewController";
}

// Creates each page by name, as code without access to its class would, and shows it.
void TestCarfriendContacts::screensFromTheRegistry()
{
    QFETCH(QString, name);
    QVERIFY(ScreenRegistry::isRegistered(name));
    ViewController *screen = ScreenRegistry::create(name, {{QStringLiteral("jid"), QStringLiteral("amy@x")}});
    // A placeholder would also show without trouble, so it is ruled out explicitly.
    QVERIFY(!qobject_cast<PlaceholderViewController *>(screen));
    QVERIFY(m_stage->show(screen));
    QVERIFY(screen->view()->isVisible());
}

VELMOR_TEST_MAIN(TestCarfriendContacts)
#include "tst_carfriend_contacts.moc"
