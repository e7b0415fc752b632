#pragma once

#include "AppDelegate.h"

#include <QLocale>
#include <QString>

// The address prefix of the server's vehicle and brand icons (the system initialisation's
// VecIconPath); empty before the initialisation has arrived.
inline QString vehicleIconBase()
{
    const AppDelegate *app = AppDelegate::sharedDelegate();
    const SystemInit *config = app ? app->sysInitData() : nullptr;
    return config ? config->VecIconPath() : QString();
}

// A number's own text: the shortest text that reads back as the same double.
inline QString shortestNumberText(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}
