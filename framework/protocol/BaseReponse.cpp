/*
 * Maps the JSON members common to replies onto the model, then corrects the result code in a step
 * that runs after the fill.
 */
#include "BaseReponse.h"

namespace {

void markMissingResult(BaseReponse &reply, const QJsonObject &json)
{
    int value = 0;
    // `value` is only a probe. The default of 0 means success, so {"cmd": "signin"} must end with
    // -1 instead.
    if (!ModelMapping::toInt(json.value(QLatin1StringView("result")), value))
        reply.result = -1;
}

} // namespace

const FieldTable<BaseReponse> &BaseReponse::fields()
{
    static const FieldTable<BaseReponse> table = FieldTable<BaseReponse>()
        .text("cmd", &BaseReponse::cmd)
        .integer("result", &BaseReponse::result)
        .text("resultNote", &BaseReponse::resultNote)
        .integer("totalRecordNum", &BaseReponse::totalRecordNum)
        .integer("pages", &BaseReponse::pages)
        .integer("pageNo", &BaseReponse::pageNo)
        .afterFill(markMissingResult);
    return table;
}
