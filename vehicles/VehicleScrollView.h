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

    // The page an index selects: one past the end selects the last page, one before the first the
    // first (0 for no vehicle).
    static int clampedIndex(int index, int count);
    // Which arrows show on page `index` of `count`.
    struct Arrows
    {
        bool left = false;
        bool right = false;
        bool operator==(const Arrows &) const = default;
    };
    static Arrows arrowsFor(int index, int count);
    // The page a swipe rests on: the offset in pages, rounded to the nearest, halves up.
    static int pageForOffset(qreal offsetX, qreal pageWidth);

    void setCurrentSelectedIndex(int index, bool animated = true);
    void reloadScrollViewContent();
    void switchVehicle();
    void switchVehicleRight();
    void scrollViewDidEndDecelerating(ScrollView *scrollView) override;
    // Removes the vehicle with `objId`, rebuilds the pages and selects the page before the one
    // shown. Nothing in the program calls it.
    void deleteVehicle(const QString &objId);

private:
    QList<VehiclePtr> m_vehicleArr;
    int m_currentSelectedIndex = 0;
    RefreshBlock m_refreshCurrVehicle;
    QPointer<ScrollView> m_scrollView;
    QPointer<Button> m_left;
    QPointer<Button> m_right;
};
