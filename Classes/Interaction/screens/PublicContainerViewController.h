#pragma once

#include "BaseViewController.h"
#include "KZTabBarControllerChat.h"

#include <QPointer>

class ClockAnimation;
class NearyByViewController;
class PublicMapViewController;
struct Notification;

// "公开车辆": the public vehicles map and the nearby car owners list as two faces of one page,
// flipped in 0.5 s; it opens the vehicle search (show_vehiclesearch) and one vehicle's map
// (show_public_vehicle), and follows the chat tab bar's "2" (list) and "3" (map).
class PublicContainerViewController : public BaseViewController, public PublicVehiclesFace
{
    Q_OBJECT
public:
    static constexpr int kFlipMsec = 500;
    explicit PublicContainerViewController(QObject *parent = nullptr);

    PublicMapViewController *publicMapViewController() const { return m_map; }
    NearyByViewController *publicListViewController() const { return m_list; }
    QWidget *currentView() const { return m_currentView; }
    bool isMapView() const override { return m_isMapView; }

    void viewDidLoad() override;
    // The page start is logged by the face shown; no end is logged.
    void beginLogPageView() override;
    void endLogPageView() override {}

    void goListView();
    void goMapView();
    void goVehicleSearch();
    void showPublicVehicle(const QVariant &vehicle);
    void changeView(const Notification &notification);

protected:
    // Only the face on show hears of the page's appearance.
    void forwardAppearanceTransition(bool begin, bool appearing, bool animated) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ViewController *faceOf(const QWidget *faceView) const;
    // A flip while the page is on screen: the face going away disappears, the other appears.
    void flipAppearance(QWidget *from, QWidget *to);
    QRect faceFrame();

    QPointer<PublicMapViewController> m_map;
    QPointer<NearyByViewController> m_list;
    QPointer<QWidget> m_currentView;
    QPointer<ClockAnimation> m_flip;
    bool m_isMapView = false;
};
