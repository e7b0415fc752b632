/*
 * Checks how an upload body is built, what reaches the server and how the outcome is reported. A
 * body is a two-byte length with the high byte first, then a JSON header of that length, then the
 * raw file bytes; tests build such bodies or take apart the ones the server recorded. A Watcher
 * acts as delegate and as result block and writes both to one event list, so the order, delegate
 * before block, is checked too. The timeout tests move a fake clock by hand and add short real
 * waits so that socket events can be handled in between.
 */
#include "FakeApiServer.h"
#include "FakeClock.h"
#include "HttpClient.h"
#include "KZUploadRequest.h"
#include "TestMain.h"

#include <QJsonDocument>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

namespace {

// A header of exactly `bytes` bytes once framed (pads `name`).
QJsonObject headerOfSize(int bytes, qint64 size)
{
    // Measures the header with an empty name, then pads the name. Each 'a' needs no escaping and
    // adds exactly one byte, so bytes must not be less than the base size. The result holds only
    // while the other fields, including the number of digits in size, keep their length.
    QJsonObject h{{"name", ""}, {"type", ""}, {"size", size}, {"from", ""}, {"to", ""}};
    const int base = int(QJsonDocument(h).toJson(QJsonDocument::Indented).size());
    h.insert("name", QString(bytes - base, QLatin1Char('a')));
    return h;
}

struct Parsed
{
    // Stays -1 when the body is too short to hold the two length bytes.
    int length = -1;
    QJsonObject header;
    QByteArray file;
};

Parsed unframe(const QByteArray &body)
{
    Parsed p;
    if (body.size() < 2)
        return p;
    // The casts keep bytes from 0x80 up from being sign-extended. For example 0x01 0x2c gives 256
    // + 44 = 300.
    p.length = (quint8(body[0]) << 8) | quint8(body[1]);
    p.header = QJsonDocument::fromJson(body.mid(2, p.length)).object();
    p.file = body.mid(2 + p.length);
    return p;
}

// Records the delegate calls and the block calls in one sequence.
class Watcher : public QObject, public KZUploadRequestDelegate
{
public:
    QStringList events;
    // Error and reply are set by the delegate calls alone; the block compares its own arguments
    // with them.
    KZError error;
    QJsonValue reply;

    void kzUploadRequestUploadSucceessed(KZUploadRequest *, const QJsonValue &r) override
    {
        events << "delegate:ok";
        reply = r;
    }
    void kzUploadRequestUploadFailed(KZUploadRequest *, const KZError &e) override
    {
        events << "delegate:fail";
        error = e;
    }
    // Starts an upload of a few bytes with this watcher as delegate and block.
    std::unique_ptr<KZUploadRequest> startDataUpload(const QString &url)
    {
        // No progress callback is passed. The caller must keep the returned pointer, since
        // destroying the upload ends it.
        auto upload = KZUploadRequest::uploadWithURLFileDataProgressDelegateResultBlock(url, "data", {}, block());
        upload->setDelegate(this);
        upload->startUpload();
        return upload;
    }
    // The block captures this watcher, so the watcher must outlive the upload; the tests declare
    // it first, which destroys it last.
    KZUploadRequest::ResultBlock block()
    {
        return [this](KZUploadRequest *, const KZError &e, const QJsonValue &r) {
            // Has to be read before the block adds its own event, or the list would never be empty
            // here. Without a delegate there is nothing to compare with.
            const bool delegateTold = !events.isEmpty();
            events << (e.isNull() ? "block:ok" : "block:fail");
            if (delegateTold && !e.isNull())
                QCOMPARE(e, error);
            else if (delegateTold)
                QCOMPARE(r, reply);
        };
    }
};

} // namespace

// Lets FakeReply be a column type in outcomes_data(). The macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(FakeReply)

