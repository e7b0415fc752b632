/*
 * Looks up users at the chat web service and lists them in a table that grows page by page. The
 * search text and type are fixed at construction; getData sends them with the current page number,
 * and the reply handler appends the users found to m_dataArray, which the table methods read. Page
 * 0 stands for a fresh search and empties that list first. A row is drawn from the user's vCard,
 * with the user name as fallback, and a tap hands both on to the detail screen.
 */
#include "UserSearchResultViewController.h"

#include "CarFriendRows.h"
#include "ChatWebService.h"
#include "FenwoldColor.h"
#include "FenwoldView.h"
#include "KZImageView.h"
#include "Label.h"
#include "ModelMapper.h"
#include "NetProtocolDict.h"
#include "ScreenRegistry.h"
#include "XmppJid.h"

namespace {
const bool g_registered = [] {
    // Arguments: "key" (the search text) and "searchType" (0 user name, else plate number).
    ScreenRegistry::registerScreen(QStringLiteral("UserSearchResultViewController"),
                                   {QStringLiteral("key"), QStringLiteral("searchType")},
                                   [](const QVariantMap &arguments) {
        // A missing "searchType" converts to 0 and so searches by user name.
        return new UserSearchResultViewController(arguments.value(QStringLiteral("key")).toString(),
                                                  arguments.value(QStringLiteral("searchType")).toInt());
    });
    return true;
}();
const QString kCell = QStringLiteral("Cell");
} // namespace

// Escaping lets the key match names as the chat server stores them: "a b" becomes "a\20b". The
// same escaped text is sent for a plate search.
UserSearchResultViewController::UserSearchResultViewController(const QString &key, int searchType, QObject *parent)
    : BaseTableViewController(TableView::Style::Plain, parent)
    , m_searchkey(XmppJid::escapeJidNode(key))
    , m_searchType(searchType)
{
}

void UserSearchResultViewController::viewDidLoad()
{
    setTitle(QStringLiteral("搜索结果"));
    BaseTableViewController::viewDidLoad();
    egoAutoRefresh();
}

void UserSearchResultViewController::egoAutoRefresh()
{
    // Reset before the base class refreshes, so that a load it triggers asks for page 0.
    setCurPageNo(0);
    m_dataArray.clear();
    BaseTableViewController::egoAutoRefresh();
}

void UserSearchResultViewController::getData()
{
    // Clearing and reloading go together, so the table does not keep rows that the list no longer
    // has. Later pages leave the list alone.
    if (curPageNo() == 0) {
        m_dataArray.clear();
        if (tableView())
            tableView()->reloadData();
    }
    // One argument carries the key and the other is JSON null; type 0 fills the name, while 1 or 7
    // fills the plate.
    const bool byName = m_searchType == 0;
    startHttpConnectionWithRequestDataWithURL(
        NetProtocolDict::userSearchLpnoPageNoPageSize(byName ? QJsonValue(m_searchkey) : QJsonValue(),
                                                      byName ? QJsonValue() : QJsonValue(m_searchkey), curPageNo(),
                                                      kPageSize),
        ChatWebService::webServiceUrl());
}

void UserSearchResultViewController::connectionSuccessedWithDictionary(KZHttpConnection *connection,
                                                                       const QJsonObject &reply)
{
    BaseTableViewController::connectionSuccessedWithDictionary(connection, reply);
    // Appending suits both cases, since getData has emptied the list for page 0: two full pages
    // give rows 0 to 19.
    m_dataArray.append(ModelMapper::fromJson<UserSearch>(reply).detail.users);
    if (tableView())
        tableView()->reloadData();
}

int UserSearchResultViewController::numberOfSectionsInTableView(TableView *)
{
    return 1;
}

int UserSearchResultViewController::tableViewNumberOfRowsInSection(TableView *, int)
{
    return int(m_dataArray.size());
}

TableViewCell *UserSearchResultViewController::tableViewCellForRowAtIndexPath(TableView *tableView,
                                                                             const IndexPath &indexPath)
{
    using namespace CarFriendRows;
    TableViewCell *cell = tableView->dequeueReusableCellWithIdentifier(kCell);
    // Subviews are created for a new cell only; a reused one is refilled by finding them through
    // their tags.
    if (!cell) {
        cell = new TableViewCell(TableViewCell::Style::Default, kCell);
        auto *avatar = new KZImageView(cell->contentView());
        Fenwold::View::setTag(avatar, 1000);
        avatar->setGeometry(10, 10, 46, 46);
        avatar->setCornerRadius(23);
        addLabel(cell, 1001, QRect(75, 10, 200, 20), boldFont(18), Qt::black);
        addLabel(cell, 1002, QRect(75, 35, 240, 18), plainFont(12), Fenwold::Color::gray());
        addLabel(cell, 1003, QRect(290, 10, 20, 20), boldFont(14), Qt::black);
    }
    cell->setGeometry(0, 0, tableView->width(), kRowHeight);
    // Returns before at(), which requires a valid index.
    if (indexPath.row < 0 || indexPath.row >= m_dataArray.size())
        return cell;
    const UserItem &item = m_dataArray.at(indexPath.row);
    // Parsed once for the row, because each vCardTemp call parses the XML again. A null vCard
    // leads to the fallbacks below: user name, empty signature and gender 0.
    const XMPPvCardTemp vCard = item.vCardTemp();
    auto find = [cell](int tag) { return Fenwold::View::subViewWithTag(cell->contentView(), tag); };
    showAvatar(static_cast<KZImageView *>(find(1000)), vCard);
    const QString nickname = vCard.isNull() ? QString() : vCard.nickname();
    // The user name is stored escaped, so it is turned back for display: "a\20b" reads "a b".
    static_cast<Label *>(find(1001))->setText(nickname.isEmpty() ? XmppJid::unescapeJidNode(item.userName) : nickname);
    static_cast<Label *>(find(1002))->setText(vCard.isNull() ? QString() : vCard.signature());
    showGender(static_cast<Label *>(find(1003)), vCard.isNull() ? 0 : vCard.gender());
    return cell;
}

qreal UserSearchResultViewController::tableViewHeightForRowAtIndexPath(TableView *, const IndexPath &)
{
    return kRowHeight;
}

void UserSearchResultViewController::tableViewDidSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    tableView->deselectRowAtIndexPath(indexPath, true);
    if (indexPath.row < 0 || indexPath.row >= m_dataArray.size())
        return;
    const UserItem &item = m_dataArray.at(indexPath.row);
    // The user name goes on in its escaped form, and the vCard may be null.
    CarFriendRows::openRosterDetail(item.userName, item.vCardTemp());
}
