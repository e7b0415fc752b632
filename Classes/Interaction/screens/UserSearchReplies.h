#pragma once

#include "BaseReponse.h"
#include "XMPPvCardTemp.h"

#include <QList>
#include <QString>

// Replies of the chat web service's `userSearch` and `userNearby`: each user with the chat user
// name (JID-escaped, as the chat server knows it) and the vCard as XML text.

struct UserItem : KZModel
{
    QString userName;
    QString vCard;

    // The vCard parsed anew from `vCard` (no DTDs, no entity expansion); null when it does not
    // parse as one vCard element.
    XMPPvCardTemp vCardTemp() const;

    static const FieldTable<UserItem> &fields();
};

struct UserNearItem : KZModel
{
    QString userName;
    double distance = 0; // metres from the requesting position
    QString vCard;

    XMPPvCardTemp vCardTemp() const;
    // "10米内" below 10 m, "100米内" below 100 m, "%.0f米" below 1000 m, else "%.1f公里".
    QString distanceDes() const;
    static QString distanceDes(double metres);

    static const FieldTable<UserNearItem> &fields();
};

struct UserSearchDetail : KZModel
{
    QList<UserItem> users;
    static const FieldTable<UserSearchDetail> &fields();
};

struct UserSearch : BaseReponse
{
    UserSearchDetail detail;
    static const FieldTable<UserSearch> &fields();
};

struct UserNearbyDetail : KZModel
{
    QList<UserNearItem> users;
    static const FieldTable<UserNearbyDetail> &fields();
};

struct UserNearby : BaseReponse
{
    UserNearbyDetail detail;
    static const FieldTable<UserNearby> &fields();
};

// One user's name and vCard.
struct SingleVcard : BaseReponse
{
    UserItem detail;
    static const FieldTable<SingleVcard> &fields();
};
