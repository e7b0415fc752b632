#pragma once

#include "FakeApiServer.h"

#include <QHash>
#include <QJsonObject>
#include <QSet>
#include <QString>

// The API's sample replies:
//   data/<cmd>@<param>=<value>.json   the reply to <cmd> when the request's `params` member
//                                     <param> is <value> (a plain value: letters, digits, _ and -)
//   data/<cmd>.json                   the reply to <cmd> otherwise
//   the reply fixture whose `cmd` is <cmd> (the first file by name), when data/ has none
//   {"result":0,"resultNote":"成功"}  for the commands of data/write-only.json (command: what it
//                                     writes), which only write
// A command with neither a sample nor a place on the write-only list gets the plain success too,
// and is named on the sandbox's log. "{{sandbox}}" in a reply (and the fixtures' default address,
// http://127.0.0.1:19080) becomes the sandbox's own address.
class DemoSamples
{
public:
    DemoSamples(const QString &dataDir, const QString &fixturesDir);

    // The file answering `cmd` with `params`; empty when there is none.
    QString samplePath(const QString &cmd, const QJsonObject &params) const;
    FakeReply answer(const QString &cmd, const QJsonObject &params, const QString &sandboxUrl) const;
    bool isWriteOnly(const QString &cmd) const { return m_writeOnly.contains(cmd); }

    // The answer for `name` of data/ (a plain name) with "{{sandbox}}" replaced; the plain success
    // when there is no such file.
    static FakeReply dataFile(const QString &dataDir, const QString &name, const QString &sandboxUrl = QString());
    static FakeReply plainSuccess(const QString &cmd);

private:
    QString m_dataDir;
    QHash<QString, QString> m_fixtures; // cmd -> file
    QSet<QString> m_writeOnly;
};
