#pragma once

#include "BaseViewController.h"
#include "ConditionReplies.h"
#include "TableView.h"

#include <QPointer>

// The current fault codes of one family: code, description and details of each, one framed row
// per fault.
class FaultListViewController : public BaseViewController, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT
public:
    explicit FaultListViewController(QObject *parent = nullptr);
    // Keeps a non-empty list and switches the code line on.
    static FaultListViewController *initWithDataArray(const QList<DetailData> &data);

    const QList<DetailData> &mData() const { return m_data; }
    bool showErrorCode() const { return m_showErrorCode; }
    void setShowErrorCode(bool show) { m_showErrorCode = show; }
    TableView *tableView() const { return m_tableView; }

    // Table frame of the fault and history lists: under the bars, less the tab bar where shown.
    static QRect listFrame(const ViewController *screen);

    // Frames of a row's labels for a table `tableWidth` wide, and the row's height: the last label's
    // bottom plus 8.
    struct RowLayout
    {
        QRect code;
        QRect description;
        QRect detail; // empty when the details are empty or blank
        int height = 0;
    };
    static RowLayout rowLayout(const DetailData &fault, bool showErrorCode, int tableWidth);

    void viewDidLoad() override;

    int tableViewNumberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    qreal tableViewHeightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;

private:
    TableViewCell *cellForRow(TableView *tableView, int row);

    QList<DetailData> m_data;
    bool m_showErrorCode = false;
    QPointer<TableView> m_tableView;
};
