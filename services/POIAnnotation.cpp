/*
 * Builds pins, either blank or with a coordinate, a title and no subtitle.
 */
#include "POIAnnotation.h"

POIAnnotation::POIAnnotation(QObject *parent)
    : MapAnnotation(parent)
{
}

POIAnnotation::POIAnnotation(MapCoordinate coordinate, const QString &title, QObject *parent)
    : MapAnnotation(coordinate, title, QString(), parent)
{
}
