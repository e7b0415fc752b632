#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

// XML property lists as QVariant trees: dict ↔ QVariantMap, array ↔ QVariantList,
// string ↔ QString, integer ↔ qint64, real ↔ double, true/false ↔ bool, date ↔ QDateTime (UTC),
// data ↔ QByteArray.
namespace PropertyList {

struct ReadResult
{
    QVariant value;
    QString error; // empty when the document was read
    bool ok() const { return error.isEmpty(); }
};

ReadResult fromXml(const QByteArray &xml);
ReadResult readFile(const QString &path);

QByteArray toXml(const QVariant &value);
// Written to a temporary file and renamed over `path`, so a failed write keeps the old file.
bool writeFile(const QString &path, const QVariant &value, QString *error = nullptr);

} // namespace PropertyList
