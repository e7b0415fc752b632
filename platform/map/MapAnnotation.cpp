/*
 * Keeps the position and texts of a map point and signals changes to them. A text signals only
 * when it differs, a coordinate on each set, even to the same place.
 */
#include "MapAnnotation.h"

MapAnnotation::MapAnnotation(QObject *parent)
    : QObject(parent)
{
}

MapAnnotation::MapAnnotation(MapCoordinate coordinate, const QString &title, const QString &subtitle, QObject *parent)
    : QObject(parent), m_coordinate(coordinate), m_title(title), m_subtitle(subtitle)
{
}

void MapAnnotation::setCoordinate(MapCoordinate coordinate)
{
    m_coordinate = coordinate;
    emit coordinateChanged();
}

void MapAnnotation::setTitle(const QString &title)
{
    if (m_title == title)
        return;
    m_title = title;
    emit textChanged();
}

void MapAnnotation::setSubtitle(const QString &subtitle)
{
    if (m_subtitle == subtitle)
        return;
    m_subtitle = subtitle;
    emit textChanged();
}

MapUserLocation::MapUserLocation(QObject *parent)
    : MapAnnotation(parent)
{
}

void MapUserLocation::setFix(MapCoordinate coordinate)
{
    // Set before the base call emits coordinateChanged(), so a slot that asks hasFix() gets the
    // new state.
    m_hasFix = true;
    MapAnnotation::setCoordinate(coordinate);
}

MapCoordinate MapUserLocation::fixOrInvalid(const MapUserLocation *user)
{
    // (0, 0) would pass a range check as a real place; -180 is no latitude.
    return user && user->hasFix() ? user->location() : MapCoordinate(-180, -180);
}

void MapUserLocation::clearFix()
{
    m_hasFix = false;
    MapAnnotation::setCoordinate(MapCoordinate());
}
