/*
 * Leaves place and title to the base and keeps the type.
 */
#include "RouteAnnotation.h"

RouteAnnotation::RouteAnnotation(int type, MapCoordinate coordinate, const QString &title, QObject *parent)
    : MapAnnotation(coordinate, title, QString(), parent)
    , m_type(type)
{
}
