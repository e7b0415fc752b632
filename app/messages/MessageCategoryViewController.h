/*
 * Declares a table screen that acts as both data source and delegate, so the table calls back into
 * this object for sections, rows, heights and taps. The reminder switches live in one value
 * member, and showSwitch() reads the mode from it, so there is no second flag to keep in step. The
 * table and the right button are raw pointers that start as null, so users of their accessors must
 * allow for null.
 */
#pragma once

#include "BaseViewController.h"
#include "MsgRemindSwitches.h"
#include "TableView.h"

// The entry of the message centre: the twelve message kinds with their unread counts; in the
// switch mode every row shows its reminder switch for the current vehicle.
class MessageCategoryViewController : public BaseViewController, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT
public:
    explicit MessageCategoryViewController(QObject *parent = nullptr);

    TableView *tableView() const { return m_tableView; }
    // Hands out the member itself, not a copy: changes made through the reference act on this
    // screen's state, and it must not outlive the screen.
    MsgRemindSwitches &switches() { return m_switches; }
    bool showSwitch() const { return m_switches.showSwitch(); }
    Button *rightButton() const { return m_rightButton; }

    void viewDidLoad() override;
    void readyNavigationBar() override;
    void viewWillAppear(bool animated) override;
    void onVehicleChoiced(const Notification &notification) override;

    void hideButton();
    void messageSwitch();
    void refreshTableView();

    int numberOfSectionsInTableView(TableView *tableView) override;
    int tableViewNumberOfRowsInSection(TableView *tableView, int section) override;
    QString tableViewTitleForHeaderInSection(TableView *tableView, int section) override;
    TableViewCell *tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    qreal tableViewHeightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    void tableViewDidSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;

private:
    static QString currentVehicleId();
    void updateRightButton();

    MsgRemindSwitches m_switches;
    TableView *m_tableView = nullptr;
    Button *m_rightButton = nullptr;
};
