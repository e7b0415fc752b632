/*
 * Drives KZHttpConnection over HTTP against a scripted FakeApiServer and checks what its delegate
 * gets back. In most tests the server is scripted first, a connection is started with a Recorder
 * as delegate, and the event loop then runs until the Recorder holds enough outcomes to compare.
 * Callbacks arrive only while that loop runs, so the checks made straight after a start see the
 * state before any reply. HttpClient and AppSettings are shared by the whole run, so a request or
 * override left behind would reach into later tests.
 */
#include "AppSettings.h"
#include "FakeApiServer.h"
#include "FakeClock.h"
#include "HttpClient.h"
#include "KZHttpConnection.h"
#include "KZNetError.h"
#include "TestMain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>
#include <memory>

namespace {

// Records the outcomes a connection reports.
class Recorder : public QObject, public KZHttpConnectionDelegate
{
public:
    // One callback as plain values. The tag and obj are read from the connection during the
    // callback, so an outcome can still be checked after its connection is gone. The callbacks
    // fill it by position, so the field order matters.
    struct Outcome
    {
        bool finished = false;
        QJsonValue reply;
        KZError error;
        int tag = 0;
        QVariant obj;
    };
    QList<Outcome> outcomes;

    void requestHttpConnectionDidFinishWithDictionary(KZHttpConnection *c, const QJsonValue &reply) override
    {
        outcomes.append({true, reply, {}, c->tag(), c->obj()});
    }
    void requestHttpConnectionDidFailWithError(KZHttpConnection *c, const KZError &error) override
    {
        outcomes.append({false, {}, error, c->tag(), c->obj()});
    }
    // Runs the event loop until at least n outcomes exist or ms milliseconds have passed. Surplus
    // callbacks also satisfy it, so a test that cares about the exact number has to compare the
    // size itself.
    bool waitFor(int n, int ms = 5000)
    {
        return QTest::qWaitFor([&]() { return outcomes.size() >= n; }, ms);
    }
};

// Builds a request body in the cmd/params/auth form. The user name is non-ASCII on purpose:
// fakeServerScripts reads it back on the server side to show that the text survives the trip.
QJsonObject envelope(const QString &cmd)
{
    return QJsonObject{{"cmd", cmd}, {"params", QJsonObject{{"userName", "小明"}}}, {"auth", QJsonObject{}}};
}

// Finds a port that should refuse connections: listening on port 0 makes the system pick a free
// one, and closing the probe frees it again. The number must be read before close(), because a
// closed server reports port 0.
quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace

// Lets FakeReply travel inside a QVariant, which the data table's addColumn and QFETCH rely on. It
// has to stand outside the anonymous namespace, at global scope.
Q_DECLARE_METATYPE(FakeReply)

class TestHttpConnection : public QObject
{
    Q_OBJECT
private slots:
    // Rows for replies(), which Qt Test runs once per row. Code 2453 stands for a zero result
    // under a failing status, 2448 for a body that is not a JSON object or array, and 2449 for a
    // connection that broke without a reply.
    void replies_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<bool>("delivered");
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("expected"); // the decoded reply, or the responseString