class TestUpload : public QObject
{
    Q_OBJECT
private slots:
    void framing_data()
    {
        QTest::addColumn<int>("headerBytes");
        QTest::addColumn<QByteArray>("prefix");
        // The explicit length is needed because the literal contains a zero byte, which would
        // otherwise end it.
        QTest::newRow("255") << 255 << QByteArray("\x00\xff", 2);
        QTest::newRow("256") << 256 << QByteArray("\x01\x00", 2);
        QTest::newRow("300") << 300 << QByteArray("\x01\x2c", 2);
        // The largest length two bytes can hold: 255 * 256 + 255.
        QTest::newRow("65535") << 65535 << QByteArray("\xff\xff", 2);
        // The empty prefix marks the row in which frame() must return an empty body, because 65536
        // no longer fits in two bytes.
        QTest::newRow("65536 cannot be framed") << 65536 << QByteArray();
    }
    void framing()
    {
        QFETCH(int, headerBytes);
        QFETCH(QByteArray, prefix);
        // Contains a zero byte, so treating the file as a C string would lose data.
        const QByteArray file("\x00\x01zz", 4);
        const QByteArray body = KZUploadRequest::frame(headerOfSize(headerBytes, file.size()), file);
        if (prefix.isEmpty()) {
            QVERIFY(body.isEmpty());
            return;
        }
        QCOMPARE(body.left(2), prefix);
        // For the 300 row this is 2 + 300 + 4 = 306 bytes.
        QCOMPARE(body.size(), 2 + headerBytes + file.size());
        QCOMPARE(unframe(body).file, file);
    }

    void uploadsFileOverTheWire()
    {
        FakeApiServer server;
        server.enqueue(FakeReply::json(QJsonObject{{"fileUrl", "http://127.0.0.1/f/1.jpg"}}));
        QTemporaryDir dir;
        const QString path = dir.filePath("photo.jpg");
        const QByteArray bytes("\xff\xd8\xff\xe0 jpeg bytes \x00\x01", 17);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        // Closing flushes the data, so the upload finds the complete file on disk.
        f.close();

        Watcher watcher;
        qint64 progressTotal = 0;
        auto upload = KZUploadRequest::uploadWithURLFilePathProgressDelegateResultBlock(
            server.url("/XMPPWebService/OfflineFileService").toString(), path,
            [&](qint64, qint64 total) { progressTotal = std::max(progressTotal, total); }, watcher.block());
        upload->setDelegate(&watcher);
        // The padding is worked out for the two digits of 17. The size 999 set next makes the
        // header one byte longer, and replacing it with the true count brings it back to 300,
        // hence the prefix 0x01 0x2c.
        QJsonObject header = headerOfSize(300, bytes.size());
        header.insert("size", 999); // replaced by the true count
        upload->setInfoDict(header);
        upload->startUpload();
        QTRY_COMPARE(watcher.events, (QStringList{"delegate:ok", "block:ok"}));

        const RecordedRequest &r = server.requests().at(0);
        QCOMPARE(r.method, QByteArray("POST"));
        QCOMPARE(r.path, QStringLiteral("/XMPPWebService/OfflineFileService"));
        QVERIFY(!r.hasHeader("Content-Type")); // the service takes the framed body as it is
        QCOMPARE(r.body.left(2), QByteArray("\x01\x2c"));
        const Parsed p = unframe(r.body);
        QCOMPARE(p.length, 300);
        QCOMPARE(p.header.value("size").toInteger(), qint64(bytes.size()));
        QCOMPARE(p.file, bytes);
        QCOMPARE(r.body, upload->postData());
        // Progress counts the whole framed body, not just the file.
        QCOMPARE(progressTotal, qint64(r.body.size()));
        QCOMPARE(watcher.reply.toObject().value("fileUrl").toString(), QStringLiteral("http://127.0.0.1/f/1.jpg"));
    }

    void defaultHeaderAndEmptyData()
    {
        FakeApiServer server;
        Watcher watcher;
        auto upload = KZUploadRequest::uploadWithURLFileDataProgressDelegateResultBlock(server.url("/up").toString(),
                                                                                        QByteArray(), {}, watcher.block());
        // infoDict() gives access to the upload's own header, so an entry added before the start
        // is sent along with the default fields.
        upload->infoDict().insert("isAlbumPhoto", "true");
        upload->startUpload();
        QTRY_COMPARE(watcher.events, (QStringList{"block:ok"})); // no delegate set
        const RecordedRequest &r = server.requests().at(0);
        const Parsed p = unframe(r.body);
        // With no file bytes the body ends right after the header; empty data is a valid upload,
        // not an error.
        QCOMPARE(r.body.size(), 2 + p.length);
        QCOMPARE(p.header, (QJsonObject{{"name", ""}, {"type", ""}, {"size", 0}, {"from", ""}, {"to", ""},
                                        {"isAlbumPhoto", "true"}}));
    }

