#include "GuideViewManager.h"

#include "AppSettings.h"

#include <QCoreApplication>
#include <QSettings>

QString GuideViewManager::guideKey()
{
    return QStringLiteral("guide_%1").arg(QCoreApplication::applicationVersion());
}

void GuideViewManager::markSeen()
{
    QSettings &preferences = AppSettings::instance().preferences();
    preferences.setValue(guideKey(), QStringLiteral("1"));
    preferences.sync();
}
