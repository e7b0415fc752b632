#pragma once

#include "BaseTableViewController.h"
#include "UserSearchReplies.h"

// "搜索结果": the users the chat web service finds by user name (searchType 0) or by plate number
// (any other searchType), ten a page; a row opens the user's car-friend detail.
class UserSearchResultViewController : public BaseTableViewController
{
    Q_OBJECT
public:
    static constexpr int kPageSize = 10;
    static constexpr int kRowHeight = 66;

    // The key is kept XEP-0106-escaped.
    UserSearchResultViewController(const QString &key, int searchType, QObject *parent = nullptr);

    QString searchkey() const { return m_searchkey; }
    int searchType() const { return m_searchType; }
    const QList<UserItem> &dataArray() const { return m_dataArray; }

    void viewDidLoad() override;
    // Page 0 again with an empty list.
    void egoAutoRefresh();
    void getData() override;
    void connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply) override;

    int numberOfSectionsInTableView(TableView *tableView) override;
    int tableViewNumberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    qreal tableViewHeightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    void tableViewDidSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;

private:
    QString m_searchkey;
    int m_searchType = 0;
    QList<UserItem> m_dataArray;
};
