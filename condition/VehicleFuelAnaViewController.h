#pragma once

#include "BaseViewController.h"
#include "MultiNavigationView.h"
#include "ScrollView.h"
#include "VehicleMonthDataViewController.h"
#include "VehicleRangeDataViewController.h"

#include <QPointer>

// "数据": the day, week and month driving-data pages under a three-tab strip in a paged view. The
// page that becomes current is told to appear (pages load on their first appearance); vehicle
// changes, the return to the foreground and a user without a vehicle are handled here.
class VehicleFuelAnaViewController : public BaseViewController,
                                     public MultiNavigationDelegate,
                                     public ScrollViewDelegate
{
    Q_OBJECT
public:
    static constexpr int stripHeight = 44;

    explicit VehicleFuelAnaViewController(QObject *parent = nullptr);

    static QString noVehicleMessage()
    {
        return QStringLiteral("亲爱的用户，检测到您未添加车辆，请添加车辆后，才可以查询数据哦~");
    }

    MultiNavigationView *navigationTabView() const { return m_navigationTabView; }
    ScrollView *contentView() const { return m_contentView; }
    VehicleDayDataViewController *dayDataViewController() const { return m_day; }
    VehicleWeekDataViewController *weekDataViewController() const { return m_week; }
    VehicleMonthDataViewController *monthDataViewController() const { return m_month; }
    BaseViewController *page(int index) const;

    void viewDidLoad() override;
    void readyNavigationBar() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void applicationWillEnterForeground();
    void gotoAddVehiclePage();
    void onVehicleChoiced(const Notification &notification) override;

    void multiNavigationItemClick(MultiNavigationView *view, MultiNavigationItemView *itemView, int itemIndex) override;
    void scrollViewDidScroll(ScrollView *scrollView) override;
    void scrollViewDidEndDecelerating(ScrollView *scrollView) override;

private:
    void currentPageWillAppear();
    void showPage(int index);

    QPointer<MultiNavigationView> m_navigationTabView;
    QPointer<ScrollView> m_contentView;
    QPointer<VehicleDayDataViewController> m_day;
    QPointer<VehicleWeekDataViewController> m_week;
    QPointer<VehicleMonthDataViewController> m_month;
    bool m_firstShow = true;
};
