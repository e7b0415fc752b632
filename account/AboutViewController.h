#pragma once

#include "BaseViewController.h"
#include "TableView.h"

#include <QStringList>

class ImageView;
class Label;

// The about page: the application's icon and version above a grouped list of two texts, the
// operator's copyright line (setting operator/copyright) and a note on supported systems and data
// charges. Four taps on the icon show the push token of the device in an alert whose text field
// lets it be copied.
class AboutViewController : public BaseViewController, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT
public:
    static constexpr int pushIdTaps = 4;

    explicit AboutViewController(QObject *parent = nullptr);

    TableView *tableView() const { return m_tableView; }
    const QStringList &section1() const { return m_section1; }
    ImageView *iconView() const { return m_iconView; }
    Label *versionLabel() const { return m_versionLabel; }

    void viewDidLoad() override;
    void initTableView();
    // The alert "PUSH ID" holding the application delegate's device token.
    void showPushID();

    int tableViewNumberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    qreal tableViewHeightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;

private:
    void initHeaderView();

    QPointer<TableView> m_tableView;
    QPointer<ImageView> m_iconView;
    QPointer<Label> m_versionLabel;
    QStringList m_section1;
};
