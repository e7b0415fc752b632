/*
 * Finds the JSON file that answers a command and sends it with the sandbox's address filled in.
 * The constructor indexes the fixture files by command and loads the set of write-only commands;
 * answer() checks that set, then lets samplePath() go from the most specific file to the fixture
 * index. Whatever ends without a file gets plainSuccess(). Files are opened anew for each reply,
 * so edits to them show at once, while new fixtures or write-only entries need a new object.
 */
#include "DemoSamples.h"

#include "SampleFile.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>

namespace {

bool isPlain(const QString &text)
{
    // Neither dots nor slashes are allowed, so a file name built from such texts stays within the
    // data directory.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    return plain.match(text).hasMatch();
}

// A parameter as the variant files name it: a text or a whole number; nothing else selects one.
QString plainValue(const QJsonValue &value)
{
    // 12 and 12.0 both give "12"; 1.5, booleans, null, arrays and objects give an empty text,
    // which samplePath() skips.
    QString text;
    if (value.isString())
        text = value.toString();
    else if (value.isDouble() && value.toDouble() == double(qint64(value.toDouble())))
        text = QString::number(qint64(value.toDouble()));
    return isPlain(text) ? text : QString();
}

FakeReply sampleFile(const QString &path, const QString &sandboxUrl)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return FakeReply::html(500);
    QByteArray body = file.readAll();
    // Without an address the body goes out untouched, placeholder included.
    if (!sandboxUrl.isEmpty()) {
        body.replace("{{sandbox}}", sandboxUrl.toUtf8());
        body.replace("http://127.0.0.1:19080", sandboxUrl.toUtf8());
    }
    return FakeReply::raw(body, QByteArrayLiteral("application/json; charset=utf-8"));
}

} // namespace

DemoSamples::DemoSamples(const QString &dataDir, const QString &fixturesDir)
    : m_dataDir(dataDir)
{
    const QDir fixtures(fixturesDir);
    for (const QString &name : fixtures.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
        if (name.endsWith(QLatin1String(".out.json")))
            continue;
        const QString cmd = readSampleObject(fixtures.filePath(name)).value(QStringLiteral("cmd")).toString();
        // The files come sorted by name, so the first one with a given command is kept.
        if (!cmd.isEmpty() && !m_fixtures.contains(cmd))
            m_fixtures.insert(cmd, fixtures.filePath(name));
    }
    const QJsonObject writeOnly = readSampleObject(QDir(dataDir).filePath(QStringLiteral("write-only.json")));
    const QJsonObject commands = writeOnly.value(QStringLiteral("commands")).toObject();
    for (auto it = commands.begin(); it != commands.end(); ++it)
        m_writeOnly.insert(it.key());
}

QString DemoSamples::samplePath(const QString &cmd, const QJsonObject &params) const
{
    if (!isPlain(cmd))
        return {};
    const QDir data(m_dataDir);
    // Parameters come in key order and the first variant on disk wins: for {"page":2,"type":"a"}
    // the "page=2" file is tried before the "type=a" one. Variants on two parameters at once are
    // not looked for.
    for (auto it = params.begin(); it != params.end(); ++it) {
        const QString value = plainValue(it.value());
        if (value.isEmpty() || !isPlain(it.key()))
            continue;
        const QString variant = data.filePath(QStringLiteral("%1@%2=%3.json").arg(cmd, it.key(), value));
        if (QFile::exists(variant))
            return variant;
    }
    const QString path = data.filePath(cmd + QStringLiteral(".json"));
    if (QFile::exists(path))
        return path;
    return m_fixtures.value(cmd);
}

FakeReply DemoSamples::answer(const QString &cmd, const QJsonObject &params, const QString &sandboxUrl) const
{
    // The write-only list comes first, so a listed command gets the plain success even if a sample
    // file exists for it.
    const QString path = m_writeOnly.contains(cmd) ? QString() : samplePath(cmd, params);
    return path.isEmpty() ? plainSuccess(cmd) : sampleFile(path, sandboxUrl);
}

FakeReply DemoSamples::dataFile(const QString &dataDir, const QString &name, const QString &sandboxUrl)
{
    const QString path = QDir(dataDir).filePath(name + QStringLiteral(".json"));
    return isPlain(name) && QFile::exists(path) ? sampleFile(path, sandboxUrl) : plainSuccess(QString());
}

FakeReply DemoSamples::plainSuccess(const QString &cmd)
{
    QJsonObject ok{{QStringLiteral("result"), 0}, {QStringLiteral("resultNote"), QStringLiteral("成功")}};
    if (!cmd.isEmpty())
        ok.insert(QStringLiteral("cmd"), cmd);
    return FakeReply::json(ok);
}
