#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <initializer_list>
#include <optional>
#include <utility>

// The `params` object of one request, filled member by member.
//
// A value that is absent (a null or undefined QJsonValue, std::nullopt) leaves its key out, and
// removes it when it was set before; an empty text is a value and is sent as "". Everything else
// is stored as given, with the JSON type the caller chose.
class RequestParams
{
public:
    RequestParams() = default;
    // Sets each member in turn.
    RequestParams(std::initializer_list<std::pair<QString, QJsonValue>> members);

    RequestParams &set(const QString &key, const QJsonValue &value);
    RequestParams &set(const QString &key, const QString &value);
    RequestParams &set(const QString &key, const char *value) { return set(key, QString::fromUtf8(value)); }
    RequestParams &set(const QString &key, const std::optional<QString> &value);

    // `carrierId` = operatorCorpId; `carrierDeptId` = the current vehicle's authId when it is not
    // blank, else operatorDeptId.
    RequestParams &carrierVehicleFirst();
    // Only `carrierDeptId` of the rule above, for the commands that send no `carrierId`.
    RequestParams &carrierDeptIdVehicleFirst();
    // `carrierId` = operatorCorpId; `carrierDeptId` = the store when it is not blank, else
    // operatorDeptId.
    RequestParams &carrierArgumentFirst(const QJsonValue &store);
    // `key` = `first` when it is not blank (absent, "", or only white space and line breaks),
    // else `fallback`.
    RequestParams &setFirstNonBlank(const QString &key, const QJsonValue &first, const QJsonValue &fallback);

    const QJsonObject &object() const { return m_params; }

    static bool isAbsent(const QJsonValue &value) { return value.isNull() || value.isUndefined(); }
    // Undefined for std::nullopt, else the text.
    static QJsonValue json(const std::optional<QString> &value);

private:
    QJsonObject m_params;
};
