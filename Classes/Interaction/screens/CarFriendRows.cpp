/*
 * Provides the shared pieces of table rows that show people: fonts, tagged labels, avatar, gender
 * sign and last-seen text, plus the step to a person's detail screen. The functions keep no state;
 * each works on the widgets and the vCard it is given and copes with a null vCard. Opening details
 * by user name first builds a full JID and then follows the same path as opening by JID.
 */
#include "CarFriendRows.h"

#include "FenwoldColor.h"
#include "FenwoldImage.h"
#include "FenwoldLabel.h"
#include "FenwoldView.h"
#include "InteractionController.h"
#include "KZImageView.h"
#include "Label.h"
#include "NavigationController.h"
#include "ScreenRegistry.h"
#include "TableView.h"
#include "XmppStream.h"

namespace CarFriendRows {

QFont boldFont(int pixelSize)
{
    return Fenwold::Label::pixelFont(pixelSize, true);
}

QFont plainFont(int pixelSize)
{
    return Fenwold::Label::pixelFont(pixelSize);
}

// The label belongs to the cell's content view, and the tag lets it be found there again when the
// cell is filled.
Label *addLabel(TableViewCell *cell, int tag, const QRect &frame, const QFont &font, const QColor &color)
{
    auto *label = new Label(cell->contentView());
    Fenwold::View::setTag(label, tag);
    label->setGeometry(frame);
    label->setFont(font);
    label->setTextColor(color);
    label->setBackgroundColor(Qt::transparent);
    return label;
}

// The resource is this app's own, assuming that the other user runs the same app.
gloox::JID ownerJid(const QString &userName)
{
    gloox::JID jid;
    jid.setUsername(userName.toStdString());
    jid.setServer(XmppStream::getHostDomain().toStdString());
    jid.setResource(InteractionController::resource().toStdString());
    return jid;
}

void showAvatar(KZImageView *avatar, const XMPPvCardTemp &vCard)
{
    if (!avatar)
        return;
    const QPixmap head = Fenwold::Image::pixmapNamed(QStringLiteral("male_default_head_img"));
    // A reused cell may still be loading the previous person's picture. Cancelling first and
    // showing the default head at once keeps that picture from appearing in this row.
    avatar->cancelWebImageDownload();
    avatar->setImage(head);
    const QList<XMPPvCardPhoto> album = vCard.isNull() ? QList<XMPPvCardPhoto>() : vCard.album().value_or(QList<XMPPvCardPhoto>());
    // Only the first album photo serves as avatar; with no album or no thumbnail address the
    // default head stays.
    if (!album.isEmpty() && !album.first().thumbnailUrl().isEmpty())
        avatar->setImageWithURL(album.first().thumbnailUrl(), head);
}

void showGender(Label *label, int gender)
{
    if (!label)
        return;
    if (gender == 1) {
        label->setText(QStringLiteral("♂"));
        label->setTextColor(Fenwold::Color::colorWithHexString(QStringLiteral("#7CC8FF")));
    } else if (gender == 2) {
        label->setText(QStringLiteral("♀"));
        label->setTextColor(Fenwold::Color::colorWithHexString(QStringLiteral("#FFB4D2")));
    } else {
        // The text is cleared so that a reused label does not keep the last person's sign.
        label->setText(QString());
    }
}

QString lastSeenText(const QDateTime &stamp, const QDateTime &now)
{
    if (!stamp.isValid())
        return QString();
    const qint64 s = stamp.secsTo(now);
    // A stamp slightly in the future gives a negative number and also reads "刚刚".
    if (s < 300)
        return QStringLiteral("刚刚");
    if (s < 600)
        return QStringLiteral("5分钟前");
    if (s < 1200)
        return QStringLiteral("10分钟前");
    if (s < 1800)
        return QStringLiteral("20分钟前");
    if (s < 3600)
        return QStringLiteral("半小时前");
    if (s < 7200)
        return QStringLiteral("一小时前");
    // From two hours on, a time stands for today and a date for earlier days. At 15:00 a stamp of
    // 12:30 gives "12:30", and one from the previous evening gives its month and day. At 00:30 a
    // stamp of 23:00 is only 5400 seconds old and still reads "一小时前".
    const QDateTime midnight = now.date().startOfDay();
    return midnight.msecsTo(stamp) > 0 ? stamp.toString(QStringLiteral("HH:mm")) : stamp.toString(QStringLiteral("MM-dd"));
}

QString distanceAndLastSeen(const QString &distance, const XMPPvCardTemp &vCard, const QDateTime &now)
{
    const QDateTime stamp = vCard.isNull() ? QDateTime() : vCard.locationStamp();
    // Without a valid stamp the separator is left out too; with one, "2km" becomes "2km | 刚刚".
    if (!stamp.isValid())
        return distance;
    return QStringLiteral("%1 | %2").arg(distance, lastSeenText(stamp, now));
}

void openRosterDetail(const QString &userName, const XMPPvCardTemp &vCard, bool animated)
{
    openRosterDetail(ownerJid(userName), vCard, animated);
}

void openRosterDetail(const gloox::JID &jid, const XMPPvCardTemp &vCard, bool animated)
{
    // The screen goes onto the chat session's root navigation controller, not the one of the
    // calling row; without it nothing opens.
    NavigationController *nav = InteractionController::sharedInteractionController().rootNavController();
    if (!nav)
        return;
    const QVariantMap arguments{{QStringLiteral("jid"), QString::fromStdString(jid.full())},
                                {QStringLiteral("vCard"), QVariant::fromValue(vCard)}};
    nav->pushViewController(ScreenRegistry::create(QStringLiteral("RosterDetailViewController"), arguments), animated);
}

} // namespace CarFriendRows
