#pragma once

#include "MapAnnotationView.h"

class KZImageView;
class Label;

// The callout card of a public-vehicle pin on the shake-navigation map: 200 x 60, white, the
// vehicle's logo (loaded from the vehicle-icon address), its plate and its alias. Touches on the
// card stay on it.
class ShakeVehicleCalloutAnnotationView : public MapAnnotationView
{
    Q_OBJECT
public:
    static constexpr int kWidth = 200;
    static constexpr int kHeight = 60;

    ShakeVehicleCalloutAnnotationView(MapAnnotation *annotation, const QString &reuseIdentifier,
                                      QWidget *parent = nullptr);

    KZImageView *iconImg() const { return m_iconImg; }
    Label *lpno() const { return m_lpno; }
    Label *detail() const { return m_detail; }

    // A PublicVehicleCalloutAnnotation: the logo "<VecIconPath>/<logoPath>" with
    // "bsk_common_location_car" until it arrives, "车牌号: <plate>" and "车辆别名: <alias>".
    void setAnnotation(MapAnnotation *annotation) override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    KZImageView *m_iconImg = nullptr;
    Label *m_lpno = nullptr;
    Label *m_detail = nullptr;
};
