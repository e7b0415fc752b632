#pragma once

#include "ModelMapper.h"
#include "NamedRegistry.h"

#include <QJsonObject>
#include <QStringList>
#include <functional>

// Every reply and element model of the protocol registers itself by class name, so tools
// (modeldump) and tests can map a reply file with a named class.
//
//     VELMOR_REGISTER_MODEL(Signin)      // once, in the model's .cpp file
class ModelRegistry
{
public:
    using MapFunction = std::function<QJsonObject(const QJsonObject &, MapIssues *)>;
    using Pending = PendingRegistration<QJsonObject (*)(const QJsonObject &, MapIssues *)>;
    // VELMOR_REGISTER_MODEL's registrations not yet taken over by instance().
    static inline Pending *pending = nullptr;

    static ModelRegistry &instance();

    bool add(const QString &className, MapFunction map) { return m_map.add(className, std::move(map)); }
    bool contains(const QString &className) const { return m_map.contains(className); }
    QStringList classNames() const { return m_map.names(); }
    // Fills a new model of the class from `json` and writes it back; an unknown class gives an
    // empty object and sets *known to false.
    QJsonObject map(const QString &className, const QJsonObject &json, MapIssues *issues = nullptr,
                    bool *known = nullptr) const;

private:
    NamedRegistry<MapFunction> m_map;
};

#define VELMOR_MODEL_CONCAT_(a, b) a##b
#define VELMOR_MODEL_CONCAT(a, b) VELMOR_MODEL_CONCAT_(a, b)
#define VELMOR_REGISTER_MODEL(Class)                                                                 \
    static ModelRegistry::Pending VELMOR_MODEL_CONCAT(velmorModelRegistered_, Class)(                \
        #Class,                                                                                      \
        [](const QJsonObject &json, MapIssues *issues) {                                             \
            Class model;                                                                             \
            ModelMapper::fill(model, json, issues);                                                  \
            return ModelMapper::toJson(model);                                                       \
        },                                                                                           \
        ModelRegistry::pending);
