#pragma once

#include "MapGeometry.h"

#include <QObject>
#include <QString>

// A point of interest on a map. App code subclasses it to carry its own records; overrides of
// setCoordinate() call the base so the map follows the move.
//
// A map does not own its annotations. An annotation without a QObject parent that is added to a
// map becomes the map's child so it lives at least as long as the map; an annotation that is
// destroyed leaves every map it was on.
class MapAnnotation : public QObject
{
    Q_OBJECT
public:
    explicit MapAnnotation(QObject *parent = nullptr);
    MapAnnotation(MapCoordinate coordinate, const QString &title = QString(), const QString &subtitle = QString(),
                  QObject *parent = nullptr);

    virtual MapCoordinate coordinate() const { return m_coordinate; }
    virtual void setCoordinate(MapCoordinate coordinate);

    virtual QString title() const { return m_title; }
    virtual void setTitle(const QString &title);
    virtual QString subtitle() const { return m_subtitle; }
    virtual void setSubtitle(const QString &subtitle);

signals:
    void coordinateChanged();
    void textChanged();

private:
    MapCoordinate m_coordinate;
    QString m_title;
    QString m_subtitle;
};

// The phone's own position on one map: always in the map's annotations while the map shows the
// user location; its coordinate is (0, 0) until the first fix.
class MapUserLocation : public MapAnnotation
{
    Q_OBJECT
public:
    explicit MapUserLocation(QObject *parent = nullptr);

    bool hasFix() const { return m_hasFix; }
    bool isUpdating() const { return m_updating; }
    // The position in the map's coordinate system, (0, 0) without a fix.
    MapCoordinate location() const { return coordinate(); }
    // The position to check before use: the fix, else (-180, -180), outside the valid ranges (as
    // the phone's user location before any fix or with location switched off); the same without
    // a user location.
    static MapCoordinate fixOrInvalid(const MapUserLocation *user);

    void setUpdating(bool updating) { m_updating = updating; }
    void setFix(MapCoordinate coordinate);
    void clearFix();

private:
    bool m_hasFix = false;
    bool m_updating = false;
};
