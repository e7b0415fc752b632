#pragma once

#include "BaseTableViewController.h"
#include "HomeReplies.h"

// The operator's partner service pages of one service type and province, ten a page, as banner
// cards; a card opens its page in a BaseWebViewController titled with its name.
//
// Registered arguments: "style" ("plain" or "grouped"), "dataList" (the first rows, JSON objects
// of VehicleServiceUrlConfigDetail), "serviceType", "provinceId", "curPageNo" (the next page) and
// "title".
class VehicleServiceViewController : public BaseTableViewController
{
    Q_OBJECT
public:
    static constexpr int onePageNum = 10;
    static QString cellIdentifier() { return QStringLiteral("VehicleServiceConfigTableCell"); }

    // initWithStyle:dataList:
    VehicleServiceViewController(TableView::Style style, const QList<VehicleServiceUrlConfigDetail> &dataList,
                                 QObject *parent = nullptr);

    QString serviceType() const { return m_serviceType; }
    void setServiceType(const QString &type) { m_serviceType = type; }
    QString provinceId() const { return m_provinceId; }
    void setProvinceId(const QString &provinceId) { m_provinceId = provinceId; }
    const QList<VehicleServiceUrlConfigDetail> &dataList() const { return m_dataList; }

    void viewWillAppear(bool animated) override;
    // Page curPageNo of the service type's links in the province.
    void getData() override;
    void gotoDetailPage(const VehicleServiceUrlConfigDetail &detail);

    void connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply) override;
    void connectionFailedWithError(KZHttpConnection *connection, const KZError &error) override;

    int tableViewNumberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    qreal tableViewHeightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    void tableViewDidSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;

    static QString allLoadedText();  // "已加载全部内容"
    static QString notUpdatedText(); // "此类信息未及时更新，若给您造成不便，敬请谅解"
    static QString failedText();     // "加载失败，请重试"

protected:
    // Every link is loaded once the pages asked for hold more rows than arrived.
    bool isLastPageLoaded() const override { return isEverythingLoaded(); }
    // All loaded: the footer goes.
    void showAllLoaded() override;
    // The next page loads without a footer text.
    void showNextPageLoading() override {}

private:
    // Whether the last page came back short: everything is loaded.
    bool isEverythingLoaded() const;

    QString m_serviceType;
    QString m_provinceId;
    QList<VehicleServiceUrlConfigDetail> m_dataList;
};
