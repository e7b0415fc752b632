#include "CommandMembers.h"

#include "NetProtocolDict.h"

namespace CommandMembers {

RequestParams params(std::initializer_list<Member> members)
{
    RequestParams result;
    for (const Member &member : members)
        result.set(member.first, member.second);
    return result;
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
