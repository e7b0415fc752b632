/*
 * Checks how replies from a local fake HTTP server are sorted into success or failure and handed
 * to the code that sent the request. The reply rule is tested first on bare JSON, then replies of
 * the same kinds travel over HTTP to a TestScreen, which records each handler call for later
 * comparison. The manager tests do the same with callbacks in place of a screen. Sends that carry
 * no URL take the address from the settings, so tests that want them to reach the fake server call
 * useAsApi first. Settings and manager are shared by the tests, so overrides set here are cleared
 * at the end of the test that set them.
 */
#include "ApiAddress.h"
#include "AppSettings.h"
#include "FakeApiServer.h"
#include "KZHttpRequestManager.h"
#include "KZReplyRule.h"
#include "KZViewController.h"
#include "TestMain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <memory>

namespace {

// Arrays stay arrays and anything else becomes an object. Text that is not JSON gives a null
// document, so it ends up as an empty object rather than an error.
QJsonValue parse(const QByteArray &json)
{
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
}

// The command name is what the fake server's handlers and replyForCmd use to pick a reply; params
// and auth are present but empty.
QJsonObject envelope(const QString &cmd)
{
    return QJsonObject{{"cmd", cmd}, {"params", QJsonObject{}}, {"auth", QJsonObject{}}};
}

// A screen that records its handler calls and progress-display calls.
class TestScreen : public KZViewController
{
public:
    // One handler call, copied so that it can be checked after the connection has left the
    // screen's list. The handlers fill it by position, so the order of the first five fields must
    // match their braces.
    struct Call
    {
        bool success = false;
        QJsonObject reply;
        KZError error;
        int tag = 0;
        QVariant obj;
        // Left out of the handlers' initialisers, so it starts false and record() sets it.
        bool inListDuringHandler = false;
    };
    QList<Call> calls;
    int shown = 0;
    int hidden = 0;
    int appShown = 0;
    // Set this only on a screen made with new, because record() then runs delete this.
    bool deleteSelfInHandler = false;

    void connectionSuccessedWithDictionary(KZHttpConnection *c, const QJsonObject &reply) override
    {
        record(c, {true, reply, {}, c->tag(), c->obj()});
    }
    void connectionFailedWithError(KZHttpConnection *c, const KZError &error) override
    {
        record(c, {false, {}, error, c->tag(), c->obj()});
    }
    // Runs the event loop until the total number of calls since construction reaches n, not until
    // n further calls have come. Returns false when ms runs out first.
    bool waitFor(int n, int ms = 5000)
    {
        return QTest::qWaitFor([&]() { return calls.size() >= n; }, ms);
    }

protected:
    // The display overrides only count, so a test can tell how often each kind of display was
    // asked for without any user interface.
    void showProgressDisplay() override { ++shown; }
    void hideProgressDisplays() override { ++hidden; }
    void showAppProgressDisplay() override { ++appShown; }

private:
    void record(KZHttpConnection *c, Call call)
    {
        // Compares addresses to learn whether the connection is still held by the screen while its
        // handler runs.
        for (const auto &held : conectionArray())
            call.inListDuringHandler |= held.get() == c;
        calls.append(call);
        // Must stay the last step: after the delete no member may be touched, and the handler that
        // called record() returns straight away.
        if (deleteSelfInHandler)
            delete this;
    }
};

} // namespace

