#pragma once

#include "RequestContext.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <functional>

// Helpers of the request envelope tests.
namespace EnvelopeCheck {

// tests/fixtures/envelopes: <builder>.json holds {"<session>": envelope, ...}.
QString envelopeDir();

// The session fixtures of BuilderRegistry::fixtures(), plus "loggedInBlankVehicle" (a current
// vehicle whose authId is white space), "loggedInNoVehicle" and "loggedInNoToken".
RequestContextValues fixture(const QString &name);

// Exact comparison: member sets and JSON types must agree ("1" is not 1, missing is not "").
// A mismatch prints both sides.
bool sameJson(const QJsonValue &actual, const QJsonValue &expected);

// The object of a JSON text; a text that is not one is a broken test.
QJsonObject parseObject(const QByteArray &json);

// The recorded envelopes of a builder; *found tells whether its file exists.
QJsonObject golden(const QString &builder, bool *found);

// Whether the builder's registered call, run under `session`, gives its recorded envelope; a
// missing file or session entry counts as a mismatch and is reported.
bool matchesGolden(const QString &builder, const QString &session);

// Runs `build` under the session fixture `session`.
QJsonObject buildIn(const QString &session, const std::function<QJsonObject()> &build);

} // namespace EnvelopeCheck
