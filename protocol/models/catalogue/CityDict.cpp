/*
 * Reads and writes the city dictionary as a property list and converts between that form and the
 * city reply model. Reading goes from file to variant map to JSON object to model, while storing
 * turns the reply's JSON into variants without nulls. The stored copy is preferred and the bundled
 * one is the fallback.
 */
#include "CityDict.h"

#include "KZPath.h"
#include "ModelMapper.h"
#include "PropertyList.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>

namespace CityDict {

namespace {

const QString kFileName = QStringLiteral("cityDict.plist");

QVariant plistValue(const QJsonValue &value)
{
    // Containers are walked by hand so that nulls are dropped at every depth: {"a": null, "b": [1,
    // null]} becomes {"b": [1]}.
    if (value.isObject()) {
        QVariantMap map;
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (!it.value().isNull() && !it.value().isUndefined())
                map.insert(it.key(), plistValue(it.value()));
        }
        return map;
    }
    if (value.isArray()) {
        QVariantList list;
        for (const QJsonValue &element : value.toArray()) {
            if (!element.isNull() && !element.isUndefined())
                list.append(plistValue(element));
        }
        return list;
    }
    return value.toVariant();
}

} // namespace

QString bundlePath()
{
    return QStringLiteral(":/") + kFileName;
}

QString storedPath()
{
    return QDir(KZPath::appDocumentDir()).filePath(kFileName);
}

std::optional<CityTreeByCurrentCity> readFile(const QString &path, QString *error)
{
    const PropertyList::ReadResult read = PropertyList::readFile(path);
    QString problem = read.error;
    // A property list may also have an array or a plain value at its root. The ok() test keeps an
    // earlier read error from being overwritten.
    if (read.ok() && read.value.metaType().id() != QMetaType::QVariantMap)
        problem = QStringLiteral("%1 holds no dictionary").arg(path);
    if (!problem.isEmpty()) {
        if (error)
            *error = problem;
        return std::nullopt;
    }
    return ModelMapper::fromJson<CityTreeByCurrentCity>(QJsonObject::fromVariantMap(read.value.toMap()));
}

std::optional<CityTreeByCurrentCity> readBundle(QString *error)
{
    return readFile(bundlePath(), error);
}

std::optional<CityTreeByCurrentCity> readStoredOrBundle(QString *error)
{
    // When the stored copy fails to read but the bundle succeeds, `error` keeps the first reason,
    // so callers should test the result.
    if (QFileInfo::exists(storedPath())) {
        if (auto stored = readFile(storedPath(), error))
            return stored;
    }
    return readBundle(error);
}

QVariant toPropertyList(const QJsonObject &reply)
{
    return plistValue(reply);
}

bool store(const QJsonObject &reply, QString *error)
{
    return PropertyList::writeFile(storedPath(), toPropertyList(reply), error);
}

} // namespace CityDict
