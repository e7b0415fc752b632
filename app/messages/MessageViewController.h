#pragma once

#include "BaseTableViewController.h"
#include "MessageListModel.h"


// The messages of one kind, 20 to a page, with pull-to-refresh and load-more; swipe to delete one
// message, "清空" to clear the kind, and a tap acts on a pick-me-up request (23), a navigation
// task (50) or a collision alarm (7).
class MessageViewController : public BaseTableViewController
{
    Q_OBJECT
public:
    MessageViewController(const QString &msgType, const QString &title, QObject *parent = nullptr);

    QString msgType() const { return m_model->msgType(); }
    MessageListModel &model() { return *m_model; }
    const QList<MessageDetail> &mData() const { return m_model->mData(); }

    void viewDidLoad() override;
    void getData() override;
    void cleanAllMsg();

    void beginLogPageView() override;
    void endLogPageView() override;
    QString logPageName() const;

    // Row text height: the message text in a 260 × 20000 box, bold system font 13.
    static int rowTextHeight(qreal measured);

    int tableViewNumberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    qreal tableViewHeightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    bool tableViewCanEditRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    QString tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(TableView *tableView,
                                                                      const IndexPath &indexPath) override;
    void tableViewCommitEditingStyleForRowAtIndexPath(TableView *tableView, TableViewCell::EditingStyle style,
                                                     const IndexPath &indexPath) override;
    void tableViewDidSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;

signals:
    void alarmVideoOpened(const QUrl &url);

private:
    void wireModel();
    void syncPaging();

    MessageListModel *m_model = nullptr;
};
