#pragma once

#include "MapAnnotationView.h"

#include <QPointer>

#include "ImageView.h"
#include "Label.h"

// The marker of a driving-behaviour event: 45 x 35, the event's icon at (15, 15) and above it its
// clock time on grey, shown only while the marker is selected. Filled from the annotation's event
// each time the view is given an annotation.
class VehicleBehaviorAnnotationView : public MapAnnotationView
{
    Q_OBJECT
public:
    static constexpr int kWidth = 45;
    static constexpr int kHeight = 35;

    VehicleBehaviorAnnotationView(MapAnnotation *annotation, const QString &reuseIdentifier,
                                  QWidget *parent = nullptr);

    Label *timevalue() const { return m_timevalue; }
    ImageView *imgValue() const { return m_imgValue; }

    void setAnnotation(MapAnnotation *annotation) override;
    void setSelected(bool selected, bool animated = false) override;

    // The icon name of an event type ("1" to "4"); empty for any other value.
    static QString iconNameForType(const QString &behaviorType);
    // The clock part of "yyyy-MM-dd HH:mm:ss": the 9 characters from index 10 (fewer for a
    // shorter text).
    static QString timeText(const QString &startTime);

private:
    QPointer<Label> m_timevalue;
    QPointer<ImageView> m_imgValue;
};
