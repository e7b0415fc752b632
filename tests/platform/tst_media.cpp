/*
 * Tests for sound, camera codes, the AMR codec, barcodes, navigation and route search. Input is
 * made on the spot: sinePcm() gives a tone, codeImage() draws a barcode, and files go into
 * temporary folders. The sound, camera and codec classes get their libraries from a plugin opened
 * on first use, so the first test must stay first, and the test that swaps the plugin for a
 * missing one must put it back. The last test checks the fakes.
 */
#include "AmrCodec.h"
#include "AppSettings.h"
#include "AudioServices.h"
#include "BarcodeDecoder.h"
#include "DesktopNavigationKit.h"
#include "DrivingRouteSearch.h"
#include "FakeDevices.h"
#include "FakeNavigation.h"
#include "MediaModule.h"
#include "MediaPicker.h"
#include "TestMain.h"

#include <QStandardPaths>

#include <QFile>
#include <QPainter>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>
#include <cmath>

#include "BarcodeImages.h"

namespace {
using VelmorTest::codeImage;

// Makes a 440 Hz tone as 16-bit mono samples at 8000 Hz, with a peak of 8000 out of 32767. Each
// sample takes 2 bytes, so 8000 samples are 1 s and 16000 bytes.
QByteArray sinePcm(int samples)
{
    QByteArray pcm(samples * 2, '\0');
    for (int i = 0; i < samples; ++i) {
        const qint16 v = static_cast<qint16>(8000 * std::sin(2 * M_PI * 440 * i / 8000.0));
        // Written low byte first, as WAV data is, whatever the byte order of the machine.
        qToLittleEndian<qint16>(v, pcm.data() + 2 * i);
    }
    return pcm;
}

// Looks for the library among the files mapped into this process, so it is found whether it was
// linked, opened by name or pulled in by a plugin.
bool mapped(const char *library)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}
} // namespace

class TestMedia : public QObject
{
    Q_OBJECT
private slots:
    // QTest calls this after each test and data row, so an override such as
    // navigation/servicesAvailable does not reach the next one.
    void cleanup() { AppSettings::instance().clearOverrides(); }

    // Runs first: nothing before it touches sound or camera.
    void multimediaIsOpenedOnFirstUse()
    {
        // These hold just while nothing in the process has used the plugin. A test placed earlier
        // that plays, records or encodes would break them.
        QVERIFY(!mapped("libQt6Multimedia"));
        QVERIFY(!mapped("libopencore-amrnb"));
        QVERIFY(!mapped("velmor_media.so"));
        // Called for its side effect of loading the plugin; the result is ignored, since the
        // machine may have no camera.
        CameraCodeReader::isCameraAvailable();
        QVERIFY(mapped("velmor-plugins/velmor_media.so"));
        QVERIFY(mapped("libQt6Multimedia"));
        QVERIFY(mapped("libopencore-amrnb"));
    }

    void playerReportsAnUnplayableFile()
    {
        QTemporaryDir dir;
        QFile junk(dir.filePath("junk.wav"));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        // The name says WAV but the content has no RIFF header, so there is nothing to decode.
        junk.write(QByteArray(4000, 'x'));
        junk.close();
        QtAudioPlayer player;
        int errorCode = 0;
        connect(&player, &AudioPlayer::decodeError, this, [&](const KZError &e) { errorCode = e.code(); });
        QSignalSpy finished(&player, &AudioPlayer::finished);
        // Two kinds of failure: a missing file is refused at once by the return value, while an
        // existing file is accepted and its bad content is reported later through decodeError.
        QVERIFY(!player.play(dir.filePath("missing.wav")));
        QVERIFY(player.play(junk.fileName()));
        QCOMPARE(player.currentFile(), junk.fileName());
        QTRY_COMPARE_WITH_TIMEOUT(errorCode, 3003, 5000);
        // A clip that could not be decoded must not count as played to its end.
        QCOMPARE(finished.count(), 0);
    }

