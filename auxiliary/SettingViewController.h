#pragma once

#include "BaseTableViewController.h"

#include <QStringList>

// The chat settings tab ("设置"): "添加车友" and "个人档案", each opened on the chat screens'
// navigation controller while the chat stream is connected.
class SettingViewController : public BaseTableViewController
{
    Q_OBJECT
public:
    explicit SettingViewController(QObject *parent = nullptr);

    const QStringList &dataArray() const { return m_dataArray; }

    void viewDidLoad() override;
    int numberOfSectionsInTableView(TableView *tableView) override;
    int tableViewNumberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    void tableViewDidSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;

private:
    const QStringList m_dataArray{QStringLiteral("添加车友"), QStringLiteral("个人档案")};
};
