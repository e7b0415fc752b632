#pragma once

#include "ModelMapper.h"

// The members every reply of the API carries; every reply model derives from it and adds its
// `detail` (see ModelMapper.h for declaring one).
struct BaseReponse : KZModel
{
    QString cmd;
    // 0 for success. -1 when the reply has no `result`, a null one or one that holds no integer,
    // so a model never looks successful when the reply was not.
    int result = 0;
    QString resultNote;
    int totalRecordNum = 0;
    int pages = 0;
    int pageNo = 0;

    static const FieldTable<BaseReponse> &fields();
};
