#pragma once

#include "BaseViewController.h"
#include "DealerContentReplies.h"
#include "PagedListScreen.h"

#include <QJsonArray>
#include <QPointer>

#include "Button.h"
#include "ImageView.h"
#include "Label.h"

// A dealer content list of `cmsInfoListV1`, ten a page, with pull-to-refresh and load-more, under
// a bar (label 88888 and a switch button) that the store's scope may remove for good. Only the
// list request blocks pulls and drags; the scope request (sent with the first load) has its own
// flag. Rows are inserted at the end; a row opens its detail page with the record.
class CmsInfoListViewController : public BaseViewController, public PagedListScreen, public TableViewDataSource
{
    Q_OBJECT
public:
    enum Tag { kListTag = 65536, kScopeTag = 65537, kBarLabelTag = 88888 };
    enum CellTag { kPictureTag = 1000, kTitleTag = 1001, kSubtitleTag = 1002 };

    ~CmsInfoListViewController() override;

    // The rows loaded so far, as their JSON records.
    const QList<QJsonObject> &rows() const { return m_rows; }
    bool isScopeLoading() const { return m_scopeLoading; }
    ImageView *titleView() const { return m_titleView; }
    Label *barLabel() const { return m_barLabel; }
    Button *switchButton() const { return m_switchButton; }

    void viewDidLoad() override;
    void getData() override;
    void cmsDeptScope();
    // Empties the list and starts a refresh from the first page; while a page loads, nothing
    // unless `evenWhileLoading` (that page's reply is then dropped).
    void reloadFromFirstPage(bool evenWhileLoading = false);

    void connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply) override;
    void connectionFailedWithError(KZHttpConnection *connection, const KZError &error) override;

    int tableViewNumberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    qreal tableViewHeightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    void tableViewDidSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;

protected:
    explicit CmsInfoListViewController(QObject *parent = nullptr);

    struct Layout
    {
        QString title;
        QRect bar;
        QRect switchButton;
        QString switchTitle;
        QRect barLabel;
        QString barText;
        QRect table;
        QRect tableWithoutBar;
        int titleWidth; // of a row's title label
    };
    virtual Layout layout() = 0;
    virtual QJsonObject listRequest(int pageNo) const = 0;
    virtual QJsonArray rowsOf(const QJsonObject &reply) const = 0;
    // Whether the scope reply takes the bar away.
    virtual bool scopeRemovesBar(const CmsDeptScopeDetail &scope) const = 0;
    virtual QString detailScreen() const = 0;
    virtual void switchTapped(Button *sender) = 0;

private:
    void insertRows(const QJsonArray &records);
    void removeBar();

    QList<QJsonObject> m_rows;
    bool m_scopeLoading = false;
    QPointer<ImageView> m_titleView;
    QPointer<Label> m_barLabel;
    QPointer<Button> m_switchButton;
};

// "市场活动": a store's marketing activities; "切换4S店" picks another store, whose activities
// come when the page is back on screen.
class MarketActivityListViewController : public CmsInfoListViewController
{
    Q_OBJECT
public:
    explicit MarketActivityListViewController(QObject *parent = nullptr);

    QString authId() const { return m_authId; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // The store picker's choice: a map or JSON object with carrierDeptId and carrierDeptName.
    void storeSelect(const QVariant &store);

protected:
    Layout layout() override;
    QJsonObject listRequest(int pageNo) const override;
    QJsonArray rowsOf(const QJsonObject &reply) const override;
    bool scopeRemovesBar(const CmsDeptScopeDetail &scope) const override;
    QString detailScreen() const override;
    void switchTapped(Button *sender) override;

private:
    QString m_authId;
};

// "品牌资讯": the dealer's news for all brands or one brand from a picker filled by the server.
class VehicleInfoListViewController : public CmsInfoListViewController
{
    Q_OBJECT
public:
    explicit VehicleInfoListViewController(QObject *parent = nullptr);

    // None for all brands.
    std::optional<QString> brandId() const { return m_brandId; }
    // The picker's rows of a brand reply: "全部" (no id) first, then the brands.
    static QVariantList brandRows(const QJsonObject &reply);
    // A chosen row: empties the list and loads the first page of that brand.
    void onSelectedBrand(const QVariant &row);

protected:
    Layout layout() override;
    QJsonObject listRequest(int pageNo) const override;
    QJsonArray rowsOf(const QJsonObject &reply) const override;
    bool scopeRemovesBar(const CmsDeptScopeDetail &scope) const override;
    QString detailScreen() const override;
    void switchTapped(Button *sender) override;

private:
    std::optional<QString> m_brandId;
};