        const QByteArray page = "<html><body>服务器错误</body></html>";
        QTest::newRow("object") << FakeReply::json(QJsonObject{{"result", 0}}) << true << 0 << QByteArray("{\"result\":0}");
        QTest::newRow("array") << FakeReply::raw("[]", "application/json") << true << 0 << QByteArray("[]");
        // A JSON body reaches the reply rule whatever the status, but a server failure is never a
        // success.
        QTest::newRow("json on 500") << FakeReply::json(QJsonObject{{"result", 0}}, 500) << false << 2453 << QByteArray();
        // The result is text with a leading space, yet it must count as zero just like the number
        // 0, so together with status 404 it gives 2453.
        QTest::newRow("json text 0 on 404") << FakeReply::json(QJsonObject{{"result", " 0"}}, 404) << false << 2453
                                            << QByteArray();
        // A non-zero result already tells the caller about the failure, so it is delivered with
        // its note in spite of status 500.
        QTest::newRow("refusal on 500") << FakeReply::json(QJsonObject{{"result", 3}, {"resultNote", "服务器维护中"}}, 500)
                                        << true << 0 << QByteArray(R"({"result":3,"resultNote":"服务器维护中"})");
        // Without a result field nothing claims success, so the object is delivered even under
        // status 503.
        QTest::newRow("no result on 503") << FakeReply::json(QJsonObject{{"note", "稍后"}}, 503) << true << 0
                                          << QByteArray(R"({"note":"稍后"})");
        QTest::newRow("array on 500") << FakeReply::raw("[1]", "application/json", 500) << true << 0 << QByteArray("[1]");
        QTest::newRow("html 500") << FakeReply::html(500, page) << false << 2448 << page;
        QTest::newRow("empty body") << FakeReply::empty() << false << 2448 << QByteArray("");
        QTest::newRow("cut body") << FakeReply::raw("{\"result\":0,\"de", "application/json") << false << 2448
                                  << QByteArray("{\"result\":0,\"de");
        // The number is legal JSON text, but only an object or array is accepted at the top level,
        // so it is treated like the HTML page.
        QTest::newRow("bare number") << FakeReply::raw("0", "application/json") << false << 2448 << QByteArray("0");
        QTest::newRow("closed") << FakeReply::close() << false << 2449 << QByteArray();
    }
    void replies()
    {
        QFETCH(FakeReply, reply);
        QFETCH(bool, delivered);
        QFETCH(int, code);
        QFETCH(QByteArray, expected);

        FakeApiServer server;
        // The handler holds the row's reply by reference and runs later, from the event loop. That
        // works because reply lives until the end of this function.
        server.setHandler([&](const RecordedRequest &) { return reply; });
        Recorder rec;
        auto conn = KZHttpConnection::initRequestHttpConnectionWithDelegateDictionary(&rec, envelope("init"));
        // Tag and obj are set before the start and must come back unchanged in the callback, on
        // the failure rows as well as the delivered ones.
        conn->setTag(1007);
        conn->setObj(QStringLiteral("attached"));
        conn->startRequestWithURL(server.url().toString());
        QVERIFY(rec.waitFor(1));
        QCOMPARE(rec.outcomes.size(), 1);
        const auto &out = rec.outcomes.first();
        QCOMPARE(out.finished, delivered);
        QCOMPARE(out.tag, 1007);
        QCOMPARE(out.obj.toString(), QStringLiteral("attached"));
        if (delivered) {
            const QJsonDocument doc = QJsonDocument::fromJson(expected);
            // QJsonValue keeps arrays and objects apart, so the expected text is wrapped according
            // to its own top-level type before comparing.
            QCOMPARE(out.reply, doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object()));
            QCOMPARE(conn->statusCode(), reply.status);
        } else {
            QCOMPARE(out.error.code(), code);
            // Only 2448 has its own message; 2449 and 2453 share the network one, so the code is
            // what tells those two apart.
            QCOMPARE(out.error.domain(), code == 2448 ? QStringLiteral("服务器返回数据不是有效的Json格式")
                                                      : QStringLiteral("网络不给力，请稍后再试。"));
            if (code == 2448) {
                QCOMPARE(out.error.userInfo().value("responseString").toString(), QString::fromUtf8(expected));
                QCOMPARE(conn->responseData(), expected);
            }
        }
        // Leaves time for a wrongly repeated callback to arrive before the count is checked again.
        QTest::qWait(50);
        QCOMPARE(rec.outcomes.size(), 1); // exactly one call
    }

    void fakeServerScripts()
    {
        // Reply order: enqueued, then per command (fixture file), then the default echo.
        FakeApiServer server;
        server.replyForCmd("init", "network/init_ok.json");
        server.enqueue(FakeReply::json(QJsonObject{{"result", 7}}));
        Recorder rec;
        std::vector<KZHttpConnectionPtr> conns;
        // Waiting inside the loop makes the requests run one after another, so outcome i belongs
        // to command i. The first init takes the queued result 7, the second falls through to the
        // fixture, and other gets the echo.
        for (const char *cmd : {"init", "init", "other"}) {
            conns.push_back(std::make_shared<KZHttpConnection>(&rec, envelope(cmd)));
            conns.back()->startRequestWithURL(server.url().toString());
            QVERIFY(rec.waitFor(int(conns.size())));
        }
        QCOMPARE(rec.outcomes[0].reply.toObject().value("result").toInt(), 7);
        QCOMPARE(rec.outcomes[1].reply.toObject().value("detail").toObject().value("homePicInterval").toInt(), 5);
        // The extra parentheses are needed because the preprocessor would otherwise split the
        // macro arguments at the commas inside the braces.
        QCOMPARE(rec.outcomes[2].reply.toObject(), (QJsonObject{{"result", 0}, {"cmd", "other"}}));
        QCOMPARE(server.requestsForCmd("init").size(), 2);
        QCOMPARE(server.requests().at(2).params().value("userName").toString(), QStringLiteral("小明"));
    }

    void invalidUtf8BodyHasNoResponseString()
    {
        FakeApiServer server;
        // The bytes 0xFF and 0xFE cannot occur in valid UTF-8, so this body has no correct text
        // form.
        server.enqueue(FakeReply::raw("\xff\xfe<html>", "text/html", 502));
        Recorder rec;
        auto conn = std::make_shared<KZHttpConnection>(&rec, envelope("x"));
        conn->startRequestWithURL(server.url().toString());
        QVERIFY(rec.waitFor(1));
        QCOMPARE(rec.outcomes[0].error.code(), 2448);
        // The key must be absent, not filled with replacement characters. The untouched bytes
        // remain available through responseData().
        QVERIFY(!rec.outcomes[0].error.userInfo().contains("responseString"));
        QCOMPARE(conn->responseData(), QByteArray("\xff\xfe<html>"));
    }

    // Four addresses that cannot lead to an HTTP reply, for different reasons. Callers must see
    // the same code and message for each of them.
    void transportFailures_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("refused") << QStringLiteral("http://127.0.0.1:%1/saasapi/saasapi").arg(closedPort());
        QTest::newRow("file scheme") << QStringLiteral("file:///etc/hostname");
        QTest::newRow("ftp scheme") << QStringLiteral("ftp://127.0.0.1/x");
        QTest::newRow("no host") << QStringLiteral("not a url");
    }
    void transportFailures()
    {
        QFETCH(QString, url);
        Recorder rec;
        auto conn = std::make_shared<KZHttpConnection>(&rec, envelope("x"));
        conn->startRequestWithURL(url);
        // No event loop has run yet, so this proves that even an address refused at once is
        // reported later. A caller can therefore finish its own setup after the start without
        // being called back halfway.
        QCOMPARE(rec.outcomes.size(), 0); // never reported from inside the start
        QVERIFY(rec.waitFor(1));
        QCOMPARE(rec.outcomes[0].error.code(), 2449);
        QCOMPARE(rec.outcomes[0].error.domain(), QStringLiteral("网络不给力，请稍后再试。"));
    }

    // The type of the body decides the format: a QJsonObject goes out as indented JSON labelled
    // text/plain, a QString goes out unchanged as a form. The first request is awaited before the
    // second starts, which fixes their positions in the server's list.
    void requestShape()
    {
        FakeApiServer server;
        Recorder rec;
        const QJsonObject body = envelope("login");
        auto json = std::make_shared<KZHttpConnection>(&rec, body);
        json->startRequestWithURL(server.url().toString());
        QVERIFY(rec.waitFor(1));

        // The pairs keep their order, a space becomes %20 and not a plus sign, and an empty value
        // still leaves its key. The & and = inside the value turn into %26 and %3D, so they cannot
        // be taken for separators.
        const QByteArray form = KZHttpConnection::formBody({{"vehicle", "京A 1&2=3"}, {"type", "02"}, {"VIN", ""}});
        QCOMPARE(form, QByteArray("vehicle=%E4%BA%ACA%201%262%3D3&type=02&VIN="));
        auto text = std::make_shared<KZHttpConnection>(&rec, QString::fromUtf8(form));
        text->startRequestWithURL(server.url("/query").toString());
        QVERIFY(rec.waitFor(2));

        const RecordedRequest &r0 = server.requests().at(0);
        QCOMPARE(r0.method, QByteArray("POST"));
        QCOMPARE(r0.path, QStringLiteral("/saasapi/saasapi"));
        QCOMPARE(r0.header("Content-Type"), QByteArray("text/plain; charset=UTF-8"));
        QVERIFY(r0.body.contains("\n    \"cmd\"")); // pretty-printed
        QCOMPARE(r0.envelope, body);
        QVERIFY(r0.header("Accept-Encoding").contains("gzip"));

        const RecordedRequest &r1 = server.requests().at(1);
        QCOMPARE(r1.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
        QCOMPARE(r1.body, form);
    }

    void compressedReplyIsInflated()
    {
        FakeApiServer server;
        const QByteArray json = "{\"result\":0,\"resultNote\":\"成功\"}";
        // qCompress puts a four-byte length in front of the zlib stream. Dropping it with mid(4)
        // leaves the form that HTTP calls deflate.
        server.enqueue(FakeReply::raw(qCompress(json).mid(4), "application/json").withHeader("Content-Encoding", "deflate"));
        Recorder rec;
        auto conn = std::make_shared<KZHttpConnection>(&rec, envelope("x"));
        conn->startRequestWithURL(server.url().toString());
        QVERIFY(rec.waitFor(1));
        QVERIFY(rec.outcomes[0].finished);
        QCOMPARE(rec.outcomes[0].reply.toObject().value("resultNote").toString(), QStringLiteral("成功"));
        // The raw data must also be the inflated bytes, not what went over the wire.
        QCOMPARE(conn->responseData(), json);
    }

    void atMostFourAtOnce()
    {
        FakeApiServer server;
        // The 300 ms delay keeps the first four replies open past the 100 ms pause below, so the
        // fifth request cannot be sent early because a slot became free.
        server.setHandler([](const RecordedRequest &) { return FakeReply::json(QJsonObject{{"result", 0}}).delayed(300); });
        Recorder rec;
        std::vector<KZHttpConnectionPtr> conns;
        for (int i = 0; i < 5; ++i) {
            conns.push_back(std::make_shared<KZHttpConnection>(&rec, envelope(QString::number(i))));
            conns.back()->setTag(i);
            conns.back()->startRequestWithURL(server.url().toString());
        }
        // Nothing has run the event loop since the starts, so these counts show that slots are
        // handed out during the start itself. They also need earlier tests to have left no request
        // running.
        QCOMPARE(HttpClient::shared().runningCount(), 4);
        QCOMPARE(HttpClient::shared().waitingCount(), 1);
        QVERIFY(server.waitForRequests(4));
        QTest::qWait(100);
        QCOMPARE(server.requests().size(), 4); // the fifth waits for a free slot
        QVERIFY(rec.waitFor(5));
        QCOMPARE(server.maxInFlight(), 4);
        QCOMPARE(server.requests().last().cmd(), QStringLiteral("4")); // queued in start order
        for (const auto &o : rec.outcomes)
            QVERIFY(o.finished);
        QCOMPARE(HttpClient::shared().runningCount(), 0);
    }

    void silentServerTimesOut()
    {
        QCOMPARE(KZHttpConnection::requestTimeoutMsec(), 30000);
        // Created before the request starts, so that the 30-second limit can be reached by moving
        // this clock instead of really waiting.
        FakeClock clock;
        FakeApiServer server;
        server.setHandler([](const RecordedRequest &) { return FakeReply::silent(); });
        Recorder rec;
        auto conn = std::make_shared<KZHttpConnection>(&rec, envelope("x"));
        conn->startRequestWithURL(server.url().toString());
        QVERIFY(server.waitForRequests(1));
        QTest::qWait(50);
        // 29000 ms is still short of the 30000 ms limit and must stay quiet; the further 1000 ms
        // reaches it exactly. The short real pause lets a timeout that came too early show itself.
        clock.advance(29000);
        QTest::qWait(50);
        QCOMPARE(rec.outcomes.size(), 0);
        clock.advance(1000);
        QVERIFY(rec.waitFor(1));
        QCOMPARE(rec.outcomes[0].error.code(), 2449);
        QCOMPARE(rec.outcomes[0].error.userInfo().value("errorCode").toInt(), int(QNetworkReply::TimeoutError));
        QTRY_COMPARE(server.inFlight(), 0); // the client dropped the connection

        // The setting is text in seconds, and fractions count: "0.5" becomes 500 ms. The shared
        // override is then replaced by an invalid QVariant so that the half second does not carry
        // over to later tests.
        AppSettings::instance().setOverride("network/requestTimeout", "0.5");
        QCOMPARE(KZHttpConnection::requestTimeoutMsec(), 500);
        AppSettings::instance().setOverride("network/requestTimeout", QVariant());
    }

    void releasedConnectionIsSilent()
    {
        FakeApiServer server;
        server.setHandler([](const RecordedRequest &) { return FakeReply::json(QJsonObject{{"result", 0}}).delayed(10000); });
        Recorder rec;
        auto conn = std::make_shared<KZHttpConnection>(&rec, envelope("x"));
        conn->startRequestWithURL(server.url().toString());
        // The request has to be at the server before the release, or the in-flight check would
        // pass with nothing to abort. As the reply is due only after 10 seconds, a drop to zero
        // within 2 seconds cannot come from a normal finish.
        QVERIFY(server.waitForRequests(1));
        conn.reset();
        QTRY_COMPARE_WITH_TIMEOUT(server.inFlight(), 0, 2000); // the request was aborted
        QTest::qWait(100);
        QCOMPARE(rec.outcomes.size(), 0);
        QCOMPARE(HttpClient::shared().runningCount(), 0);
    }

    void destroyedDelegateGetsNothing()
    {
        FakeApiServer server;
        auto rec = std::make_unique<Recorder>();
        auto conn = std::make_shared<KZHttpConnection>(rec.get(), envelope("x"));
        conn->startRequestWithURL(server.url().toString());
        // The delegate dies before the event loop has run, so no callback can have reached it. The
        // connection must still run to its end and by then return null as its delegate.
        rec.reset();
        QVERIFY(QTest::qWaitFor([&]() { return conn->isFinished(); }, 5000));
        QVERIFY(conn->delegate() == nullptr);
    }

    void delegateMayReleaseConnection()
    {
        // An owner that drops its last reference inside the callback must not crash.
        FakeApiServer server;
        struct Owner : Recorder
        {
            KZHttpConnectionPtr held;
            void requestHttpConnectionDidFinishWithDictionary(KZHttpConnection *c, const QJsonValue &r) override
            {
                // The outcome is recorded first because it reads c, and the reset on the next line
                // may destroy c. Nothing may use c after that.
                Recorder::requestHttpConnectionDidFinishWithDictionary(c, r);
                held.reset();
            }
        } owner;
        owner.held = std::make_shared<KZHttpConnection>(&owner, envelope("x"));
        owner.held->startRequestWithURL(server.url().toString());
        QVERIFY(owner.waitFor(1));
        QVERIFY(!owner.held);
        // Gives cleanup that was put off until after the callback a chance to run while owner
        // still exists.
        QTest::qWait(20);
    }
};

// The test class with its Q_OBJECT macro is defined in a .cpp file, so the generated moc code has
// to be included at the end, after the class.
VELMOR_TEST_MAIN(TestHttpConnection)
#include "tst_httpconnection.moc"
