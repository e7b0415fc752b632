/*
 * Records a voice clip through the shared AudioRecorder while a pop-up panel shows level,
 * countdown and trash can. startRecordWithFileName sets up file, recorder, timer and panel; from
 * then on updateMeters runs on each tick and onGestureProcess passes on the finger's movements.
 * Both routes end in touchEnded, by lifting the finger or by reaching the time limit. There a
 * short clip is deleted, and a longer one is deleted or handed to the delegate once the panel has
 * left.
 */
#include "VoiceRecordViewController.h"

#include "AppWindow.h"
#include "AudioServices.h"
#include "AudioSession.h"
#include "ChatScreenNotifications.h"
#include "Clock.h"
#include "FenwoldImage.h"
#include "FenwoldScreen.h"
#include "ImageView.h"
#include "KZPath.h"
#include "Label.h"
#include "NotificationCenter.h"
#include "Toast.h"
#include "ViewAnimation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace {
// updateMeters divides its tick count by 10.0 to get seconds, which holds only for 100 ms ticks;
// change the two together.
constexpr int kTickMsec = 100;
// The fixed frames in the panel's constructor are laid out for this side: 40 + 80 + 40 across, and
// a label ending at 124 + 28 = 152.
constexpr int kPanelSide = 160;
} // namespace

VoiceRecorderView::VoiceRecorderView(QWidget *parent)
    : QWidget(parent)
{
    resize(kPanelSide, kPanelSide);
    setAttribute(Qt::WA_TranslucentBackground);
    for (const QString &name : {u"record"_s, u"record1"_s, u"record2"_s, u"record3"_s})
        m_peakImageAry.append(Fenwold::Image::pixmapNamed(name));
    for (int i = 0; i < 4; ++i)
        m_trashImageAry.append(Fenwold::Image::pixmapNamed(u"trash"_s));
    m_peakMeterIV = new ImageView(this);
    m_peakMeterIV->setGeometry(40, 20, 80, 100);
    m_peakMeterIV->setContentMode(ImageView::ContentMode::ScaleAspectFit);
    m_trashCanIV = new ImageView(this);
    m_trashCanIV->setGeometry(40, 20, 80, 100);
    m_trashCanIV->setContentMode(ImageView::ContentMode::ScaleAspectFit);
    m_countDownLabel = new Label(this);
    m_countDownLabel->setGeometry(0, 124, kPanelSide, 28);
    m_countDownLabel->setTextColor(Qt::white);
    m_countDownLabel->setTextAlignment(Qt::AlignCenter);
    QFont font = m_countDownLabel->font();
    font.setPixelSize(14);
    m_countDownLabel->setFont(font);
    restoreDisplay();
}

void VoiceRecorderView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 10, 10);
    painter.fillPath(path, QColor(0, 0, 0, 150));
}

void VoiceRecorderView::showLevel(int level)
{
    m_level = level;
    // value() gives a null pixmap for an index outside the list, where operator[] would be
    // invalid.
    m_peakMeterIV->setImage(m_peakImageAry.value(level));
}

void VoiceRecorderView::restoreDisplay()
{
    showLevel(0);
    // Forced to the resting state whatever the flags say.
    m_isTrashCanRocking = true;
    // rockTrashCan returns early when its flag already matches. On a new panel the flag is false,
    // and without setting it to true first the trash can would stay visible on top of the meter.
    rockTrashCan(false);
    m_countDownLabel->setText(QString());
    m_isPrepareDelete = false;
}

void VoiceRecorderView::prepareToDelete(bool prepare)
{
    // touchMoved calls this for every movement, so only a crossing of the zone's edge gets through
    // and a running animation is not restarted.
    if (prepare == m_isPrepareDelete)
        return;
    m_isPrepareDelete = prepare;
    rockTrashCan(prepare);
}

void VoiceRecorderView::rockTrashCan(bool rock)
{
    if (rock == m_isTrashCanRocking)
        return;
    m_isTrashCanRocking = rock;
    if (rock) {
        m_trashCanIV->setAnimationImages(m_trashImageAry);
        m_trashCanIV->setAnimationDuration(1000);
        m_trashCanIV->setAnimationRepeatCount(0);
        m_trashCanIV->startAnimating();
        // Meter and trash can share the same frame, so one has to be hidden while the other shows.
        m_peakMeterIV->hide();
    } else {
        if (m_trashCanIV->isAnimating())
            m_trashCanIV->stopAnimating();
        m_trashCanIV->setAnimationImages({});
        m_trashCanIV->setImage(Fenwold::Image::pixmapNamed(u"trash"_s));
        m_peakMeterIV->show();
    }
    m_trashCanIV->setVisible(rock);
}

