/*
 * Declares a screen that combines a paged list of records with a second, separate 4S table, and
 * makes one class the data source of both. Each table callback therefore receives the table that
 * is asking, and row counts, cells and heights have to agree for that table. Replies arrive
 * through one success and one failure callback, with pageReceived() and pageFailed() as the
 * private steps for the paged list. Paging state and the main table come from a base class, while
 * the 4S record, position and banner are kept here.
 */
#pragma once

#include "BaseViewController.h"
#include "PagedListScreen.h"
#include "SOSOrgReplies.h"

#include <QJsonObject>
#include <QPointer>

class Button;
class Label;
struct GeoPosition;

// "救援点": the rescue organisations serving the current vehicle, ten a page, with the rescue
// status banner, calling (reported first when the vehicle is bound and positioned) and the map.
// The 4S section (tag 4096) is complete but nothing sends its request.
class SOSOrgListViewController : public BaseViewController, public PagedListScreen, public TableViewDataSource
{
    Q_OBJECT
public:
    // The values are distinct because one pair of connection callbacks serves the whole class; a
    // new kind of request needs a value of its own.
    enum Tag { k4sTag = 4096, kOrgTag = 4097, kStatusTag = 4098, kReportTag = 4099 };
    static constexpr int kPageSize = 10;
    static constexpr int kPhoneTagBase = 3000;

    explicit SOSOrgListViewController(QObject *parent = nullptr);
    ~SOSOrgListViewController() override;

    static QString moreText() { return QStringLiteral("上拉加载更多内容"); }
    static QString allLoadedText() { return QStringLiteral("已加载全部内容"); }
    static QString allDataText() { return QStringLiteral("已加载全部数据"); }
    static QString loadingText() { return QStringLiteral("正在加载数据"); }
    static QString statusText(const QString &rescueTime);

    // Returned by reference, so the caller sees later changes to the list; copy it to keep the
    // rows of one moment.
    const QList<SOSOrgDetail> &mData() const { return m_data; }
    const QJsonObject &fourServiceData() const { return m_fourServiceData; }
    int curPageNo() const { return m_paging.curPageNo(); }
    int pages() const { return m_paging.pages(); }
    bool isLoading() const { return m_paging.isLoading(); }
    // The names cross over: this returns the inherited m_tableView, while tableView() below
    // returns the 4S table. Swapping them would hand the caller the wrong table.
    TableView *OrgtableView() const { return m_tableView; }
    TableView *tableView() const { return m_4sTable; }
    KZFooterView *footerView() const { return m_footer; }
    EGORefreshTableHeaderView *headerView() const { return m_header; }
    Label *msgLab() const { return m_msgLab; }
    Button *pushButton() const { return m_pushBtn; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void getData() override;
    void searchSOSDetail();
    void reportRescue();
    void get4sData();
    void createPushBtn(const QString &text);
    void pushBtn();
    void mapView();
    void goMap(int row);
    void callStore(int tag);
    void go4sMap();
    void call4sStore();
    void sosRescueSuccessed(const Notification &notification);

    void connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply) override;
    void connectionFailedWithError(KZHttpConnection *connection, const KZError &error) override;

    int numberOfSectionsInTableView(TableView *tableView) override;
    int tableViewNumberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    qreal tableViewHeightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    qreal tableViewHeightForHeaderInSection(TableView *tableView, int section) override;

private:
    void pageReceived(const QJsonObject &reply);
    void pageFailed(const KZError &error);
    void removeBanner();
    void dial(const QString &phone);
    void openMap(const QVariant &data, const QJsonObject &fourData, int type);
    void locationUpdated(const GeoPosition &position);

    QList<SOSOrgDetail> m_data;
    SOSOrgList m_getSOSDeptList;
    QJsonObject m_fourServiceData;
    // Zero until a position has been stored.
    double m_latitude = 0;
    double m_longitude = 0;
    // A QPointer reads as null once the widget is destroyed, so test it before use.
    QPointer<TableView> m_4sTable;
    bool m_locating = false; // this screen started the position updates
    QPointer<Button> m_pushBtn;
    QPointer<Label> m_msgLab;
};
