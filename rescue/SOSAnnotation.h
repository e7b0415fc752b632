#pragma once

#include "MapAnnotation.h"

#include <QPointer>

class SOSCallOutAnnotation;

// What a rescue map pin and its callout show: a name, an address (or contact person) and a phone.
class SOSPlaceAnnotation : public MapAnnotation
{
    Q_OBJECT
public:
    using MapAnnotation::MapAnnotation;

    QString deptName() const { return m_deptName; }
    void setDeptName(const QString &deptName) { m_deptName = deptName; }
    QString address() const { return m_address; }
    void setAddress(const QString &address) { m_address = address; }
    QString phone() const { return m_phone; }
    void setPhone(const QString &phone) { m_phone = phone; }

private:
    QString m_deptName;
    QString m_address;
    QString m_phone;
};

// A rescue organisation's, a 4S store's or a vehicle's pin, placed as received. The title and
// subtitle are fixed at creation; the callout shows the place's texts.
class SOSAnnotation : public SOSPlaceAnnotation
{
    Q_OBJECT
public:
    SOSAnnotation(MapCoordinate coordinate, const QString &title, const QString &subTitle, QObject *parent = nullptr);

    // The callout now shown for the pin, or none.
    SOSCallOutAnnotation *calloutAnnotation() const { return m_calloutAnnotation; }
    void setCalloutAnnotation(SOSCallOutAnnotation *callout) { m_calloutAnnotation = callout; }

private:
    QPointer<SOSCallOutAnnotation> m_calloutAnnotation;
};

// An open callout above an SOSAnnotation: the pin's coordinate and texts, no title.
class SOSCallOutAnnotation : public SOSPlaceAnnotation
{
    Q_OBJECT
public:
    // Keeps only the coordinate.
    explicit SOSCallOutAnnotation(MapCoordinate coordinate, const QString &title = QString(),
                                  const QString &subTitle = QString(), QObject *parent = nullptr);
};
