/*
 * Both constructors only forward to the place annotation base; the callout one ignores the texts
 * it is given and passes empty strings.
 */
#include "SOSAnnotation.h"

SOSAnnotation::SOSAnnotation(MapCoordinate coordinate, const QString &title, const QString &subTitle, QObject *parent)
    : SOSPlaceAnnotation(coordinate, title, subTitle, parent)
{
}

SOSCallOutAnnotation::SOSCallOutAnnotation(MapCoordinate coordinate, const QString &, const QString &, QObject *parent)
    : SOSPlaceAnnotation(coordinate, QString(), QString(), parent)
{
}
