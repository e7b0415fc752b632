#pragma once

#include "BaseViewController.h"
#include "PagedListScreen.h"

#include <QPointer>

// "保养指南": the maintenance schedule of the current vehicle's model, one section per run of
// guide entries with the same name, its items as numbered bubbles.
class MaintainGuideViewController : public BaseViewController, public PagedListScreen, public TableViewDataSource
{
    Q_OBJECT
public:
    struct GuideSection
    {
        QString title;
        QStringList lines; // the first entry's items
    };

    explicit MaintainGuideViewController(QObject *parent = nullptr);

    static QString moreText() { return QStringLiteral("上拉加载更多内容"); }
    static QString allLoadedText() { return QStringLiteral("已加载全部内容"); }
    static QString failedText() { return QStringLiteral("加载失败，请重试"); }
    static QString loadingText() { return QStringLiteral("载入中..."); }
    // The height of the text label of a line at `width` (measured height + 4, at least 20).
    static int labelHeight(const QString &text, int width);

    const QList<GuideSection> &sections() const { return m_sections; }
    int pageNo() const { return m_paging.curPageNo(); }
    int pages() const { return m_paging.pages(); }
    bool isLoading() const { return m_paging.isLoading(); }

    void viewDidLoad() override;
    void getVecMaintainGuide();
    void getData() override { getVecMaintainGuide(); }

    void connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply) override;
    void connectionFailedWithError(KZHttpConnection *connection, const KZError &error) override;

    int numberOfSectionsInTableView(TableView *tableView) override;
    int tableViewNumberOfRowsInSection(TableView *tableView, int section) override;
    QString tableViewTitleForHeaderInSection(TableView *tableView, int section) override;
    QWidget *tableViewViewForHeaderInSection(TableView *tableView, int section) override;
    qreal tableViewHeightForHeaderInSection(TableView *tableView, int section) override;
    qreal tableViewHeightForFooterInSection(TableView *tableView, int section) override;
    qreal tableViewHeightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    TableViewCell *tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;

private:
    int textWidth() const;

    QList<GuideSection> m_sections;
};
