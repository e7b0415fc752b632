#include "ModelRegistry.h"

#include <algorithm>

ModelRegistry &ModelRegistry::instance()
{
    static ModelRegistry registry;
    return registry;
}

bool ModelRegistry::add(const QString &className, MapFunction map)
{
    Q_ASSERT_X(!m_map.contains(className), "ModelRegistry", "model class registered twice");
    m_map.insert(className, std::move(map));
    return true;
}

QStringList ModelRegistry::classNames() const
{
    QStringList names = m_map.keys();
    std::sort(names.begin(), names.end());
    return names;
}

QJsonObject ModelRegistry::map(const QString &className, const QJsonObject &json, MapIssues *issues,
                               bool *known) const
{
    auto it = m_map.constFind(className);
    if (known)
        *known = it != m_map.constEnd();
    if (it == m_map.constEnd())
        return {};
    return it.value()(json, issues);
}
