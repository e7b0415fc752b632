/*
 * Qt Test cases for finding where the device is and for turning coordinates and words into places.
 * The tests put their choices into AppSettings as overrides, build the object under test, start it
 * and wait for its signals or callbacks; cleanup() then clears the overrides. A fake clock, a
 * track file on disk and a small loopback HTTP server take the place of time, satellites and web
 * services. Order matters in one place: nmeaFileDeliversItsFixes expects the positioning library
 * not to be loaded yet, so tests that load it belong after it.
 */
#include "AppSettings.h"
#include "DesktopPositionSource.h"
#include "FakeClock.h"
#include "FakeLocation.h"
#include "HttpGeoServices.h"
#include "TestMain.h"
#include "WithoutPlugins.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

namespace {
// Searches the list of files mapped into this process, which Linux keeps under /proc, for a piece
// of a path. A fragment with its folder, such as velmor-plugins/velmor_location.so, also checks
// where the library was loaded from. If the list can't be opened the answer is false, the same as
// for a library that is not loaded.
bool mapped(const char *library)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}

// A one-shot HTTP server on 127.0.0.1 answering every request with `body`, keeping the request lines.
class LoopbackHttp : public QObject
{
public:
    explicit LoopbackHttp(QByteArray body) : m_body(std::move(body))
    {
        // Port 0 lets the system pick a free port, so test runs side by side do not collide; url()
        // reads back the number chosen.
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this]() {
            QTcpSocket *s = m_server.nextPendingConnection();
            connect(s, &QTcpSocket::readyRead, s, [this, s]() {
                m_buffer += s->readAll();
                // A request can arrive in several pieces, so they are gathered until the blank
                // line that ends the headers. A GET has no body, so the request is complete at
                // that point.
                if (!m_buffer.contains("\r\n\r\n"))
                    return;
                requests << QString::fromUtf8(m_buffer.left(m_buffer.indexOf("\r\n")));
                m_buffer.clear();
                // Content-Length counts the bytes of the body, not its characters: a Chinese
                // character such as 京 takes 3 in UTF-8. With a wrong number the client would cut
                // the JSON short or wait for more.
                s->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: "
                         + QByteArray::number(m_body.size()) + "\r\n\r\n" + m_body);
                // Closes after the pending bytes have been written, so the reply is not cut off.
                s->disconnectFromHost();
            });
        });
    }
    // The base address has a path of its own, which lets a test see that a client keeps it and
    // appends to it, as in /geo/reverse.
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/geo").arg(m_server.serverPort()); }
    QStringList requests;

private:
    QTcpServer m_server;
    QByteArray m_body;
    QByteArray m_buffer;
};
} // namespace

// Qt Test runs the private slots in the order of their declaration, and takes the rows for a slot
// from the one with the same name ending in _data. A failing QVERIFY or QCOMPARE returns from the
// function it stands in.
class TestLocation : public QObject
{
    Q_OBJECT
private slots:
    // Runs after each test function and each data row, also when one failed. The overrides sit in
    // a shared instance, so without this a denied authorization would carry over into the tests
    // that follow.
    void cleanup() { AppSettings::instance().clearOverrides(); }

