#pragma once

#include "KZSlideView.h"
#include "SosPanel.h"

#include <QPointer>
#include <QWidget>

class Button;
class ClockAnimation;
class NavigationController;
class ViewController;

// The SOS corner panel of the home screen: a round toggle in the top-left corner, below the status
// bar, that pulls down a 160-point panel with "一键救援" and "在线报险", both dialling the
// insurer's hotline (setting sos/hotline) after the system asks. While open the screen behind is
// dimmed. The first showing bounces the panel in; the toggle takes taps once that has ended.
class SosSlideView : public QWidget, public SosPanel, public KZSlideViewDelegate
{
    Q_OBJECT
public:
    enum Tag { RescueTag = 50000, AccidentTag = 50001, DesignatedDriverTag = 50002, ConsultTag = 50003, ToggleTag = 65536 };
    static constexpr int cornerSize = 64;
    static constexpr int containerHeight = 160;
    static constexpr int slideDistance = 116;
    static constexpr int bounceMsec = 1500;
    static constexpr int bounceOffset = 15;
    static constexpr int fadeMsec = 200;
    static constexpr double openOpacity = 0.5;
    // Told when the rescue buttons find no hotline in the settings ([sos] hotline).
    static QString noHotlineText() { return QStringLiteral("未设置救援电话"); }

    SosSlideView();
    ~SosSlideView() override;

    // A new panel (the maker installed for the home screen).
    static std::unique_ptr<SosPanel> defaultSosView();

    void setHostViewController(ViewController *host) override;
    ViewController *hostViewController() const { return m_host; }
    NavigationController *navigationController() const;
    void showSosView() override;
    void closeSosView() override;

    KZSlideView *sosSlideView() const { return m_slideView; }
    QWidget *grayControl();
    Button *toggleButton() const { return m_toggle; }
    // The service button with that tag (50000 or 50001), else none.
    Button *serviceButton(int tag) const;
    bool isFirstShow() const { return m_firstShow; }

    void btnAction();
    void sosBtnAction(int tag);
    void zoomInSosContainer();
    void zoomOutSosContainer();

    void kzSlideViewStateChanged(KZSlideView *slideView, bool opened) override;
    bool kzSlideViewShouldInterruptTouchEventAtPoint(KZSlideView *slideView, const QPointF &point) override;
    void slideViewDidPan(KZPanGestureRecognizer *gesture) override;

    // The corner area and the whole screen below the status bar, in window coordinates.
    static QRect cornerFrame();
    static QRect fullFrame();

private:
    void buildContainer(QWidget *container, int width);
    void dial(const QString &number, const QString &emptyText);
    void fadeGray(double to);

    KZSlideView *m_slideView = nullptr;
    QPointer<QWidget> m_grayControl;
    Button *m_toggle = nullptr;
    QList<Button *> m_services;
    ClockAnimation *m_bounce = nullptr;
    ClockAnimation *m_fade = nullptr;
    QPointer<ViewController> m_host;
    bool m_firstShow = true;
};