void VoiceRecorderView::updateMetersByAvgPower(double decibels)
{
    // The limits are tested from the loudest down and each belongs to the higher level: -25 gives
    // 3, -27 gives 2, -40 gives 1 and -41 stays at 0.
    int level = 0;
    if (decibels >= -25)
        level = 3;
    else if (decibels >= -30)
        level = 2;
    else if (decibels >= -40)
        level = 1;
    showLevel(level);
}

VoiceRecordViewController::VoiceRecordViewController(QObject *parent)
    : ViewController(parent)
{
    m_maxRecordTime = 60;
}

VoiceRecordViewController::~VoiceRecordViewController()
{
    stopTimer();
    for (const QMetaObject::Connection &c : std::as_const(m_recorderConnections))
        disconnect(c);
    // The panel has no parent unless it is up in the window, so it is deleted here. If the window
    // has already destroyed it, the QPointer is null and the delete does nothing.
    delete m_recorderView;
}

QVariantMap VoiceRecordViewController::recordSetting()
{
    // A minute of sound at these values is 8000 * 2 bytes * 1 channel * 60 = 960,000 bytes of
    // samples.
    return {{u"sampleRate"_s, 8000.0}, {u"format"_s, u"linearPCM"_s}, {u"bitDepth"_s, 16}, {u"channels"_s, 1}};
}

QString VoiceRecordViewController::audioCachPath()
{
    const QString path = KZPath::appCacheDir() + u"/audio"_s;
    QDir().mkpath(path);
    return path;
}

QString VoiceRecordViewController::pathWithFileNameType(const QString &name, const QString &type)
{
    return audioCachPath() + QLatin1Char('/') + name + QLatin1Char('.') + type;
}

bool VoiceRecordViewController::deleteFileAtPath(const QString &path)
{
    if (!QFileInfo::exists(path))
        return true;
    return QFile::remove(path);
}

void VoiceRecordViewController::startRecordWithFileName(const QString &name)
{
    addScreenTouchObserver();
    m_recordFileName = name;
    m_recordFilePath = pathWithFileNameType(name, u"wav"_s);
    // Clears an older clip of the same name, which could otherwise be taken for the new one if
    // recording fails.
    deleteFileAtPath(m_recordFilePath);

    AudioRecorder &recorder = AudioRecorder::instance();
    // The recorder is shared and outlives a clip. Without dropping the old connections, each
    // further start would make recorderStopped run once more per signal.
    for (const QMetaObject::Connection &c : std::as_const(m_recorderConnections))
        disconnect(c);
    m_recorderConnections = {
        connect(&recorder, &AudioRecorder::finished, this, [this] { recorderStopped(); }),
        connect(&recorder, &AudioRecorder::interrupted, this, [this] { recorderStopped(); }),
    };
    // Cleared before the timer starts, so the limit counts from zero and a finger position left
    // from the last clip cannot condemn this one.
    m_curCount = 0;
    m_ticks = 0;
    m_canNotSend = false;
    AudioSession::instance().setCategory(AudioSession::Category::PlayAndRecord);
    AudioSession::instance().setActive(true);
    recorder.record(m_recordFilePath);
    startTimer();

    initRecordView();
    // The view only measures: the panel pops up in the middle of the window it shows over.
    view()->resize(AppWindow::sizeFor());
    // The view was just given the window's size, so this centres the panel: in a width of 320 its
    // left edge is (320 - 160) / 2 = 80.
    const int width = view()->width();
    const int y = Fenwold::Screen::isSmallScreen() ? 140 : 200;
    Animation::View::showView(m_recorderView, 1, QRectF((width - kPanelSide) / 2.0, y, kPanelSide, kPanelSide),
                              [](bool) {});
    // Has to follow showView, since it acts on the top pop-up. From here a tap on the mask no
    // longer takes the panel down; touchEnded does that.
    Animation::View::setTopMaskViewCanTouch(false);
}

void VoiceRecordViewController::initRecordView()
{
    // One panel serves all clips; a new one is made only if none exists yet or the old one was
    // destroyed with its parent.
    if (!m_recorderView)
        m_recorderView = new VoiceRecorderView;
    m_recorderView->restoreDisplay();
}

void VoiceRecordViewController::startTimer()
{
    // Created and connected once; connecting at every start would run updateMeters several times
    // per tick.
    if (!m_timer) {
        m_timer = new ClockTimer(this);
        connect(m_timer, &ClockTimer::timeout, this, &VoiceRecordViewController::updateMeters);
    }
    m_timer->setSingleShot(false);
    m_timer->start(kTickMsec);
}

void VoiceRecordViewController::stopTimer()
{
    if (m_timer)
        m_timer->stop();
}

void VoiceRecordViewController::recorderStopped()
{
    // Ends the counting only. The panel and the touch observer stay until touchEnded takes them
    // down.
    stopTimer();
    m_curCount = 0;
    m_ticks = 0;
}

