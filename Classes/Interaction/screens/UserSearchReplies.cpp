/*
 * Binds the JSON names of the user search replies to the struct members and turns distances into
 * display text.
 */
#include "UserSearchReplies.h"

#include "CatalogueTables.h"

const FieldTable<UserItem> &UserItem::fields()
{
    // Built on the first call and shared by later ones, so the reference stays valid.
    static const FieldTable<UserItem> table =
        FieldTable<UserItem>().text("userName", &UserItem::userName).text("vCard", &UserItem::vCard);
    return table;
}
VELMOR_REGISTER_MODEL(UserItem)

XMPPvCardTemp UserItem::vCardTemp() const
{
    return XMPPvCardTemp::vCardTempFromXml(vCard);
}

const FieldTable<UserNearItem> &UserNearItem::fields()
{
    static const FieldTable<UserNearItem> table = FieldTable<UserNearItem>()
                                                      .text("userName", &UserNearItem::userName)
                                                      .real("distance", &UserNearItem::distance)
                                                      .text("vCard", &UserNearItem::vCard);
    return table;
}
VELMOR_REGISTER_MODEL(UserNearItem)

XMPPvCardTemp UserNearItem::vCardTemp() const
{
    return XMPPvCardTemp::vCardTempFromXml(vCard);
}

QString UserNearItem::distanceDes() const
{
    return distanceDes(distance);
}

// The tests run upwards and each limit belongs to the next step: 10 gives "100米内", 350 gives
// "350米", 1000 gives "1.0公里" and 1540 gives "1.5公里". A negative distance falls into the first
// step.
QString UserNearItem::distanceDes(double metres)
{
    if (metres < 10)
        return QStringLiteral("10米内");
    if (metres < 100)
        return QStringLiteral("100米内");
    if (metres < 1000)
        return QString::asprintf("%.0f", metres) + QStringLiteral("米");
    return QString::asprintf("%.1f", metres * 0.001) + QStringLiteral("公里");
}

VELMOR_LIST_DETAIL(UserSearchDetail, users)
VELMOR_DETAIL_REPLY(UserSearch)
VELMOR_LIST_DETAIL(UserNearbyDetail, users)
VELMOR_DETAIL_REPLY(UserNearby)
VELMOR_DETAIL_REPLY(SingleVcard)
