/*
 * Fills a JSON params object by leading every setter to set(key, QJsonValue), the one place where
 * a value is stored or its key dropped. The carrier methods read the current RequestContext when
 * they are called, so a later change of session does not reach an object already filled.
 */
#include "RequestParams.h"

#include "FenwoldString.h"
#include "RequestContext.h"

RequestParams::RequestParams(std::initializer_list<std::pair<QString, QJsonValue>> members)
{
    // A repeated key ends with its last value; if that one is absent, the key is gone.
    for (const auto &[key, value] : members)
        set(key, value);
}

RequestParams &RequestParams::set(const QString &key, const QJsonValue &value)
{
    if (isAbsent(value))
        m_params.remove(key);
    else
        m_params.insert(key, value);
    return *this;
}

RequestParams &RequestParams::set(const QString &key, const QString &value)
{
    return set(key, QJsonValue(value));
}

RequestParams &RequestParams::set(const QString &key, const std::optional<QString> &value)
{
    return set(key, json(value));
}

QJsonValue RequestParams::json(const std::optional<QString> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Undefined);
}

RequestParams &RequestParams::setFirstNonBlank(const QString &key, const QJsonValue &first, const QJsonValue &fallback)
{
    // The fallback is not tested itself: an empty one is sent as "" and an absent one drops the
    // key.
    return set(key, Fenwold::String::isStringEmptyOrBlank(first) ? fallback : first);
}

RequestParams &RequestParams::carrierVehicleFirst()
{
    set(QStringLiteral("carrierId"), RequestContext::current().operatorCorpId());
    return carrierDeptIdVehicleFirst();
}

RequestParams &RequestParams::carrierDeptIdVehicleFirst()
{
    const RequestContext &context = RequestContext::current();
    return setFirstNonBlank(QStringLiteral("carrierDeptId"), json(context.currentVehicleAuthId()),
                            json(context.operatorDeptId()));
}

RequestParams &RequestParams::carrierArgumentFirst(const QJsonValue &store)
{
    const RequestContext &context = RequestContext::current();
    set(QStringLiteral("carrierId"), context.operatorCorpId());
    return setFirstNonBlank(QStringLiteral("carrierDeptId"), store, json(context.operatorDeptId()));
}
