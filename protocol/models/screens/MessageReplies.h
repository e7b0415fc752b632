#pragma once

// Replies of the message centre: one page of a message list and the reminder switches.

#include "DetailReply.h"

struct MessageDetail : KZModel
{
    QString recUid; // sent with deleteMsgList
    int msgType = 0;
    QString objId;
    QString lpno;
    QString name;
    QString msg;
    QString time;
    QString vid;        // alarm video of a type-7 message
    int caseId = 0;
    QString relationId; // pick-me-up request (type 23) or navigation task (type 50)

    static const FieldTable<MessageDetail> &fields();
};

struct MsgListDetail : KZModel
{
    QList<MessageDetail> msgList;

    static const FieldTable<MsgListDetail> &fields();
};

// Paged by the reply base's `pageNo` and `pages`.
struct MsgListPage : DetailReply<MsgListPage, MsgListDetail> {};

struct MsgServiceAttrList : KZModel
{
    QString serviceId;
    QString attributeName;
    QString attributeValue; // "1": reminders on; anything else: off

    static const FieldTable<MsgServiceAttrList> &fields();
};

struct MsgDetail : KZModel
{
    QList<MsgServiceAttrList> serviceAttrList;
    int existsContract = 0;

    static const FieldTable<MsgDetail> &fields();
};

struct GetMsgRemind : DetailReply<GetMsgRemind, MsgDetail> {};
