#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <algorithm>

// Functions kept by a unique name, filled by static registration in the files that define them
// (models, request builders) and listed in name order.
template <typename Function>
class NamedRegistry
{
public:
    bool add(const QString &name, Function function)
    {
        Q_ASSERT_X(!m_functions.contains(name), "NamedRegistry", "name registered twice");
        m_functions.insert(name, std::move(function));
        return true;
    }
    bool contains(const QString &name) const { return m_functions.contains(name); }
    QStringList names() const
    {
        QStringList names = m_functions.keys();
        std::sort(names.begin(), names.end());
        return names;
    }
    // nullptr for an unknown name.
    const Function *find(const QString &name) const
    {
        auto it = m_functions.constFind(name);
        return it == m_functions.constEnd() ? nullptr : &it.value();
    }

private:
    QHash<QString, Function> m_functions;
};
