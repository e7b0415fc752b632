#pragma once

#include "MapAnnotationView.h"

class Label;
class Switch;
struct Notification;

// The callout card above the vehicle marker: a white card of 200 x 79 with the switches
// "隐藏行踪" (hide the track; on while the vehicle's invisibleStatus is 1) and "车辆分享" (share;
// on while its ispublic is 1). The switches have no actions of their own: the screen that shows
// the card attaches them. A NOTIFATION_PUBLIC_STATE_CHANGED about the card's vehicle (same objId)
// sets the share switch from the card's record again.
class MYVehicleCalloutAnnotationView : public MapAnnotationView
{
    Q_OBJECT
public:
    static constexpr int kWidth = 200;

    MYVehicleCalloutAnnotationView(MapAnnotation *annotation, const QString &reuseIdentifier, QWidget *parent = nullptr);
    ~MYVehicleCalloutAnnotationView() override;

    Switch *hideDrivePathSwitch() const { return m_hideDrivePathSwitch; }
    Switch *shareSwitch() const { return m_shareSwitch; }
    Label *hideDrivePathLabel() const { return m_hideDrivePathLabel; }
    Label *shareLabel() const { return m_shareLabel; }

    // Sets both switches from a MYVehicleCalloutAnnotation's vehicle (without animation).
    void setAnnotation(MapAnnotation *annotation) override;
    void publicStateChanged(const Notification &notification);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Label *m_hideDrivePathLabel = nullptr;
    Switch *m_hideDrivePathSwitch = nullptr;
    Label *m_shareLabel = nullptr;
    Switch *m_shareSwitch = nullptr;
};
