#pragma once

#include "BaseViewController.h"
#include "ComposerKit.h"
#include "TableView.h"

#include <QPointer>

// Recommends the app by text message, mail or microblog.
class SoftwareShareViewController : public BaseViewController, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT
public:
    explicit SoftwareShareViewController(QObject *parent = nullptr) : BaseViewController(parent) {}

    static QStringList rowTitles();
    // The "mailto:" address handed to the system when no mail composer is available.
    static QString mailtoAddress(const QString &storeUrl);

    TableView *tableView() const { return m_tableView; }

    void viewDidLoad() override;
    void showTableView();
    void didSelectRow(int row);
    void showSMSPicker();
    void showMailPicker();
    void launchMailAppOnDevice();
    void weiboShare();

    int tableViewNumberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    qreal tableViewHeightForHeaderInSection(TableView *tableView, int section) override;
    qreal tableViewHeightForFooterInSection(TableView *tableView, int section) override;
    void tableViewDidSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;

private:
    // The composers' end, whatever the result: the composer goes.
    ComposerKit::Finished composerFinished();

    QPointer<TableView> m_tableView;
};