void VoiceRecordViewController::updateMeters()
{
    AudioRecorder &recorder = AudioRecorder::instance();
    // Ticks without recording are not counted, so a recorder that starts late does not use up the
    // time limit.
    if (!recorder.isRecording())
        return;
    if (m_recorderView)
        m_recorderView->updateMetersByAvgPower(recorder.averagePower());
    // With a limit of 60 the countdown begins at c = 50 with 10; int() cuts the fraction, so 50.1
    // shows 9 and 59.9 shows 0. At 60 the clip ends as if the finger had been lifted.
    const double c = m_curCount;
    const int m = m_maxRecordTime;
    if (c < m && c >= m - 10) {
        if (m_recorderView)
            m_recorderView->countDownLabel()->setText(u"录音剩下:%1秒"_s.arg(int(m - c)));
    } else if (c >= m) {
        touchEnded(m_curTouchPoint);
        return;
    }
    ++m_ticks;
    // Dividing a whole tick count avoids the error that repeated adding of 0.1 would build up: 600
    // ticks give exactly 60.
    m_curCount = m_ticks / 10.0;
}

void VoiceRecordViewController::addScreenTouchObserver()
{
    // A second registration would deliver every touch twice, so the flag keeps it to one.
    if (m_observing)
        return;
    m_observing = true;
    NotificationCenter::defaultCenter().addObserver(this, NotificationName::VoiceRecordTouch,
                                                    [this](const Notification &n) { onGestureProcess(n); });
}

void VoiceRecordViewController::removeScreenTouchObserver()
{
    if (!m_observing)
        return;
    m_observing = false;
    NotificationCenter::defaultCenter().removeObserver(this, NotificationName::VoiceRecordTouch);
}

void VoiceRecordViewController::onGestureProcess(const Notification &notification)
{
    const QVariantMap info = notification.object.toMap();
    const int state = info.value(u"state"_s).toInt();
    const QPointF point = info.value(u"point"_s).toPointF();
    // 2 is a move and 1 a beginning; any other state ends the clip, as does a missing one, because
    // toInt() then gives 0.
    if (state == 2)
        touchMoved(point);
    else if (state == 1)
        touchBegan(point);
    else
        touchEnded(point);
}

void VoiceRecordViewController::touchBegan(const QPointF &point)
{
    m_curTouchPoint = point;
}

void VoiceRecordViewController::touchMoved(const QPointF &point)
{
    m_curTouchPoint = point;
    // The point is in window coordinates: the zone is the window's bottom 100 points.
    m_canNotSend = point.y() < AppWindow::sizeFor().height() - 100;
    // In a window 640 high the edge is at y = 540: a finger at 500 marks the clip for deletion,
    // and sliding back to 560 clears the mark.
    if (m_recorderView)
        m_recorderView->prepareToDelete(m_canNotSend);
}

void VoiceRecordViewController::touchEnded(const QPointF &)
{
    AudioRecorder &recorder = AudioRecorder::instance();
    // Read before the recorder is stopped, as a stopped recorder may no longer report the length.
    const double t = recorder.currentTime();
    stopTimer();
    m_curTouchPoint = QPointF();
    // With the observer gone, a later touch can neither end this clip a second time nor change
    // m_canNotSend.
    removeScreenTouchObserver();
    if (t < 1.0) {
        if (recorder.isRecording())
            recorder.stop();
        // The recorder is stopped first so that it is no longer writing to the file being removed.
        deleteFileAtPath(m_recordFilePath);
        ClockTimer::singleShot(500, this, [this] { hideVoiceViewCompletely(); });
        return;
    }
    // The block runs only after the panel's 300 ms exit, when this object may be gone; the guarded
    // pointer then turns null and the block returns.
    QPointer<VoiceRecordViewController> self(this);
    Animation::View::hideViewByCompletion([self](bool) {
        if (!self)
            return;
        AudioRecorder &r = AudioRecorder::instance();
        // Recording goes on during the exit and stops here, before the file is deleted or handed
        // over. Without a delegate the file stays in the cache folder.
        if (r.isRecording())
            r.stop();
        if (self->m_canNotSend)
            deleteFileAtPath(self->m_recordFilePath);
        else if (VoiceRecordDelegate *d = self->m_delegate.get())
            d->VoiceRecordFinishFileName(self->m_recordFilePath, self->m_recordFileName);
    });
}

void VoiceRecordViewController::hideVoiceViewCompletely()
{
    // The notice waits for the exit animation, so it does not overlap the panel. The block
    // captures nothing and does not depend on this object still existing.
    Animation::View::hideViewByCompletion([](bool) {
        Toast::showText(tooShortText(), AppWindow::keyWindow(), 2000);
    });
}
