/*
 * Fills the contacts page from a snapshot of the roster and keeps that snapshot current. reload
 * copies the own account's users into m_users and redraws the table; roster signals and arriving
 * vCards lead back to it, so the row callbacks take their users from m_users and not from the
 * storage. Row numbers are indexes into the full snapshot: users without a mutual subscription
 * stay in it and are collapsed instead of being filtered out. Taps create the next screen by its
 * registered name and push it on the chat's navigation controller.
 */
#include "ContactViewController.h"

#include "FenwoldColor.h"
#include "FenwoldImage.h"
#include "FenwoldLabel.h"
#include "InteractionController.h"
#include "KZImageButton.h"
#include "Label.h"
#include "NavigationController.h"
#include "ScreenRegistry.h"
#include "XMPPvCardMemoryCache.h"
#include "XmppJid.h"
#include "XmppvCardTempModule.h"

#include <QEvent>

VELMOR_REGISTER_SCREEN(ContactViewController)

namespace {

// A contact row: head button, name, signature.
class ContactCell : public TableViewCell
{
public:
    // Builds the fixed parts of a row once; what depends on the user is set in
    // tableViewCellForRowAtIndexPath, since cells are reused. The radius of 23 is half the 46
    // pixel head, which makes it a circle.
    explicit ContactCell(const QString &reuseIdentifier)
        : TableViewCell(Style::Default, reuseIdentifier)
    {
        QWidget *content = contentView();
        head = new KZImageButton(content);
        head->setObjectName(QStringLiteral("contactHead"));
        head->setGeometry(10, 10, 46, 46);
        head->setCornerRadius(23);
        // The default head is the background; a downloaded thumbnail fills the circle over it.
        head->setBackgroundImage(Fenwold::Image::pixmapNamed(QStringLiteral("male_default_head_img")));
        head->setImageSize(QSizeF(46, 46));
        name = new Label(content);
        name->setGeometry(75, 10, 200, 20);
        name->setFont(Fenwold::Label::pixelFont(16, true));
        name->setTextColor(QColor(0x7B, 0x6D, 0x5E));
        signature = new Label(content);
        signature->setGeometry(75, 35, 200, 20);
        signature->setFont(Fenwold::Label::pixelFont(12, true));
        signature->setTextColor(Fenwold::Color::gray());
        setSelectionStyle(SelectionStyle::Gray);
    }
    KZImageButton *head;
    Label *name;
    Label *signature;
    QString jid;
};

// The own account's bare JID as text, used to ask the roster storage for this account's users;
// reload lists nobody when it is empty.
QString ownBare()
{
    return XmppJid::bare(InteractionController::sharedInteractionController().myJID().bareJID());
}

} // namespace

ContactViewController::ContactViewController(QObject *parent)
    : BaseTableViewController(TableView::Style::Plain, parent)
{
}

void ContactViewController::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    setCanDragToRefresh(false);
    placeList();
    view()->installEventFilter(this);
    InteractionController &chat = InteractionController::sharedInteractionController();
    if (XmppRosterStorage *roster = chat.xmppRosterStorage())
        QObject::connect(roster, &XmppRosterStorage::rosterChanged, this, [this](const QString &stream) {
            if (stream == ownBare())
                reload();
        });
    // The vCard module's delegate while the page lives.
    if (XmppvCardTempModule *module = chat.xmppvCardTempModule())
        QObject::connect(module, &XmppvCardTempModule::vCardArrived, this,
                         [this](const gloox::JID &jid, const XMPPvCardTemp &) { vCardArrived(jid); });
    reload();
}

// Leaves the bottom 40 pixels to the chat tab bar: a view 568 high gives a list 528 high.
// viewIfLoaded is used so that placing the list does not itself load the view.
void ContactViewController::placeList()
{
    QWidget *root = viewIfLoaded();
    if (root && tableView())
        tableView()->setGeometry(0, 0, root->width(), root->height() - kChatTabBarHeight);
}

bool ContactViewController::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && watched == viewIfLoaded())
        placeList();
    return BaseTableViewController::eventFilter(watched, event);
}

