/*
 * Runs a voice recording from start to lift on fake time and fake audio devices, then checks what
 * the delegate received, which toast shows and whether the clip file is left. The controller tests
 * share one pattern: build a Rig, start recording, set the length the fake recorder reports, post
 * touch states through the notification center, and advance the clock until the panel has gone.
 * The length must be set before the lift, because the lift settles whether the clip is delivered
 * or dropped. The meter test needs none of this and works on a bare panel.
 */
#include "AppWindow.h"
#include "AudioSession.h"
#include "ChatScreenNotifications.h"
#include "FakeClock.h"
#include "FakeDevices.h"
#include "FakeMediaSession.h"
#include "ImageView.h"
#include "Label.h"
#include "NotificationCenter.h"
#include "ScreenTestHelpers.h"
#include "TestMain.h"
#include "ViewAnimation.h"
#include "VoiceRecordViewController.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// Joins both arguments into one "path|name" string, so a single comparison covers them and the
// list size gives the number of deliveries.
struct Recording : VoiceRecordDelegate
{
    QStringList delivered;
    void VoiceRecordFinishFileName(const QString &filePath, const QString &fileName) override
    {
        delivered << filePath + u"|"_s + fileName;
    }
};

// The clock, fakes, window and delegate are declared before the controller, so they are built
// first and destroyed after it; the controller holds a pointer to the delegate.
struct Rig
{
    FakeClock clock;
    FakeAudioRecorder recorder;
    FakeAudioSession session;
    AppWindow window;
    Recording delegate;
    VoiceRecordViewController controller;

    // The fixed numbers in the tests rest on 320 x 568: a 160-wide panel starts at x = 80 and the
    // delete zone ends at y = 468.
    Rig()
    {
        window.resize(320, 568);
        window.makeKeyAndVisible();
        controller.setDelegate(&delegate);
    }
    ~Rig()
    {
        // Leave no pop-up behind for the next test.
        while (!Animation::View::viewInfoStack().isEmpty())
            Animation::View::removeMaskViewAndDisplay(Animation::View::viewInfoStack().last());
    }
    // The default y of 540 lies in the bottom 100 pt of a 568-high window, so a plain finger(3)
    // lifts outside the delete zone.
    void finger(int state, qreal y = 540)
    {
        NotificationCenter::defaultCenter().post(NotificationName::VoiceRecordTouch,
                                                 QVariantMap{{u"state"_s, state}, {u"point"_s, QPointF(160, y)}});
    }
    QStringList toasts() { return VelmorTest::toastTexts(&window); }
    QString path() const { return VoiceRecordViewController::audioCachPath() + u"/clip.wav"_s; }
};

} // namespace