    void outcomes_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QStringList>("events");
        // For the success row the watcher's error is never set, so its code stays 0.
        QTest::addColumn<int>("code");
        const QStringList ok{"delegate:ok", "block:ok"};
        const QStringList fail{"delegate:fail", "block:fail"};
        QTest::newRow("json") << FakeReply::json(QJsonObject{{"fileUrl", "u"}}) << ok << 0;
        // JSON with an error status fails with 2453, while a body that is not JSON, including an
        // empty one, gives 2448 even with status 500. A connection closed without a reply gives
        // 2449.
        QTest::newRow("json on 500") << FakeReply::json(QJsonObject{{"error", "x"}}, 500) << fail << 2453;
        QTest::newRow("html") << FakeReply::html(500) << fail << 2448;
        QTest::newRow("empty") << FakeReply::empty() << fail << 2448;
        QTest::newRow("closed") << FakeReply::close() << fail << 2449;
    }
    void outcomes()
    {
        QFETCH(FakeReply, reply);
        QFETCH(QStringList, events);
        QFETCH(int, code);
        FakeApiServer server;
        server.setHandler([&](const RecordedRequest &) { return reply; });
        Watcher watcher;
        auto upload = watcher.startDataUpload(server.url("/up").toString());
        QTRY_COMPARE(watcher.events, events);
        QCOMPARE(watcher.error.code(), code);
        // Leaves time for a second report, which would make the event list longer.
        QTest::qWait(30);
        QCOMPARE(watcher.events, events); // told once
    }

    void unreadableFileIsAnError()
    {
        FakeApiServer server;
        Watcher watcher;
        auto upload = KZUploadRequest::uploadWithURLFilePathProgressDelegateResultBlock(
            server.url("/up").toString(), QStringLiteral("/nonexistent/file.jpg"), {}, watcher.block());
        upload->setDelegate(&watcher);
        upload->startUpload();
        // The event loop has not run since the start, so a report made directly inside
        // startUpload() would already be in the list.
        QCOMPARE(watcher.events, QStringList()); // reported from the event loop, not inside the start
        QTRY_COMPARE(watcher.events, (QStringList{"delegate:fail", "block:fail"}));
        QCOMPARE(watcher.error.code(), 2451);
        // The file is found unreadable before any request goes out.
        QCOMPARE(server.requests().size(), 0);
    }

    void onlyHttpAddresses()
    {
        Watcher watcher;
        auto upload = KZUploadRequest::uploadWithURLFileDataProgressDelegateResultBlock(
            QStringLiteral("file:///tmp/upload"), "data", {}, watcher.block());
        // No delegate is set, so the refusal of the file URL reaches the block alone.
        upload->startUpload();
        QTRY_COMPARE(watcher.events, (QStringList{"block:fail"}));
    }

    void destroyedUploadReportsNothing()
    {
        FakeApiServer server;
        // The 10 s delay means the in-flight count can only drop within 2 s if destroying the
        // upload aborts the request.
        server.setHandler([](const RecordedRequest &) { return FakeReply::json(QJsonObject{}).delayed(10000); });
        Watcher watcher;
        auto upload = watcher.startDataUpload(server.url("/up").toString());
        QVERIFY(server.waitForRequests(1));
        upload.reset();
        QTRY_COMPARE_WITH_TIMEOUT(server.inFlight(), 0, 2000);
        QTest::qWait(50);
        QVERIFY(watcher.events.isEmpty());
    }

    void silentServerTimesOut()
    {
        QCOMPARE(KZUploadRequest::uploadTimeoutMsec(), 20000);
        FakeClock clock;
        FakeApiServer server;
        server.setHandler([](const RecordedRequest &) { return FakeReply::silent(); });
        Watcher watcher;
        auto upload = watcher.startDataUpload(server.url("/up").toString());
        QVERIFY(server.waitForRequests(1));
        // Lets pending socket events be handled before the clock jumps, so that the silence is
        // measured from the last of them.
        QTest::qWait(50);
        clock.advance(19000);
        QTest::qWait(50);
        // At 19 s nothing may be reported yet; one more second reaches the limit of 20000 ms
        // exactly.
        QVERIFY(watcher.events.isEmpty());
        clock.advance(1000);
        QTRY_COMPARE(watcher.events, (QStringList{"delegate:fail", "block:fail"}));
        QCOMPARE(watcher.error.code(), 2449);
    }

    // A photo on a slow line: its body keeps going out for longer than the requests' deadline (60 s),
    // never 20 s without progress, and the upload succeeds.
    void slowLineOutlastsTheDeadline()
    {
        QCOMPARE(HttpClient::requestDeadlineMsec(), 60000);
        FakeClock clock;
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        QPointer<QTcpSocket> peer;
        connect(&server, &QTcpServer::newConnection, this, [&] {
            peer = server.nextPendingConnection();
            // Once 16 KiB are buffered Qt stops reading from the socket, the system buffers fill
            // up and the sender has to wait.
            peer->setReadBufferSize(16 * 1024); // the rest waits in the line
        });
        // 32 MiB is meant to be far more than the socket buffers hold, so the body cannot leave in
        // one go; the check after the loop confirms it.
        const QByteArray photo(32 * 1024 * 1024, 'p');
        qint64 sent = 0;
        qint64 total = 0;
        Watcher watcher;
        auto upload = KZUploadRequest::uploadWithURLFileDataProgressDelegateResultBlock(
            QStringLiteral("http://127.0.0.1:%1/up").arg(server.serverPort()), photo,
            [&](qint64 s, qint64 t) { sent = s, total = t; }, watcher.block());
        upload->setDelegate(&watcher);
        upload->startUpload();
        QTRY_VERIFY(peer);

        // 10 s pass after each progress of the body: the server takes just enough for the next one.
        QByteArray received;
        // Seven steps of 10 s make 70 s, past the 60 s deadline, while no gap between two progress
        // reports reaches 20 s.
        for (int step = 0; step < 7; ++step) {
            const qint64 before = sent;
            // Reads a little at a time until the sender reports progress, and gives up after 2000
            // turns of about 1 ms.
            for (int turn = 0; turn < 2000 && sent == before; ++turn) {
                received += peer->read(64 * 1024);
                QTest::qWait(1);
            }
            QVERIFY2(sent > before, qPrintable(QStringLiteral("no progress at step %1: %2 of %3, %4 read").arg(step).arg(sent).arg(total).arg(received.size())));
            QVERIFY2(watcher.events.isEmpty(), qPrintable(watcher.error.domain()));
            clock.advance(10000);
            // Lets any timer that expired with the jump fire now, so a wrong timeout shows up in
            // the next check of the events.
            QCoreApplication::processEvents();
        }
        QVERIFY2(sent < total, "the body went out within the deadline: the line was not slow");
        QVERIFY2(watcher.events.isEmpty(), qPrintable(watcher.error.domain()));

        // The rest, then the reply.
        const qsizetype bodyStart = received.indexOf("\r\n\r\n") + 4;
        // indexOf() returns -1 when the blank line is missing, which would make bodyStart 3.
        QVERIFY(bodyStart > 4);
        // The received data includes the HTTP headers, so they are subtracted before comparing
        // with the total, which covers only the body.
        for (int turn = 0; turn < 20000 && received.size() - bodyStart < total; ++turn) {
            received += peer->readAll();
            QTest::qWait(1);
        }
        QCOMPARE(received.size() - bodyStart, total);
        // The photo is the last part of the framed body, so it must match the end of the received
        // data.
        QVERIFY(received.endsWith(photo));
        const QByteArray reply = R"({"fileUrl":"http://127.0.0.1/f/1.jpg"})";
        // The plain TCP server has no HTTP support, so the reply is written by hand;
        // Content-Length tells the client where the JSON ends.
        peer->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: "
                    + QByteArray::number(reply.size()) + "\r\n\r\n" + reply);
        QTRY_COMPARE(watcher.events, (QStringList{"delegate:ok", "block:ok"}));
    }
};

VELMOR_TEST_MAIN(TestUpload)
#include "tst_upload.moc"
