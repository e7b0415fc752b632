#pragma once

#include <QPointer>
#include <QWidget>

class ClockTimer;
class ImageView;
class Label;

// The chat connection state in 80 x 30 points: "连接中" with running dots and a spinning icon while
// connecting, hidden once connected, "未连接" after a failure. Detached from any view, it keeps its
// shown state without becoming a window of its own.
class ConnectionIndicator : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kTickMsec = 800;
    // 300 degrees a second.
    static constexpr int kSpinPeriodMsec = 1200;

    // Keeps the origin of `frame`; the size is always 80 x 30.
    explicit ConnectionIndicator(const QRect &frame = QRect(), QWidget *parent = nullptr);

    ImageView *indicator() const { return m_indicator; }
    Label *toast() const { return m_toast; }
    int repeatTimes() const { return m_repeatTimes; }
    // Whether the view counts as shown (also while detached).
    bool isShown() const { return parentWidget() ? !isHidden() : m_detachedShown; }
    void setVisible(bool visible) override;

    // Told by the chat controller as its connection changes.
    virtual void startConnect();
    virtual void connectSuccess();
    virtual void connectFailed();
    void onFire();

private:
    void stop();

    ImageView *m_indicator = nullptr;
    Label *m_toast = nullptr;
    ClockTimer *m_timer = nullptr;
    int m_repeatTimes = 0;
    bool m_detachedShown = true;
};
