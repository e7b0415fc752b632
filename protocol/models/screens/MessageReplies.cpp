/*
 * Maps the message list and the reminder switches onto their model classes. A MsgListPage leads
 * through `detail` to MsgListDetail and its messages, while its page numbers stay in the reply
 * base. A GetMsgRemind leads in the same way to MsgDetail and the switches. Each table is built
 * once, on first use.
 */
#include "MessageReplies.h"

#include "ModelRegistry.h"

const FieldTable<MessageDetail> &MessageDetail::fields()
{
    // `msgType` is a number because it selects the meaning of other fields: with 23 `relationId`
    // is a pick-me-up request, with 50 a navigation task.
    static const FieldTable<MessageDetail> table = FieldTable<MessageDetail>()
        .text("recUid", &MessageDetail::recUid)
        .integer("msgType", &MessageDetail::msgType)
        .text("objId", &MessageDetail::objId)
        .text("lpno", &MessageDetail::lpno)
        .text("name", &MessageDetail::name)
        .text("msg", &MessageDetail::msg)
        .text("time", &MessageDetail::time)
        .text("vid", &MessageDetail::vid)
        .integer("caseId", &MessageDetail::caseId)
        .text("relationId", &MessageDetail::relationId);
    return table;
}

const FieldTable<MsgListDetail> &MsgListDetail::fields()
{
    static const FieldTable<MsgListDetail> table =
        FieldTable<MsgListDetail>().list<MessageDetail>("msgList", &MsgListDetail::msgList);
    return table;
}

const FieldTable<MsgServiceAttrList> &MsgServiceAttrList::fields()
{
    // One single switch, in spite of the name; the list is `serviceAttrList` in MsgDetail. The
    // value stays text and is compared with "1".
    static const FieldTable<MsgServiceAttrList> table = FieldTable<MsgServiceAttrList>()
        .text("serviceId", &MsgServiceAttrList::serviceId)
        .text("attributeName", &MsgServiceAttrList::attributeName)
        .text("attributeValue", &MsgServiceAttrList::attributeValue);
    return table;
}

const FieldTable<MsgDetail> &MsgDetail::fields()
{
    static const FieldTable<MsgDetail> table = FieldTable<MsgDetail>()
        .list<MsgServiceAttrList>("serviceAttrList", &MsgDetail::serviceAttrList)
        .integer("existsContract", &MsgDetail::existsContract);
    return table;
}

VELMOR_REGISTER_MODEL(MessageDetail)
VELMOR_REGISTER_MODEL(MsgListDetail)
VELMOR_REGISTER_MODEL(MsgListPage)
VELMOR_REGISTER_MODEL(MsgServiceAttrList)
VELMOR_REGISTER_MODEL(MsgDetail)
VELMOR_REGISTER_MODEL(GetMsgRemind)
