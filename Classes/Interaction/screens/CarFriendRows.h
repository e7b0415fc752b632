#pragma once

#include "XMPPvCardTemp.h"

#include <gloox/jid.h>

#include <QDateTime>
#include <QFont>
#include <QRect>
#include <QString>

class KZImageView;
class Label;
class TableViewCell;

// What the rows of the user-search results and of the nearby car owners share: the owner's JID,
// the avatar, the gender sign, the last-seen text and the road to the car-friend detail.
namespace CarFriendRows {

QFont boldFont(int pixelSize);
QFont plainFont(int pixelSize);
// A label in the cell's content view with a tag and a frame.
Label *addLabel(TableViewCell *cell, int tag, const QRect &frame, const QFont &font, const QColor &color);

// <userName>@<chat domain>/Brasko with the user name as the node, taken as the server sent it
// (already in escaped form).
gloox::JID ownerJid(const QString &userName);

// The default head; the first album photo's thumbnail when the vCard has one.
void showAvatar(KZImageView *avatar, const XMPPvCardTemp &vCard);
// "♂" in #7CC8FF for 1, "♀" in #FFB4D2 for 2, else an empty text.
void showGender(Label *label, int gender);

// From the position's time stamp: "刚刚" below 300 s (and for a stamp in the future), "5分钟前",
// "10分钟前", "20分钟前", "半小时前", "一小时前" below 600, 1200, 1800, 3600 and 7200 s; then the stamp as
// "HH:mm" when it lies after today's midnight, else "MM-dd". Empty for no stamp.
QString lastSeenText(const QDateTime &stamp, const QDateTime &now);
// "<distance> | <last seen>", or the distance alone when the vCard has no stamp.
QString distanceAndLastSeen(const QString &distance, const XMPPvCardTemp &vCard, const QDateTime &now);

// Pushes the car-friend detail ("RosterDetailViewController" with the arguments "user", the full
// JID text, and "vCard", an XMPPvCardTemp) onto the chat screens' navigation controller; nothing
// without one.
void openRosterDetail(const gloox::JID &jid, const XMPPvCardTemp &vCard, bool animated = true);
// The same for ownerJid(userName).
void openRosterDetail(const QString &userName, const XMPPvCardTemp &vCard, bool animated = true);

} // namespace CarFriendRows
