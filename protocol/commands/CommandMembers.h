#pragma once

#include "RequestParams.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <initializer_list>
#include <utility>

// Shorthand for builders whose params are a plain list of members.
namespace CommandMembers {

using Member = std::pair<QString, QJsonValue>;

// The members in order; an absent value leaves its key out.
RequestParams params(std::initializer_list<Member> members);
// The envelope of `cmd` with those members.
QJsonObject command(const QString &cmd, std::initializer_list<Member> members);
QJsonObject command(const QString &cmd, const RequestParams &params);

} // namespace CommandMembers
