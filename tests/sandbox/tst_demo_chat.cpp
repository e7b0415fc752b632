// The demo's chat: the sandbox, started as scripts/run starts it, runs a chat server with the demo
// account and its two car friends in each other's contacts. The app's chat session logs in with the
// demo account, lists both friends and sends one a message that arrives; the server stops with the
// sandbox.
#include "AppSettings.h"
#include "AppWindow.h"
#include "ChatPeer.h"
#include "FakeDevices.h"
#include "FakeKits.h"
#include "InteractionController.h"
#include "ProsodyFixture.h"
#include "SandboxRun.h"
#include "Session.h"
#include "TestMain.h"
#include "UserData.h"
#include "XmppJid.h"
#include "XmppRosterStorage.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace {

struct ChatAccount
{
    QString userName;
    QString password;
    QString nickName;
};

// The demo chat accounts of the sandbox's data (the demo account first).
QList<ChatAccount> chatAccounts()
{
    QFile file(QStringLiteral(VELMOR_SOURCE_DIR "/tools/sandbox-api/data/chat.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<ChatAccount> accounts;
    for (const QJsonValue &v : QJsonDocument::fromJson(file.readAll()).object().value(u"accounts"_s).toArray()) {
        const QJsonObject o = v.toObject();
        accounts.append({o.value(u"userName"_s).toString(), o.value(u"password"_s).toString(), o.value(u"nickName"_s).toString()});
    }
    return accounts;
}

} // namespace

class TestDemoChat : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void demoAccountMeetsItsFriends();
    void chatServerStopsWithTheSandbox();

private:
    InteractionController &chat() { return InteractionController::sharedInteractionController(); }

    std::unique_ptr<FakeReachability> m_reachability;
    std::unique_ptr<FakePushService> m_push;
    std::unique_ptr<AppWindow> m_window;
    SandboxRun m_sandbox;
};

void TestDemoChat::initTestCase()
{
    m_reachability = std::make_unique<FakeReachability>();
    m_reachability->setReachable(true);
    m_push = std::make_unique<FakePushService>();
    m_window = std::make_unique<AppWindow>();
    m_window->makeKeyAndVisible();
    QString why;
    QVERIFY2(m_sandbox.start(&why), qPrintable(why));
    AppSettings::instance().configure(m_sandbox.configFile(), AppSettings::instance().dataRoot());
    QVERIFY2(!m_sandbox.setting(u"chat/caFile"_s).isEmpty(), "the sandbox started no chat server (is prosody installed?)");
}

void TestDemoChat::cleanupTestCase()
{
    chat().disconnect();
    Session::setCurrent(nullptr);
}

void TestDemoChat::demoAccountMeetsItsFriends()
{
    const QList<ChatAccount> accounts = chatAccounts();
    QCOMPARE(accounts.size(), 3);
    // The login the sandbox names for --demo-login is the demo chat account.
    QCOMPARE(m_sandbox.setting(u"demo/userName"_s), accounts.at(0).userName);

    auto user = std::make_shared<UserData>();
    user->setUserName(accounts.at(0).userName);
    Session::setCurrent(user);
    chat().doLogin();
    QTRY_VERIFY_WITH_TIMEOUT(chat().isConnected(), 20000);
    QVERIFY(chat().xmppStream()->isSecure());

    // Both friends in the contacts, under their names, subscribed both ways.
    const QString me = XmppJid::bare(chat().myJID());
    const QString domain = m_sandbox.setting(u"chat/domain"_s);
    XmppRosterStorage *store = chat().xmppRosterStorage();
    for (const ChatAccount &friendAccount : accounts.mid(1)) {
        const QString jid = friendAccount.userName + u'@' + domain;
        QTRY_VERIFY_WITH_TIMEOUT(store->userForJID(me, jid).has_value(), 20000);
        QCOMPARE(store->userForJID(me, jid)->subscription, u"both"_s);
        QCOMPARE(store->userForJID(me, jid)->displayName, friendAccount.nickName);
    }

    // A message to the first friend arrives.
    ChatPeer peer(accounts.at(1).userName, accounts.at(1).password);
    QTRY_VERIFY_WITH_TIMEOUT(peer.isAuthenticated(), 20000);
    const QString text = u"王师傅，周末一起去京郊吗？"_s;
    QVERIFY(chat().xmppStream()->sendMessage(ChatMessage::chatMessage(peer.jid().bareJID(), text)));
    QTRY_VERIFY_WITH_TIMEOUT(!peer.bodies().isEmpty(), 20000);
    QCOMPARE(peer.bodies().first().body(), text);
    QCOMPARE(XmppJid::bare(peer.bodies().first().from()), me);
}

void TestDemoChat::chatServerStopsWithTheSandbox()
{
    const quint16 port = quint16(m_sandbox.setting(u"chat/port"_s).toInt());
    QVERIFY(ProsodyFixture::portOpen(port));
    chat().disconnect();
    m_sandbox.stop();
    QCOMPARE(m_sandbox.process().exitStatus(), QProcess::NormalExit);
    QTRY_VERIFY_WITH_TIMEOUT(!ProsodyFixture::portOpen(port), 10000);
}

VELMOR_TEST_MAIN(TestDemoChat)
#include "tst_demo_chat.moc"