void ContactViewController::reload()
{
    XmppRosterStorage *roster = InteractionController::sharedInteractionController().xmppRosterStorage();
    const QString own = ownBare();
    // Without a roster storage or an own JID the list becomes empty, so users of an earlier
    // account don't stay on screen.
    m_users = roster && !own.isEmpty() ? roster->users(own) : QList<XmppRosterStorage::User>();
    if (tableView())
        tableView()->reloadData();
}

void ContactViewController::vCardArrived(const gloox::JID &jid)
{
    // A vCard of someone outside the roster changes no row here, so it causes no redraw.
    if (InteractionController::sharedInteractionController().isUserInMyRoster(jid))
        reload();
}

int ContactViewController::tableViewNumberOfRowsInSection(TableView *, int)
{
    return int(m_users.size());
}

qreal ContactViewController::tableViewHeightForRowAtIndexPath(TableView *, const IndexPath &indexPath)
{
    if (indexPath.row < 0 || indexPath.row >= m_users.size())
        return 0;
    // Height 0 keeps the row count equal to m_users.size(): for the subscriptions both, to, both
    // the heights are 66, 0, 66, and the third user is still row 2.
    return m_users.at(indexPath.row).subscription == QLatin1String("both") ? kRowHeight : 0;
}

TableViewCell *ContactViewController::tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    auto *cell = static_cast<ContactCell *>(tableView->dequeueReusableCellWithIdentifier(QStringLiteral("Cell")));
    if (!cell) {
        cell = new ContactCell(QStringLiteral("Cell"));
        // Connected once when the cell is made, not for each row. The handler reads cell->jid at
        // the time of the click, so a reused cell opens its present user.
        QObject::connect(cell->head, &KZImageButton::clicked, this, [this, cell]() { showUserInfo(cell->jid); });
    }
    if (indexPath.row < 0 || indexPath.row >= m_users.size())
        return cell;
    const XmppRosterStorage::User &user = m_users.at(indexPath.row);
    const bool visible = user.subscription == QLatin1String("both");
    // Set both ways, because a reused cell may have been hidden for its last row.
    cell->setHidden(!visible);
    cell->jid = user.jid;
    const gloox::JID jid(user.jid.toStdString());
    const XMPPvCardTemp vCard = XMPPvCardMemoryCache::sharedXMPPvCardMemoryCache().vCardTempForJID(jid);
    cell->name->setText(InteractionController::sharedInteractionController().userDispalyName(jid, user, vCard));
    cell->signature->setText(vCard.isNull() ? QString() : vCard.signature());
    // A download started for the cell's former user is stopped and its picture removed first;
    // otherwise it could turn up on this row. With no album picture to load, the default
    // background stays visible.
    cell->head->cancelWebImageDownload();
    cell->head->setImage(QPixmap());
    const auto album = vCard.isNull() ? std::nullopt : vCard.album();
    if (album && !album->isEmpty())
        cell->head->setNormalImageWithURL(album->first().thumbnailUrl());
    return cell;
}

void ContactViewController::tableViewDidSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    tableView->deselectRowAtIndexPath(indexPath, true);
    if (indexPath.row < 0 || indexPath.row >= m_users.size())
        return;
    ViewController *screen = ScreenRegistry::create(QStringLiteral("ChatViewController"),
                                                    {{QStringLiteral("jid"), m_users.at(indexPath.row).jid}});
    // Without a navigation controller nothing takes the new screen over, so it is deleted here.
    if (NavigationController *navigation = InteractionController::sharedInteractionController().rootNavController())
        navigation->pushViewController(screen, true);
    else
        delete screen;
}

void ContactViewController::showUserInfo(const QString &jid)
{
    ViewController *screen = ScreenRegistry::create(QStringLiteral("RosterDetailViewController"),
                                                    {{QStringLiteral("jid"), jid}});
    if (NavigationController *navigation = InteractionController::sharedInteractionController().rootNavController())
        navigation->pushViewController(screen, true);
    else
        delete screen;
}
