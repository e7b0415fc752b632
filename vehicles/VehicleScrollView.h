#pragma once

#include "ScrollView.h"
#include "Vehicle.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class Button;

// A horizontal pager of vehicles, one page each (round picture, plate, alias), with an arrow on
// each side. The page shown changes by arrow, swipe or setCurrentSelectedIndex(); the block is
// called with the vehicle of a new page, never for the page already shown.
class VehicleScrollView : public QWidget, public ScrollViewDelegate
{
    Q_OBJECT
public:
    using RefreshBlock = std::function<void(const VehiclePtr &vehicle)>;

    VehicleScrollView(const QRect &frame, const QList<VehiclePtr> &vehicles, QWidget *parent = nullptr);

    const QList<VehiclePtr> &vehicleArr() const { return m_vehicleArr; }
    int currentSelectedIndex() const { return m_currentSelectedIndex; }
    void setRefreshCurrVehicle(RefreshBlock block) { m_refreshCurrVehicle = std::move(block); }
    ScrollView *scrollView() const { return m_scrollView; }
    Button *switchVehicleLeftBtn() const { return m_left; }
    Button *switchVehicleRightBtn() const { return m_right; }

    // An index past the end selects the last page.
    void setCurrentSelectedIndex(int index, bool animated = true);
    void reloadScrollViewContent();
    void switchVehicle();
    void switchVehicleRight();
    void scrollViewDidEndDecelerating(ScrollView *scrollView) override;

private:
    QList<VehiclePtr> m_vehicleArr;
    int m_currentSelectedIndex = 0;
    RefreshBlock m_refreshCurrVehicle;
    QPointer<ScrollView> m_scrollView;
    QPointer<Button> m_left;
    QPointer<Button> m_right;
};