class TestVoiceRecorder : public QObject
{
    Q_OBJECT

private slots:
    // One second is the first length that is delivered. The lift at 418 is 568 - 150, inside the
    // delete zone: a long clip is dropped there silently, while a short one still brings the
    // notice.
    void shortClipsAreDropped_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<qreal>("liftY");
        QTest::addColumn<bool>("delivered");
        QTest::addColumn<bool>("notice");
        QTest::newRow("0.9 s") << 0.9 << 540.0 << false << true;
        QTest::newRow("1.0 s") << 1.0 << 540.0 << true << false;
        QTest::newRow("lift 150 pt above the bottom") << 5.0 << 418.0 << false << false;
        QTest::newRow("short in the delete zone") << 0.5 << 418.0 << false << true;
    }
    void shortClipsAreDropped()
    {
        QFETCH(double, seconds);
        QFETCH(qreal, liftY);
        QFETCH(bool, delivered);
        QFETCH(bool, notice);
        Rig rig;
        rig.controller.startRecordWithFileName(u"clip"_s);
        QCOMPARE(rig.session.current, AudioSession::Category::PlayAndRecord);
        QCOMPARE(rig.recorder.paths, QStringList{rig.path()});
        QCOMPARE(Animation::View::viewInfoStack().size(), 1);
        ViewInfo *info = Animation::View::viewInfoStack().first();
        QCOMPARE(info->displayRect, QRectF(80, 200, 160, 160));
        QVERIFY(!info->maskCanTouch);

        rig.recorder.recordedSeconds = seconds;
        rig.clock.advance(1000);
        rig.finger(2, liftY);
        // 468 is 568 - 100, the upper edge of the strip where a lift still sends.
        QCOMPARE(rig.controller.recorderView()->isTrashCanRocking(), liftY < 468);
        rig.finger(3, liftY);
        rig.clock.advance(300);
        // The first 300 ms cover the panel's exit and the notice follows it, so it takes another
        // 500 ms before the toast can be checked.
        if (notice) {
            QVERIFY(rig.toasts().isEmpty()); // after the exit, not before
            rig.clock.advance(500);
        }
        QCOMPARE(rig.toasts().contains(VoiceRecordViewController::tooShortText()), notice);
        QVERIFY(Animation::View::viewInfoStack().isEmpty());
        QCOMPARE(rig.delegate.delivered.size(), delivered ? 1 : 0);
        if (delivered)
            QCOMPARE(rig.delegate.delivered.first(), rig.path() + u"|clip"_s);
        // A dropped clip must also vanish from disk, not just stay undelivered.
        QCOMPARE(QFileInfo::exists(rig.path()), delivered);
    }

    // Only the position at the lift counts: y = 300 blocks sending and hides the meter, and the
    // move back to 520 has to undo the block and stop the trash can before the lift.
    void backInsideBeforeLiftDelivers()
    {
        Rig rig;
        rig.controller.startRecordWithFileName(u"clip"_s);
        rig.recorder.recordedSeconds = 3;
        rig.finger(1);
        rig.finger(2, 300);
        QVERIFY(rig.controller.canNotSend());
        QVERIFY(!rig.controller.recorderView()->peakMeterIV()->isVisibleTo(rig.controller.recorderView()));
        rig.finger(2, 520);
        QVERIFY(!rig.controller.canNotSend());
        QVERIFY(!rig.controller.recorderView()->isTrashCanRocking());
        rig.finger(3, 520);
        rig.clock.advance(300);
        QCOMPARE(rig.delegate.delivered.size(), 1);
    }

    // The window is resizable: the panel centres in it and the delete zone is its bottom 100 pt.
    void deleteZoneFollowsTheWindow_data()
    {
        // The limit is the window height less 100: 700 for the tall window, 320 for the short one.
        // A limit fixed at 468 would get the rows at 650 and 370 wrong.
        QTest::addColumn<QSize>("window");
        QTest::addColumn<qreal>("liftY");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("tall, 150 pt above the bottom") << QSize(320, 800) << 650.0 << true;
        QTest::newRow("tall, 40 pt above the bottom") << QSize(320, 800) << 760.0 << false;
        QTest::newRow("short, 50 pt above the bottom") << QSize(400, 420) << 370.0 << false;
        QTest::newRow("short, 120 pt above the bottom") << QSize(400, 420) << 300.0 << true;
    }
    void deleteZoneFollowsTheWindow()
    {
        QFETCH(QSize, window);
        QFETCH(qreal, liftY);
        QFETCH(bool, deleted);
        Rig rig;
        // Resized before the recording starts, so the panel is placed by the new width: (400 -
        // 160) / 2 = 120.
        rig.window.resize(window);
        rig.controller.startRecordWithFileName(u"clip"_s);
        QCOMPARE(Animation::View::viewInfoStack().first()->displayRect.x(), (window.width() - 160) / 2.0);
        rig.recorder.recordedSeconds = 3;
        rig.finger(1, liftY);
        rig.finger(2, liftY);
        QCOMPARE(rig.controller.canNotSend(), deleted);
        QCOMPARE(rig.controller.recorderView()->isTrashCanRocking(), deleted);
        rig.finger(3, liftY);
        rig.clock.advance(300);
        QCOMPARE(rig.delegate.delivered.size(), deleted ? 0 : 1);
        QCOMPARE(QFileInfo::exists(rig.path()), !deleted);
    }

    // The countdown is still empty at 50.0 s, shows 10 at 50.1 s and 5 at 55.1 s. Nothing is
    // delivered yet at 60.1 s, but the clip is there at 60.5 s. The late lift must neither deliver
    // it again nor raise a toast.
    void endsByItselfAtSixtySeconds()
    {
        Rig rig;
        rig.controller.startRecordWithFileName(u"clip"_s);
        rig.recorder.recordedSeconds = 60;
        Label *countdown = rig.controller.recorderView()->countDownLabel();
        rig.clock.advance(50000);
        QVERIFY(countdown->text().isEmpty());
        rig.clock.advance(100);
        QCOMPARE(countdown->text(), u"录音剩下:10秒"_s);
        rig.clock.advance(5000);
        QCOMPARE(countdown->text(), u"录音剩下:5秒"_s);
        rig.clock.advance(5000);
        QCOMPARE(rig.delegate.delivered.size(), 0);
        rig.clock.advance(400);
        QCOMPARE(rig.delegate.delivered.size(), 1);
        QVERIFY(!rig.recorder.isRecording());
        rig.finger(3);
        rig.clock.advance(1000);
        QCOMPARE(rig.delegate.delivered.size(), 1);
        QVERIFY(rig.toasts().isEmpty());
    }

    void noInputDeviceEndsWithTheNotice()
    {
        Rig rig;
        rig.recorder.available = false;
        rig.controller.startRecordWithFileName(u"clip"_s);
        rig.clock.advance(3000);
        rig.finger(3);
        rig.clock.advance(800);
        // Comparing the whole list demands exactly one toast, so the lift after three seconds of
        // waiting must not add a second.
        QCOMPARE(rig.toasts(), QStringList{VoiceRecordViewController::tooShortText()});
        QVERIFY(rig.delegate.delivered.isEmpty());
    }

    // The first two rows pin the lower edge of level 1, which includes -40 itself.
    void meterLevels_data()
    {
        QTest::addColumn<double>("decibels");
        QTest::addColumn<int>("level");
        QTest::newRow("-40.1") << -40.1 << 0;
        QTest::newRow("-40") << -40.0 << 1;
        QTest::newRow("-30") << -30.0 << 2;
        QTest::newRow("-25") << -25.0 << 3;
    }
    void meterLevels()
    {
        QFETCH(double, decibels);
        QFETCH(int, level);
        VoiceRecorderView panel;
        panel.updateMetersByAvgPower(decibels);
        QCOMPARE(panel.meterLevel(), level);
        panel.restoreDisplay();
        QCOMPARE(panel.meterLevel(), 0);
    }
};

VELMOR_TEST_MAIN(TestVoiceRecorder)
#include "tst_voice_recorder.moc"
