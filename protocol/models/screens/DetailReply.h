#pragma once

#include "BaseReponse.h"

// A reply whose one addition to the reply base is its `detail`, an object of a model class:
//
//     struct MarqueeInfo : DetailReply<MarqueeInfo, MarqueeInfoDetail> {};
//
// `Detail` may be std::optional<...> where a caller must tell a missing detail from an empty one.
template <class Self, class Detail> struct DetailReply : BaseReponse
{
    Detail detail{};

    static const FieldTable<Self> &fields()
    {
        static const FieldTable<Self> table =
            FieldTable<Self>().inherit(BaseReponse::fields()).object("detail", &Self::detail);
        return table;
    }
};