    void withoutThePluginSoundCameraAndCodecFail()
    {
        // Encoded while the codec still works, and checked on the next line, so the refusal to
        // decode the same bytes further down can be put down to the missing plugin.
        const QByteArray amr = AmrCodec::encodePcm(sinePcm(320));
        QVERIFY(AmrCodec::decodeToPcm(amr));
        MediaModule::usePlugin(QStringLiteral("velmor_no_such_plugin"));
        // Puts the real name back on leaving the function, also when a QVERIFY returns early.
        // Otherwise the codec tests further down would fail as well.
        auto restore = qScopeGuard([] { MediaModule::usePlugin(QStringLiteral("velmor_media")); });
        QTemporaryDir dir;
        const QString wav = dir.filePath("voice.wav");
        QFile clip(wav);
        QVERIFY(clip.open(QIODevice::WriteOnly));
        clip.write(WavFile::wrap(sinePcm(800), 8000, 1));
        clip.close();

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Sound and camera are unavailable: cannot load velmor_no_such_plugin"));
        QtAudioRecorder recorder;
        QSignalSpy recorded(&recorder, &AudioRecorder::finished);
        QVERIFY(!recorder.record(dir.filePath("new.wav")));
        QVERIFY(!recorder.isRecording());
        // A refused recording leaves no empty file behind.
        QVERIFY(!QFile::exists(dir.filePath("new.wav")));
        QtAudioPlayer player;
        QVERIFY(!player.play(wav));
        QVERIFY(!player.isPlaying());
        QVERIFY(!CameraCodeReader::isCameraAvailable());
        CameraCodeReader reader;
        QVERIFY(!reader.start());
        QVERIFY(!reader.hasTorch());
        QVERIFY(!reader.preview());
        DesktopMediaPicker picker;
        QVERIFY(!picker.isSourceAvailable(MediaPicker::Source::Camera));
        // Choosing a picture from the library needs no camera, so it stays available without the
        // plugin.
        QVERIFY(picker.isSourceAvailable(MediaPicker::Source::PhotoLibrary));
        bool cancelled = false;
        // The caller still gets an answer when there is no camera: the callback comes as a
        // cancellation with a null image, so nobody waits for a picture forever.
        picker.pickImage(MediaPicker::Source::Camera, nullptr, [&](const MediaPicker::Picked &p, bool c) {
            cancelled = c && p.image.isNull();
        });
        QTRY_VERIFY(cancelled);
        DesktopSystemSound().playSound(QStringLiteral("shake.wav")); // a beep, no crash
        QCOMPARE(recorded.count(), 0);

        // Each codec call has its own way to fail: encodePcm() returns an empty array,
        // decodeToPcm() a result that tests as false, and encodeWavFile() false with a message and
        // no output file.
        QVERIFY(AmrCodec::encodePcm(sinePcm(320)).isEmpty());
        QVERIFY(!AmrCodec::decodeToPcm(amr));
        QString error;
        QVERIFY(!AmrCodec::encodeWavFile(wav, dir.filePath("voice.amr"), &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!QFile::exists(dir.filePath("voice.amr")));
    }

    void barcodesDecodeToTheirExactText_data()
    {
        // The formats travel as int, a type QTest can store in a column without further
        // registration. The format column holds the value of the drawing library, expected that of
        // BarcodeDecoder.
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");
        QTest::newRow("QR VIN") << int(ZXing::BarcodeFormat::QRCode) << "LSVAU2180N2123456" << int(BarcodeDecoder::QRCode);
        QTest::newRow("QR Chinese") << int(ZXing::BarcodeFormat::QRCode) << QStringLiteral("设备码：QTR-0042") << int(BarcodeDecoder::QRCode);
        // The last digit is a check digit. Counting from the left, the odd places of the first
        // twelve add up to 26 and the even ones to 34; 26 + 3 * 34 = 128, and 2 more make 130, a
        // multiple of 10.
        QTest::newRow("EAN-13") << int(ZXing::BarcodeFormat::EAN13) << "6901234567892" << int(BarcodeDecoder::EAN13);
        QTest::newRow("Code 128") << int(ZXing::BarcodeFormat::Code128) << "QTR20260101-77" << int(BarcodeDecoder::Code128);
    }
    void barcodesDecodeToTheirExactText()
    {
        QFETCH(int, format);
        QFETCH(QString, text);
        QFETCH(int, expected);
        const auto f = static_cast<ZXing::BarcodeFormat>(format);
        // Linear codes are drawn wide and low, 400 by 120, since their bars run along one
        // direction; a QR code gets a square.
        const bool linear = f != ZXing::BarcodeFormat::QRCode;
        const QImage image = codeImage(f, text, linear ? 400 : 300, linear ? 120 : 300);
        const QList<BarcodeDecoder::Code> codes = BarcodeDecoder::decode(image);
        QCOMPARE(codes.size(), 1);
        QCOMPARE(codes[0].text, text);
        QCOMPARE(int(codes[0].format), expected);
    }

    void formatsFilterAndEmptyPictures()
    {
        const QImage qr = codeImage(ZXing::BarcodeFormat::QRCode, "abc", 200, 200);
        // The picture holds a readable QR code, so the empty result comes from the filter.
        QVERIFY(BarcodeDecoder::decode(qr, BarcodeDecoder::EAN13).isEmpty());
        QVERIFY(BarcodeDecoder::decode(QImage()).isEmpty());
        QImage blank(300, 300, QImage::Format_RGB32);
        // A new QImage has undefined pixels, so it has to be filled before it can count as blank.
        blank.fill(Qt::white);
        QVERIFY(BarcodeDecoder::decode(blank).isEmpty());
    }

    // Hands pictures straight to the reader, so no camera is needed. A picture without a code does
    // not use up the reader; the first code read does, and a later one is refused even though it
    // is readable. A code held in front of a camera is thus reported once, not once per frame.
    void cameraReaderDeliversOneCode()
    {
        CameraCodeReader reader;
        QSignalSpy read(&reader, &CameraCodeReader::codeRead);
        QImage blank(200, 200, QImage::Format_RGB32);
        blank.fill(Qt::white);
        QVERIFY(!reader.offerImage(blank));
        QVERIFY(reader.offerImage(codeImage(ZXing::BarcodeFormat::QRCode, "first", 200, 200)));
        QVERIFY(!reader.offerImage(codeImage(ZXing::BarcodeFormat::QRCode, "second", 200, 200)));
        QCOMPARE(read.count(), 1);
        QCOMPARE(read.first().first().toString(), QStringLiteral("first"));
    }

    void amrRoundTrip()
    {
        QTemporaryDir dir;
        const QByteArray pcm = sinePcm(8000); // 1 s
        QFile wav(dir.filePath("voice.wav"));
        QVERIFY(wav.open(QIODevice::WriteOnly));
        wav.write(WavFile::wrap(pcm, 8000, 1));
        wav.close();

        QString error;
        QVERIFY2(AmrCodec::encodeWavFile(wav.fileName(), dir.filePath("voice.amr"), &error), qPrintable(error));
        QFile amr(dir.filePath("voice.amr"));
        QVERIFY(amr.open(QIODevice::ReadOnly));
        const QByteArray amrBytes = amr.readAll();
        QVERIFY(amrBytes.startsWith("#!AMR\n"));
        // A frame holds 160 samples, so 8000 / 160 = 50. At 12.2 kbit/s, 20 ms are 244 bits, which
        // fill 31 bytes, and a header byte makes 32. With the 6 bytes of the file mark this gives
        // 1606.
        QCOMPARE(amrBytes.size(), 6 + 50 * 32); // 50 frames of 20 ms at 12.2 kbit/s

        QVERIFY2(AmrCodec::decodeToWavFile(amr.fileName(), dir.filePath("back.wav"), &error), qPrintable(error));
        QFile back(dir.filePath("back.wav"));
        QVERIFY(back.open(QIODevice::ReadOnly));
        const auto audio = WavFile::parse(back.readAll());
        QVERIFY(audio);
        QCOMPARE(audio->sampleRate, 8000);
        QCOMPARE(audio->channels, 1);
        // The sizes agree exactly because the clip is a whole number of frames: 50 * 160 * 2 =
        // 16000 bytes. A clip ending within a frame need not come back at its own length.
        QCOMPARE(audio->pcm.size(), pcm.size());
        // A lossy codec: the tone comes back at about its level, not as silence or noise.
        const double in = QtAudioRecorder::averagePowerOf(pcm);
        // Leaves out the first 1600 bytes, 800 samples or 100 ms, so the start of the decoded clip
        // does not weigh on the level.
        const double out = QtAudioRecorder::averagePowerOf(audio->pcm.mid(1600));
        QVERIFY2(qAbs(in - out) < 3, qPrintable(QString("%1 vs %2").arg(in).arg(out)));
    }

    void badAudioIsRefused()
    {
        QTemporaryDir dir;
        QVERIFY(!AmrCodec::decodeToPcm("not amr"));
        QByteArray cut = AmrCodec::encodePcm(sinePcm(320));
        // Two frames make 6 + 2 * 32 = 70 bytes. Without the last 5 the second frame has 27 of its
        // 32, and the whole clip is refused rather than cut to the first frame.
        cut.chop(5);
        QVERIFY(!AmrCodec::decodeToPcm(cut));
        QFile stereo(dir.filePath("stereo.wav"));
        QVERIFY(stereo.open(QIODevice::WriteOnly));
        // A well-formed WAV, but neither 8000 Hz nor mono, so the encoder refuses its format. The
        // same file is then given to the AMR decoder, which refuses it because it lacks the AMR
        // mark.
        stereo.write(WavFile::wrap(QByteArray(1600, '\0'), 44100, 2));
        stereo.close();
        QString error;
        QVERIFY(!AmrCodec::encodeWavFile(stereo.fileName(), dir.filePath("x.amr"), &error));
        QVERIFY(!QFile::exists(dir.filePath("x.amr")));
        QVERIFY(!AmrCodec::decodeToWavFile(stereo.fileName(), dir.filePath("x.wav"), &error));
        QVERIFY(!QFile::exists(dir.filePath("x.wav")));
    }

    // The bundle's CAF and AIFF sounds (16-bit linear PCM) play as WAV copies; anything else beeps.
    void bundleSoundsPlayAsWav()
    {
        QTemporaryDir cache;
        // Test mode points QStandardPaths at separate folders, so files written there stay out of
        // the user's own data.
        QStandardPaths::setTestModeEnabled(true);
        const QString caf = DesktopSystemSound::playableWav(QStringLiteral("msg.caf"));
        QVERIFY(caf.endsWith(QLatin1String(".wav")));
        QFile cafFile(caf);
        QVERIFY(cafFile.open(QIODevice::ReadOnly));
        const auto message = WavFile::parse(cafFile.readAll());
        QVERIFY(message);
        QCOMPARE(message->sampleRate, 8000);
        QCOMPARE(message->channels, 1);
        // The CAF data chunk begins with a 4-byte edit count before the samples; taken for sound,
        // it would make the size 4004 and put a click at the start.
        QCOMPARE(message->pcm.size(), 4000); // the data chunk less its edit count
        // The length is passed because the literal begins with zero bytes, where a constructor
        // without it would stop.
        QCOMPARE(message->pcm.left(4), QByteArray("\x00\x00\x68\x16", 4)); // its big-endian samples turned round

        QFile aiffFile(DesktopSystemSound::playableWav(QStringLiteral("计时.aiff")));
        QVERIFY(aiffFile.open(QIODevice::ReadOnly));
        const auto timer = WavFile::parse(aiffFile.readAll());
        QVERIFY(timer);
        QCOMPARE(timer->sampleRate, 8000);
        QCOMPARE(timer->pcm.size(), 2400 * 2);
        QCOMPARE(timer->pcm.left(4), QByteArray("\x00\x00\xeb\x13", 4)); // big-endian samples turned round

        // A WAV needs no copy: the name is turned into its resource path and returned.
        QCOMPARE(DesktopSystemSound::playableWav(QStringLiteral("shake.wav")), QStringLiteral(":/sounds/shake.wav"));
        const QString odd = cache.filePath(QStringLiteral("odd.caf"));
        QFile f(odd);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Stops after the name of the first chunk, 12 bytes in all, so the sound format is
        // missing. The literal is split because the d and e of desc are hex digits and would be
        // read as part of the escape before them.
        f.write("caff\x00\x01\x00\x00" "desc", 12);
        f.close();
        QCOMPARE(DesktopSystemSound::playableWav(odd), QString());
        QCOMPARE(DesktopSystemSound::playableWav(QStringLiteral("none.caf")), QString());
    }

    void meterLevels()
    {
        // Silence has no finite level in decibels, as the logarithm of 0 is minus infinity, so
        // -160 serves as the floor.
        QCOMPARE(QtAudioRecorder::averagePowerOf(QByteArray(320, '\0')), -160.0);
        QByteArray full(320, '\0');
        for (int i = 0; i < 160; ++i)
            qToLittleEndian<qint16>(i % 2 ? 32767 : -32767, full.data() + 2 * i);
        // Samples swinging between the two extremes are as loud as 16 bits allow, which is 0 dB.
        // The margin covers a scale of 32768, where the result would be about -0.0003.
        QVERIFY(qAbs(QtAudioRecorder::averagePowerOf(full)) < 0.01);
    }

    void desktopNavigationKitPlansAndExits()
    {
        DesktopNavigationKit kit;
        QSignalSpy finished(&kit, &NavigationKit::planningFinished);
        QSignalSpy failed(&kit, &NavigationKit::planningFailed);
        QSignalSpy exited(&kit, &NavigationKit::navigationExited);
        bool started = false;
        kit.startServices([&]() { started = true; }, {});
        QTRY_VERIFY(started);

        // Latitude ends at 90, so 91 is no place on Earth and planning has to fail.
        kit.planRoute({0, 0}, {91, 0});
        QVERIFY(failed.wait(1000));
        QCOMPARE(finished.count(), 0);

        kit.planRoute({39.9, 116.4}, {39.91, 116.41});
        QVERIFY(finished.wait(1000));
        // 0.01 degrees of latitude are about 1110 m and 0.01 degrees of longitude at this latitude
        // about 850 m, so the straight line is about 1400 m.
        QVERIFY(kit.plannedRoute().distanceMeters > 1000 && kit.plannedRoute().distanceMeters < 1600);
        kit.showNavigationScreen();
        QVERIFY(kit.isNavigating());
        QVERIFY(kit.guidanceWindow()->summaryText().contains(QStringLiteral("公里")));
        // Leaves by the window's own button, found by its object name; if that name changes,
        // findChild() returns null here.
        QTest::mouseClick(kit.guidanceWindow()->findChild<QWidget *>("guidanceExit"), Qt::LeftButton);
        // wait() sees just signals sent from now on, so the exit has to be reported after the
        // click has been handled, not during it.
        QVERIFY(exited.wait(1000));
        QCOMPARE(exited.count(), 1);
        QVERIFY(!kit.isNavigating());
        kit.exitNavigation(); // nothing showing: no second exit
        QTest::qWait(20);
        QCOMPARE(exited.count(), 1);
    }

    void navigationServicesCanFail()
    {
        AppSettings::instance().setOverride("navigation/servicesAvailable", "false");
        DesktopNavigationKit kit;
        KZError error;
        kit.startServices({}, [&](const KZError &e) { error = e; });
        QTRY_COMPARE(error.code(), int(PlatformError::Unavailable));
    }

    void straightRouteSearch()
    {
        StraightRouteSearch search;
        // Starts at -1 because 0 means success; the wait below would otherwise end before an
        // answer came.
        int code = -1;
        PlannedRoute route;
        search.searchDrivingRoute({39.9, 116.4}, {40.0, 116.5}, this, [&](int c, const PlannedRoute &r) { code = c; route = r; });
        QTRY_COMPARE(code, 0);
        QCOMPARE(route.steps.size(), 1);
        // The route is the straight line itself: one step with the start and the end as its
        // points.
        QCOMPARE(route.steps[0].points, (QList<GeoCoordinate>{{39.9, 116.4}, {40.0, 116.5}}));
        // Latitude 999 is out of range. The code is still 0 from the first search, so the wait
        // ends when this answer replaces it.
        search.searchDrivingRoute({999, 0}, {40.0, 116.5}, this, [&](int c, const PlannedRoute &) { code = c; });
        QTRY_COMPARE(code, int(DrivingRouteSearch::kNoRoute));
        int calls = 0;
        const quint64 id = search.searchDrivingRoute({1, 1}, {2, 2}, this, [&](int, const PlannedRoute &) { ++calls; });
        // Cancelled before the event loop runs again, so the answer is still pending; the short
        // wait afterwards would let it through if it had been kept.
        search.cancel(id);
        QTest::qWait(20);
        QCOMPARE(calls, 0);
    }

    void fakesRecordWhatWasAsked()
    {
        FakeNavigationKit navi;
        FakeMediaPicker picker;
        FakeAudioRecorder recorder;
        FakeSystemSound sound;
        FakeReachability reach;
        QTemporaryDir dir;

        navi.planningOutcome = "failed";
        QSignalSpy failed(&navi, &NavigationKit::planningFailed);
        // Called through instance() to show that the fake made above is the one that answers. It
        // notes start and end as a pair, so second is the destination.
        NavigationKit::instance().planRoute({1, 2}, {3, 4});
        QVERIFY(failed.wait(1000));
        QCOMPARE(navi.plans.first().second, GeoCoordinate(3, 4));

        picker.cameraAvailable = false;
        bool cancelled = false;
        MediaPicker::instance().pickImage(MediaPicker::Source::Camera, nullptr,
                                          [&](const MediaPicker::Picked &, bool c) { cancelled = c; });
        QTRY_VERIFY(cancelled);
        QCOMPARE(picker.requests, QList<MediaPicker::Source>{MediaPicker::Source::Camera});

        // The fake recorder writes a real WAV of this length, so code that reads the file
        // afterwards works too: 0.9 s * 8000 = 7200 samples of 2 bytes.
        recorder.recordedSeconds = 0.9;
        const QString path = dir.filePath("a.wav");
        QVERIFY(AudioRecorder::instance().record(path));
        AudioRecorder::instance().stop();
        QCOMPARE(AudioRecorder::instance().currentTime(), 0.9);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(WavFile::parse(f.readAll())->pcm.size(), 7200 * 2);

        SystemSound::instance().playSound("msg.caf");
        SystemSound::instance().vibrate();
        QCOMPARE(sound.sounds, QStringList{"msg.caf"});
        QCOMPARE(sound.vibrations, 1);

        // The spy listens on instance() while the change is made on the fake, so one signal proves
        // that both are the same object.
        QSignalSpy changed(&Reachability::instance(), &Reachability::reachabilityChanged);
        reach.setReachable(false);
        QCOMPARE(changed.count(), 1);
        QVERIFY(!Reachability::instance().isReachable());
    }
};

VELMOR_TEST_MAIN(TestMedia)
#include "tst_media.moc"
