#pragma once

#include "BaseTableViewController.h"
#include "SOSOrgReplies.h"

// The rescue organisations of the current vehicle, ten a page, each with a phone button that
// dials with the system's confirmation. The right button "地图" does nothing.
class SOSPhoneViewController : public BaseTableViewController
{
    Q_OBJECT
public:
    static constexpr int kPageSize = 10;

    explicit SOSPhoneViewController(const QString &type = QString(), const QString &title = QString(),
                                    QObject *parent = nullptr);

    QString type() const { return m_type; }
    const QList<SOSOrgDetail> &mData() const { return m_data; }

    void viewDidLoad() override;
    void getData() override;
    void callStore(int row);
    void createNavigationVIew();
    void mapView() {}

    void connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply) override;
    void connectionFailedWithError(KZHttpConnection *connection, const KZError &error) override;

    int numberOfSectionsInTableView(TableView *tableView) override;
    int tableViewNumberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    qreal tableViewHeightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;

private:
    QString m_type;
    QList<SOSOrgDetail> m_data;
    SOSOrgList m_getSOSDeptList;
};
