#pragma once

#include "BaseTableViewController.h"
#include "XmppRosterStorage.h"

#include <gloox/jid.h>

#include <QList>

// The contacts page of the chat tab bar: the roster of the logged-in chat account sorted by
// display name, where only mutual friends (subscription "both") get a visible row. It reloads on
// every roster change and when a friend's vCard arrives. A row opens the chat screen, the head
// picture the car-friend detail.
class ContactViewController : public BaseTableViewController
{
    Q_OBJECT
public:
    static constexpr int kRowHeight = 66;
    static constexpr int kChatTabBarHeight = 40;

    explicit ContactViewController(QObject *parent = nullptr);

    void viewDidLoad() override;
    // The roster users of the own account, as listed.
    QList<XmppRosterStorage::User> fetchedObjects() const { return m_users; }
    void reload();
    // The head button of a row was pressed.
    void showUserInfo(const QString &jid);

    int tableViewNumberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    qreal tableViewHeightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    void tableViewDidSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeList();
    void vCardArrived(const gloox::JID &jid);

    QList<XmppRosterStorage::User> m_users;
};
