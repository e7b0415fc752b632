/*
 * Maps JSON through a model class looked up by name.
 */
#include "ModelRegistry.h"

ModelRegistry &ModelRegistry::instance()
{
    static ModelRegistry registry;
    // Runs on every call, so registrations queued after the first one are picked up.
    registry.m_map.take(pending);
    return registry;
}

QJsonObject ModelRegistry::map(const QString &className, const QJsonObject &json, MapIssues *issues,
                               bool *known) const
{
    const MapFunction *map = m_map.find(className);
    if (known)
        *known = map != nullptr;
    return map ? (*map)(json, issues) : QJsonObject();
}
