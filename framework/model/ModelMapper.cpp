#include "ModelMapper.h"

#include <QLoggingCategory>
#include <QVarLengthArray>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

Q_LOGGING_CATEGORY(lcModel, "velmor.model", QtWarningMsg)

namespace ModelMapping {

namespace {

constexpr qint64 kNotWhole = std::numeric_limits<qint64>::min();

const char *kindOf(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::Null: return "null";
    case QJsonValue::Bool: return "a flag";
    case QJsonValue::Double: return "a number";
    case QJsonValue::String: return "text";
    case QJsonValue::Array: return "a list";
    case QJsonValue::Object: return "an object";
    case QJsonValue::Undefined: break;
    }
    return "nothing";
}

// A finite double as a 64-bit integer, cut towards zero; false when out of range.
bool truncate(double d, qint64 &out)
{
    if (!std::isfinite(d) || d >= 9223372036854775808.0 || d < -9223372036854775808.0)
        return false;
    out = qint64(d);
    return true;
}

// Text that holds a number: optional white space around a decimal number.
bool parseNumber(const QString &text, double &out)
{
    bool ok = false;
    const double d = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return false;
    out = d;
    return true;
}

} // namespace

QString formatPath(const PathNode *at)
{
    QVarLengthArray<const PathNode *, 16> chain;
    for (const PathNode *n = at; n; n = n->parent) {
        if (!n->key.isEmpty() || n->index >= 0)
            chain.append(n);
    }
    QString path;
    for (auto it = chain.crbegin(); it != chain.crend(); ++it) {
        const PathNode *n = *it;
        if (n->index >= 0) {
            path += u'[' + QString::number(n->index) + u']';
        } else {
            if (!path.isEmpty())
                path += u'.';
            path += n->key;
        }
    }
    return path;
}

Context::Context(MapIssues *sink)
    : m_sink(sink), m_collecting(sink != nullptr || lcModel().isDebugEnabled())
{
}

void Context::report(const PathNode *at, const QString &problem)
{
    if (!m_collecting)
        return;
    MapIssue issue{formatPath(at), problem};
    if (m_sink)
        m_sink->append(issue);
    else
        qCDebug(lcModel).noquote() << issue.path << issue.problem;
}

void Context::wrongType(const PathNode *at, const char *expected, const QJsonValue &got)
{
    if (!m_collecting)
        return;
    QString problem = QStringLiteral("expected %1, got %2").arg(QLatin1StringView(expected), QLatin1StringView(kindOf(got)));
    if (got.isString())
        problem += QStringLiteral(" \"%1\"").arg(got.toString().left(40));
    report(at, problem);
}

bool toText(const QJsonValue &v, QString &out)
{
    switch (v.type()) {
    case QJsonValue::String:
        out = v.toString();
        if (out.isNull())
            out = QString(QLatin1StringView(""));
        return true;
    case QJsonValue::Double: {
        const qint64 whole = v.toInteger(kNotWhole);
        out = whole != kNotWhole ? QString::number(whole)
                                 : QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
        return true;
    }
    case QJsonValue::Bool:
        out = v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
        return true;
    default:
        return false;
    }
}

bool toInt64(const QJsonValue &v, qint64 &out)
{
    switch (v.type()) {
    case QJsonValue::Double: {
        const qint64 whole = v.toInteger(kNotWhole);
        if (whole != kNotWhole) {
            out = whole;
            return true;
        }
        return truncate(v.toDouble(), out);
    }
    case QJsonValue::Bool:
        out = v.toBool() ? 1 : 0;
        return true;
    case QJsonValue::String: {
        const QString text = v.toString().trimmed();
        bool ok = false;
        const qint64 whole = text.toLongLong(&ok);
        if (ok) {
            out = whole;
            return true;
        }
        double d = 0;
        return parseNumber(text, d) && truncate(d, out);
    }
    default:
        return false;
    }
}

bool toInt(const QJsonValue &v, int &out)
{
    qint64 wide = 0;
    if (!toInt64(v, wide) || wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max())
        return false;
    out = int(wide);
    return true;
}

bool toDouble(const QJsonValue &v, double &out)
{
    switch (v.type()) {
    case QJsonValue::Double:
        out = v.toDouble();
        return true;
    case QJsonValue::Bool:
        out = v.toBool() ? 1 : 0;
        return true;
    case QJsonValue::String:
        return parseNumber(v.toString(), out);
    default:
        return false;
    }
}

bool toFlag(const QJsonValue &v, bool &out)
{
    if (v.isBool()) {
        out = v.toBool();
        return true;
    }
    if (v.isString()) {
        const QString text = v.toString().trimmed();
        if (text.compare(QLatin1StringView("true"), Qt::CaseInsensitive) == 0) {
            out = true;
            return true;
        }
        if (text.compare(QLatin1StringView("false"), Qt::CaseInsensitive) == 0) {
            out = false;
            return true;
        }
    }
    double d = 0;
    if (!toDouble(v, d))
        return false;
    out = d != 0;
    return true;
}

bool isBlankText(const QJsonValue &v)
{
    return v.isString() && v.toString().trimmed().isEmpty();
}

double floatToJson(float f)
{
    if (!std::isfinite(f))
        return double(f);
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer - 1, f);
    *result.ptr = '\0';
    return std::strtod(buffer, nullptr);
}

void fillObjectId(KZModel &model, const QJsonObject &json, Context &ctx, const PathNode *at)
{
    const auto it = json.constFind(QLatin1StringView("id"));
    if (it == json.constEnd())
        return;
    const QJsonValue value = it.value();
    if (value.isNull() || value.isUndefined())
        return;
    if (!toText(value, model.objectId)) {
        const PathNode node{at, u"id"};
        ctx.wrongType(&node, "text", value);
    }
}

void reportUnknownMembers(const QJsonObject &json, const QSet<QString> &known, Context &ctx, const PathNode *at)
{
    for (auto it = json.constBegin(), end = json.constEnd(); it != end; ++it) {
        const QString key = it.key();
        if (key == QLatin1StringView("id") || known.contains(key))
            continue;
        const PathNode node{at, key};
        ctx.report(&node, QStringLiteral("unknown member"));
    }
}

} // namespace ModelMapping
