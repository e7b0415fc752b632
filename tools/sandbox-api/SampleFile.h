#pragma once

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

// A sample file of data/ read as a JSON object; empty when it is missing or not an object.
inline QJsonObject readSampleObject(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}
