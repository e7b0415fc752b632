/*
 * Turns a command name and its members into a request envelope: both forms of command end in
 * NetProtocolDict's packaging function, the list form by way of params.
 */
#include "CommandMembers.h"

#include "NetProtocolDict.h"

namespace CommandMembers {

RequestParams params(std::initializer_list<Member> members)
{
    return RequestParams(members);
}

QJsonObject command(const QString &cmd, std::initializer_list<Member> members)
{
    return command(cmd, params(members));
}

QJsonObject command(const QString &cmd, const RequestParams &params)
{
    return NetProtocolDict::packageDataWithCmdWithDictionary(cmd, params.object());
}

} // namespace CommandMembers
