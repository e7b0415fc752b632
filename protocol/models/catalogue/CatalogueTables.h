#pragma once

#include "BaseReponse.h"
#include "ModelRegistry.h"

// The table of a reply that adds one `detail` (a model) to the reply base.
template <class Reply> FieldTable<Reply> detailReplyFields()
{
    return FieldTable<Reply>().inherit(BaseReponse::fields()).object("detail", &Reply::detail);
}

// Defines `Class::fields()` as the reply base plus `detail`, and registers the class.
#define VELMOR_DETAIL_REPLY(Class)                                                                   \
    const FieldTable<Class> &Class::fields()                                                         \
    {                                                                                                \
        static const FieldTable<Class> table = detailReplyFields<Class>();                           \
        return table;                                                                                \
    }                                                                                                \
    VELMOR_REGISTER_MODEL(Class)

// Defines `Class::fields()` as exactly the table of its base `Base`, and registers the class.
#define VELMOR_SAME_FIELDS_AS(Class, Base)                                                           \
    const FieldTable<Class> &Class::fields()                                                         \
    {                                                                                                \
        static const FieldTable<Class> table = FieldTable<Class>().inherit(Base::fields());          \
        return table;                                                                                \
    }                                                                                                \
    VELMOR_REGISTER_MODEL(Class)

// Defines `Class::fields()` as one list member whose key is the member's name, and registers the
// class (the detail of most list replies).
#define VELMOR_LIST_DETAIL(Class, member)                                                            \
    const FieldTable<Class> &Class::fields()                                                         \
    {                                                                                                \
        static const FieldTable<Class> table = FieldTable<Class>().list(#member, &Class::member);    \
        return table;                                                                                \
    }                                                                                                \
    VELMOR_REGISTER_MODEL(Class)