    void authorizationFromSettings_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("afterRequest");
        // The one row where asking changes something: 0 becomes 4, the same value as whenInUse. In
        // the other rows the decision has been made, and the request leaves it as it was.
        QTest::newRow("not determined") << "notDetermined" << 0 << 4;
        QTest::newRow("restricted") << "restricted" << 1 << 1;
        QTest::newRow("denied") << "denied" << 2 << 2;
        QTest::newRow("when in use") << "whenInUse" << 4 << 4;
        QTest::newRow("always") << "always" << 3 << 3;
    }
    void authorizationFromSettings()
    {
        QFETCH(QString, setting);
        QFETCH(int, status);
        QFETCH(int, afterRequest);
        // Set before the source is built, so the test holds whether the source reads the setting
        // in its constructor or later.
        AppSettings::instance().setOverride("location/authorization", setting);
        DesktopPositionSource source;
        QCOMPARE(int(source.authorizationStatus()), status);
        source.requestWhenInUseAuthorization();
        QCOMPARE(int(source.authorizationStatus()), afterRequest);
    }

    void deniedSourceReportsFailureAndNoFix()
    {
        AppSettings::instance().setOverride("location/authorization", "denied");
        DesktopPositionSource source;
        QSignalSpy fixes(&source, &PositionSource::positionUpdated);
        QSignalSpy failures(&source, &PositionSource::updateFailed);
        source.startUpdatingLocation();
        // A spy's wait() counts signals that arrive while it waits, not earlier ones. So this also
        // demands that the failure comes from the event loop, after startUpdatingLocation() has
        // returned.
        QVERIFY(failures.wait(2000));
        QCOMPARE(failures.first().first().value<KZError>().code(), int(PlatformError::Denied));
        QCOMPARE(fixes.count(), 0);
        QVERIFY(!source.isUpdating());
    }

    void fixedSourceFollowsTheClock()
    {
        // Time for the source moves when the test calls advance(), so the counts below are exact
        // and nothing has to sleep.
        FakeClock clock;
        AppSettings::instance().setOverride("location/source", "fixed");
        AppSettings::instance().setOverride("location/latitude", "31.2304");
        AppSettings::instance().setOverride("location/longitude", "121.4737");
        AppSettings::instance().setOverride("location/updateInterval", "1000");
        DesktopPositionSource source;
        QSignalSpy fixes(&source, &PositionSource::positionUpdated);
        source.startUpdatingLocation();
        clock.advance(0);
        QCOMPARE(fixes.count(), 1);
        clock.advance(2000);
        // One fix at once and one per interval of 1000 ms: 1 + 2000 / 1000 = 3.
        QCOMPARE(fixes.count(), 3);
        const GeoPosition p = fixes.last().first().value<GeoPosition>();
        QCOMPARE(p.coordinate, GeoCoordinate(31.2304, 121.4737));
        QSignalSpy stopped(&source, &PositionSource::updatesStopped);
        source.stopUpdatingLocation();
        source.stopUpdatingLocation();
        QCOMPARE(stopped.count(), 1); // reported once, for the updates that ran
        // Five more intervals go by; a timer still running after the stop would raise the count
        // from 3 to 8.
        clock.advance(5000);
        QCOMPARE(fixes.count(), 3);
    }

    // Each sentence ends in a checksum, the XOR of the characters between $ and *, so changing a
    // digit means changing the two hex digits too. The second sentence differs from the first in
    // three digits whose differences XOR to 3, which turns 54 into 57.
    void nmeaFileDeliversItsFixes()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("track.nmea");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Three fixes, 1 s apart, near Beijing (39°54.52'N 116°23.85'E and onwards).
        f.write("$GPRMC,080000.00,A,3954.5200,N,11623.8500,E,0.0,0.0,010126,,,A*54\r\n"
                "$GPRMC,080001.00,A,3954.5300,N,11623.8600,E,0.0,0.0,010126,,,A*57\r\n"
                "$GPRMC,080002.00,A,3954.5400,N,11623.8700,E,0.0,0.0,010126,,,A*52\r\n");
        // Closing flushes the sentences to disk before the source opens the file by its path.
        f.close();
        AppSettings::instance().setOverride("location/source", "nmea");
        AppSettings::instance().setOverride("location/nmeaFile", path);
        DesktopPositionSource source;
        QSignalSpy fixes(&source, &PositionSource::positionUpdated);
        QVERIFY(!mapped("libQt6Positioning")); // the sources before this one need none
        source.startUpdatingLocation();
        // No event loop has run since the start, so the plugin has to be loaded inside
        // startUpdatingLocation() itself.
        QVERIFY(mapped("velmor-plugins/velmor_location.so"));
        QVERIFY(mapped("libQt6Positioning"));
        // There is no fake clock here, so this waits in real time; the track spans 2 s, well
        // within the limit.
        QTRY_COMPARE_WITH_TIMEOUT(fixes.count(), 3, 10000);
        const GeoPosition first = fixes.at(0).first().value<GeoPosition>();
        const GeoPosition last = fixes.at(2).first().value<GeoPosition>();
        // NMEA writes degrees and minutes as one number: 3954.5200 is 39 degrees and 54.52
        // minutes, or 39 + 54.52 / 60 = 39.908667. Neighbouring fixes lie 0.01 minutes apart,
        // about 0.000167 degrees, so this tolerance allows for rounding and still tells them
        // apart.
        QVERIFY(qAbs(first.coordinate.latitude - (39 + 54.52 / 60)) < 1e-6);
        QVERIFY(qAbs(first.coordinate.longitude - (116 + 23.85 / 60)) < 1e-6);
        QVERIFY(qAbs(last.coordinate.latitude - (39 + 54.54 / 60)) < 1e-6);
        QCOMPARE(source.lastKnownPosition().coordinate, last.coordinate);
    }

    void missingNmeaFileFails()
    {
        AppSettings::instance().setOverride("location/source", "nmea");
        AppSettings::instance().setOverride("location/nmeaFile", "/nonexistent/track.nmea");
        DesktopPositionSource source;
        QSignalSpy failures(&source, &PositionSource::updateFailed);
        QSignalSpy stopped(&source, &PositionSource::updatesStopped);
        source.startUpdatingLocation();
        QVERIFY(failures.wait(2000));
        // A missing file is reported under the same code as a missing plugin, which is why
        // sourcesWithoutThePlugin makes sure that its track exists.
        QCOMPARE(failures.first().first().value<KZError>().code(), int(PlatformError::Unavailable));
        QCOMPARE(stopped.count(), 0); // a failure is no stop: whoever follows must not start again
    }

    // A copy of this program in a folder without plugins: replay and machine sources fail as
    // unavailable, the reason said once; the fixed point still works.
    void sourcesWithoutThePlugin()
    {
        // With plugins at hand the test runs itself again by name in a process that has none, and
        // passes or fails with it, showing that process's output on failure. There this condition
        // is false and the body below runs.
        if (VelmorTest::pluginsPresent()) {
            QByteArray output;
            QVERIFY2(VelmorTest::runWithoutPlugins("sourcesWithoutThePlugin", &output), output.constData());
            return;
        }
        QTemporaryDir dir;
        QFile track(dir.filePath("track.nmea"));
        QVERIFY(track.open(QIODevice::WriteOnly));
        track.close();
        AppSettings::instance().setOverride("location/nmeaFile", track.fileName());
        // Registered once for both kinds in the loop. QTest fails the test if the expected warning
        // does not come.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Positioning is unavailable: cannot load velmor_location"));
        for (const char *kind : {"nmea", "system"}) {
            AppSettings::instance().setOverride("location/source", kind);
            DesktopPositionSource source;
            QSignalSpy failures(&source, &PositionSource::updateFailed);
            source.startUpdatingLocation();
            QVERIFY(!source.isUpdating());
            QVERIFY(failures.wait(2000));
            QCOMPARE(failures.first().first().value<KZError>().code(), int(PlatformError::Unavailable));
        }
        // Made after the loop, so the waits there run without it; from here on the fixed source is
        // stepped by hand.
        FakeClock clock;
        AppSettings::instance().setOverride("location/source", "fixed");
        AppSettings::instance().setOverride("location/latitude", "31.2304");
        AppSettings::instance().setOverride("location/longitude", "121.4737");
        DesktopPositionSource fixed;
        QSignalSpy fixes(&fixed, &PositionSource::positionUpdated);
        fixed.startUpdatingLocation();
        clock.advance(0);
        QCOMPARE(fixes.count(), 1);
    }

    void geocoderWithoutServiceSaysSo()
    {
        AppSettings::instance().setOverride("geocoder/url", "");
        HttpReverseGeocoder geocoder;
        bool called = false;
        KZError error;
        geocoder.reverseGeocode({39.9, 116.4}, this, [&](const QList<Placemark> &places, const KZError &e) {
            // Set before the checks: a failing QVERIFY leaves just this lambda, and the wait below
            // would otherwise run to its timeout. The lambda holds references to locals, so the
            // test must not return normally before it has been called.
            called = true;
            QVERIFY(places.isEmpty());
            error = e;
        });
        QVERIFY(!called); // never inside the call
        QTRY_VERIFY(called);
        QCOMPARE(error.code(), int(PlatformError::NoService));
    }

    // Follows a reply into a Placemark: city becomes locality, city_district subLocality, road
    // thoroughfare, house_number subThoroughfare and state administrativeArea. Beijing is both
    // city and state in this reply, so two fields hold the same name.
    void geocoderReadsTheServiceReply()
    {
        LoopbackHttp http(R"({"lat":"39.9","lon":"116.4","display_name":"天安门, 东城区, 北京市, 中国",
            "address":{"road":"长安街","house_number":"1","city_district":"东城区","city":"北京市",
            "state":"北京市","country":"中国"}})");
        AppSettings::instance().setOverride("geocoder/url", http.url());
        HttpReverseGeocoder geocoder;
        QList<Placemark> got;
        bool called = false;
        geocoder.reverseGeocode({39.9, 116.4}, this, [&](const QList<Placemark> &places, const KZError &e) {
            called = true;
            QVERIFY(e.isNull());
            got = places;
        });
        QTRY_VERIFY(called);
        QCOMPARE(got.size(), 1);
        QCOMPARE(got[0].locality, QStringLiteral("北京市"));
        QCOMPARE(got[0].subLocality, QStringLiteral("东城区"));
        QCOMPARE(got[0].thoroughfare, QStringLiteral("长安街"));
        QCOMPARE(got[0].subThoroughfare, QStringLiteral("1"));
        QCOMPARE(got[0].administrativeArea, QStringLiteral("北京市"));
        QCOMPARE(http.requests.size(), 1);
        QVERIFY(http.requests[0].startsWith("GET /geo/reverse?"));
        // Coordinates are sent with seven decimals, so 39.9 becomes 39.9000000.
        QVERIFY(http.requests[0].contains("lat=39.9000000"));
    }

    void badRepliesAreErrors_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("count");
        QTest::newRow("not json") << QByteArray("<html>") << int(PlatformError::BadReply) << 0;
        // Valid JSON, but a reverse lookup expects an object, so a list counts as a bad reply even
        // when it is empty.
        QTest::newRow("array") << QByteArray("[]") << int(PlatformError::BadReply) << 0;
        // The service answered properly that it knows no place here. That is no error for the
        // caller: code 0 and an empty list.
        QTest::newRow("nothing here") << QByteArray(R"({"error":"Unable to geocode"})") << 0 << 0;
    }
    void badRepliesAreErrors()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, code);
        QFETCH(int, count);
        LoopbackHttp http(body);
        AppSettings::instance().setOverride("geocoder/url", http.url());
        HttpReverseGeocoder geocoder;
        bool called = false;
        geocoder.reverseGeocode({1, 2}, this, [&](const QList<Placemark> &places, const KZError &e) {
            called = true;
            QCOMPARE(e.code(), code);
            QCOMPARE(places.size(), count);
        });
        QTRY_VERIFY(called);
    }

    // One server gives the same list to both lookups, and each takes its own part of it:
    // inputTips() the name and district, geocode() the coordinates, which arrive as strings.
    void placeSearchTipsAndGeocode()
    {
        LoopbackHttp http(R"([{"lat":"31.23","lon":"121.47","name":"人民广场","display_name":"人民广场, 黄浦区, 上海市",
            "address":{"city_district":"黄浦区","city":"上海市"}}])");
        AppSettings::instance().setOverride("placeSearch/url", http.url());
        // The & shows whether the key is escaped. Sent as it is, it would end the key after k and
        // begin another parameter; escaped, it arrives as k%261.
        AppSettings::instance().setOverride("placeSearch/key", "k&1");
        HttpPlaceSearch search;
        QList<PlaceTip> tips;
        QList<GeoCoordinate> locations;
        search.inputTips(QStringLiteral("人民 "), QString(), this, [&](const QList<PlaceTip> &t, const KZError &) { tips = t; });
        search.geocode(QStringLiteral("黄浦区人民广场"), QString(), this,
                       [&](const QList<GeoCoordinate> &l, const KZError &) { locations = l; });
        // The two answers are awaited one by one, so either may come first.
        QTRY_COMPARE(tips.size(), 1);
        QTRY_COMPARE(locations.size(), 1);
        QCOMPARE(tips[0].name, QStringLiteral("人民广场"));
        QCOMPARE(tips[0].district, QStringLiteral("黄浦区"));
        QCOMPARE(locations[0], GeoCoordinate(31.23, 121.47));
        QVERIFY(http.requests[0].contains("key=k%261"));
        QVERIFY(http.requests[0].contains("q=%E4%BA%BA%E6%B0%91%20")); // keywords unchanged, blank kept
    }

    // Covers the two ways to give up a lookup: cancel() with its id, and the death of the context
    // object. Both happen before the event loop runs again, so the answers are still pending.
    void cancelledAndOrphanedLookupsAnswerNothing()
    {
        AppSettings::instance().setOverride("geocoder/url", "");
        HttpReverseGeocoder geocoder;
        int codes = 0;
        const quint64 id = geocoder.reverseGeocode({1, 1}, this, [&](const QList<Placemark> &, const KZError &) { ++codes; });
        geocoder.cancel(id);
        auto *context = new QObject;
        geocoder.reverseGeocode({1, 1}, context, [&](const QList<Placemark> &, const KZError &) { ++codes; });
        delete context;
        // Runs the event loop long enough for a pending answer to show up; without it the count
        // would be 0 whether or not the lookups were dropped.
        QTest::qWait(50);
        QCOMPARE(codes, 0);
    }

    // Creating a fake makes it the one that instance() returns, so code that goes through
    // instance() reaches it and the test can read what was asked.
    void fakesRecordWhatWasAsked()
    {
        FakePositionSource position;
        FakeReverseGeocoder geocoder;
        FakePlaceSearch search;
        QCOMPARE(&PositionSource::instance(), &position);
        PositionSource::instance().requestWhenInUseAuthorization();
        PositionSource::instance().requestAlwaysAuthorization();
        QCOMPARE(position.authorizationRequests, (QStringList{"whenInUse", "always"}));
        QSignalSpy fixes(&position, &PositionSource::positionUpdated);
        position.sendPosition(1, 1); // not updating: nothing
        PositionSource::instance().startUpdatingLocation();
        position.sendPosition(39.9, 116.4);
        QCOMPARE(fixes.count(), 1);

        Placemark p;
        p.locality = QStringLiteral("北京市");
        geocoder.places = {p};
        QString city;
        // value(0) gives an empty Placemark for an empty list, where an index would be out of
        // range.
        ReverseGeocoder::instance().reverseGeocode({39.9, 116.4}, this,
                                                   [&](const QList<Placemark> &l, const KZError &) { city = l.value(0).locality; });
        QTRY_COMPARE(city, QStringLiteral("北京市"));
        QCOMPARE(geocoder.requests, (QList<GeoCoordinate>{{39.9, 116.4}}));

        // No callback is given, since the request is noted during the call itself and can be
        // compared right after it.
        PlaceSearch::instance().inputTips("abc", QString(), this, {});
        QCOMPARE(search.tipRequests, QStringList{"abc"});
    }
};

// Supplies main(). The .moc file after it is needed because the Q_OBJECT class is defined in a
// .cpp file.
VELMOR_TEST_MAIN(TestLocation)
#include "tst_location.moc"
