/*
 * Compares the request envelopes of registered builders with recorded JSON, one session at a time.
 * matchesGolden() joins the parts: golden() loads the recording, buildIn() runs the builder under
 * a context made from fixture(), and sameJson() compares the two. An unknown session name or
 * malformed JSON ends the program through qFatal, while a missing recording or a mismatch is
 * printed and answered with false.
 */
#include "EnvelopeCheck.h"

#include "BuilderRegistry.h"

#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace EnvelopeCheck {

QString envelopeDir()
{
    return QStringLiteral(VELMOR_FIXTURES_DIR "/envelopes");
}

RequestContextValues fixture(const QString &name)
{
    for (const BuilderRegistry::Fixture &f : BuilderRegistry::fixtures()) {
        if (f.name == name)
            return f.values;
    }
    // The derived sessions are "loggedIn" with one value changed. The registry must therefore hold
    // "loggedIn", since that is where this recursion ends.
    RequestContextValues values = fixture(u"loggedIn"_s);
    if (name == "loggedInBlankVehicle"_L1)
        values.currentVehicleAuthId = u" \n\t "_s;
    else if (name == "loggedInNoVehicle"_L1)
        values.currentVehicleAuthId.reset();
    else if (name == "loggedInNoToken"_L1)
        values.deviceToken.reset();
    else
        qFatal("unknown session fixture");
    return values;
}

namespace {
QString compact(const QJsonValue &value)
{
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    return value.toVariant().toString();
}
} // namespace

bool sameJson(const QJsonValue &actual, const QJsonValue &expected)
{
    if (actual == expected)
        return true;
    qWarning().noquote() << "actual:  " << compact(actual) << "\nexpected:" << compact(expected);
    return false;
}

QJsonObject parseObject(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    // Valid JSON with an array at the top level is refused here too.
    if (!doc.isObject())
        qFatal("bad expected JSON: %s", qPrintable(error.errorString()));
    return doc.object();
}

QJsonObject golden(const QString &builder, bool *found)
{
    QFile file(envelopeDir() + u'/' + builder + u".json"_s);
    *found = file.open(QIODevice::ReadOnly);
    return *found ? parseObject(file.readAll()) : QJsonObject();
}

QJsonObject buildIn(const QString &session, const std::function<QJsonObject()> &build)
{
    // The scope is declared after its context and so ends before it. Both end with this function,
    // so `build` has to do its work before it returns.
    const ValueRequestContext context(fixture(session));
    const RequestContext::Scope scope(context);
    return build();
}

bool matchesGolden(const QString &builder, const QString &session)
{
    bool found = false;
    const QJsonObject expected = golden(builder, &found);
    // Checked first because value() of an absent session is undefined, and the report would then
    // look like an ordinary mismatch.
    if (!found || !expected.contains(session)) {
        qWarning().noquote() << "no envelope recorded for" << builder << "in session" << session;
        return false;
    }
    return sameJson(buildIn(session, [&builder] { return BuilderRegistry::instance().run(builder); }),
                    expected.value(session));
}

} // namespace EnvelopeCheck
