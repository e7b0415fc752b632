#pragma once

#include "DelegatePointer.h"
#include "ViewController.h"

#include <QMetaObject>
#include <QPointF>
#include <QPointer>
#include <QVariantMap>

class ClockTimer;
class ImageView;
class Label;
struct Notification;

// Receives a finished recording.
class VoiceRecordDelegate
{
public:
    virtual ~VoiceRecordDelegate() = default;
    virtual void VoiceRecordFinishFileName(const QString &filePath, const QString &fileName) = 0;
};

// The recorder panel: level meter, trash can and countdown, 160 x 160.
class VoiceRecorderView : public QWidget
{
    Q_OBJECT
public:
    explicit VoiceRecorderView(QWidget *parent = nullptr);

    ImageView *peakMeterIV() const { return m_peakMeterIV; }
    ImageView *trashCanIV() const { return m_trashCanIV; }
    Label *countDownLabel() const { return m_countDownLabel; }
    bool isPrepareDelete() const { return m_isPrepareDelete; }
    bool isTrashCanRocking() const { return m_isTrashCanRocking; }
    // The meter level shown, 0 to 3.
    int meterLevel() const { return m_level; }

    void restoreDisplay();
    void prepareToDelete(bool prepare);
    void rockTrashCan(bool rock);
    void updateMetersByAvgPower(double decibels);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void showLevel(int level);

    ImageView *m_peakMeterIV;
    ImageView *m_trashCanIV;
    Label *m_countDownLabel;
    QList<QPixmap> m_peakImageAry;
    QList<QPixmap> m_trashImageAry;
    bool m_isPrepareDelete = false;
    bool m_isTrashCanRocking = false;
    int m_level = 0;
};

// Records one voice clip while the hold-to-talk button is held: a WAV file in the cache folder
// "audio", the panel popped up over the window, the finger followed through VoiceRecordTouch.
// A clip under 1 s is dropped with a notice, one ended with the finger out of the bottom 100 pt
// is deleted, and a clip ends by itself at 60 s.
class VoiceRecordViewController : public ViewController
{
    Q_OBJECT
public:
    static QString tooShortText() { return QStringLiteral("录音无效,时长小于1秒"); }

    explicit VoiceRecordViewController(QObject *parent = nullptr);
    ~VoiceRecordViewController() override;

    VoiceRecordDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(VoiceRecordDelegate *delegate) { m_delegate = delegate; }
    int maxRecordTime() const { return m_maxRecordTime; }
    QString recordFileName() const { return m_recordFileName; }
    QString recordFilePath() const { return m_recordFilePath; }
    double curCount() const { return m_curCount; }
    bool canNotSend() const { return m_canNotSend; }
    VoiceRecorderView *recorderView() const { return m_recorderView; }
    static QVariantMap recordSetting();
    // The folder "audio" of the cache directory (created when missing), and the path of
    // `name` + "." + `type` in it.
    static QString audioCachPath();
    static QString pathWithFileNameType(const QString &name, const QString &type);
    // Removes the file when it exists: true when it is gone or was never there.
    static bool deleteFileAtPath(const QString &path);

    void startRecordWithFileName(const QString &name);
    void initRecordView();
    void startTimer();
    void stopTimer();
    void updateMeters();
    void addScreenTouchObserver();
    void removeScreenTouchObserver();
    void onGestureProcess(const Notification &notification);
    void touchBegan(const QPointF &point);
    void touchMoved(const QPointF &point);
    void touchEnded(const QPointF &point);
    void hideVoiceViewCompletely();

private:
    void recorderStopped();

    int m_maxRecordTime = 60;
    QString m_recordFileName;
    QString m_recordFilePath;
    double m_curCount = 0;
    QPointer<VoiceRecorderView> m_recorderView;
    QPointF m_curTouchPoint;
    bool m_canNotSend = false;
    ClockTimer *m_timer = nullptr;
    DelegatePointer<VoiceRecordDelegate> m_delegate;
    int m_ticks = 0;
    bool m_observing = false;
    QList<QMetaObject::Connection> m_recorderConnections;
};