class TestRouting : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls a slot ending in _data to build the rows, then runs the slot of the same name
    // without the suffix once per row.
    void replyRule_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("message");       // note first
        QTest::addColumn<QString>("messageNoNote"); // the application delegate's rule

        const QString protocol = QStringLiteral("数据协议错误");
        // Success rows fill the message columns too, but replyRule() reads them only for failures.
        QTest::newRow("number 0") << QByteArray("{\"result\":0}") << true << protocol << protocol;
        QTest::newRow("text 0") << QByteArray("{\"result\":\"0\"}") << true << protocol << protocol;
        // Blanks around the digit are ignored, so " 0 " still counts as 0.
        QTest::newRow("text 0 with blanks") << QByteArray("{\"result\":\" 0 \"}") << true << protocol << protocol;
        QTest::newRow("2 with resultNote") << QByteArray("{\"result\":2,\"resultNote\":\"密码错误\"}") << false
                                           << QStringLiteral("密码错误") << QStringLiteral("密码错误");
        // With both fields present the default message is the note, "n", while the ResultNoteOnly
        // message is "r".
        QTest::newRow("note before resultNote") << QByteArray("{\"result\":2,\"note\":\"n\",\"resultNote\":\"r\"}")
                                                << false << QStringLiteral("n") << QStringLiteral("r");
        // An empty resultNote counts as no message, so the general protocol text is used.
        QTest::newRow("no result") << QByteArray("{\"resultNote\":\"\"}") << false << protocol << protocol;
        QTest::newRow("array") << QByteArray("[]") << false << protocol << protocol;
        QTest::newRow("null result") << QByteArray("{\"result\":null}") << false << protocol << protocol;
        QTest::newRow("empty text") << QByteArray("{\"result\":\"\"}") << false << protocol << protocol;
        // The text "ok" is not the number 0, so this is a failure. ResultNoteOnly ignores the note
        // and falls back to the general text.
        QTest::newRow("ok text with note") << QByteArray("{\"result\":\"ok\",\"note\":\"the note\"}") << false
                                           << QStringLiteral("the note") << protocol;
        // The whole text has to be a number; reading only the leading digit would turn "0abc" into
        // a success.
        QTest::newRow("leading digit text") << QByteArray("{\"result\":\"0abc\"}") << false << protocol << protocol;
        // Cutting 0.5 down to an integer would give 0 and a false success.
        QTest::newRow("fraction") << QByteArray("{\"result\":0.5}") << false << protocol << protocol;
        // A boolean is not accepted as a number, even though false often converts to 0.
        QTest::newRow("flag") << QByteArray("{\"result\":false}") << false << protocol << protocol;
        QTest::newRow("text 1") << QByteArray("{\"result\":\"1\"}") << false << protocol << protocol;
        // A null note is passed over and the search goes on to resultNote.
        QTest::newRow("null note") << QByteArray("{\"result\":3,\"note\":null,\"resultNote\":\"r\"}") << false
                                   << QStringLiteral("r") << QStringLiteral("r");
    }
    void replyRule()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, success);
        QFETCH(QString, message);
        QFETCH(QString, messageNoNote);
        const QJsonValue value = parse(reply);
        QCOMPARE(KZReplyRule::isSuccess(value), success);
        // For a failure the message travels in the error's domain and the complete reply in its
        // userInfo. For the "[]" row toObject() yields an empty object, so the expected userInfo
        // is an empty map.
        if (!success) {
            const KZError error = KZReplyRule::failureError(value);
            QCOMPARE(error.code(), 2450);
            QCOMPARE(error.domain(), message);
            QCOMPARE(error.userInfo(), value.toObject().toVariantMap());
            QCOMPARE(KZReplyRule::failureMessage(value, KZReplyRule::Message::ResultNoteOnly), messageNoNote);
        }
    }

    // The rows mix body and HTTP status to fix which of the two decides. Code and domain are
    // compared only for failures, so success rows carry 0 and an empty string.
    void screenRouting_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("success");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("domain");

        QTest::newRow("success") << QByteArray("{\"result\":0,\"detail\":{}}") << 200 << true << 0 << QString();
        QTest::newRow("text 0") << QByteArray("{\"result\":\"0\"}") << 200 << true << 0 << QString();
        QTest::newRow("resultNote") << QByteArray("{\"result\":2,\"resultNote\":\"r\"}") << 200 << false << 2450
                                    << QStringLiteral("r");
        QTest::newRow("array") << QByteArray("[]") << 200 << false << 2450 << QStringLiteral("数据协议错误");
        QTest::newRow("ok text") << QByteArray("{\"result\":\"ok\",\"note\":\"the note\"}") << 200 << false << 2450
                                 << QStringLiteral("the note");
        // A body that reports success does not outweigh the status: result 0 with status 500 is a
        // failure with code 2453.
        QTest::newRow("json on 500") << QByteArray("{\"result\":0}") << 500 << false << 2453
                                     << QStringLiteral("网络不给力，请稍后再试。");
        // A refusal in the body wins over the status, so the user sees the server's own message:
        // result 3 with status 500 gives 2450, not 2453.
        QTest::newRow("refusal on 500") << QByteArray("{\"result\":3,\"resultNote\":\"服务器维护中\"}") << 500 << false
                                        << 2450 << QStringLiteral("服务器维护中");
        // A body that is not JSON gives 2448 whatever its declared content type, and this too
        // comes before the status code 2453.
        QTest::newRow("html 500") << QByteArray("<html>oops</html>") << 500 << false << 2448
                                  << QStringLiteral("服务器返回数据不是有效的Json格式");
    }
    void screenRouting()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, status);
        QFETCH(bool, success);
        QFETCH(int, code);
        QFETCH(QString, domain);

        FakeApiServer server;
        server.enqueue(FakeReply::raw(reply, "application/json", status));
        TestScreen screen;
        screen.startHttpConnectionWithRequestDataWithURLWithTagWithObject(envelope("peccancyQuery"),
                                                                          server.url().toString(), 1007,
                                                                          QStringLiteral("plate"));
        // The screen holds the connection as soon as the send returns, before the event loop has
        // delivered a reply.
        QCOMPARE(screen.conectionArray().size(), 1);
        QVERIFY(screen.waitFor(1));
        const TestScreen::Call &call = screen.calls.first();
        QCOMPARE(call.success, success);
        QCOMPARE(call.tag, 1007);
        QCOMPARE(call.obj.toString(), QStringLiteral("plate"));
        // The connection is still in the list while the handler runs and is gone once the handler
        // has returned; the next check covers the second half.
        QVERIFY(call.inListDuringHandler);
        QVERIFY(screen.conectionArray().isEmpty());
        if (success) {
            QCOMPARE(QJsonValue(call.reply), parse(reply));
        } else {
            QCOMPARE(call.error.code(), code);
            QCOMPARE(call.error.domain(), domain);
            // The userInfo depends on the code: 2450 carries the parsed reply, 2448 the raw text
            // under responseString, and the remaining case, 2453, the HTTP status under
            // statusCode.
            if (code == 2450)
                QCOMPARE(call.error.userInfo(), parse(reply).toObject().toVariantMap());
            else if (code == 2448)
                QCOMPARE(call.error.userInfo().value("responseString").toString(), QString::fromUtf8(reply));
            else
                QCOMPARE(call.error.userInfo().value("statusCode").toInt(), status);
        }
    }

    void plainSendHasNoTagAndHudFollowsReplies()
    {
        FakeApiServer server;
        server.setHandler([](const RecordedRequest &r) {
            FakeReply reply = FakeReply::json(QJsonObject{{"result", 0}});
            // The 3 s delay keeps "slow" running while the answer to "fast" arrives.
            return r.cmd() == "slow" ? reply.delayed(3000) : reply;
        });
        // Made with new so that it can be deleted below while a request is still running.
        auto *screen = new TestScreen;
        screen->setShowProgressHUD(true);
        screen->startHttpConnectionWithRequestDataWithURL(envelope("slow"), server.url().toString());
        // Makes sure the slow request has reached the server before the second one is sent.
        QVERIFY(server.waitForRequests(1));
        screen->startHttpConnectionWithRequestDataWithURL(envelope("fast"), server.url().toString());
        // Each start asks for the display, so two sends count as two although one display may
        // already be up.
        QCOMPARE(screen->shown, 2);
        QVERIFY(screen->waitFor(1));
        // A send without a tag argument reports -999, and its attached object is an invalid
        // QVariant.
        QCOMPARE(screen->calls[0].tag, -999);
        QVERIFY(!screen->calls[0].obj.isValid());
        QCOMPARE(screen->hidden, 1); // the first reply hides the display, the other request still runs
        QCOMPARE(screen->conectionArray().size(), 1);
        delete screen;
        QTRY_COMPARE(server.inFlight(), 0);
    }

    void apiSendShowsTheAppDisplayOnly()
    {
        FakeApiServer server;
        server.useAsApi();
        TestScreen screen;
        // An empty object is refused with a null result; the single recorded request checked
        // further down shows that nothing was sent for it.
        QVERIFY(!screen.startHttpConnectionWithRequestDataWithTag(QJsonObject(), 5)); // no envelope, no request
        screen.setShowProgressHUD(true);
        KZHttpConnection *c = screen.startHttpConnectionWithRequestDataWithTagWithObject(envelope("init"), 7, 42);
        QVERIFY(c);
        // A send to the API address asks for the application's display and not the screen's own,
        // and leaves the showProgressHUD flag set. The reply still hides it through
        // hideProgressDisplays().
        QCOMPARE(screen.appShown, 1);
        QCOMPARE(screen.shown, 0);
        QVERIFY(screen.showProgressHUD());
        QVERIFY(screen.waitFor(1));
        QCOMPARE(screen.hidden, 1);
        QCOMPARE(screen.calls[0].tag, 7);
        QCOMPARE(screen.calls[0].obj.toInt(), 42);
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(server.requests()[0].cmd(), QStringLiteral("init"));
        QCOMPARE(server.requests()[0].path, server.url().path());
    }

    void destroyedScreenGetsNoHandlerCall()
    {
        FakeApiServer server;
        // The 10 s delay is far longer than the test, so the requests can only end early by being
        // aborted.
        server.setHandler([](const RecordedRequest &) { return FakeReply::json(QJsonObject{{"result", 0}}).delayed(10000); });
        int calls = 0;
        {
            // The counter lives outside the inner block, so a late handler call would still be
            // counted after the screen is destroyed at the closing brace.
            struct Counting : KZViewController
            {
                int *count = nullptr;
                void connectionSuccessedWithDictionary(KZHttpConnection *, const QJsonObject &) override { ++*count; }
                void connectionFailedWithError(KZHttpConnection *, const KZError &) override { ++*count; }
            } screen;
            screen.count = &calls;
            screen.startHttpConnectionWithRequestDataWithURL(envelope("a"), server.url().toString());
            screen.startHttpConnectionWithRequestDataWithURL(envelope("b"), server.url().toString());
            // Both requests must be at the server before the screen goes, otherwise the in-flight
            // count could be 0 without any abort.
            QVERIFY(server.waitForRequests(2));
        }
        QTRY_COMPARE_WITH_TIMEOUT(server.inFlight(), 0, 2000); // both requests were aborted
        // Gives calls already queued in the event loop time to show up before the counter is read.
        QTest::qWait(100);
        QCOMPARE(calls, 0);
    }

    void screenMayGoAwayInsideItsHandler()
    {
        FakeApiServer server;
        // The QPointer turns null when the screen is deleted, which proves that the handler ran.
        // The code that called the handler must then finish without using the screen.
        QPointer<TestScreen> screen = new TestScreen;
        screen->deleteSelfInHandler = true;
        screen->startHttpConnectionWithRequestDataWithURL(envelope("a"), server.url().toString());
        QTRY_VERIFY(screen.isNull());
    }

    void apiAddress()
    {
        AppSettings &s = AppSettings::instance();
        // These two checks expect the base settings, so an address override still in force would
        // break them.
        QCOMPARE(ApiAddress::urlString(), QStringLiteral("http://127.0.0.1:19080/saasapi/saasapi"));
        QCOMPARE(ApiAddress::webBaseString(), QStringLiteral("http://127.0.0.1:19080/saasapi/"));
        // The scheme comes out in lower case, and port 443 stays in the text although it is the
        // default for https.
        s.setOverride("api/scheme", "HTTPS");
        s.setOverride("api/port", 443);
        QCOMPARE(ApiAddress::urlString(), QStringLiteral("https://127.0.0.1:443/saasapi/saasapi"));
        QCOMPARE(ApiAddress::webBaseString(), QStringLiteral("https://127.0.0.1:443/saasapi/"));
        // A scheme other than http or https makes both addresses invalid instead of producing a
        // usable file URL.
        s.setOverride("api/scheme", "file");
        QVERIFY(!ApiAddress::url().isValid());
        QVERIFY(!ApiAddress::webBase().isValid());
        s.clearOverrides();
    }

    void managerCallbacks()
    {
        FakeApiServer server;
        server.useAsApi();
        // The 300 ms delay lets the later requests overtake this one.
        server.replyForCmd("slow", FakeReply::json(QJsonObject{{"result", 0}, {"n", 1}}).delayed(300));
        server.replyForCmd("failing", FakeReply::json(QJsonObject{{"result", 5}, {"resultNote", "x"}}));
        server.replyForCmd("okText", FakeReply::json(QJsonObject{{"result", "ok"}, {"note", "the note"}}));

        QStringList order;
        QList<KZError> errors;
        QList<int> tags;
        auto ok = [&](const QString &name) {
            // The name is captured by value because the reference parameter ends when ok()
            // returns; the lists are captured by reference and must outlive the requests.
            return [&, name](KZHttpConnection *c, const QJsonObject &) { order << name; tags << c->tag(); };
        };
        auto fail = [&](const QString &name) {
            return [&, name](KZHttpConnection *c, const KZError &e) { order << name; errors << e; tags << c->tag(); };
        };
        auto &manager = KZHttpRequestManager::getInstance();
        KZHttpRequestManager::POSTWithParametersSuccessHandlerFailHandler(envelope("slow"), ok("slow"), fail("slow"));
        // Puts "slow" first at the server, so that answering last can only come from the delay and
        // requests().at(0) is known.
        QVERIFY(server.waitForRequests(1));
        KZHttpRequestManager::POSTWithParametersSuccessHandlerFailHandler(envelope("fast"), ok("fast"), fail("fast"));
        KZHttpRequestManager::POSTWithParametersSuccessHandlerFailHandler(envelope("failing"), ok("failing"),
                                                                          fail("failing"));
        KZHttpRequestManager::POSTWithParametersSuccessHandlerFailHandler(envelope("okText"), ok("okText"),
                                                                          fail("okText"));
        // Null callbacks are allowed; the request still runs and takes a place in the list.
        KZHttpRequestManager::POSTWithParametersSuccessHandlerFailHandler(envelope("noBlocks"), nullptr, nullptr);
        QCOMPARE(manager.conectionArray().size(), 5);
        QTRY_VERIFY(manager.conectionArray().isEmpty());
        // Five requests give four entries, because "noBlocks" has no callback to record it.
        QCOMPARE(order.size(), 4);
        QCOMPARE(order.last(), QStringLiteral("slow")); // answered in reply order
        QVERIFY(order.contains("fast"));
        QCOMPARE(tags, QList<int>(4, -999));
        // The failures are "failing", with result 5, and "okText", whose result is text other than
        // 0. Their order is not fixed, so the loop accepts either message.
        QCOMPARE(errors.size(), 2);
        for (const KZError &e : errors) {
            QCOMPARE(e.code(), 2450);
            QVERIFY(e.domain() == "x" || e.domain() == "the note");
        }
        QCOMPARE(server.requests().at(0).path, QStringLiteral("/saasapi/saasapi"));
    }

    void managerCallbacksEndWithTheirContext()
    {
        FakeApiServer server;
        server.useAsApi();
        // The 200 ms delay leaves time to delete the caller before the reply arrives.
        server.setHandler([](const RecordedRequest &) { return FakeReply::json(QJsonObject{{"result", 0}}).delayed(200); });
        auto *caller = new QObject;
        bool called = false;
        // The last argument ties the callbacks to an object: once it is deleted neither callback
        // runs, but the request is not aborted and leaves the manager's list in the normal way.
        auto connection = KZHttpRequestManager::POSTWithParametersSuccessHandlerFailHandler(
            envelope("a"), [&](KZHttpConnection *, const QJsonObject &) { called = true; },
            [&](KZHttpConnection *, const KZError &) { called = true; }, caller);
        QVERIFY(server.waitForRequests(1));
        delete caller;
        QTRY_VERIFY(connection->isFinished()); // the request still runs to its end
        QTRY_VERIFY(KZHttpRequestManager::getInstance().conectionArray().isEmpty());
        QVERIFY(!called);
    }

    void managerWithUnusableAddressFails()
    {
        AppSettings::instance().setOverride("api/scheme", "file");
        KZError error;
        // With a file scheme there is no usable address, and the failure comes through the
        // callback with code 2449. The local error must stay alive until then, which the wait
        // below ensures.
        KZHttpRequestManager::POSTWithParametersSuccessHandlerFailHandler(
            envelope("a"), nullptr, [&](KZHttpConnection *, const KZError &e) { error = e; });
        QTRY_COMPARE(error.code(), 2449);
        AppSettings::instance().clearOverrides();
    }
};

// The test class uses Q_OBJECT inside a .cpp file, so the moc output has to be included after the
// class definition.
VELMOR_TEST_MAIN(TestRouting)
#include "tst_routing.moc"
