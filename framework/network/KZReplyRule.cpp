/*
 * Judges whether an API reply is a success and, for a refusal, picks the message to show and wraps
 * it in an error together with the reply's members.
 */
#include "KZReplyRule.h"

#include "KZNetError.h"

#include <QJsonObject>

namespace {
// A message member counts when it holds some text (a number is shown as its text).
QString messageMember(const QJsonObject &reply, const QString &key)
{
    const QJsonValue v = reply.value(key);
    // Trimming serves only the test: "  " counts as missing, but " busy " is returned with its
    // spaces.
    if (v.isString())
        return v.toString().trimmed().isEmpty() ? QString() : v.toString();
    if (v.isDouble())
        return v.toVariant().toString();
    return QString();
}
} // namespace

bool KZReplyRule::isSuccess(const QJsonValue &reply)
{
    if (!reply.isObject())
        return false;
    const QJsonValue result = reply.toObject().value(QStringLiteral("result"));
    if (result.isDouble())
        return result.toDouble() == 0.0;
    if (result.isString()) {
        // The flag is needed because toLongLong() also returns 0 for text it cannot read, so "ok"
        // would pass as zero. "0.0" is refused too, as it is not an integer text.
        bool ok = false;
        const qlonglong n = result.toString().trimmed().toLongLong(&ok);
        return ok && n == 0;
    }
    return false;
}

QString KZReplyRule::failureMessage(const QJsonValue &reply, Message rule)
{
    // A reply that is not an object becomes an empty one here, so the lookups find nothing and the
    // protocol error text is returned.
    const QJsonObject object = reply.toObject();
    if (rule == Message::NoteFirst) {
        const QString note = messageMember(object, QStringLiteral("note"));
        if (!note.isEmpty())
            return note;
    }
    const QString resultNote = messageMember(object, QStringLiteral("resultNote"));
    if (!resultNote.isEmpty())
        return resultNote;
    return KZNetError::protocolErrorText();
}

KZError KZReplyRule::failureError(const QJsonValue &reply, Message rule)
{
    return KZError(failureMessage(reply, rule), KZNetError::ResultNotZero, reply.toObject().toVariantMap());
}
