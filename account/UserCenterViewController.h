#pragma once

#include "BaseViewController.h"
#include "ScrollView.h"

#include "SegmentedControl.h"

// The personal centre: a two-title segment bar ("个人信息", "车辆信息") over a pager of two child
// screens, the settings list and the my-vehicles page. Only the bar moves the pager, with a slide;
// once it rests, only the page on screen is shown.
class UserCenterViewController : public BaseViewController, public ScrollViewDelegate
{
    Q_OBJECT
public:
    explicit UserCenterViewController(QObject *parent = nullptr);

    QWidget *titleViewStrip() const { return m_titleView; }
    SegmentedControl *segmentControl() const { return m_segmentControl; }
    ScrollView *myScrollView() const { return m_myScrollView; }
    ViewController *settingVC() const { return m_settingVC; }
    ViewController *vehicleInfoCon() const { return m_vehicleInfoCon; }

    void viewDidLoad() override;
    void onSegmentChange(SegmentedControl *sender);
    void scrollViewDidEndDecelerating(ScrollView *scrollView) override;
    void scrollViewDidEndScrollingAnimation(ScrollView *scrollView) override;

protected:
    // Both pages appear and go with the centre, also the one hidden until the bar slides to it.
    void forwardAppearanceTransition(bool begin, bool appearing, bool animated) override;

private:
    void createUI();
    void createSeg();
    void createScrollView();
    void placeChild(ViewController *child, const QRect &frame);
    void showOnlyPage(int index);

    QPointer<QWidget> m_titleView;
    QPointer<SegmentedControl> m_segmentControl;
    QPointer<ScrollView> m_myScrollView;
    QPointer<ViewController> m_settingVC;
    QPointer<ViewController> m_vehicleInfoCon;
};
